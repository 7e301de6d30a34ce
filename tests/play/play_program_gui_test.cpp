// The program itself as a new user meets it: the scripted world starts it
// as scripts/run does, on the login form with the world and the name filled
// in; keys alone log in, the world records the login and the window shows
// the bars; with no picture the backdrop fills the view; "Create a
// Character" reaches the browser opener on PATH.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../support/world_program.h"
#include "../world/window_shot.h"

namespace y3d::test {
namespace {

bool near_colour(uint32_t c, uint32_t want) {
  for (int shift : {0, 8, 16})
    if (std::abs((int)((c >> shift) & 255) - (int)((want >> shift) & 255)) > 2) return false;
  return true;
}

std::string hex(uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", c);
  return text;
}

class PlayProgram : public ::testing::Test {
 protected:
  WORLD_PROGRAM run{"program"};
  const std::string& dir = run.dir;
  void SetUp() override {
    ASSERT_FALSE(dir.empty());
    // A browser opener that only notes what it was asked to open.
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/bin'").c_str()), 0);
    std::ofstream(dir + "/bin/xdg-open") << "#!/bin/sh\necho \"$@\" >>'" << dir << "/opened'\n";
    ASSERT_EQ(std::system(("chmod 755 '" + dir + "/bin/xdg-open'").c_str()), 0);
  }

  // The world starts the program at 1280x720 and waits; true once the
  // program draws frames (its title counts them).
  bool start(const std::string& settings = "") {
    if (!settings.empty()) run.settings(settings);
    run.exports = "PATH='" + dir + "/bin':\"$PATH\"";
    run.start("", "--size=1280x720");
    return run.drawing();
  }
  // Keys to the program's window, as xdotool names them.
  static void keys(const std::string& names) {
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool windowfocus --sync $W key --delay 60 " + names)
                    .c_str());
  }
  static void type(const std::string& text) {
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool windowfocus --sync $W type --delay 60 '" +
                 text + "'")
                    .c_str());
  }
  bool file_holds(const std::string& name, const std::string& text) { return run.holds(name, text); }
};

TEST_F(PlayProgram, KeysAloneLogInAndTheBarsFrameTheWorld) {
  ASSERT_TRUE(start()) << slurp(dir + "/err");
  // The name is filled in: what is typed at once goes into the password.
  type("wren");
  keys("Return");
  // The record holds each frame as a JSON text.
  ASSERT_TRUE(file_holds("record", R"({\"t\":\"login\",\"name\":\"Wren\",\"password\":\"wren\"})"))
      << slurp(dir + "/record") << slurp(dir + "/err");
  const uint32_t bar = 0x06120C, line = 0x24402F;
  SHOT shot = run.shot_until([&](const SHOT& s) {
    return near_colour(s.at(5, 5), bar) && near_colour(s.at(5, 33), line) && near_colour(s.at(5, 694), line);
  });
  ASSERT_EQ(shot.width, 1280) << slurp(dir + "/err");
  EXPECT_TRUE(near_colour(shot.at(5, 5), bar)) << hex(shot.at(5, 5));
  EXPECT_TRUE(near_colour(shot.at(5, 33), line)) << "the top bar's separator: " << hex(shot.at(5, 33));
  EXPECT_TRUE(near_colour(shot.at(5, 694), line)) << "the bottom bar's separator: " << hex(shot.at(5, 694));
  EXPECT_TRUE(near_colour(shot.at(5, 715), bar)) << hex(shot.at(5, 715));
  EXPECT_FALSE(near_colour(shot.at(5, 360), bar)) << "the picture shows between the bars";
}

TEST_F(PlayProgram, CreateReachesTheBrowserAndNoPictureShowsTheBackdrop) {
  ASSERT_TRUE(start("view_picture=none\n")) << slurp(dir + "/err");
  // From the password, which the form opens in: "Save password" (the
  // password store's library is installed here), then "Create a Character".
  keys("Tab Tab Return");
  ASSERT_TRUE(file_holds("opened", "/play/#create")) << "was Save password offered?\n" << slurp(dir + "/err");
  EXPECT_EQ(slurp(dir + "/opened").rfind("http://127.0.0.1:", 0), 0u) << slurp(dir + "/opened");
  keys("shift+Tab shift+Tab");
  type("wren");
  keys("Return");
  ASSERT_TRUE(file_holds("record", R"({\"t\":\"login\")")) << slurp(dir + "/err");
  // Between the bars, at the four corners of the view left of the side
  // panel (the right 330 units) and at its middle, only the backdrop: no
  // sky, no ground.
  const int points[5][2] = {{2, 40}, {940, 40}, {2, 688}, {940, 688}, {640, 360}};
  SHOT shot = run.shot_until([&](const SHOT& s) {
    for (const auto& p : points)
      if (!near_colour(s.at(p[0], p[1]), 0x06120C)) return false;
    return near_colour(s.at(5, 33), 0x24402F);
  });
  ASSERT_EQ(shot.width, 1280);
  for (const auto& p : points)
    EXPECT_TRUE(near_colour(shot.at(p[0], p[1]), 0x06120C)) << p[0] << "," << p[1] << " " << hex(shot.at(p[0], p[1]));
  EXPECT_TRUE(near_colour(shot.at(5, 33), 0x24402F)) << "in the world, with its bars";
}

TEST_F(PlayProgram, TheTextViewFillsTheWindowAndLookReachesTheWorld) {
  setenv("Y3D_WORLD_QUERY", "rooms=on", 1);
  const bool started = start("view_picture=none\nview_text=1\n");
  unsetenv("Y3D_WORLD_QUERY");
  ASSERT_TRUE(started) << slurp(dir + "/err");
  type("wren");
  keys("Return");
  ASSERT_TRUE(file_holds("record", R"({\"t\":\"login\")")) << slurp(dir + "/err");
  // The pane takes the whole height between the bars and the width left of
  // the side column's place, on its opaque ground: the left and right
  // margins of the story list, from under the top bar to above the foot.
  const int ground[][2] = {{2, 40}, {2, 300}, {2, 560}, {940, 300}, {940, 450}, {940, 560}};
  SHOT shot = run.shot_until([&](const SHOT& s) {
    for (const auto& p : ground)
      if (!near_colour(s.at(p[0], p[1]), 0x060B09)) return false;
    return true;
  });
  ASSERT_EQ(shot.width, 1280) << slurp(dir + "/err");
  for (const auto& p : ground)
    EXPECT_TRUE(near_colour(shot.at(p[0], p[1]), 0x060B09)) << p[0] << "," << p[1] << " " << hex(shot.at(p[0], p[1]));
  // Beside the pane, the side panel over the view's full height: its ground
  // between its top colour 0x06120C and its bottom colour 0x020604.
  const uint32_t side = shot.at(1277, 300);
  EXPECT_TRUE(red(side) >= 2 && red(side) <= 6 && green(side) >= 6 && green(side) <= 18 && blue(side) >= 4 &&
              blue(side) <= 12 && green(side) > red(side))
      << "beside the pane, the side panel: " << hex(side);
  // The entry lies at the foot of the pane, under the ways out: a click
  // puts it in edit, which its gold border shows on its left edge; one a
  // frame did not take is made again.
  auto edited = [](const SHOT& s) { return near_colour(s.at(10, 669), 0xD4AA55); };
  SHOT last;
  for (int i = 0; i < 5 && !(last.width == 1280 && edited(last)); i++) {
    std::system("W=$(xdotool search --name 'Yorvane' | head -1); xdotool mousemove --window $W 200 669 click 1");
    last = run.shot_until(edited, 8);
  }
  ASSERT_EQ(last.width, 1280) << slurp(dir + "/err");
  ASSERT_TRUE(edited(last)) << "the entry's border: " << hex(last.at(10, 669));
  type("look");
  keys("Return");
  EXPECT_TRUE(file_holds("record", R"({\"t\":\"cmd\",\"text\":\"look\"})")) << slurp(dir + "/err");
}

}  // namespace
}  // namespace y3d::test
