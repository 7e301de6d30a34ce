// Zone props end to end: the program against the scripted world at night,
// its clock switching between 23:00 and 10:00 so that the meadow's
// staggered lamp burns and goes dark in turn while nothing else changes.
// Between a picture with the lamp lit and one with it dark, the lamp post
// stands in both, its glass burns only in the first, and the first is
// brighter around the lamp (its glow alone, without the light it hands to
// the ground, does not reach that) and nowhere away from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "meadow_program.h"

namespace y3d::test {
namespace {

int brightness(uint32_t c) { return red(c) + green(c) + blue(c); }
bool burning_glass(uint32_t c) { return red(c) > 215 && green(c) > 185 && blue(c) > 90; }
bool iron(uint32_t c) { return std::max({red(c), green(c), blue(c)}) < 30 && blue(c) >= red(c); }

struct VERDICT {
  bool found = false;        // a lamp burning in one picture and dark in the other
  int glass = 0;             // its burning glass pixels
  int iron_lit = 0, iron_dark = 0;  // post pixels below the glass in each
  double near = 0, away = 0; // mean brightening near the lamp and away from it
};

// lit and dark: two pictures; the lamp is found as the burning glass that
// only the first shows.
VERDICT compare(const SHOT& lit, const SHOT& dark) {
  VERDICT v;
  if (lit.width != dark.width || lit.height != dark.height) return v;
  double gx = 0, gy = 0;
  for (int y = 0; y < lit.height; y++)
    for (int x = 0; x < lit.width; x++)
      if (burning_glass(lit.at(x, y)) && !burning_glass(dark.at(x, y))) v.glass++, gx += x, gy += y;
  if (v.glass < 4) return v;
  gx /= v.glass, gy /= v.glass;
  // The glass must be one lamp's, not scattered changes.
  for (int y = 0; y < lit.height; y++)
    for (int x = 0; x < lit.width; x++)
      if (burning_glass(lit.at(x, y)) && !burning_glass(dark.at(x, y)) && std::hypot(x - gx, y - gy) > 12) return v;
  v.found = true;
  for (int y = (int)gy + 4; y < std::min(lit.height, (int)gy + 64); y++)
    for (int x = (int)gx - 6; x <= (int)gx + 6; x++) {
      if (x < 0 || x >= lit.width) continue;
      v.iron_lit += iron(lit.at(x, y));
      v.iron_dark += iron(dark.at(x, y));
    }
  double near = 0, away = 0;
  int near_n = 0, away_n = 0;
  double reach = lit.width / 3.0;
  for (int y = 0; y < lit.height; y++)
    for (int x = 0; x < lit.width; x++) {
      int d = brightness(lit.at(x, y)) - brightness(dark.at(x, y));
      double r = std::hypot(x - gx, y - gy);
      if (r < reach / 2) near += d, near_n++;
      if (r > reach) away += std::abs(d), away_n++;
    }
  v.near = near_n ? near / near_n : 0;
  v.away = away_n ? away / away_n : 0;
  return v;
}

bool good(const VERDICT& v) {
  return v.found && v.iron_lit >= 6 && v.iron_dark >= 6 && v.near > 5 && v.away < 4;
}

TEST(MeadowAtNight, TheLitLampBrightensTheGroundAroundItsPost) {
  char tmpl[] = "/tmp/y3d-night.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, err;
  // The staggered lamp stands left of the player, where the chat strip
  // lies over the picture at the interface's usual size; at a small one
  // the strip keeps to the corner below it and the lamp's post and the
  // ground it lights are in sight. Without the side column, which so wide
  // a view in interface units would bring, the picture is not moved aside.
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/yorvane'").c_str()), 0);
  std::ofstream(dir + "/yorvane/settings.txt") << "side_shown=0\n";
  std::deque<SHOT> earlier;
  VERDICT best;
  watch_meadow(dir, "clock=blink", [&](const SHOT& shot) {
    for (const SHOT& before : earlier)
      for (VERDICT v : {compare(shot, before), compare(before, shot)}) {
        if (v.found && (!best.found || good(v) || v.near - v.away > best.near - best.away)) best = v;
        if (good(v)) return true;
      }
    earlier.push_back(shot);
    if (earlier.size() > 10) earlier.pop_front();
    return false;
  }, err, 120, "--size=480x360 --scale=0.3");
  std::system(("rm -rf '" + dir + "'").c_str());
  ASSERT_TRUE(best.found) << "no lamp was seen burning in one picture and dark in another; " << err;
  EXPECT_GE(best.glass, 4);
  EXPECT_GE(best.iron_lit, 6) << "no lamp post under the burning glass";
  EXPECT_GE(best.iron_dark, 6) << "no lamp post under the dark glass";
  EXPECT_GT(best.near, 5) << "not brighter around the lit lamp";
  EXPECT_LT(best.away, 4) << "changes away from the lamp";
}

}  // namespace
}  // namespace y3d::test
