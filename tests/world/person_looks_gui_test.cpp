// Person looks end to end: the program against the scripted world with the
// demo pack, at noon, where two bare persons stand either side of the
// player, mirrored across the camera's line of sight: Scarlet, whose skin
// is "#ff0000", and Ash, who has no skin colour. Where Scarlet shows red
// Ash must show the grey of a missing colour, not his sheet's green body,
// and nowhere red.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "meadow_program.h"

namespace y3d::test {
namespace {

bool is_red(uint32_t c) { return red(c) > 120 && red(c) > 2 * green(c) + 20 && red(c) > 2 * blue(c) + 20; }
bool is_grey(uint32_t c) {
  int hi = std::max({red(c), green(c), blue(c)}), lo = std::min({red(c), green(c), blue(c)});
  return hi - lo < 30 && hi > 50;
}

struct SEEN {
  int red_left = 0, grey_mirrored = 0, red_right = 0;
};

// Red pixels in the band left of the middle (the hut's roof and the torch
// lie further left), what lies at their mirror places (within a pixel),
// and red pixels in the mirrored band.
SEEN look_at(const SHOT& s) {
  SEEN seen;
  for (int y = 0; y < s.height; y++)
    for (int x = s.width / 4; x < s.width / 2; x++) {
      int m = s.width - 1 - x;
      seen.red_right += is_red(s.at(m, y));
      if (!is_red(s.at(x, y))) continue;
      seen.red_left++;
      bool grey = false;
      for (int k = -1; k <= 1; k++) grey |= is_grey(s.at(m + k, y));
      seen.grey_mirrored += grey;
    }
  return seen;
}

TEST(PersonLooks, RedSkinShowsRedWhereNoSkinColourShowsGrey) {
  char tmpl[] = "/tmp/y3d-looks.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, err;
  auto good = [](const SEEN& s) {
    return s.red_left > 40 && s.grey_mirrored * 10 >= s.red_left * 7 && s.red_right * 10 < s.red_left;
  };
  SHOT shot = watch_meadow(dir, "looks=skins&clock=noon", [&](const SHOT& s) { return good(look_at(s)); }, err);
  std::system(("rm -rf '" + dir + "'").c_str());
  ASSERT_GT(shot.width, 0) << "no window; " << err;
  SEEN seen = look_at(shot);
  EXPECT_GT(seen.red_left, 40) << "no red person; " << err;
  EXPECT_GE(seen.grey_mirrored * 10, seen.red_left * 7) << seen.grey_mirrored << " grey of " << seen.red_left;
  EXPECT_LT(seen.red_right * 10, seen.red_left) << "the person without a skin colour shows red";
}

}  // namespace
}  // namespace y3d::test
