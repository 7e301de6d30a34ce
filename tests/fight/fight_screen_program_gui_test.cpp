// The program itself as a player meets a fight, under Xvfb: the scripted
// world starts it logged in and opens a fight a few seconds after entry;
// the opening tint darkens the picture, the plate columns stand at the
// view's sides, the fighters stand on the stage in the rings of their
// sides, and the turn's menu is answered with keys alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "../world/window_shot.h"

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
  char tmpl[] = "/tmp/y3d-fightscreen.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::system(("mkdir -p '" + dir + "/config/yorvane'").c_str());
  std::ofstream(dir + "/run.sh") << "export XDG_CONFIG_HOME='" << dir
                                 << "/config' MESA_GLES_VERSION_OVERRIDE=3.0 Y3D_WORLD_QUERY=fight=6\n"
                                 << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --login --record '"
                                 << dir << "/record' --run '" Y3D_BINARY_DIR "/yorvane3d' --gles --size=1280x720 >'"
                                 << dir << "/out' 2>'" << dir << "/err' &\n"
                                 << "echo $! >'" << dir << "/pid'\n";
  std::system(("bash '" + dir + "/run.sh'").c_str());
  auto stop = [&] {
    std::string pid = slurp(dir + "/pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    if (!pid.empty())
      std::system(("pkill -TERM -P " + pid + "; for i in $(seq 100); do kill -0 " + pid +
                   " 2>/dev/null || break; sleep 0.1; done; pkill -KILL -P " + pid + " 2>/dev/null; kill " + pid +
                   " 2>/dev/null")
                      .c_str());
  };
  auto record_holds = [&](const std::string& text, int tenths) {
    for (int i = 0; i < tenths; i++) {
      if (slurp(dir + "/record").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };

  // In the world, before the fight.
  ASSERT_TRUE(record_holds("\"event\": \"entered\"", 1800)) << slurp(dir + "/err");
  SHOT before;
  for (int i = 0; i < 120 && before.width != 1280; i++) {
    before = shoot_window("Yorvane", dir + "/shot.xwd");
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ASSERT_EQ(before.width, 1280) << slurp(dir + "/err");

  // Pictures as they come until the plates stand in both columns, then for
  // some seconds more: the opening's darkest middle against the settled one.
  int darkest = 1000, settled = 0, party = 0, foes = 0, mine_rings = 0, foe_rings = 0;
  auto plates = [&] { return party >= 100 && foes >= 100; };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  std::chrono::steady_clock::time_point seen{};
  while (std::chrono::steady_clock::now() < give_up) {
    SHOT s = shoot_window("Yorvane", dir + "/shot.xwd");
    if (s.width != 1280) continue;
    party = new_track_pixels(s, before, 8, 250);
    foes = new_track_pixels(s, before, 1030, 1272);
    if (!plates()) continue;
    if (seen == std::chrono::steady_clock::time_point{}) seen = std::chrono::steady_clock::now();
    const int b = middle_brightness(s);
    if (std::chrono::steady_clock::now() - seen < std::chrono::seconds(2))
      darkest = std::min(darkest, b);
    else if (std::chrono::steady_clock::now() - seen > std::chrono::seconds(6))
      settled = std::max(settled, b);
    mine_rings = std::max(mine_rings, ring_pixels(s, 0x5aaaff));
    foe_rings = std::max(foe_rings, ring_pixels(s, 0xff5446));
    if (std::chrono::steady_clock::now() - seen > std::chrono::seconds(8)) break;
  }
  EXPECT_TRUE(plates()) << "the plates: party " << party << ", enemies " << foes;
  EXPECT_LT(darkest * 10, settled * 7) << "the opening darkens the picture: " << darkest << " against " << settled;
  // Wren and Tobin in blue rings, the wolves and the Warden in red ones.
  EXPECT_GT(mine_rings, 300) << "my side's rings";
  EXPECT_GT(foe_rings, 100) << "the foes' rings";

  // The turn's menu takes orders by now: the first key shows the focus on
  // Attack, four more go down to Guard, Return answers.
  std::system("W=$(xdotool search --name 'Yorvane' | head -1); xdotool windowfocus --sync $W key --delay 150 "
              "Down Down Down Down Down Return");
  EXPECT_TRUE(record_holds(R"({\"t\":\"cmd\",\"text\":\"guard\"})", 600)) << slurp(dir + "/err");
  stop();
  if (!::testing::Test::HasFailure()) std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace y3d::test
