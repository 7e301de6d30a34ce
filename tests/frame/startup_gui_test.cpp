// The program started from outside, as a player starts it: on this test's
// own Xvfb, or with no display at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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
    std::string config = dir + "/config";
    std::system(("mkdir -p '" + config + "/yorvane'").c_str());
    if (!settings.empty()) std::ofstream(config + "/yorvane/settings.txt") << settings;
    std::string script = dir + "/run.sh";
    std::ofstream(script)
        << "export XDG_CONFIG_HOME='" << config << "' MESA_GLES_VERSION_OVERRIDE=3.0 " << env << "\n"
        << "'" Y3D_BINARY_DIR "/yorvane3d' " << args << " >'" << dir << "/out' 2>'" << dir << "/err' &\n"
        << "P=$!\n"
        << "for i in $(seq 600); do W=$(xdotool search --name 'frames a second' 2>/dev/null | head -1)\n"
        << "  [ -n \"$W\" ] && break; kill -0 $P 2>/dev/null || break; sleep 0.05; done\n"
        << "if [ -n \"$W\" ]; then\n"
        << "  xprop -id $W _NET_WM_NAME >'" << dir << "/title'\n"
        << "  xdotool getwindowgeometry $W >'" << dir << "/geometry'\n"
        << "  xdotool key --window $W Escape\n"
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

}  // namespace
