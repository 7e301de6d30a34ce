// The program itself under its own Xvfb, started by the scripted world as
// scripts/run starts it and driven by keys alone: in the world, Escape
// opens the game menu, "Items" asks the world for the sheet, and a thing's
// Look reaches the world as its command; the thing's menu is drawn in its
// own colour over the page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../world/window_shot.h"

namespace y3d::test {
namespace {

class SheetProgram : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/y3d-sheet.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/config/yorvane'").c_str()), 0);
  }
  void TearDown() override {
    std::string pid = slurp(dir + "/pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    if (!pid.empty())
      std::system(("pkill -TERM -P " + pid + "; for i in $(seq 100); do kill -0 " + pid +
                   " 2>/dev/null || break; sleep 0.1; done; pkill -KILL -P " + pid + " 2>/dev/null; kill " + pid +
                   " 2>/dev/null")
                      .c_str());
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  // The world starts the program at 1280x720; true once it draws frames.
  bool start() {
    std::ofstream(dir + "/run.sh") << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0\n"
                                   << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --record '"
                                   << dir << "/record' --run '" Y3D_BINARY_DIR "/yorvane3d' --gles --size=1280x720 >'"
                                   << dir << "/out' 2>'" << dir << "/err' &\n"
                                   << "echo $! >'" << dir << "/pid'\n";
    std::system(("bash '" + dir + "/run.sh'").c_str());
    return std::system("timeout 180 sh -c 'until xdotool search --name \"frames a second\" >/dev/null 2>&1; do sleep "
                       "0.2; done'") == 0;
  }
  static void keys(const std::string& names) {
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool windowfocus --sync $W key --delay 150 " + names)
                    .c_str());
  }
  static void type(const std::string& text) {
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool windowfocus --sync $W type --delay 60 '" +
                 text + "'")
                    .c_str());
  }
  // Polls the file until it holds the text, for at most about ms.
  bool file_holds(const std::string& name, const std::string& text, int ms = 60000) {
    for (int i = 0; i < ms / 100; i++) {
      if (slurp(dir + "/" + name).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  static bool near_colour(uint32_t c, uint32_t want) {
    for (int shift : {0, 8, 16})
      if (std::abs((int)((c >> shift) & 255) - (int)((want >> shift) & 255)) > 3) return false;
    return true;
  }
  // Pixels of the colour in the window's picture.
  int count_colour(uint32_t want) {
    const SHOT shot = shoot_window("Yorvane", dir + "/shot.xwd");
    int n = 0;
    for (uint32_t c : shot.pixels) n += near_colour(c, want);
    return n;
  }
};

TEST_F(SheetProgram, ItemsAsksTheWorldForTheSheetAndALookReachesIt) {
  ASSERT_TRUE(start()) << slurp(dir + "/err");
  keys("Tab Tab");
  type("wren");
  keys("Return");
  ASSERT_TRUE(file_holds("record", "\"event\": \"entered\"")) << slurp(dir + "/record") << slurp(dir + "/err");
  // Escape opens the menu once the program is in the world; opening asks
  // for the party, which tells us it opened. A second Escape would close a
  // menu whose frame was slow to tell, so each is given half a minute.
  bool opened = false;
  for (int i = 0; i < 4 && !opened; i++) {
    keys("Escape");
    opened = file_holds("record", R"({\"t\":\"party_view\"})", 30000);
  }
  ASSERT_TRUE(opened) << slurp(dir + "/err");
  // Past the three party cards to "Items".
  keys("Tab Tab Tab Tab Return");
  ASSERT_TRUE(file_holds("record", R"({\"t\":\"sheet\"})")) << "Items asks the world for the sheet\n"
                                                             << slurp(dir + "/record");
  // Back from the lines to the bag's last thing, the junk bottle; its menu
  // opens with Look in the focus.
  const uint32_t menu_ground = 0x0B1F15;
  const int before = count_colour(menu_ground);
  keys("shift+Tab Return");
  int after = before;
  for (int i = 0; i < 120 && after < before + 160 * 100; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    after = count_colour(menu_ground);
  }
  EXPECT_GE(after, before + 160 * 100) << "the thing's menu, at least 160 wide, is drawn over the page";
  keys("Return");
  EXPECT_TRUE(file_holds("record", R"({\"t\":\"cmd\",\"text\":\"look Broken bottle\"})"))
      << slurp(dir + "/record") << slurp(dir + "/err");
}

}  // namespace
}  // namespace y3d::test
