/*
 * Checks the triangles that one block adds to a mesh, for each block shape and for the neighbours
 * that hide parts of it. A test sets kind rows and blocks in the shared terrain grid, meshes a
 * single block into a fresh slot, and looks at the counts, places, normals and flags of its
 * vertices. Opaque triangles land in the slot's solid list, see-through and liquid ones in its
 * clear list. Mesh places are (x, height, -y), so north is +y on the grid but -z in the mesh.
 * Tests that run through several cases reset the grid and set their rows again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "terrain_fixture.h"

using namespace y3d;
using namespace terrain_test;

namespace {

constexpr int STONE = 1;  // full, solid
constexpr int SHAPED = 2;  // the shape under test, solid

class BlockShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_grid();
    block_kind(STONE, 7, 0, BLOCK_SOLID);
  }
  // Meshes only the block at (x, y, z).
  MESH_SLOT mesh_one(int32_t x, int32_t y, int32_t z) {
    MESH_SLOT s;
    // The height range starts inside out, so the first height taken in sets both ends. A block
    // that draws nothing leaves high at -1e9, which a later test checks.
    s.low = 1e9f, s.high = -1e9f;
    mesh_block(terrain_grid(), x, y, z, block_kind_at(x, y, z), s);
    return s;
  }
};

size_t triangles(const MESH_SLOT& s) { return (s.solid.size() + s.clear.size()) / 3; }

// Triangles lying wholly in the plane x = 1 (the face toward an east
// neighbour of a block at x 0).
size_t on_east_plane(const std::vector<WORLD_VERTEX>& list) {
  size_t n = 0;
  for (size_t i = 0; i + 2 < list.size(); i += 3)
    if (list[i].place[0] == 1 && list[i + 1].place[0] == 1 && list[i + 2].place[0] == 1) n++;
  return n;
}
size_t on_west_plane_of_east_block(const std::vector<WORLD_VERTEX>& list) { return on_east_plane(list); }

// Rows follow the shape numbers, as the row index is used as the shape. A shape with no east side
// to hide keeps its count: slope_west is low on the east and stays at 22, while slope_east goes
// from 22 to 18.
struct SHAPE_CASE {
  const char* name;
  size_t alone;
  size_t beside_full_east;
};
// Triangle counts: alone, and with a full stone block east of it.
const SHAPE_CASE SHAPES[BLOCK_SHAPE_COUNT] = {
    {"full", 48, 32},        {"half", 48, 32},         {"upper", 48, 32},       {"slope_north", 22, 18},
    {"slope_east", 22, 18},  {"slope_south", 22, 18},  {"slope_west", 22, 22},  {"ridge_ns", 18, 18},
    {"ridge_ew", 18, 14},    {"peak", 10, 10},         {"hipend_north", 14, 14}, {"hipend_east", 14, 14},
    {"hipend_south", 14, 14}, {"hipend_west", 14, 10}, {"hip_ne", 18, 18},      {"hip_nw", 18, 14},
    {"hip_se", 18, 18},      {"hip_sw", 18, 14},       {"valley_ne", 26, 22},   {"valley_nw", 26, 22},
    {"valley_se", 26, 22},   {"valley_sw", 26, 22},    {"diag_ne", 8, 8},       {"diag_nw", 8, 8},
    {"diag_se", 8, 8},       {"diag_sw", 8, 8},        {"stairs", 20, 16},
};

TEST_F(BlockShapes, NamesAreTheTableInOrder) {
  for (int i = 0; i < BLOCK_SHAPE_COUNT; i++) {
    EXPECT_STREQ(BLOCK_SHAPE_NAMES[i], SHAPES[i].name);
    EXPECT_EQ(block_shape_index(SHAPES[i].name, std::strlen(SHAPES[i].name)), i);
  }
  // The length is passed apart from the text, so neither the start of a name nor a name with extra
  // letters may match.
  EXPECT_EQ(block_shape_index("ful", 3), -1);
  EXPECT_EQ(block_shape_index("fullx", 5), -1);
}

TEST_F(BlockShapes, EveryShapeAloneAndBesideAFullBlock) {
  for (int shape = 0; shape < BLOCK_SHAPE_COUNT; shape++) {
    SCOPED_TRACE(SHAPES[shape].name);
    reset_grid();
    block_kind(STONE, 7, 0, BLOCK_SOLID);
    block_kind(SHAPED, 4, shape, BLOCK_SOLID);
    put_block(0, 0, 0, SHAPED);
    MESH_SLOT alone = mesh_one(0, 0, 0);
    EXPECT_EQ(triangles(alone), SHAPES[shape].alone);
    EXPECT_TRUE(alone.clear.empty());
    // The range spans the whole cell for each shape, even for the half block, whose vertices stop
    // at 0.5.
    EXPECT_FLOAT_EQ(alone.low, 0);
    EXPECT_FLOAT_EQ(alone.high, 1);
    for (const WORLD_VERTEX& v : alone.solid) {
      EXPECT_FLOAT_EQ(v.layer, 4);
      EXPECT_FLOAT_EQ(v.flags, 0);
      float len = std::sqrt(v.facing[0] * v.facing[0] + v.facing[1] * v.facing[1] + v.facing[2] * v.facing[2]);
      EXPECT_NEAR(len, 1, 1e-5);
      EXPECT_GE(v.place[0], 0);
      EXPECT_LE(v.place[0], 1);
      EXPECT_GE(v.place[1], 0);
      EXPECT_LE(v.place[1], 1);
    }
    // Shapes 22 to 25 are the four diag wedges, which keep their east triangles even beside a full
    // block.
    bool wedge = shape >= 22 && shape <= 25;
    size_t east_alone = on_east_plane(alone.solid);

    put_block(1, 0, 0, STONE);
    MESH_SLOT shaped = mesh_one(0, 0, 0);
    MESH_SLOT stone = mesh_one(1, 0, 0);
    EXPECT_EQ(triangles(shaped), SHAPES[shape].beside_full_east);
    EXPECT_EQ(on_east_plane(shaped.solid), wedge ? east_alone : 0u);
    // Only a full opaque neighbour hides the stone's west side.
    bool full = shape == 0;
    EXPECT_EQ(triangles(stone), full ? 32u : 48u);
    EXPECT_EQ(on_west_plane_of_east_block(stone.solid) == 0, full);
  }
}

TEST_F(BlockShapes, LoneFullBlockIsBevelled) {
  put_block(2, 3, 5, STONE);
  MESH_SLOT s = mesh_one(2, 3, 5);
  ASSERT_EQ(triangles(s), 48u);
  // The inset outline at the north-west corner of the top.
  EXPECT_FALSE(vertices_at(s.solid, 2.07f, 6, -3.901f).empty());
  // This mirrors the point above: 0.099 in from the west and 0.07 from the north, where the other
  // has 0.07 and 0.099.
  EXPECT_FALSE(vertices_at(s.solid, 2.099f, 6, -3.93f).empty());
  // The chamfer's side band reaches 0.07 below the top; no vertex at the
  // square corner.
  EXPECT_FALSE(vertices_at(s.solid, 2, 5.93f, -3.93f).empty());
  EXPECT_TRUE(vertices_at(s.solid, 2, 6, -4).empty());
  // A side band vertex where the west side meets the chamfer faces 22.5
  // degrees off west.
  for (const WORLD_VERTEX& v : vertices_at(s.solid, 2, 5, -3.93f)) {
    if (v.facing[1] != 0) continue;
    // The angle is pi / 8, half way between the west side and a 45 degree corner cut, which gives
    // a normal of about (-0.924, 0, -0.383).
    EXPECT_NEAR(v.facing[0], -std::cos(0.3926991f), 1e-5);
    EXPECT_NEAR(v.facing[2], -std::sin(0.3926991f), 1e-5);
  }
  // Top fan faces up and bottom fan down, both textured (x', 1 - y').
  for (const WORLD_VERTEX& v : vertices_at(s.solid, 2.5f, 6, -3.5f)) {
    EXPECT_FLOAT_EQ(v.facing[1], 1);
    EXPECT_FLOAT_EQ(v.texture[0], 0.5f);
    EXPECT_FLOAT_EQ(v.texture[1], 0.5f);
  }
  for (const WORLD_VERTEX& v : vertices_at(s.solid, 2.5f, 5, -3.5f)) EXPECT_FLOAT_EQ(v.facing[1], -1);
}

TEST_F(BlockShapes, HalfBlockTopsOutAtHalfWithItsBandBelowTheBevel) {
  block_kind(SHAPED, 0, 1, BLOCK_SOLID);
  put_block(0, 0, 0, SHAPED);
  MESH_SLOT s = mesh_one(0, 0, 0);
  EXPECT_EQ(triangles(s), 48u);
  float top = 0, band = 0;
  for (const WORLD_VERTEX& v : s.solid) {
    top = std::max(top, v.place[1]);
    if (v.facing[1] == 0) band = std::max(band, v.place[1]);
  }
  EXPECT_FLOAT_EQ(top, 0.5f);
  // The upright band ends one bevel height below the top: 0.5 - 0.07 = 0.43.
  EXPECT_NEAR(band, 0.43f, 1e-6);
}

TEST_F(BlockShapes, FullBlocksStackedHideTheirSharedFaces) {
  put_block(0, 0, 0, STONE);
  put_block(0, 0, 1, STONE);
  MESH_SLOT lower = mesh_one(0, 0, 0), upper = mesh_one(0, 0, 1);
  // Lower: side band 16 + bottom fan 8; upper: side band 16 + bevel 16 + top 8.
  EXPECT_EQ(triangles(lower), 24u);
  EXPECT_EQ(triangles(upper), 40u);
  float band = 0;
  for (const WORLD_VERTEX& v : lower.solid)
    if (v.facing[1] == 0) band = std::max(band, v.place[1]);
  // With its bevel gone, the lower block's side runs up to the seam at 1 instead of stopping at
  // 0.93.
  EXPECT_FLOAT_EQ(band, 1);
}

TEST_F(BlockShapes, OnlyFullOpaqueNeighboursJoin) {
  struct CASE {
    int shape, flags;
  } neighbours[] = {{1, BLOCK_SOLID}, {0, BLOCK_SOLID | BLOCK_SEE_THROUGH}, {0, BLOCK_LIQUID}, {0, BLOCK_THIN}};
  // Each neighbour misses being full and opaque by one trait: a half shape, see-through, liquid or
  // thin. The stone therefore keeps its 48 triangles instead of dropping to 32.
  for (const CASE& c : neighbours) {
    reset_grid();
    block_kind(STONE, 7, 0, BLOCK_SOLID);
    block_kind(SHAPED, 0, c.shape, c.flags);
    put_block(0, 0, 0, STONE);
    put_block(1, 0, 0, SHAPED);
    EXPECT_EQ(triangles(mesh_one(0, 0, 0)), 48u) << c.shape << "/" << c.flags;
  }
  // A block whose kind was never pushed reads as all zero: full opaque.
  reset_grid();
  block_kind(STONE, 7, 0, BLOCK_SOLID);
  put_block(0, 0, 0, STONE);
  put_block(1, 0, 0, 300);
  EXPECT_EQ(triangles(mesh_one(0, 0, 0)), 32u);
  EXPECT_EQ(triangles(mesh_one(1, 0, 0)), 0u);  // and draws nothing itself
}

TEST_F(BlockShapes, SlopeLosesItsNorthSideOrBottomToFullBlocks) {
  block_kind(SHAPED, 0, 3, BLOCK_SOLID);
  put_block(0, 0, 1, SHAPED);
  put_block(0, 1, 1, STONE);
  // The full block to the north hides the slope's tall side, 4 of its 22 triangles; the one below,
  // in the second half, hides the 2 of the bottom.
  EXPECT_EQ(triangles(mesh_one(0, 0, 1)), 18u);
  reset_grid();
  block_kind(STONE, 7, 0, BLOCK_SOLID);
  block_kind(SHAPED, 0, 3, BLOCK_SOLID);
  put_block(0, 0, 1, SHAPED);
  put_block(0, 0, 0, STONE);
  EXPECT_EQ(triangles(mesh_one(0, 0, 1)), 20u);
}

TEST_F(BlockShapes, SlopeTopQuartersFaceAwayFromTheRise) {
  block_kind(SHAPED, 0, 3, BLOCK_SOLID);  // slope_north: rises toward the north
  put_block(0, 0, 0, SHAPED);
  MESH_SLOT s = mesh_one(0, 0, 0);
  int up_faces = 0;
  for (const WORLD_VERTEX& v : s.solid)
    if (v.facing[1] > 0.1f) {
      up_faces++;
      // Rising toward north (-z) tilts the normal toward south (+z).
      EXPECT_NEAR(v.facing[2], 1 / std::sqrt(2.0f), 1e-5);
      EXPECT_NEAR(v.facing[1], 1 / std::sqrt(2.0f), 1e-5);
    }
  // The count is of vertices: 24 make eight triangles, two for each quarter of the slanted top.
  EXPECT_EQ(up_faces, 24);
}

TEST_F(BlockShapes, ThinPanelsTurnTowardTheirWalls) {
  const int LADDER = 3;
  block_kind(LADDER, 2, 0, BLOCK_THIN);
  // Stands a ladder among the given walls and reads its direction from the spread along x: a panel
  // running east-west spans more than half a cell, one running north-south does not.
  auto orientation = [&](std::initializer_list<std::pair<int, int>> walls) {
    reset_grid();
    block_kind(STONE, 7, 0, BLOCK_SOLID);
    block_kind(LADDER, 2, 0, BLOCK_THIN);
    put_block(0, 0, 0, LADDER);
    for (auto [x, y] : walls) put_block(x, y, 0, STONE);
    MESH_SLOT s = mesh_one(0, 0, 0);
    EXPECT_EQ(triangles(s), 10u);
    EXPECT_TRUE(s.clear.empty());
    float min_x = 9, max_x = -9;
    for (const WORLD_VERTEX& v : s.solid) {
      min_x = std::min(min_x, v.place[0]);
      max_x = std::max(max_x, v.place[0]);
      EXPECT_FLOAT_EQ(v.flags, 0);
    }
    return max_x - min_x > 0.5f ? "east-west" : "north-south";
  };
  EXPECT_STREQ(orientation({{-1, 0}}), "east-west");
  EXPECT_STREQ(orientation({{0, 1}}), "north-south");
  EXPECT_STREQ(orientation({}), "east-west");
  EXPECT_STREQ(orientation({{0, 1}, {0, -1}}), "north-south");
  // With walls to the north and the east the answer is east-west, the same as with no wall at all.
  EXPECT_STREQ(orientation({{0, 1}, {1, 0}}), "east-west");
}

TEST_F(BlockShapes, WaterUnderWaterDrawsNothingAndTheTopItsSurface) {
  const int WATER = 4;
  // The row carries the half shape's number, yet the surface comes out at 3.88, which is 0.88 up
  // the cell at height 3 and not 0.5: the shape does not lower a liquid.
  block_kind(WATER, 9, 1, BLOCK_LIQUID);
  put_block(0, 0, 2, WATER);
  put_block(0, 0, 3, WATER);
  EXPECT_EQ(triangles(mesh_one(0, 0, 2)), 0u);
  MESH_SLOT top = mesh_one(0, 0, 3);
  ASSERT_EQ(top.clear.size(), 6u);
  EXPECT_TRUE(top.solid.empty());
  for (const WORLD_VERTEX& v : top.clear) {
    EXPECT_FLOAT_EQ(v.place[1], 3.88f);
    EXPECT_FLOAT_EQ(v.flags, 1);
    EXPECT_FLOAT_EQ(v.texture[0], v.place[0] / 2);
  }
  // Glowing liquid adds 2.
  block_kind(WATER, 9, 1, BLOCK_LIQUID | BLOCK_GLOWS);
  EXPECT_FLOAT_EQ(mesh_one(0, 0, 3).clear[0].flags, 3);
}

TEST_F(BlockShapes, GlassGoesToTheClearListAndGlowMarksItsVertices) {
  block_kind(SHAPED, 0, 0, BLOCK_SOLID | BLOCK_SEE_THROUGH);
  put_block(0, 0, 0, SHAPED);
  MESH_SLOT glass = mesh_one(0, 0, 0);
  EXPECT_TRUE(glass.solid.empty());
  EXPECT_EQ(glass.clear.size(), 48u * 3);
  // Changing the row is enough: the block in the grid keeps its kind number, and the row is read
  // again when the block is meshed.
  block_kind(SHAPED, 0, 0, BLOCK_SOLID | BLOCK_GLOWS);
  MESH_SLOT lamp = mesh_one(0, 0, 0);
  ASSERT_EQ(lamp.solid.size(), 48u * 3);
  for (const WORLD_VERTEX& v : lamp.solid) EXPECT_FLOAT_EQ(v.flags, 2);
}

TEST_F(BlockShapes, BoxOnGroundGetsADarkRimAtItsFeet) {
  const int UPPER = 5;
  block_kind(UPPER, 0, 2, BLOCK_SOLID);
  fill_cells(-1, -1, 1, 1, 'g', 0);
  put_block(0, 0, 0, STONE);
  put_block(0, 0, 4, UPPER);
  int dark = 0;
  for (const WORLD_VERTEX& v : mesh_one(0, 0, 0).solid) {
    if (v.facing[1] == 0 && v.place[1] == 0) {
      EXPECT_FLOAT_EQ(v.openness, 0.68f);
      dark++;
    } else {
      EXPECT_FLOAT_EQ(v.openness, 1);
    }
  }
  EXPECT_EQ(dark, 8 * 3);  // the two foot corners of 8 quads: three vertex copies a quad
  // An upper block floating over a full block still is never darkened.
  put_block(0, 0, 3, STONE);
  for (const WORLD_VERTEX& v : mesh_one(0, 0, 4).solid) EXPECT_FLOAT_EQ(v.openness, 1);
  // Ground lower than the block: no rim.
  for (const WORLD_VERTEX& v : mesh_one(0, 0, 3).solid) EXPECT_FLOAT_EQ(v.openness, 1);
}

TEST_F(BlockShapes, BlocksWithoutARowAddNothing) {
  // Kind 9 has no row in the table at first; after the resize below it has one that was never
  // marked as set. Either way the block must add nothing and leave the height range alone.
  put_block(0, 0, 0, 9);
  MESH_SLOT s = mesh_one(0, 0, 0);
  EXPECT_EQ(triangles(s), 0u);
  terrain_grid().block_kinds.resize(12);  // grown but never set
  s = mesh_one(0, 0, 0);
  EXPECT_EQ(triangles(s), 0u);
  EXPECT_FLOAT_EQ(s.high, -1e9f);
}

TEST_F(BlockShapes, DiagonalWedgesAlwaysDrawEightTriangles) {
  for (int shape = 22; shape <= 25; shape++) {
    reset_grid();
    block_kind(STONE, 7, 0, BLOCK_SOLID);
    block_kind(SHAPED, 0, shape, BLOCK_SOLID);
    put_block(0, 0, 0, SHAPED);
    // Full stone on all six sides is the strongest case for hiding faces, and the wedge still
    // keeps its 8 triangles.
    for (auto [x, y, z] : {std::tuple{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}})
      put_block(x, y, z, STONE);
    MESH_SLOT s = mesh_one(0, 0, 0);
    EXPECT_EQ(triangles(s), 8u) << shape;
    // The slanted face looks diagonally.
    int slanted = 0;
    // A normal half way between two sides has an x of 1 / sqrt(2), about 0.7071, with a sign that
    // depends on the shape. The six vertices are the two triangles of the slanted face.
    for (const WORLD_VERTEX& v : s.solid)
      if (std::fabs(std::fabs(v.facing[0]) - 0.7071068f) < 1e-5f) slanted++;
    EXPECT_EQ(slanted, 6) << shape;
  }
}

TEST_F(BlockShapes, ChunkBlocksAreMeshedInListOrderAfterTheGround) {
  put_cell(3, 3, 'g', 0);
  put_block(3, 3, 0, STONE);
  MESH_SLOT s;
  mesh_chunk(terrain_grid(), *chunk_at(3, 3, false), s);
  // The lone cell gives 12 vertices for its top and 6 for each of four sides, 36 in all; the
  // block's 48 triangles add 144, which makes 180.
  EXPECT_EQ(s.solid.size(), (12u + 4 * 6) + 48u * 3);
  EXPECT_FLOAT_EQ(s.high, 1);
  // The low end comes from the sides of the ground, which reach 2 below the cell's height; the
  // block alone would give 0.
  EXPECT_FLOAT_EQ(s.low, -2);
}

}  // namespace
