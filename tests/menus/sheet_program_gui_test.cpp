// The program itself under its own Xvfb, started by the scripted world as
// scripts/run starts it and driven by keys alone: in the world, Escape
// opens the game menu, "Items" asks the world for the sheet, and a thing's
// Look reaches the world as its command; the thing's menu is drawn in its
// own colour over the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/world_program.h"
#include "../world/window_shot.h"

namespace y3d::test {
namespace {

class SheetProgram : public ::testing::Test {
 protected:
  WORLD_PROGRAM run{"sheet"};
  const std::string& dir = run.dir;
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  // The world starts the program at 1280x720; true once it draws frames.
  bool start() {
    run.start("", "--size=1280x720");
    return run.drawing();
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
  bool file_holds(const std::string& name, const std::string& text, int ms = 60000) { return run.holds(name, text, ms); }
  static bool near_colour(uint32_t c, uint32_t want) {
    for (int shift : {0, 8, 16})
      if (std::abs((int)((c >> shift) & 255) - (int)((want >> shift) & 255)) > 3) return false;
    return true;
  }
  // Pixels of the colour in the picture.
  static int count_colour(const SHOT& shot, uint32_t want) {
    int n = 0;
    for (uint32_t c : shot.pixels) n += near_colour(c, want);
    return n;
  }
};

TEST_F(SheetProgram, ItemsAsksTheWorldForTheSheetAndALookReachesIt) {
  ASSERT_TRUE(start()) << slurp(dir + "/err");
  type("wren");
  keys("Return");
  ASSERT_TRUE(file_holds("record", "\"event\": \"entered\"")) << slurp(dir + "/record") << slurp(dir + "/err");
  // An Escape pressed before the program draws the world is lost, and a
  // later one would close the menu it opened: first the top bar's line.
  const SHOT world = run.shot_until([](const SHOT& s) { return s.width == 1280 && near_colour(s.at(5, 33), 0x24402F); });
  ASSERT_EQ(world.width, 1280) << slurp(dir + "/err");
  ASSERT_TRUE(near_colour(world.at(5, 33), 0x24402F)) << "in the world, with its bars";
  // Escape opens the menu once the program is in the world; opening asks
  // for the party, which tells us it opened. A second Escape would close a
  // menu whose frame was slow to tell, so each is given half a minute.
  bool opened = false;
  for (int i = 0; i < 4 && !opened; i++) {
    keys("Escape");
    opened = file_holds("record", R"({\"t\":\"party_view\"})", 30000);
  }
  ASSERT_TRUE(opened) << slurp(dir + "/err");
  // The menu opens on its first line, "Items".
  keys("Return");
  ASSERT_TRUE(file_holds("record", R"({\"t\":\"sheet\"})")) << "Items asks the world for the sheet\n"
                                                             << slurp(dir + "/record");
  // The world answers at once; the page holds the bag some frames later.
  frames_until([] { return false; }, 1000);
  // Back from the lines to the bag's last thing, the junk bottle; its menu
  // opens with Look in the focus.
  const uint32_t menu_ground = 0x0B1F15;
  const SHOT page = run.shot_until([](const SHOT&) { return true; });
  ASSERT_EQ(page.width, 1280) << slurp(dir + "/err");
  const int before = count_colour(page, menu_ground);
  keys("shift+Tab Return");
  const int after =
      count_colour(run.shot_until([&](const SHOT& s) { return count_colour(s, menu_ground) >= before + 160 * 100; }, 60),
                   menu_ground);
  ASSERT_GE(after, before + 160 * 100) << "the thing's menu, at least 160 wide, is drawn over the page";
  // The menu learns its size in its first frame and may move in the next:
  // Return once it stands.
  wait_frames(2);
  keys("Return");
  EXPECT_TRUE(file_holds("record", R"({\"t\":\"cmd\",\"text\":\"look Broken bottle\"})"))
      << slurp(dir + "/record") << slurp(dir + "/err");
}

}  // namespace
}  // namespace y3d::test
