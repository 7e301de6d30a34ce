// The HUD of the program itself, from outside under Xvfb: logged in to the
// scripted world, the unit card's bars stand at the top left, name plates
// float over the creatures, Tab puts the gold ring under a creature and the
// interact key attacks it, and "1" sends the first slot's command; with the
// text view on, the Ways out compass stands at the bottom right and its
// north seal walks north; and the place's name in the top bar keeps its
// descenders at each size the window is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../support/world_program.h"
#include "../ui/text_fit.h"
#include "../world/window_shot.h"
#include "ui/font_pack.h"

namespace y3d::test {
namespace {

bool near_colour(uint32_t c, uint32_t want, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs((int)((c >> shift) & 255) - (int)((want >> shift) & 255)) > tolerance) return false;
  return true;
}

// Pixels of that colour inside the rectangle.
int count_colour(const SHOT& s, uint32_t want, int tolerance, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1 && y < s.height; y++)
    for (int x = x0; x < x1 && x < s.width; x++) n += near_colour(s.at(x, y), want, tolerance);
  return n;
}

void write_ppm(const SHOT& shot, const std::string& path) {
  std::ofstream ppm(path, std::ios::binary);
  ppm << "P6\n" << shot.width << " " << shot.height << "\n255\n";
  for (uint32_t c : shot.pixels) ppm << (char)(c >> 16) << (char)(c >> 8) << (char)c;
}

class HudProgram : public ::testing::Test {
 protected:
  WORLD_PROGRAM run{"hud"};
  const std::string& dir = run.dir;
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  void TearDown() override { run.keep = HasFailure(); }
  bool start(const std::string& settings, const char* query = "hud=on&far=none") {
    run.settings(settings);
    run.exports = std::string("Y3D_WORLD_QUERY='") + query + "'";
    run.start("--login", "--size=1280x720");
    return run.drawing();
  }
  static void keys(const std::string& names) {
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool windowfocus --sync $W key --delay 80 " + names)
                    .c_str());
  }
  bool file_holds(const std::string& name, const std::string& text) { return run.holds(name, text); }
};

TEST_F(HudProgram, CardRingAndSlotsFromOutside) {
  // The stats name the player Wren; the ring stays still to be measured.
  ASSERT_TRUE(start("skill_bar=wren|Fire Bolt|||||||||\nmotion=reduce\n")) << slurp(dir + "/err");
  ASSERT_TRUE(file_holds("record", "\"event\": \"entered\"")) << slurp(dir + "/err");

  // The unit card at the top left: its health bar is green (61 of 84), its
  // mana bar blue; the rest of the health track is the dark track.
  const int card[4] = {8, 34, 270, 200};
  auto card_shows = [&](const SHOT& s) {
    return count_colour(s, 0x3CCF74, 28, card[0], card[1], card[2], card[3]) > 60 &&
           count_colour(s, 0x4A8EE0, 28, card[0], card[1], card[2], card[3]) > 30 &&
           count_colour(s, 0x0C1210, 6, card[0], card[1], card[2], card[3]) > 30;
  };
  SHOT shot = run.shot_until(card_shows);
  ASSERT_EQ(shot.width, 1280) << slurp(dir + "/err");
  if (!card_shows(shot)) write_ppm(shot, dir + "/card.ppm");
  EXPECT_TRUE(card_shows(shot)) << "health " << count_colour(shot, 0x3CCF74, 28, card[0], card[1], card[2], card[3])
                                << ", mana " << count_colour(shot, 0x4A8EE0, 28, card[0], card[1], card[2], card[3]);

  // The hostile creatures' plates: their names in the hostile name colour
  // over the picture.
  auto plates = [&](const SHOT& s) { return count_colour(s, 0xFFC0B0, 12, 280, 120, 1000, 640); };
  SHOT plated = run.shot_until([&](const SHOT& s) { return plates(s) > 20; });
  EXPECT_GT(plates(plated), 20) << "no name plates over the creatures";

  // Tab picks the nearest creature: the ring's gold core (still, with motion
  // reduced) stands in the picture between the HUD's cards; the world's
  // bindings make "e" the interact key.
  const int view[4] = {360, 120, 1000, 640};
  auto gold = [&](const SHOT& s) { return count_colour(s, 0xF2D878, 24, view[0], view[1], view[2], view[3]); };
  const int gold_before = gold(shot);
  keys("Tab");
  SHOT ringed = run.shot_until([&](const SHOT& s) { return gold(s) > gold_before + 60; });
  EXPECT_GT(gold(ringed), gold_before + 60) << "no ring after Tab; " << slurp(dir + "/err");
  keys("e");
  EXPECT_TRUE(file_holds("record", R"({\"t\":\"cmd\",\"text\":\"attack )")) << slurp(dir + "/record");

  keys("1");
  EXPECT_TRUE(file_holds("record", R"({\"t\":\"cmd\",\"text\":\"cast Fire Bolt\"})")) << slurp(dir + "/record");
}

TEST_F(HudProgram, WaysOutCompassBesideTheTextView) {
  // Without the side column the compass keeps 70 from the view's right edge:
  // its 96-wide face spans x 1114 to 1210.
  ASSERT_TRUE(start("view_text=1\nside_shown=0\n", "rooms=on&far=none")) << slurp(dir + "/err");
  ASSERT_TRUE(file_holds("record", "\"event\": \"entered\"")) << slurp(dir + "/err");
  // The seals of the clearing's exits north and south are drawn in full
  // gold, neither lit; those it lacks are dimmed. The north seal is the
  // face's topmost gold in the text pane (below y 470, apart from what stands
  // over the picture); the south seal's letter lies 80 to 90 below its top.
  auto top_seal = [](const SHOT& s, int* x, int* y) {
    auto gold = [&](int xx, int yy) { return near_colour(s.at(xx, yy), 0xE6C675, 16); };
    int top = -1, right = -1;
    for (int yy = 470; yy < 706 && top < 0; yy++)
      for (int xx = 1114; xx < 1210; xx++)
        if (gold(xx, yy)) {
          top = yy;
          break;
        }
    if (top < 0 || top + 96 >= 720) return false;
    for (int xx = 1114; xx < 1210; xx++)
      for (int yy = top; yy < top + 22; yy++)
        if (gold(xx, yy)) right = std::max(right, xx);
    bool south = false;
    for (int yy = top + 74; yy <= top + 94 && !south; yy++)
      for (int xx = right - 22; xx <= right && !south; xx++) south = gold(xx, yy);
    if (!south) return false;
    *x = right - 11;
    *y = top + 11;
    return true;
  };
  // The compass stands over the foot of the story list, which moves as the
  // world's first lines arrive: a face that stood still over three shots,
  // each two frames after the last, is aimed at, and clicked once the shot
  // shows the seal under the pointer lit with the south seal's gold letter
  // below it and no gold above it.
  int x = 0, y = 0;
  auto north_lit = [&](const SHOT& s) {
    return count_colour(s, 0xFFF1C2, 20, x - 11, y - 11, x + 11, y + 11) > 4 &&
           count_colour(s, 0xE6C675, 16, x - 11, y + 69, x + 11, y + 80) > 0 &&
           count_colour(s, 0xE6C675, 16, 1114, 470, 1210, y - 14) == 0;
  };
  SHOT hovered;
  bool aimed = false;
  for (int attempt = 0; attempt < 6 && !aimed; attempt++) {
    // Off the compass, so no seal is lit while the face is looked for.
    std::system("W=$(xdotool search --name 'Yorvane' | head -1); xdotool mousemove --window $W 900 520");
    int last_x = -1, last_y = -1, still = 0;
    SHOT shot = run.shot_until([&](const SHOT& s) {
      if (!top_seal(s, &x, &y)) return false;
      still = x == last_x && y == last_y ? still + 1 : 0;
      last_x = x, last_y = y;
      if (still < 2) wait_frames(2);
      return still >= 2;
    });
    ASSERT_TRUE(top_seal(shot, &x, &y)) << "no compass at the bottom right";
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool mousemove --window $W " +
                 std::to_string(x) + " " + std::to_string(y))
                    .c_str());
    hovered = run.shot_until(north_lit, 30);
    aimed = north_lit(hovered);
  }
  ASSERT_TRUE(aimed) << "the north seal does not light under the pointer";
  std::system("xdotool click 1");
  const bool north = file_holds("record", R"({\"t\":\"cmd\",\"text\":\"go north\"})");
  if (!north) {
    write_ppm(hovered, dir + "/hovered.ppm");
    write_ppm(shoot_window("Yorvane", dir + "/shot.xwd"), dir + "/after.ppm");
  }
  EXPECT_TRUE(north) << "clicked at " << x << ", " << y << "\n" << slurp(dir + "/record");
}

// How far below its baseline the place's name in the top bar shows ink, in
// pixels: the baseline where its first letter (an upper-case one) ends, the
// ink's foot where its descenders do; -1 without the name. Its letters are
// the only ones of its colour in the bar.
int place_descent(const SHOT& s) {
  auto ink = [&](int x, int y) { return near_colour(s.at(x, y), 0xF6F1E2, 6); };
  int left = -1;
  for (int x = 0; x < s.width && left < 0; x++)
    for (int y = 0; y < 34 && left < 0; y++)
      if (ink(x, y)) left = x;
  if (left < 0) return -1;
  int baseline = -1, foot = -1;
  for (int x = left, gap = 0; x < s.width && gap < 10; x++) {
    bool any = false;
    for (int y = 0; y < 34; y++)
      if (ink(x, y)) {
        any = true;
        foot = std::max(foot, y);
        if (x < left + 6) baseline = std::max(baseline, y);
      }
    gap = any ? 0 : gap + 1;
  }
  return baseline < 0 ? -1 : foot - baseline;
}

TEST_F(HudProgram, ThePlacesNameKeepsItsDescendersAtEachSize) {
  // The room's name, "Mossy Clearing", in the title font at 16 units: its y
  // and g reach this far below the baseline.
  const std::string pack = slurp(Y3D_BINARY_DIR "/ui_font.bin");
  ASSERT_TRUE(load_ui_fonts((const uint8_t*)pack.data(), pack.size()));
  const STRIKE* strike = choose_strike(font_index("title"), 16);
  ASSERT_NE(strike, nullptr);
  float descent = 0;
  for (uint32_t letter : {(uint32_t)'y', (uint32_t)'g'}) {
    const GLYPH& g = strike->glyphs.at(letter);
    harness::INK part;
    ASSERT_TRUE(harness::glyph_ink(g, part));
    descent = std::max(descent, (g.top + part.y1 * g.height) * 16);
  }
  ASSERT_GT(descent, 3);

  ASSERT_TRUE(start("", "far=none")) << slurp(dir + "/err");
  ASSERT_TRUE(file_holds("record", "\"event\": \"entered\"")) << slurp(dir + "/err");
  // One window, resized through the sizes the test's screen holds.
  for (const auto& size : {std::make_pair(1280, 720), std::make_pair(800, 600), std::make_pair(1024, 768)}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool windowsize $W " +
                 std::to_string(size.first) + " " + std::to_string(size.second))
                    .c_str());
    SHOT shot;
    frames_until(
        [&] {
          shot = shoot_window("Yorvane", dir + "/shot.xwd");
          return shot.width == size.first && shot.height == size.second && place_descent(shot) >= descent - 1;
        },
        60000, 500);
    ASSERT_EQ(shot.width, size.first) << slurp(dir + "/err");
    if (place_descent(shot) < descent - 1) write_ppm(shot, dir + "/top_bar.ppm");
    EXPECT_GE(place_descent(shot), descent - 1) << "the descenders of the place's name are cut";
  }
}

}  // namespace
}  // namespace y3d::test
