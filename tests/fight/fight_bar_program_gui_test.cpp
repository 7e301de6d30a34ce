// The program itself as a player who reads the world as text meets a
// fight, under Xvfb: the scripted world logs it in with the text view on
// and no picture and starts a fight three seconds after entry; "The fight"
// panel stands at the foot of the text pane; a foe's name typed short in
// the chat line reaches the world written out, and a press on Guard reaches
// it as "guard".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../support/world_program.h"
#include "../world/window_shot.h"

namespace y3d::test {
namespace {

// The panel's ground, a blend from 0x0C1A14 at its top to 0x08120E at its foot.
bool panel_ground(uint32_t c) {
  return red(c) >= 7 && red(c) <= 13 && green(c) >= 17 && green(c) <= 27 && blue(c) >= 13 && blue(c) <= 21;
}

TEST(FightBarProgram, ATextReaderAnswersTheFightFromThePanel) {
  WORLD_PROGRAM run("fightbar");
  const std::string& dir = run.dir;
  ASSERT_FALSE(dir.empty());
  run.settings("view_picture=none\nview_text=1\n");
  // The turn waits as long as a slow program takes to show the panel.
  run.exports = "Y3D_WORLD_QUERY='fight=3&turn=600'";
  run.start("--login", "--size=1280x720");
  auto record_holds = [&](const std::string& text, int tenths) { return run.holds("record", text, tenths * 100); };
  auto click = [](int x, int y) {
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool mousemove --window $W " + std::to_string(x) +
                 " " + std::to_string(y) + " click 1")
                    .c_str());
  };
  // Keys as xdotool names them, or text typed.
  auto keys = [](const std::string& names) {
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool windowfocus --sync $W key --delay 60 " + names)
                    .c_str());
  };
  auto type = [](const std::string& text) {
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool windowfocus --sync $W type --delay 60 '" +
                 text + "'")
                    .c_str());
  };

  ASSERT_TRUE(record_holds("\"event\": \"entered\"", 1800)) << slurp(dir + "/err");
  // The panel: its ground left of the skill bar, under the pages, at the
  // foot of the text pane (the side column's place stays to its right).
  const bool panel = run.shot_until([](const SHOT& s) {
                          return panel_ground(s.at(5, 600)) && panel_ground(s.at(940, 600)) &&
                                 !panel_ground(s.at(5, 300));
                        }).width == 1280;
  ASSERT_TRUE(panel) << "the panel's ground at the pane's foot: "
                     << std::hex << shoot_window("Yorvane", dir + "/shot.xwd").at(5, 600) << "\n"
                     << slurp(dir + "/err");

  // The chat line under the panel: a click puts it in edit, which its gold
  // border shows on its left edge; then a foe's name typed short.
  int tries = 0;
  const bool editing = frames_until(
      [&] {
        if (tries++ % 8 == 0) click(200, 669);
        const SHOT s = shoot_window("Yorvane", dir + "/shot.xwd");
        return s.width == 1280 && std::abs(red(s.at(10, 669)) - 0xD4) <= 2 &&
               std::abs(green(s.at(10, 669)) - 0xAA) <= 2 && std::abs(blue(s.at(10, 669)) - 0x55) <= 2;
      },
      20000, 500);
  ASSERT_TRUE(editing) << "the entry's border: " << std::hex << shoot_window("Yorvane", dir + "/shot.xwd").at(10, 669);
  type("attack LEAN");
  keys("Return");
  const bool sent = record_holds(R"({\"t\":\"cmd\",\"text\":\"attack lean wolf\"})", 600);
  EXPECT_TRUE(sent) << slurp(dir + "/record").substr(0, 4000) << slurp(dir + "/err");
  // Guard, in the middle page's second row of actions, once my turn is
  // back (the world's foes act first; till then the button is off).
  bool guarded = false;
  for (int i = 0; i < 6 && !guarded; i++) {
    click(373, 521);
    guarded = record_holds(R"({\"t\":\"cmd\",\"text\":\"guard\"})", 50);
  }
  EXPECT_TRUE(guarded) << slurp(dir + "/err");
  run.keep = ::testing::Test::HasFailure();
}

}  // namespace
}  // namespace y3d::test
