// The built program in launcher mode as a user meets it, under its own Xvfb
// and against the maker's site stand-in: it updates the game, shows it
// ready, and Return starts the game in its place; a newer launcher takes
// the installed one's place and starts at once; Close starts nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "launcher_fixture.h"
#include "program_run.h"

using namespace y3d::test;

namespace {

std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char piece[4096];
    size_t n;
    while ((n = fread(piece, 1, sizeof piece, p)) > 0) out.append(piece, n);
    pclose(p);
  }
  return out;
}

// The exit code, or -1 after a signal or when it did not end in time.
int wait_for_exit(pid_t pid, int seconds) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < give_up) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

struct WINDOW {
  std::string id;
  int x = 0, y = 0, w = 0, h = 0;
};

// The program's window, once it is on screen.
WINDOW find_window(pid_t pid) {
  WINDOW found;
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (found.w == 0 && std::chrono::steady_clock::now() < give_up && kill(pid, 0) == 0) {
    std::string ids = command_output("xdotool search --onlyvisible --name '^Yorvane$' 2>/dev/null");
    if (!ids.empty()) {
      found.id = ids.substr(0, ids.find('\n'));
      std::string g = command_output("xdotool getwindowgeometry " + found.id + " 2>/dev/null");
      const char* p = std::strstr(g.c_str(), "Position: ");
      const char* s = std::strstr(g.c_str(), "Geometry: ");
      if (p && s) {
        std::sscanf(p, "Position: %d,%d", &found.x, &found.y);
        std::sscanf(s, "Geometry: %dx%d", &found.w, &found.h);
      }
    }
    if (found.w == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return found;
}

struct SHOT {
  int w = 0, h = 0;
  std::string rgb;
  const unsigned char* at(int x, int y) const { return (const unsigned char*)rgb.data() + ((size_t)y * w + x) * 3; }
};

// The window's pixels as the screen shows them.
SHOT screenshot(const WINDOW& win) {
  SHOT shot;
  std::string ppm = command_output("xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left " + std::to_string(win.x) +
                                   " -top " + std::to_string(win.y) + " -width " + std::to_string(win.w) +
                                   " -height " + std::to_string(win.h) + " | pnmdepth 255");
  int w = 0, h = 0, max = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) == 3 && max == 255 &&
      ppm.size() >= (size_t)used + 1 + (size_t)w * h * 3) {
    shot.w = w, shot.h = h;
    shot.rgb = ppm.substr((size_t)used + 1, (size_t)w * h * 3);
  }
  return shot;
}

bool near(const unsigned char* p, uint32_t rgb, int tolerance) {
  return std::abs(p[0] - (int)(rgb >> 16)) <= tolerance && std::abs(p[1] - (int)(rgb >> 8 & 255)) <= tolerance &&
         std::abs(p[2] - (int)(rgb & 255)) <= tolerance;
}

// Whether the progress bar under the doing text is full: its left end in
// the start green and its right end in gold.
bool bar_ends_gold(const SHOT& shot) {
  long gold_x = 0, gold = 0, green_x = 0, green = 0;
  for (int y = 585; y < 625 && y < shot.h; y++)
    for (int x = 40; x < 520 && x < shot.w; x++) {
      if (near(shot.at(x, y), 0xE6C675, 24)) gold_x += x, gold++;
      if (near(shot.at(x, y), 0x2F8F63, 24)) green_x += x, green++;
    }
  return gold >= 20 && green >= 20 && gold_x / gold > green_x / green + 100;
}

class LauncherProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site = start_maker_site(); }
  static void TearDownTestSuite() { stop_maker_site(site); }
  void SetUp() override {
    ASSERT_GT(site.port, 0) << "the maker's site did not start";
    std::filesystem::create_directories(site.root() + "/api");
    write_whole(site.root() + "/api/status", R"({"ok":true,"online":3,"uptime_s":7200})");
    write_whole(site.root() + "/api/patch_notes", R"([{"title":"Spring fair","items":["Stalls"]}])");
    write_stand_in(t / "stand-in");
    stand_in = read_whole(t / "stand-in");
  }

  std::string publish(const std::string& path, const std::string& bytes) {
    std::string file = site.root() + "/releases/" + path;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    write_whole(file, bytes);
    return digest_of(bytes);
  }
  RUN run(const std::map<std::string, std::string>& more) const {
    RUN r{{"--launcher", "--gles"},
          {{"HOME", home},
           {"XDG_DATA_HOME", t / "data"},
           {"YORVANE_SITE", site.base()},
           {"APPDIR", t.path},
           {"ARGV0", "Yorvane.AppImage"},
           {"OWD", t.path},
           {"STAND_IN_RECORD", record}},
          {"APPIMAGE", "XDG_CONFIG_HOME"},
          {},
          {}};
    for (auto& [name, value] : more) {
      r.set[name] = value;
      r.unset.erase(std::remove(r.unset.begin(), r.unset.end(), name), r.unset.end());
    }
    return r;
  }
  static std::vector<std::string> gets() {
    std::vector<std::string> lines;
    for (const std::string& line : site_log(site))
      if (line.rfind("GET ", 0) == 0) lines.push_back(line.substr(4, line.find(' ', 4) - 4));
    return lines;
  }

  static MAKER_SITE site;
  TEMP_FOLDER t;
  std::string home = t / "home", data = t / "data/yorvane", record = t / "record.txt", stand_in;
};
MAKER_SITE LauncherProgram::site;

TEST_F(LauncherProgram, UpdatesShowsReadyAndReturnStartsTheGameInItsPlace) {
  std::string game_digest = publish("1/yorvane3d", stand_in);
  std::string land_digest = publish("1/land.bin", "land");
  write_whole(site.root() + "/releases/manifest.json",
              R"({"version":"1.2.3","linux":{"files":[{"name":"yorvane3d","path":"1/yorvane3d","sha256":")" +
                  game_digest + R"(","size":)" + std::to_string(stand_in.size()) +
                  R"(},{"name":"land.bin","path":"1/land.bin","sha256":")" + land_digest + R"(","size":4}]}})");
  // The land file is there already: only the game differs.
  std::filesystem::create_directories(data + "/game");
  write_whole(data + "/game/land.bin", "land");

  pid_t pid = start_program(run({}));
  WINDOW win = find_window(pid);
  ASSERT_FALSE(win.id.empty()) << "no launcher window";
  EXPECT_EQ(win.w, 1100);
  EXPECT_EQ(win.h, 680);
  bool full = false;
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!full && std::chrono::steady_clock::now() < give_up) {
    full = bar_ends_gold(screenshot(win));
    if (!full) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_TRUE(full) << "the bar never showed the game ready";
  std::system(("xdotool windowfocus --sync " + win.id + " key Return 2>/dev/null").c_str());
  ASSERT_EQ(wait_for_exit(pid, 60), 0);

  std::string game = data + "/game/yorvane3d";
  EXPECT_EQ(read_whole(record), "0=" + game + "\nargc=0\npwd=" + data + "/game\n");
  // The status is asked on its own thread, beside the notes, the manifest
  // and the files, whose order the launcher keeps; a slow machine may see
  // the once-a-minute status refresh as well.
  std::vector<std::string> lines = gets();
  const long statuses = std::count(lines.begin(), lines.end(), "/api/status");
  EXPECT_GE(statuses, 1);
  lines.erase(std::remove(lines.begin(), lines.end(), "/api/status"), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"/api/patch_notes", "/releases/manifest.json", "/releases/1/yorvane3d"}));
}

TEST_F(LauncherProgram, ANewerLauncherTakesTheInstalledOnesPlaceAndStarts) {
  std::string installed = data + "/Yorvane-x86_64.AppImage";
  std::filesystem::create_directories(data);
  write_whole(installed, "the old launcher");
  std::string launcher_digest = publish("2/Yorvane-x86_64.AppImage", stand_in);
  std::string game_digest = publish("2/yorvane3d", "game");
  write_whole(site.root() + "/releases/manifest.json",
              R"({"version":"2","linux":{"files":[{"name":"yorvane3d","path":"2/yorvane3d","sha256":")" +
                  game_digest + R"(","size":4}],"launcher":{"path":"2/Yorvane-x86_64.AppImage","sha256":")" +
                  launcher_digest + R"("}}})");
  ASSERT_EQ(wait_for_exit(start_program(run({{"APPIMAGE", installed}})), 120), 0) << read_whole(site.folder + "/site.log");
  EXPECT_EQ(read_whole(record), "0=" + installed + "\nargc=0\npwd=" + data + "\n");
  EXPECT_EQ(read_whole(installed), stand_in);
  EXPECT_EQ(file_mode(installed), 0755u);
  EXPECT_FALSE(file_exists(installed + ".new"));
  std::vector<std::string> lines = gets();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "/releases/2/yorvane3d"), 0) << "the new launcher updates the game";
}

TEST_F(LauncherProgram, CloseEndsWithoutStartingAnything) {
  // Offline with a runnable game: Play would start it, Close must not.
  set_site_rules(site, R"({"/releases/manifest.json":{"status":404}})");
  std::filesystem::create_directories(data + "/game");
  write_whole(data + "/game/yorvane3d", stand_in);
  chmod((data + "/game/yorvane3d").c_str(), 0755);
  pid_t pid = start_program(run({}));
  WINDOW win = find_window(pid);
  ASSERT_FALSE(win.id.empty()) << "no launcher window";
  ASSERT_TRUE(wait_for_site_line(site, "GET /releases/manifest.json -", 60000));
  // The Close glyph at the title strip's right end (not the dragging part),
  // clicked again each second until the launcher ends: a click its frame
  // was not ready for is simply made once more.
  std::string click = "xdotool mousemove --window " + win.id + " 1039 27 click 1 2>/dev/null";
  int code = -1;
  for (int i = 0; i < 60 && code < 0; i++) {
    std::system(click.c_str());
    int status = 0;
    for (int k = 0; k < 20 && code < 0; k++) {
      if (waitpid(pid, &status, WNOHANG) == pid) code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  if (code < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(file_exists(record));
}

}  // namespace
