#include <gtest/gtest.h>

#include "terrain_fixture.h"

using namespace y3d;
using namespace terrain_test;

namespace {

class MesherGround : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_grid();
    store_kind_row('g', 3, 0);
    store_kind_row('w', 5, KIND_LIQUID);
    store_kind_row('l', 6, KIND_GLOWS);
  }
};

// The four top triangles of a cell with the given corner heights.
std::multiset<FACE> top_faces(int x, int y, float h, float ne, float nw, float sw, float se) {
  POINT c = pt(x + 0.5f, h, -(y + 0.5f));
  POINT NE = pt(x + 1, ne, -(y + 1)), NW = pt(x, nw, -(y + 1)), SW = pt(x, sw, -y), SE = pt(x + 1, se, -y);
  return {tri(c, NE, NW), tri(c, NW, SW), tri(c, SW, SE), tri(c, SE, NE)};
}

// A wall quad's two triangles from (ax, ay) to (bx, by), foot to top.
void add_wall(std::multiset<FACE>& out, float ax, float ay, float bx, float by, float foot_a, float foot_b, float top_a,
              float top_b) {
  POINT fa = pt(ax, foot_a, -ay), fb = pt(bx, foot_b, -by), tb = pt(bx, top_b, -by), ta = pt(ax, top_a, -ay);
  out.insert(tri(fa, fb, tb));
  out.insert(tri(fa, tb, ta));
}

TEST_F(MesherGround, LoneRaisedCellHasAFlatTopAndWallsTwoDown) {
  put_cell(5, 6, 'g', 5);
  MESH_SLOT s = mesh_at(5, 6);
  std::multiset<FACE> want = top_faces(5, 6, 5, 5, 5, 5, 5);
  add_wall(want, 6, 7, 5, 7, 3, 3, 5, 5);  // north
  add_wall(want, 5, 6, 6, 6, 3, 3, 5, 5);  // south
  add_wall(want, 6, 6, 6, 7, 3, 3, 5, 5);  // east
  add_wall(want, 5, 7, 5, 6, 3, 3, 5, 5);  // west
  EXPECT_EQ(faces(s.solid), want) << describe(faces(s.solid));
  EXPECT_TRUE(s.clear.empty());
  EXPECT_FLOAT_EQ(s.low, 3);
  EXPECT_FLOAT_EQ(s.high, 5);
  for (const WORLD_VERTEX& v : s.solid) {
    bool foot = v.place[1] < 4;
    EXPECT_FLOAT_EQ(v.openness, foot ? 0.68f : 1.0f);
    EXPECT_FLOAT_EQ(v.layer, 3);
    EXPECT_FLOAT_EQ(v.flags, 0);
    if (v.facing[1] == 0) {
      // Wall texture: u from the corner's x + y, v from its height.
      EXPECT_FLOAT_EQ(v.texture[1], -v.place[1] / 2);
      EXPECT_FLOAT_EQ(v.texture[0], (v.place[0] - v.place[2]) / 2);
    } else {
      EXPECT_FLOAT_EQ(v.texture[0], v.place[0] / 2);
      EXPECT_FLOAT_EQ(v.texture[1], v.place[2] / 2);
    }
  }
  // Walls face outward.
  auto north_foot = vertices_at(s.solid, 6, 3, -7);
  ASSERT_FALSE(north_foot.empty());
  bool saw_north = false, saw_east = false;
  for (const WORLD_VERTEX& v : north_foot) {
    saw_north |= v.facing[2] == -1;
    saw_east |= v.facing[0] == 1;
  }
  EXPECT_TRUE(saw_north && saw_east);
}

TEST_F(MesherGround, OneStepUpSlopesIntoItsNeighboursWithoutWalls) {
  fill_cells(0, 0, 8, 8, 'g', 0);
  put_cell(4, 4, 'g', 1);
  MESH_SLOT s = mesh_at(4, 4);
  // The raised cell's top, with corners at a quarter step.
  std::multiset<FACE> all = faces(s.solid);
  for (const FACE& f : top_faces(4, 4, 1, 0.25f, 0.25f, 0.25f, 0.25f)) EXPECT_EQ(all.count(f), 1u);
  // Its neighbour to the east shares those corners.
  for (const FACE& f : top_faces(5, 4, 0, 0, 0.25f, 0.25f, 0)) EXPECT_EQ(all.count(f), 1u);
  for (const WORLD_VERTEX& v : s.solid) {
    if (v.place[0] > 2 && v.place[0] < 7 && v.place[2] > -7 && v.place[2] < -2) {
      EXPECT_NE(v.facing[1], 0) << "no walls expected";
    }
  }
  // Corners darkened by the cell itself, the centre a little brighter.
  for (const WORLD_VERTEX& v : vertices_at(s.solid, 5, 0.25f, -5)) EXPECT_NEAR(v.openness, 0.83f, 1e-6);
  for (const WORLD_VERTEX& v : vertices_at(s.solid, 4.5f, 1, -4.5f)) EXPECT_NEAR(v.openness, 0.93f, 1e-6);
  EXPECT_EQ(vertices_at(s.solid, 4.5f, 1, -4.5f).size(), 4u);
}

TEST_F(MesherGround, SharpCellKeepsItsTopAndStandsOnWalls) {
  fill_cells(0, 0, 8, 8, 'g', 0);
  put_cell(4, 4, 'g', 1, true);
  MESH_SLOT s = mesh_at(4, 4);
  std::multiset<FACE> all = faces(s.solid);
  for (const FACE& f : top_faces(4, 4, 1, 1, 1, 1, 1)) EXPECT_EQ(all.count(f), 1u);
  // Ground beside it smooths only with its other neighbours: flat at 0.
  for (const FACE& f : top_faces(5, 4, 0, 0, 0, 0, 0)) EXPECT_EQ(all.count(f), 1u);
  std::multiset<FACE> walls;
  add_wall(walls, 5, 5, 4, 5, 0, 0, 1, 1);
  add_wall(walls, 4, 4, 5, 4, 0, 0, 1, 1);
  add_wall(walls, 5, 4, 5, 5, 0, 0, 1, 1);
  add_wall(walls, 4, 5, 4, 4, 0, 0, 1, 1);
  for (const FACE& f : walls) EXPECT_EQ(all.count(f), 1u);
  size_t wall_vertices = 0;
  for (const WORLD_VERTEX& v : s.solid)
    if (v.facing[1] == 0 && v.place[0] >= 4 && v.place[0] <= 5 && v.place[2] >= -5 && v.place[2] <= -4) {
      wall_vertices++;
      EXPECT_FLOAT_EQ(v.openness, v.place[1] == 0 ? 0.68f : 1.0f);
    }
  EXPECT_EQ(wall_vertices, 24u);
}

TEST_F(MesherGround, CornerHeightsAverageOnlyGroundWithinAStep) {
  fill_cells(0, 0, 8, 8, 'g', 0);
  put_cell(4, 4, 'g', 3);
  put_cell(5, 4, 'g', 2);
  struct CASE {
    int dx, dy;
    float want;
  } cases[] = {{1, 1, 2.5f}, {1, -1, 2.5f}, {-1, 1, 3}, {-1, -1, 3}};
  for (const CASE& c : cases) EXPECT_FLOAT_EQ(corner_height(4, 4, c.dx, c.dy), c.want) << c.dx << c.dy;
  // The height-2 cell joins only its own side of the corner toward the 3.
  EXPECT_FLOAT_EQ(corner_height(5, 4, -1, 1), 2.5f);
  EXPECT_FLOAT_EQ(corner_height(5, 4, 1, 1), 2);
  // A liquid or sharp cell keeps its own height.
  put_cell(1, 1, 'w', 4);
  EXPECT_FLOAT_EQ(corner_height(1, 1, 1, 1), 4);
  put_cell(2, 1, 'g', 4, true);
  EXPECT_FLOAT_EQ(corner_height(2, 1, -1, -1), 4);
}

TEST_F(MesherGround, SurfaceHeightFollowsTheDrawnTriangles) {
  fill_cells(0, 0, 8, 8, 'g', 0);
  put_cell(4, 4, 'g', 1);
  put_cell(1, 1, 'w', 2);
  struct CASE {
    float px, pz, want;
  } cases[] = {
      {4.5f, -4.5f, 1},         // centre
      {4, -4, 0.25f},           // a corner
      {4.75f, -4.5f, 0.625f},   // halfway from the centre to the east edge
      {4.5f, -4.9f, 0.625f},    // toward the north edge: 0.8 of the way
      {1.3f, -1.6f, 1.88f},     // liquid: 0.12 below its height
      {50, -50, 0},             // unknown
  };
  cases[3].want = 1 - 0.8f * 0.75f;
  for (const CASE& c : cases) EXPECT_NEAR(surface_height(c.px, c.pz), c.want, 1e-5) << c.px << "," << c.pz;
}

TEST_F(MesherGround, FacingLeansAwayFromSlopesButNotIntoCliffs) {
  fill_cells(0, 0, 8, 8, 'g', 0);
  float n[3];
  ground_facing(4.5f, -4.5f, n);
  EXPECT_FLOAT_EQ(n[1], 1);
  // A ramp rising to the east: the normal leans west.
  for (int y = 0; y <= 8; y++) put_cell(5, y, 'g', 1);
  ground_facing(5, -4.5f, n);
  EXPECT_LT(n[0], -0.1f);
  EXPECT_NEAR(n[2], 0, 1e-6);
  // A cliff of 5 to the east is left out: flat.
  for (int y = 0; y <= 8; y++) put_cell(5, y, 'g', 5);
  ground_facing(4.8f, -4.5f, n);
  EXPECT_NEAR(n[0], 0, 1e-6);
  EXPECT_NEAR(n[1], 1, 1e-6);
}

// The mesher's ground normals are the public query's, seams included.
TEST_F(MesherGround, VertexFacingsMatchTheGroundQuery) {
  for (int32_t y = -20; y <= 36; y++)
    for (int32_t x = -20; x <= 36; x++)
      put_cell(x, y, (x * 7 + y) % 11 == 0 ? 'w' : 'g', (int16_t)((x * x + 3 * y) % 5 - 2), (x + 2 * y) % 13 == 0);
  int checked = 0;
  for (auto [cx, cy] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{-1, 0}}) {
    MESH_SLOT s = mesh_at(cx * 16, cy * 16);
    for (const WORLD_VERTEX& v : s.solid) {
      if (v.facing[1] < 0.2f) continue;  // walls
      if (v.place[1] != std::floor(v.place[1] * 4) / 4) continue;  // beds lie below the surface
      float want[3];
      ground_facing(v.place[0], v.place[2], want);
      if (std::fabs(surface_height(v.place[0], v.place[2]) - v.place[1]) > 1e-4f) continue;  // cliff edges
      for (int i = 0; i < 3; i++) ASSERT_NEAR(v.facing[i], want[i], 1e-5) << v.place[0] << "," << v.place[2];
      checked++;
    }
  }
  EXPECT_GT(checked, 3000);
}

TEST_F(MesherGround, OpennessCountsHigherGroundAndFullBlocks) {
  fill_cells(0, 0, 8, 8, 'g', 0);
  EXPECT_FLOAT_EQ(corner_openness(4, 4, 1, 1, 0), 1);
  put_cell(5, 5, 'g', 2);
  EXPECT_NEAR(corner_openness(4, 4, 1, 1, 0), 0.83f, 1e-6);
  put_cell(4, 4, 'g', 2);
  put_cell(5, 4, 'g', 2);
  put_cell(4, 5, 'g', 2);
  EXPECT_FLOAT_EQ(corner_openness(4, 4, 1, 1, 0), 0.5f);  // not 0.32
  // Within the margin of 0.6 a cell does not occlude.
  EXPECT_FLOAT_EQ(corner_openness(4, 4, 1, 1, 1.5f), 1);
  // A full opaque block at floor(h + 0.3) occludes; glass does not.
  block_kind(1, 0, 0, 1);
  block_kind(2, 0, 0, 5);
  put_block(2, 2, 0, 1);
  put_block(1, 2, 0, 2);
  EXPECT_NEAR(corner_openness(1, 1, 1, 1, 0), 0.83f, 1e-6);
  EXPECT_NEAR(corner_openness(1, 1, 1, 1, -0.2f), 0.83f, 1e-6);  // floor(0.1) is level 0
  EXPECT_NEAR(corner_openness(1, 1, 1, 1, -0.4f), 1, 1e-6);      // looks at level -1
  EXPECT_NEAR(corner_openness(1, 1, -1, 1, 0), 1, 1e-6);
}

TEST_F(MesherGround, LiquidHasASurfaceInTheClearListAndABedWithWallsDownToIt) {
  fill_cells(0, 0, 8, 8, 'g', 1);
  put_cell(4, 4, 'w', 0);
  MESH_SLOT s = mesh_at(4, 4);
  std::multiset<FACE> surface = top_faces(4, 4, -0.12f, -0.12f, -0.12f, -0.12f, -0.12f);
  EXPECT_EQ(faces(s.clear), surface);
  for (const WORLD_VERTEX& v : s.clear) {
    EXPECT_FLOAT_EQ(v.flags, 1);
    EXPECT_FLOAT_EQ(v.layer, 5);
  }
  std::multiset<FACE> all = faces(s.solid);
  POINT a = pt(4, -1.2f, -4), b = pt(5, -1.2f, -4), c = pt(5, -1.2f, -5), d = pt(4, -1.2f, -5);
  EXPECT_EQ(all.count(tri(a, b, c)), 1u);
  EXPECT_EQ(all.count(tri(a, c, d)), 1u);
  // The east neighbour's wall toward the pond reaches the bed.
  std::multiset<FACE> wall;
  add_wall(wall, 5, 5, 5, 4, -1.2f, -1.2f, 1, 1);
  for (const FACE& f : wall) EXPECT_EQ(all.count(f), 1u) << describe(all);
  EXPECT_LE(s.low, -1.2f);
}

TEST_F(MesherGround, TopFlagsTellGlowAndBlendedGround) {
  struct CASE {
    int kind_flags;
    bool blends;
    float want;
  } cases[] = {{0, false, 0}, {16, false, 2}, {0, true, 4}, {16, true, 6}, {KIND_LIQUID | 16, false, 3}};
  for (const CASE& c : cases) {
    reset_grid();
    store_kind_row('k', 1, c.kind_flags);
    store_kind_blends('k', c.blends);
    put_cell(3, 3, 'k', 0);
    MESH_SLOT s = mesh_at(3, 3);
    const auto& top = (c.kind_flags & KIND_LIQUID) ? s.clear : s.solid;
    ASSERT_FALSE(top.empty());
    EXPECT_FLOAT_EQ(top[0].flags, c.want) << c.kind_flags;
  }
}

TEST_F(MesherGround, UnknownOrKindlessCellsAddNothing) {
  put_cell(3, 3, 0, 4);
  put_cell(4, 3, 'g', HEIGHT_UNKNOWN);
  MESH_SLOT s = mesh_at(3, 3);
  EXPECT_TRUE(s.solid.empty());
  EXPECT_TRUE(s.clear.empty());
}

// The ground of a little hill with a cliff and a pond, placed so that it
// straddles a chunk corner, meshes the same as when it lies inside a chunk.
TEST_F(MesherGround, ChunkSeamsMeshLikeTheInside) {
  auto build = [](int32_t ox, int32_t oy) {
    reset_grid();
    store_kind_row('g', 3, 0);
    store_kind_row('w', 5, KIND_LIQUID);
    fill_cells(ox - 4, oy - 4, ox + 4, oy + 4, 'g', 0);
    put_cell(ox, oy, 'g', 3);
    put_cell(ox - 1, oy, 'g', 1);
    put_cell(ox, oy - 1, 'g', 2, true);
    put_cell(ox - 1, oy - 1, 'w', 0);
    block_kind(1, 0, 0, 1);
    put_block(ox, oy - 1, 2, 1);
  };
  auto mesh_area = [](int32_t ox, int32_t oy) {
    std::multiset<FACE> out;
    std::set<uint64_t> done;
    for (int32_t y = oy - 4; y <= oy + 4; y++)
      for (int32_t x = ox - 4; x <= ox + 4; x++) {
        const TERRAIN_CHUNK* c = chunk_at(x, y, false);
        if (!c || !done.insert(chunk_key(c->cx, c->cy)).second) continue;
        MESH_SLOT s;
        mesh_chunk(terrain_grid(), *c, s);
        auto f = faces(s.solid, (float)-ox, 0, (float)oy);
        auto g = faces(s.clear, (float)-ox, 0, (float)oy);
        out.insert(f.begin(), f.end());
        out.insert(g.begin(), g.end());
      }
    return out;
  };
  build(8, 8);
  auto inside = mesh_area(8, 8);
  ASSERT_GT(inside.size(), 150u);
  // The raised cell at the corner of four chunks, and at a negative corner.
  for (auto [ox, oy] : {std::pair{16, 16}, std::pair{0, 0}, std::pair{-16, 32}}) {
    build(ox, oy);
    EXPECT_EQ(mesh_area(ox, oy), inside) << ox << "," << oy;
  }
}

TEST_F(MesherGround, MeshingRefillsTheSlotFromEmpty) {
  put_cell(2, 2, 'g', 0);
  MESH_SLOT s;
  s.solid.resize(99);
  s.clear.resize(7);
  s.low = -50;
  mesh_chunk(terrain_grid(), *chunk_at(2, 2, false), s);
  EXPECT_EQ(s.solid.size(), 12u + 4 * 6);
  EXPECT_TRUE(s.clear.empty());
  EXPECT_FLOAT_EQ(s.low, -2);
  EXPECT_FLOAT_EQ(s.high, 0);
}

}  // namespace
