// The program started from outside, as a player starts it: on this test's
// own Xvfb, or with no display at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct RUN {
  int code = -1;
  std::string out, err, title, geometry;
};

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class Startup : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/y3d-startup.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // Starts the program with args and a settings.txt of its own, waits for
  // its first title with a frame count, reads the title and the window's
  // size, presses Escape and waits for the end.
  RUN run_until_escape(const std::string& args, const std::string& settings = "", const std::string& env = "") {
    return run_and_quit(Y3D_BINARY_DIR "/yorvane3d", args, settings, env, "xdotool key --window $W Escape");
  }

  // The same with any copy of the program, ended by the quit command once
  // its first title is up.
  RUN run_and_quit(const std::string& program, const std::string& args, const std::string& settings,
                   const std::string& env, const std::string& quit) {
    std::string config = dir + "/config";
    std::system(("mkdir -p '" + config + "/yorvane'").c_str());
    if (!settings.empty()) std::ofstream(config + "/yorvane/settings.txt") << settings;
    std::string script = dir + "/run.sh";
    std::ofstream(script)
        << "export XDG_CONFIG_HOME='" << config << "' MESA_GLES_VERSION_OVERRIDE=3.0 " << env << "\n"
        << "'" << program << "' " << args << " >'" << dir << "/out' 2>'" << dir << "/err' &\n"
        << "P=$!\n"
        << "for i in $(seq 600); do W=$(xdotool search --name 'frames a second' 2>/dev/null | head -1)\n"
        << "  [ -n \"$W\" ] && break; kill -0 $P 2>/dev/null || break; sleep 0.05; done\n"
        << "if [ -n \"$W\" ]; then\n"
        << "  xprop -id $W _NET_WM_NAME >'" << dir << "/title'\n"
        << "  xdotool getwindowgeometry $W >'" << dir << "/geometry'\n"
        << "  " << quit << "\n"
        << "fi\n"
        << "( sleep 40; kill $P 2>/dev/null ) & K=$!\n"
        << "wait $P; echo $? >'" << dir << "/code'; kill $K 2>/dev/null\n";
    std::system(("bash '" + script + "'").c_str());
    RUN r;
    r.code = std::atoi(slurp(dir + "/code").c_str());
    r.out = slurp(dir + "/out");
    r.err = slurp(dir + "/err");
    r.title = slurp(dir + "/title");
    r.geometry = slurp(dir + "/geometry");
    return r;
  }

  RUN run_without_display(const std::string& driver) {
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER='" + driver + "' '" Y3D_BINARY_DIR
                      "/yorvane3d' >'" + dir + "/out' 2>'" + dir + "/err'";
    RUN r;
    int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir + "/out");
    r.err = slurp(dir + "/err");
    return r;
  }
};

TEST_F(Startup, WithoutADisplaySdlCannotStart) {
  for (const char* driver : {"", "x11"}) {
    RUN r = run_without_display(driver);
    EXPECT_EQ(r.code, 1) << driver;
    EXPECT_EQ(r.err.rfind("yorvane3d: SDL could not start: ", 0), 0u) << driver << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

// Without a Vulkan driver no Vulkan window can even be made: the program
// falls back to OpenGL ES without a word (a back end that fails after its
// window was made prints its lines; the Vulkan tests cover that).
TEST_F(Startup, FallsBackToOpenGlEsShowsTheFrameRateAndEscapeQuits) {
  RUN r = run_until_escape("--scene", "", "VK_DRIVER_FILES=/nonexistent/icd.json VK_ICD_FILENAMES=/nonexistent/icd.json");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.title.find("\"Yorvane - OpenGL ES 3 - "), std::string::npos) << r.title;
  EXPECT_NE(r.title.find(" frames a second\""), std::string::npos) << r.title;
  EXPECT_EQ(r.out.find("Vulkan could not start"), std::string::npos) << r.out;
  EXPECT_NE(r.geometry.find("Geometry: 1280x720"), std::string::npos) << r.geometry;
}

TEST_F(Startup, GlesSkipsVulkanAndSizeComesFromTheCommandLine) {
  RUN r = run_until_escape("--gles --size=800x600 --ui=0", "resolution=1024x768\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("Vulkan"), std::string::npos) << r.out;
  EXPECT_NE(r.geometry.find("Geometry: 800x600"), std::string::npos) << r.geometry;
}

TEST_F(Startup, TheResolutionSettingAndItsLimits) {
  struct CASE {
    const char* args;
    const char* settings;
    const char* geometry;
  } cases[] = {
      {"--scene", "renderer=gles3\nresolution=1024x768\n", "Geometry: 1024x768"},
      {"--scene --size=0x0", "renderer=gles3\nresolution=800x400\n", "Geometry: 1280x720"},
  };
  for (const CASE& c : cases) {
    RUN r = run_until_escape(c.args, c.settings);
    EXPECT_EQ(r.code, 0) << c.args << " " << r.err;
    EXPECT_EQ(r.out.find("Vulkan"), std::string::npos) << "the setting renderer skips Vulkan: " << r.out;
    EXPECT_NE(r.geometry.find(c.geometry), std::string::npos) << c.args << ": " << r.geometry;
  }
}

TEST_F(Startup, AResolutionLargerThanTheDisplayIsCutDownToIt) {
  // Xvfb's screen is 1280 x 1024.
  RUN r = run_until_escape("--gles --scene", "resolution=4000x3000\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.geometry.find("Geometry: 1280x1024"), std::string::npos) << r.geometry;
}

// The program beside data files that are not what they should be, and with
// a configuration folder likewise: it starts without waiting on a pipe or
// reading a device or a huge file, and names each such file on standard
// error exactly once with what it does instead.
TEST_F(Startup, DataFilesMissingOrRefusedAreNamedOnceAndNothingWaits) {
  const std::string program_dir = dir + "/program", config = dir + "/config/yorvane";
  std::system(("mkdir -p '" + program_dir + "' '" + config + "'").c_str());
  // A hard link, so that the program's own folder is this one.
  const std::string program = program_dir + "/yorvane3d";
  ASSERT_EQ(std::system(("ln '" Y3D_BINARY_DIR "/yorvane3d' '" + program + "' 2>/dev/null || cp '" Y3D_BINARY_DIR
                         "/yorvane3d' '" + program + "'").c_str()),
            0);
  const std::string land = program_dir + "/land.bin", fonts = program_dir + "/ui_font.bin",
                    notes = program_dir + "/third-party-notices.txt", pack = program_dir + "/pictures.ypak",
                    icon = program_dir + "/yorvane.bmp", settings = config + "/settings.txt",
                    login = config + "/login.txt";
  const char* const GROUND = "the ground is drawn without its textures";
  const char* const TEXT = "the interface shows no text";
  const char* const NOTES = "the notices page says the program came without them";
  const char* const PICTURES = "the world and the interface are drawn without pictures";

  struct LINE {
    std::string path, what, instead;
  };
  struct CASE {
    const char* name;
    std::string setup;  // shell commands that lay the files
    std::vector<LINE> lines;
  } cases[] = {
      {"folders, pipes and links to a device",
       "mkdir '" + land + "' '" + icon + "'; mkfifo '" + fonts + "' '" + pack + "' '" + settings + "'; ln -s /dev/zero '" +
           notes + "'; ln -s /dev/zero '" + login + "'",
       {{land, "is not a regular file", GROUND},
        {fonts, "is not a regular file", TEXT},
        {notes, "is not a regular file", NOTES},
        {pack, "is not a regular file", PICTURES},
        {icon, "is not a regular file", "the window has no icon"},
        {settings, "is not a regular file", "the default settings are used"},
        {login, "is not a regular file", "no name is taken from the last login"}}},
      // The sparse land takes no room and must not be read before it is
      // refused; a missing settings.txt or login.txt is no news.
      {"missing, empty and too large",
       "truncate -s 3G '" + land + "'; : >'" + notes + "'",
       {{land, "is larger than 1 GiB", GROUND},
        {fonts, "is missing", TEXT},
        {notes, "is empty", NOTES},
        {pack, "is missing", PICTURES}}},
      // What the failed open said is kept for its line.
      {"damaged or unreadable",
       "printf 'Y3DL not a land' >'" + land + "'; printf 'Y3DF' >'" + fonts + "'; printf 'YPAK' >'" + pack +
           "'; ln -s '" + notes + "' '" + notes + "'; printf 'BM' >'" + icon + "'",
       {{land, "is damaged or not of its kind", GROUND},
        {fonts, "is damaged or not of its kind", TEXT},
        {pack, "is damaged or not of its kind", PICTURES},
        {notes, "could not be read (Too many levels of symbolic links)", NOTES},
        {icon, "is damaged or not of its kind", "the window has no icon"}}},
  };
  for (const CASE& c : cases) {
    std::system(("cd '" + program_dir + "' && rm -rf land.bin ui_font.bin third-party-notices.txt pictures.ypak "
                 "yorvane.bmp '" + settings + "' '" + login + "'").c_str());
    ASSERT_EQ(std::system(c.setup.c_str()), 0) << c.name;
    RUN r = run_and_quit(program, "--gles --world=wss://127.0.0.1:9/", "", "", "kill -TERM $P");
    EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
    EXPECT_NE(r.title.find(" frames a second\""), std::string::npos) << c.name << ": no frame\n" << r.err;
    for (const LINE& l : c.lines) {
      const std::string line = "yorvane3d: " + l.path + " " + l.what + "; " + l.instead + "\n";
      size_t at = r.err.find(line);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << line << "in\n" << r.err;
      if (at != std::string::npos) {
        EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << c.name << ": twice " << line;
      }
    }
    // No other file of the program's folder or the settings is named.
    size_t named = 0;
    for (size_t at = r.err.find("yorvane3d: " + dir); at != std::string::npos; at = r.err.find("yorvane3d: " + dir, at + 1))
      named++;
    EXPECT_EQ(named, c.lines.size()) << c.name << ":\n" << r.err;
  }
}

}  // namespace
