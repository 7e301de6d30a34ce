// Block pictures as exact pixels: colours from the material words, slope and
// shadow shading, grid lines, dots; and the block lookup's edges.
#include "livemap/block_paint.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

using namespace y3d;

namespace {

using RGB = std::array<int, 3>;

// A zone of one 64 × 64 tile at (0, 0) whose blocks are set by (x, y).
struct TILE_ZONE {
  MAP_ZONE zone;
  TILE_ZONE() {
    BLOCK_TILE t;
    t.w = t.h = 64;
    t.cells.assign(64 * 64, 0);
    zone.tile_index[tile_key(0, 0)] = 0;
    zone.tiles.push_back(t);
  }
  int32_t material(const std::string& word) {
    for (size_t i = 0; i < zone.mats.size(); i++)
      if (zone.mats[i] == word) return (int32_t)i;
    zone.mats.push_back(word);
    return (int32_t)zone.mats.size() - 1;
  }
  void set(int32_t x, int32_t y, const std::string& word, int32_t height, int32_t dot = 0) {
    BLOCK_TILE& t = zone.tiles[0];
    t.kinds.insert(t.kinds.end(), {material(word), height, dot});
    t.cells[(size_t)((63 - y) * 64 + x)] = (int32_t)t.kinds.size() / 3;
  }
};

RGB pixel(const std::vector<uint8_t>& p, int width, int x, int y) {
  const uint8_t* at = &p[((size_t)y * (size_t)width + (size_t)x) * 4];
  EXPECT_EQ(at[3], 255) << x << "," << y;
  return {at[0], at[1], at[2]};
}

// Paints block (10, 20) alone in a 1 × 1 area: its inside and its grid.
void paint_one(const TILE_ZONE& z, RGB& inside, RGB& grid) {
  std::vector<uint8_t> p;
  paint_blocks(z.zone, 10, 20, 1, 1, p);
  ASSERT_EQ(p.size(), 4u * 4 * 4);
  inside = pixel(p, 4, 1, 1);
  grid = pixel(p, 4, 3, 3);
  EXPECT_EQ(pixel(p, 4, 3, 0), grid);  // right column
  EXPECT_EQ(pixel(p, 4, 0, 3), grid);  // lower row
  EXPECT_EQ(pixel(p, 4, 2, 2), inside);
}

TEST(BlockPaint, ColoursShadesAndGridLines) {
  struct CASE {
    const char* what;
    const char* material;
    int nw_height;   // the north-west neighbour's height; -1000 for none
    int far_height;  // the block at (x - 2, y + 2); -1000 for none
    RGB inside, grid;
  } cases[] = {
      {"stone", "stone", -1000, -1000, {156, 150, 138}, {137, 132, 121}},
      {"grass slopes south", "grass:slope_south", -1000, -1000, {101, 161, 73}, {101, 161, 73}},
      {"north slope", "sand:slope_north", -1000, -1000, {186, 171, 126}, {186, 171, 126}},
      {"dark granite", "dark_granite", -1000, -1000, {78, 76, 78}, {69, 67, 69}},
      {"pale wood", "pale_wood", -1000, -1000, {168, 128, 86}, {148, 113, 76}},
      {"black obsidian clamps", "black_obsidian", -1000, -1000, {0, 0, 0}, {0, 0, 0}},
      {"moss is no modifier", "moss_thing", -1000, -1000, {156, 150, 138}, {137, 132, 121}},
      {"a known word keeps its row", "column_base:slope_west", -1000, -1000, {213, 210, 202}, {188, 185, 178}},
      {"north-west 3 higher", "grass", 3, -1000, {64, 102, 46}, {64, 102, 46}},
      {"north-west 5 lower", "grass", -5, -1000, {109, 172, 78}, {109, 172, 78}},
      {"2 higher two steps away", "grass", -1000, 2, {68, 108, 49}, {68, 108, 49}},
      {"1 higher two steps away", "grass", -1000, 1, {92, 146, 66}, {92, 146, 66}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    TILE_ZONE z;
    z.set(10, 20, c.material, 0);
    if (c.nw_height != -1000) z.set(9, 21, "rock", c.nw_height);
    if (c.far_height != -1000) z.set(8, 22, "rock", c.far_height);
    RGB inside, grid;
    paint_one(z, inside, grid);
    EXPECT_EQ(inside, c.inside);
    EXPECT_EQ(grid, c.grid);
  }
}

TEST(BlockPaint, AreaLayoutDotsAndMissingBlocks) {
  TILE_ZONE z;
  z.set(5, 7, "snow", 0);          // the area's top row, left
  z.set(6, 6, "water", 0, 1);      // a dotted block, lower right
  z.set(5, 6, "no such index", 0);
  z.zone.tiles[0].kinds[6] = 99;   // ... whose material index is out of range
  z.set(6, 7, "stone", 0, 0);
  z.zone.tiles[0].kinds[9] = (int32_t)z.zone.mats.size();  // equal to the count
  z.zone.tiles[0].kinds[11] = 1;   // not painted, but its dot is drawn
  std::vector<uint8_t> p;
  paint_blocks(z.zone, 5, 6, 2, 2, p);
  ASSERT_EQ(p.size(), 8u * 8 * 4);
  auto at = [&](int x, int y) { return &p[((size_t)y * 8 + (size_t)x) * 4]; };
  EXPECT_EQ(pixel(p, 8, 0, 0), (RGB{236, 240, 244}));
  // The water block under its dot: the dot's colour covers its centre.
  EXPECT_EQ(pixel(p, 8, 6, 6), (RGB{56, 112, 52}));
  // The stone block's dot spills over the empty block below it, which the
  // soft shadow reaches first: opaque where the disc covers it.
  EXPECT_EQ(at(4, 0)[3], 255);
  EXPECT_EQ(at(0, 7)[3], 0);  // the out-of-range block, far from both dots
  // Without the dots the unpainted blocks stay clear.
  z.zone.tiles[0].kinds[11] = 0;
  z.zone.tiles[0].kinds[5] = 0;
  paint_blocks(z.zone, 5, 6, 2, 2, p);
  EXPECT_EQ(at(5, 1)[3], 0);
  EXPECT_EQ(at(1, 5)[3], 0);
  EXPECT_EQ(pixel(p, 8, 5, 5), (RGB{58, 110, 170}));

  // Empty areas and areas above the cap give an empty image.
  const std::pair<int32_t, int32_t> sizes[] = {{3, 0}, {0, 3}, {-4, 5}, {4, -5}, {2048, 1024}, {INT32_MAX, INT32_MAX}};
  for (auto [w, h] : sizes) {
    p.assign(12, 1);
    paint_blocks(z.zone, 0, 0, w, h, p);
    EXPECT_TRUE(p.empty()) << w << " x " << h;
  }
  // An area at the edge of the coordinates looks beyond it for neighbours.
  paint_blocks(z.zone, INT32_MIN, INT32_MAX - 1, 3, 3, p);
  EXPECT_EQ(p.size(), 12u * 12 * 4);
}

TEST(BlockPaint, LookupFloorsItsKeyAndChecksTheTile) {
  MAP_ZONE zone;
  auto add_tile = [&](int32_t x, int32_t y, int32_t w, int32_t h, std::vector<int32_t> kinds) {
    BLOCK_TILE t;
    t.x = x, t.y = y, t.w = w, t.h = h;
    t.kinds = std::move(kinds);
    t.cells.assign((size_t)w * (size_t)h, 1);
    zone.tile_index[tile_key(x, y)] = (int32_t)zone.tiles.size();
    zone.tiles.push_back(t);
  };
  add_tile(-64, -64, 64, 64, {4, 5, 6});
  add_tile(-60, 64, 64, 64, {7, 8, 9});  // off the grid: its key truncates to 0:1
  add_tile(64, 0, 4, 4, {1, 2});         // too few kinds for its cells
  MAP_BLOCK b;
  ASSERT_TRUE(block_at(zone, -1, -1, b));
  EXPECT_EQ(b.material, 4);
  EXPECT_EQ(b.height, 5);
  EXPECT_EQ(b.dot, 6);
  EXPECT_TRUE(block_at(zone, -64, -64, b));
  EXPECT_FALSE(block_at(zone, -65, -1, b));
  // Floored keys find the off-grid tile only for x of 0 and above.
  EXPECT_FALSE(block_at(zone, -1, 70, b));
  ASSERT_TRUE(block_at(zone, 3, 70, b));
  EXPECT_EQ(b.material, 7);
  EXPECT_FALSE(block_at(zone, 4, 70, b));  // beyond its 64 columns from -60
  EXPECT_FALSE(block_at(zone, 65, 1, b));
  // Cells that point past the kinds, or at none, are no blocks.
  zone.tiles[0].cells[0] = 0;
  zone.tiles[0].cells[1] = -3;
  zone.tiles[0].cells[2] = 2;
  EXPECT_FALSE(block_at(zone, -64, -1, b));
  EXPECT_FALSE(block_at(zone, -63, -1, b));
  EXPECT_FALSE(block_at(zone, -62, -1, b));
  // A tile whose cells the world left short is read safely.
  zone.tiles[0].cells.resize(10);
  EXPECT_FALSE(block_at(zone, -1, -64, b));
}

TEST(BlockPaint, DiscBlendsOverWhatIsThere) {
  std::vector<uint8_t> p(4 * 4 * 4, 0);
  p[0] = 200, p[1] = 100, p[2] = 0, p[3] = 255;  // pixel (0, 0) opaque
  const int32_t colour[3] = {0, 0, 255};
  blend_disc(p, 4, 4, colour, 1, 1, 1.5f, 0.5f);
  // Over the opaque pixel: half of each; over a clear one: the colour at 0.5.
  EXPECT_EQ(p[0], 100);
  EXPECT_EQ(p[1], 50);
  EXPECT_EQ(p[2], 127);
  EXPECT_EQ(p[3], 255);
  const uint8_t* clear = &p[(1 * 4 + 1) * 4];
  EXPECT_EQ(clear[2], 255);
  EXPECT_EQ(clear[3], 127);
  // Outside the radius nothing changes; a disc off the image is harmless.
  EXPECT_EQ(p[(3 * 4 + 3) * 4 + 3], 0);
  blend_disc(p, 4, 4, colour, -1e30f, 1e30f, 1e30f, 1);
  blend_disc(p, 4, 4, colour, 1, 1, NAN, 1);
  blend_disc(p, 100, 100, colour, 1, 1, 3, 1);  // larger than the pixels
  EXPECT_EQ(p[(3 * 4 + 3) * 4 + 3], 0);
}

}  // namespace
