// The program itself as a player meets a fight, under Xvfb: the scripted
// world starts it logged in and opens a fight a few seconds after entry;
// the opening tint darkens the picture, the plate columns stand at the
// view's sides, the fighters stand on the stage in the rings of their
// sides, and the turn's menu is answered with keys alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../support/world_program.h"

namespace y3d::test {
namespace {

int brightness(uint32_t c) { return red(c) + green(c) + blue(c); }

// The mean brightness of a grid of points across the middle of the view,
// where the opening's tint and banner lie.
int middle_brightness(const SHOT& s) {
  long sum = 0, n = 0;
  for (int y = 270; y < 350; y += 8)
    for (int x = 300; x < 980; x += 16, n++) sum += brightness(s.at(x, y));
  return (int)(sum / n);
}

bool track_colour(uint32_t c) {
  return std::abs(red(c) - 0x0C) <= 3 && std::abs(green(c) - 0x12) <= 3 && std::abs(blue(c) - 0x10) <= 3;
}

// Pixels of a health bar's dark track in the column at x0..x1 under the top
// bar that were not such a track before the fight: the HUD's unit card, which
// stands in the party's column in the world, has bars with the same track.
int new_track_pixels(const SHOT& s, const SHOT& before, int x0, int x1) {
  int n = 0;
  for (int y = 40; y < 200; y++)
    for (int x = x0; x < x1; x++) n += track_colour(s.at(x, y)) && !track_colour(before.at(x, y));
  return n;
}

// Pixels between the plate columns showing a side's ring (0xRRGGBB at 0.9
// over whatever lies beneath it).
int ring_pixels(const SHOT& s, uint32_t rgb) {
  int n = 0;
  for (int y = 40; y < 700; y++)
    for (int x = 260; x < 1020; x++) {
      const uint32_t c = s.at(x, y);
      const int have[3] = {red(c), green(c), blue(c)};
      bool ring = true;
      for (int k = 0; k < 3 && ring; k++) {
        const float want = 0.9f * (float)((rgb >> (16 - 8 * k)) & 255);
        ring = have[k] >= want - 3 && have[k] <= want + 28;
      }
      n += ring;
    }
  return n;
}

TEST(FightScreenProgram, TheFightAsAPlayerMeetsIt) {
  WORLD_PROGRAM run{"fightscreen"};
  ASSERT_FALSE(run.dir.empty());
  // The turn waits as long as a slow program takes to show the fight.
  run.exports = "Y3D_WORLD_QUERY='fight=6&turn=600'";
  run.start("--login", "--size=1280x720");
  const auto why = [&] { return run.read("err"); };

  // In the world, before the fight.
  ASSERT_TRUE(run.holds("record", "\"event\": \"entered\"", 180000)) << why();
  const SHOT before = run.shot_until([](const SHOT&) { return true; });
  ASSERT_EQ(before.width, 1280) << why();

  // Pictures as they come from the moment the program heard the fight (it
  // asks for the fight's opening cue then) until the plates stand in both
  // columns, and on for some seconds' frames: the opening's darkest middle
  // against the settled one. The opening lasts seconds of the program's
  // clock; the first fight frame, nearly black, stands until the next, so
  // even a program drawing a frame a second or less shows it.
  ASSERT_TRUE(run.holds("record", "/sounds/battle_start", 120000)) << why();
  int darkest = 1000, settled = 0, party = 0, foes = 0, mine_rings = 0, foe_rings = 0;
  auto plates = [&] { return party >= 100 && foes >= 100; };
  std::unique_ptr<FRAME_WAIT> opening, settling;
  FRAME_WAIT give_up(90000);
  while (give_up.going_on()) {
    SHOT s = shoot_window("Yorvane", run.dir + "/shot.xwd");
    if (s.width != 1280) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    party = new_track_pixels(s, before, 8, 250);
    foes = new_track_pixels(s, before, 1030, 1272);
    const int b = middle_brightness(s);
    if (!plates()) {
      if (!opening) darkest = std::min(darkest, b);
      continue;
    }
    if (!opening) {
      // The opening's tint and banner are over once the program's clock has
      // passed 3.8 s and a few frames show the stage without them.
      opening = std::make_unique<FRAME_WAIT>(2000);
      settling = std::make_unique<FRAME_WAIT>(6000);
    }
    if (opening->going_on())
      darkest = std::min(darkest, b);
    else if (!settling->going_on())
      settled = std::max(settled, b);
    mine_rings = std::max(mine_rings, ring_pixels(s, 0x5aaaff));
    foe_rings = std::max(foe_rings, ring_pixels(s, 0xff5446));
    if (settled > 0 && mine_rings > 300 && foe_rings > 100) break;
  }
  ASSERT_TRUE(plates()) << "the plates: party " << party << ", enemies " << foes;
  EXPECT_LT(darkest * 10, settled * 7) << "the opening darkens the picture: " << darkest << " against " << settled;
  // Wren and Tobin in blue rings, the wolves and the Warden in red ones.
  EXPECT_GT(mine_rings, 300) << "my side's rings";
  EXPECT_GT(foe_rings, 100) << "the foes' rings";

  // The turn's menu takes orders by now: Attack has the focus, shown and
  // told, four Downs go on to Guard, Return answers.
  std::system("W=$(xdotool search --name 'Yorvane' | head -1); xdotool windowfocus --sync $W key --delay 150 "
              "Down Down Down Down Return");
  EXPECT_TRUE(run.holds("record", R"({\"t\":\"cmd\",\"text\":\"guard\"})", 60000)) << why();
  run.keep = ::testing::Test::HasFailure();
}

}  // namespace
}  // namespace y3d::test
