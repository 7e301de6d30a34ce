/*
 * Checks the pieces of the built-in sample scene against fixed values: the texture layers, the
 * ground, the house and the figure picture, each made into a plain buffer or list. The last test
 * then builds the whole scene into the shared terrain grid and steps it through a day, so it
 * resets the grid first and builds before it steps. Coordinates in the first tests are rows and
 * columns or offsets, while the last one uses world cells.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frame/sample_scene.h"
#include "terrain_fixture.h"
#include "world/scene_state.h"

using namespace y3d;
using namespace terrain_test;

namespace {

// Pixels are four bytes each, row after row from the top. The pointer leads into p, so it holds
// only while that buffer is not resized.
const uint8_t* texel(const std::vector<uint8_t>& p, int x, int y, int w = 32) { return &p[4 * ((size_t)y * w + x)]; }

void expect_rgba(const uint8_t* p, int r, int g, int b, int a, const char* what) {
  EXPECT_EQ(p[0], r) << what;
  EXPECT_EQ(p[1], g) << what;
  EXPECT_EQ(p[2], b) << what;
  EXPECT_EQ(p[3], a) << what;
}

TEST(SampleScene, LayersFollowTheirNoiseAndPatterns) {
  std::vector<uint8_t> p(32 * 32 * 4);
  sample_layer_pixels(0, p.data());
  expect_rgba(texel(p, 0, 0), 70, 128, 52, 255, "grass, noise 0");
  // The noise is added to red and green alike and leaves blue alone: 70 + 18 = 88 and 128 + 18 =
  // 146.
  expect_rgba(texel(p, 1, 0), 88, 146, 52, 255, "grass, noise 18");
  expect_rgba(texel(p, 7, 5), 78, 136, 52, 255, "grass, noise 8");
  sample_layer_pixels(1, p.data());
  expect_rgba(texel(p, 9, 0), 92, 90, 86, 255, "mortar row");
  expect_rgba(texel(p, 0, 3), 92, 90, 86, 255, "mortar joint");
  expect_rgba(texel(p, 8, 17), 92, 90, 86, 255, "joint shifted by 8 in the second course");
  expect_rgba(texel(p, 5, 3), 151, 147, 139, 255, "stone, noise 11");
  sample_layer_pixels(2, p.data());
  expect_rgba(texel(p, 4, 3), 40, 97, 150, 255, "water, noise 10");
  sample_layer_pixels(3, p.data());
  expect_rgba(texel(p, 3, 8), 80, 52, 30, 255, "plank gap");
  expect_rgba(texel(p, 9, 1), 152, 99, 56, 255, "plank, noise 2");
  sample_layer_pixels(4, p.data());
  expect_rgba(texel(p, 1, 15), 90, 70, 50, 255, "frame");
  expect_rgba(texel(p, 30, 30), 90, 70, 50, 255, "frame");
  // The frame is two pixels thick: columns 1 and 30 still belong to it, column 2 is already glass.
  // Only the pane is partly clear, with alpha 120.
  expect_rgba(texel(p, 2, 29), 190, 225, 240, 120, "pane");
}

TEST(SampleScene, AreaHasItsPondRoadPlotAndGentleGround) {
  std::vector<uint8_t> kinds;
  std::vector<int16_t> heights;
  sample_area(kinds, heights);
  ASSERT_EQ(kinds.size(), 49u * 49);
  // Row 0 is the north edge and the centre is row 24, column 24, so row r and column c are world
  // cell (c - 24, 24 - r).
  auto at = [](int r, int c) { return (size_t)r * 49 + c; };
  EXPECT_EQ(kinds[at(32, 33)], 'w');
  EXPECT_EQ(heights[at(32, 33)], -1);
  int water = 0;
  for (int r = 0; r < 49; r++)
    for (int c = 0; c < 49; c++) {
      int h = heights[at(r, c)];
      if (kinds[at(r, c)] == 'w') {
        water++;
        EXPECT_EQ(h, -1);
      } else {
        EXPECT_GE(h, -2);
        EXPECT_LE(h, 2);
      }
      if ((r == 24 || r == 25) && kinds[at(r, c)] != 'w') {
        EXPECT_EQ(kinds[at(r, c)], 's');
        EXPECT_EQ(h, 0);
      }
      // World x from -4 to 4 and y from 2 to 8: the plot under the house, which must be level
      // because its blocks are placed from one height.
      if (r >= 16 && r <= 22 && c >= 20 && c <= 28) {
        EXPECT_EQ(h, 0) << r << "," << c;
      }
    }
  EXPECT_EQ(water, 97);  // (32 - r)^2 + (c - 33)^2 < 30
  // Far from the features the ground rolls: some cells are off level.
  int rolled = 0;
  // Cells at -1 are left out because the pond has that height too; ground at -1 is missed as well,
  // so the count is a lower bound.
  for (int16_t h : heights) rolled += h != 0 && h != -1;
  EXPECT_GT(rolled, 100);
  // Ground next to the pond's rim is still level with the road.
  EXPECT_EQ(heights[at(32, 26)], 0);
}

TEST(SampleScene, HouseHasWallsWindowsDoorAndRoof) {
  std::vector<TERRAIN_BLOCK> house = sample_house();
  EXPECT_EQ(house.size(), 107u);
  // Searches the list for an exact offset and gives the kind of the first match, or -1 where the
  // house has no block.
  auto kind_at = [&](int x, int y, int z) {
    for (const TERRAIN_BLOCK& b : house)
      if (b.dx == x && b.dy == y && b.dz == z) return (int)b.kind;
    return -1;
  };
  EXPECT_EQ(kind_at(0, 3, 0), -1);  // the door
  EXPECT_EQ(kind_at(0, 3, 1), -1);
  EXPECT_EQ(kind_at(0, 3, 2), 1);
  EXPECT_EQ(kind_at(2, 3, 1), 4);
  EXPECT_EQ(kind_at(-2, 3, 1), 4);
  EXPECT_EQ(kind_at(1, 3, 1), 1);
  EXPECT_EQ(kind_at(3, 5, 2), 1);
  EXPECT_EQ(kind_at(0, 5, 0), -1);  // inside
  EXPECT_EQ(kind_at(-1, 7, 1), 1);
  // The roof starts at height 3 over y 2 and y 8, with a different kind on each side, and meets in
  // a ridge of kind 5 at y 5, three cells in and three up.
  EXPECT_EQ(kind_at(0, 2, 3), 2);
  EXPECT_EQ(kind_at(3, 5, 6), 5);
  EXPECT_EQ(kind_at(-3, 8, 3), 3);
}

TEST(SampleScene, FigureHasAHeadAndABodyOnClearGround) {
  std::vector<uint8_t> p(32 * 64 * 4);
  // The colour is read as red, green, blue from the high byte down: 0x3A, 0x6E, 0xA5. It tints the
  // body only; the head keeps its own colour.
  sample_figure_pixels(0x3A6EA5, p.data());
  expect_rgba(texel(p, 16, 12), 0xE8, 0xC3, 0x9E, 255, "head");
  expect_rgba(texel(p, 16, 42), 0x3A, 0x6E, 0xA5, 255, "body");
  expect_rgba(texel(p, 0, 0), 0, 0, 0, 0, "corner");
  expect_rgba(texel(p, 16, 63), 0x3A, 0x6E, 0xA5, 255, "the robe reaches the bottom row");
  expect_rgba(texel(p, 1, 63), 0, 0, 0, 0, "beside the hem");
  expect_rgba(texel(p, 2, 42), 0, 0, 0, 0, "beside the body");
}

// Without a window the renderer answers -1 and draws nothing; the scene's
// terrain, sky and figures still come out.
TEST(SampleScene, BuildAndStepPoseTheScene) {
  reset_grid();
  build_sample_scene();
  // The pond's centre, row 32 and column 33 of the area, is (33 - 24, 24 - 32) = (9, -8).
  EXPECT_EQ(cell_kind(9, -8), 'w');
  EXPECT_EQ(cell_height(9, -8), -1);
  EXPECT_EQ(cell_kind(5, 0), 's');
  EXPECT_EQ(cell_kind(5, -1), 's');
  EXPECT_EQ(cell_kind(-24, 24), 'g');
  // The area ends at x 24, but chunk 1 runs from 16 to 31, so this asks for an unwritten cell in a
  // chunk that exists.
  EXPECT_EQ(cell_height(25, 0), HEIGHT_UNKNOWN);
  EXPECT_EQ(block_kind_at(2, 3, 1), 4);
  ASSERT_NE(block_kind_row(4), nullptr);
  EXPECT_EQ(block_kind_row(4)->flags, 5);
  EXPECT_EQ(terrain_grid().kinds['w'].flags, KIND_LIQUID);
  ASSERT_GE(terrain_grid().glow.size(), 15u);
  // Every chunk of the area waits to be meshed.
  int dirty = 0;
  for (auto& [key, c] : terrain_grid().chunks) dirty += c->dirty;
  // Cells -24 to 24 touch chunks -2 to 1 along each axis, 4 * 4 in all.
  EXPECT_EQ(dirty, 16);

  step_sample_scene(0);
  const FRAME_SCENE& day = frame_scene();
  EXPECT_FLOAT_EQ(day.daylight, 1);
  EXPECT_FLOAT_EQ(day.sky[0], 0.6f);
  EXPECT_FLOAT_EQ(day.sky[2], 0.9f);
  EXPECT_FLOAT_EQ(day.fog_far, 22);
  EXPECT_EQ(day.shadow_count, 3);  // the figures; no picture pack here
  step_sample_scene(30);
  // The day takes 60 seconds, so 30 is the darkest moment and 60 is full day again; a small
  // tolerance absorbs rounding.
  EXPECT_NEAR(frame_scene().daylight, 0, 1e-6);
  EXPECT_NEAR(frame_scene().sky[2], 0.2f, 1e-6);
  step_sample_scene(60);
  EXPECT_NEAR(frame_scene().daylight, 1, 1e-6);
}

}  // namespace
