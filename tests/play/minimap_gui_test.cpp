// The picture minimap of the program itself, from outside under Xvfb:
// logged in to the scripted world, a new user sees the round map at the top
// right of the picture; a click enlarges it to the middle of the window, and
// a click three cells east of its middle puts the world's walk request to
// that cell on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "../support/world_program.h"
#include "../world/window_shot.h"

namespace y3d::test {
namespace {

bool near_colour(uint32_t c, uint32_t want, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs((int)((c >> shift) & 255) - (int)((want >> shift) & 255)) > tolerance) return false;
  return true;
}

// The map's dark ring (0x1B4A46, drawn opaque): the box of its pixels in
// the area, and how many there are.
struct RING {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, pixels = 0;
  int cx() const { return (x0 + x1) / 2; }
  int cy() const { return (y0 + y1) / 2; }
  int size() const { return x1 - x0 + 1; }
};
RING dark_ring(const SHOT& s, int ax, int ay, int bx, int by) {
  RING r;
  for (int y = ay; y < by && y < s.height; y++)
    for (int x = ax; x < bx && x < s.width; x++)
      if (near_colour(s.at(x, y), 0x1B4A46, 3)) {
        r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x);
        r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
        r.pixels++;
      }
  return r;
}

class MinimapProgram : public ::testing::Test {
 protected:
  WORLD_PROGRAM run{"minimap"};
  const std::string& dir = run.dir;
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  void TearDown() override { run.keep = HasFailure(); }
  bool start(const std::string& settings) {
    run.settings(settings);
    run.exports = "Y3D_WORLD_QUERY='far=none'";
    run.start("--login", "--size=1280x720");
    return run.drawing();
  }
  bool file_holds(const std::string& name, const std::string& text) { return run.holds(name, text); }
  void save(const SHOT& shot, const char* name) {
    std::ofstream ppm(dir + "/" + name, std::ios::binary);
    ppm << "P6\n" << shot.width << " " << shot.height << "\n255\n";
    for (uint32_t c : shot.pixels) ppm << (char)(c >> 16) << (char)(c >> 8) << (char)c;
  }
  static void click(int x, int y) {
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool mousemove --window $W " + std::to_string(x) +
                 " " + std::to_string(y) + " click 1")
                    .c_str());
  }
};

TEST_F(MinimapProgram, SeenAtTheTopRightAndWalksOnAClick) {
  // Without the side column the map's 150-wide face ends 30 from the right
  // edge (its holder kept inside the window), 15 below the top bar (34):
  // its dark ring spans about 1094..1256.
  ASSERT_TRUE(start("side_shown=0\n")) << slurp(dir + "/err");
  ASSERT_TRUE(file_holds("record", "\"event\": \"entered\"")) << slurp(dir + "/err");
  auto small_ring = [](const SHOT& s) {
    const RING r = dark_ring(s, 1000, 34, 1280, 300);
    return r.pixels > 600 && std::abs(r.size() - 162) <= 3 && std::abs(r.cx() - 1175) <= 3 &&
           std::abs(r.cy() - 124) <= 3;
  };
  SHOT shot = run.shot_until(small_ring);
  ASSERT_EQ(shot.width, 1280) << slurp(dir + "/err");
  if (!small_ring(shot)) save(shot, "small.ppm");
  const RING small = dark_ring(shot, 1000, 34, 1280, 300);
  ASSERT_TRUE(small_ring(shot)) << "ring of " << small.pixels << " pixels, " << small.size() << " wide at "
                                << small.cx() << "," << small.cy();
  // The face shows the meadow's grass inside the ring.
  int grass = 0;
  for (int y = small.cy() - 60; y < small.cy() + 60; y++)
    for (int x = small.cx() - 60; x < small.cx() + 60; x++) grass += near_colour(shot.at(x, y), 0xB08A45, 6);
  EXPECT_GT(grass, 2000) << "no grass on the face";

  // A click on the small map enlarges it (and walks nowhere): 0.84 of the
  // view's 660 between the bars, in the middle of the window.
  click(small.cx() + 20, small.cy());
  auto large_ring = [](const SHOT& s) {
    const RING r = dark_ring(s, 200, 34, 1080, 694);
    return r.pixels > 2000 && std::abs(r.size() - 566) <= 4 && std::abs(r.cx() - 640) <= 3;
  };
  SHOT large = run.shot_until(large_ring);
  if (!large_ring(large)) save(large, "large.ppm");
  ASSERT_TRUE(large_ring(large)) << "the map was not enlarged";
  EXPECT_EQ(slurp(dir + "/record").find("\\\"t\\\":\\\"goto\\\""), std::string::npos) << "the small map walked";

  // Three cells east of the middle: the view's centre is (40, -20, 3).
  const RING r = dark_ring(large, 200, 34, 1080, 694);
  const double cell = (r.size() - 12) / 23.0;
  click(r.cx() + (int)(3 * cell + 0.5), r.cy());
  EXPECT_TRUE(file_holds("record", R"({\"t\":\"goto\",\"walk\":1,\"x\":43,\"y\":-20,\"z\":3})"))
      << slurp(dir + "/record").substr(0, 4000);
  // The walk shrinks the map back to the top right.
  SHOT back = run.shot_until(small_ring);
  EXPECT_TRUE(small_ring(back)) << "not shrunk after walking";
}

}  // namespace
}  // namespace y3d::test
