#include <gtest/gtest.h>

#include "terrain_fixture.h"
#include "world/chunk_lighting.h"

using namespace y3d;
using namespace terrain_test;

namespace {

constexpr int STONE = 1;

float packed(int sky, int r, int g, int b) { return 8.0f * (float)(65536 + sky + 16 * r + 256 * g + 4096 * b); }

class ChunkLighting : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_grid();
    store_kind_row('g', 0, 0);
    store_kind_row('l', 2, KIND_GLOWS);
    block_kind(STONE, 1, 0, BLOCK_SOLID);
    // Chunk 0 and the eight around it, flat at 0.
    fill_cells(-16, -16, 31, 31, 'g', 0);
  }
  MESH_SLOT mesh_and_light(int cx = 0, int cy = 0) {
    MESH_SLOT s;
    mesh_chunk(terrain_grid(), *chunk_at(cx * 16, cy * 16, false), s);
    light_chunk(terrain_grid(), cx, cy, s);
    return s;
  }
  // The light word of the upward ground vertex at a cell's centre.
  float centre_light(const MESH_SLOT& s, int32_t x, int32_t y, float h = 0) {
    auto at = vertices_at(s.solid, x + 0.5f, h, -(y + 0.5f));
    for (const WORLD_VERTEX& v : at)
      if (v.facing[1] > 0.99f) return v.flags - (float)((int)v.flags % 8);
    ADD_FAILURE() << "no ground vertex at " << x << "," << y;
    return -1;
  }
};

TEST_F(ChunkLighting, FlatOpenChunkSeesFullSky) {
  EXPECT_EQ(default_land_light(), 524408);
  MESH_SLOT s = mesh_and_light();
  ASSERT_EQ(s.solid.size(), 256u * 12);
  for (const WORLD_VERTEX& v : s.solid) ASSERT_FLOAT_EQ(v.flags, 524408.0f);
}

TEST_F(ChunkLighting, SkyFallsOffUnderAnOverhang) {
  // A roof one level above the ground from x = 4 eastward, across the volume.
  for (int32_t y = -16; y <= 31; y++)
    for (int32_t x = 4; x <= 31; x++) put_block(x, y, 1, STONE);
  MESH_SLOT s = mesh_and_light();
  struct CASE {
    int x, sky;
  } cases[] = {{3, 15}, {4, 13}, {5, 11}, {6, 9}, {8, 5}, {10, 1}, {11, 0}, {15, 0}};
  for (const CASE& c : cases) EXPECT_FLOAT_EQ(centre_light(s, c.x, 7), packed(c.sky, 0, 0, 0)) << c.x;
}

TEST_F(ChunkLighting, GlowingGroundSeedsItsLayersColour) {
  put_cell(5, 5, 'l', 0);
  MESH_SLOT s = mesh_and_light();
  // No picture gave the layer a colour: warm light (15, 11, 5).
  EXPECT_FLOAT_EQ(centre_light(s, 5, 5), packed(15, 15, 11, 5));
  EXPECT_FLOAT_EQ(centre_light(s, 6, 5), packed(15, 13, 9, 3));
  EXPECT_FLOAT_EQ(centre_light(s, 5, 13), packed(15, 0, 0, 0));  // 8 away: out of reach
  // Its top keeps the glow flag under the light.
  auto at = vertices_at(s.solid, 5.5f, 0, -5.5f);
  ASSERT_FALSE(at.empty());
  EXPECT_EQ((int)at[0].flags % 8, 2);

  // A layer's mean colour counts only pixels with alpha above 15.
  const uint8_t pixels[16] = {255, 0, 0, 255, 255, 0, 0, 16, 0, 255, 0, 15, 0, 0, 255, 200};
  float c[3];
  layer_mean_colour(pixels, 2, c);
  EXPECT_NEAR(c[0], 2.0f / 3, 1e-6);
  EXPECT_NEAR(c[1], 0, 1e-6);
  EXPECT_NEAR(c[2], 1.0f / 3, 1e-6);
  const float warm[3] = {0.5f, 0, 0.25f};
  store_glow_colour(2, warm);
  s = mesh_and_light();
  EXPECT_FLOAT_EQ(centre_light(s, 5, 5), packed(15, 15, 0, 8));
  const uint8_t clear[4] = {9, 9, 9, 15};
  layer_mean_colour(clear, 1, c);
  EXPECT_FLOAT_EQ(c[1], 0.7f);
  layer_mean_colour(pixels, 0, c);
  EXPECT_FLOAT_EQ(c[2], 0.35f);
}

TEST_F(ChunkLighting, GlowingBlocksLightAndOpaqueBlocksStopLight) {
  block_kind(2, 3, 0, BLOCK_SOLID | BLOCK_GLOWS);
  const float blue[3] = {0, 0, 1};
  store_glow_colour(3, blue);
  put_block(5, 5, 0, 2);
  // A wall of stone two cells west of the lamp, one high.
  for (int32_t y = 0; y <= 15; y++) put_block(3, y, 0, STONE);
  MESH_SLOT s = mesh_and_light();
  EXPECT_FLOAT_EQ(centre_light(s, 6, 5), packed(15, 0, 0, 13));
  EXPECT_FLOAT_EQ(centre_light(s, 4, 5), packed(15, 0, 0, 13));
  // Behind the wall the light comes over the top: five steps, 15 - 2 * 5.
  EXPECT_FLOAT_EQ(centre_light(s, 2, 5), packed(15, 0, 0, 5));
}

TEST_F(ChunkLighting, PointLightsCountOnlyTheirHue) {
  LIGHT_VOLUME v;
  v.nz = 1;
  for (auto* g : {&v.solid, &v.sky, &v.red, &v.green, &v.blue}) g->assign(32 * 32, 0);
  std::vector<int32_t> queue;
  seed_light(v, 5, 2, 1, 0, queue);
  EXPECT_EQ(v.red[5], 15);
  EXPECT_EQ(v.green[5], 8);
  EXPECT_EQ(v.blue[5], 0);
  seed_light(v, 6, 0.2f, 0.1f, 0, queue);
  EXPECT_EQ(v.green[6], 8);
  seed_light(v, 7, 0.005f, 0.005f, 0.005f, queue);
  seed_light(v, -1, 1, 1, 1, queue);
  EXPECT_EQ(v.red[7], 0);
  EXPECT_EQ(queue.size(), 2u);
  // A dimmer seed never lowers a level.
  seed_light(v, 5, 0, 0, 1, queue);
  EXPECT_EQ(v.red[5], 15);
  EXPECT_EQ(v.blue[5], 15);

  store_lights({LIGHT{9, 9, 0, 0.2f, 0.1f, 0}, LIGHT{200, 9, 0, 1, 1, 1}});
  MESH_SLOT s = mesh_and_light();
  EXPECT_FLOAT_EQ(centre_light(s, 9, 9), packed(15, 15, 8, 0));
  EXPECT_FLOAT_EQ(centre_light(s, 9, 11), packed(15, 11, 4, 0));
}

TEST_F(ChunkLighting, AVertexBuriedInRockReadsItsOwnVoxel) {
  fill_cells(-16, -16, 31, 31, 'g', 10);
  MESH_SLOT s;
  WORLD_VERTEX buried = {{5.5f, 2, -5.5f}, {0, 0}, 0, 1, 0, {0, 1, 0}};
  WORLD_VERTEX far = {{100.5f, 2, -5.5f}, {0, 0}, 0, 1, 4, {0, 1, 0}};
  s.solid = {buried, buried, buried, far, far, far};
  light_chunk(terrain_grid(), 0, 0, s);
  EXPECT_FLOAT_EQ(s.solid[0].flags, packed(0, 0, 0, 0));
  EXPECT_FLOAT_EQ(s.solid[3].flags, 4 + packed(15, 0, 0, 0));  // outside: open sky
  MESH_SLOT empty;
  light_chunk(terrain_grid(), 0, 0, empty);
  EXPECT_TRUE(empty.solid.empty());
}

TEST_F(ChunkLighting, TallMeshesAreLitInTheirTop192Steps) {
  // A roof over the whole volume: the ground under it sees no sky.
  for (int32_t y = -8; y <= 23; y++)
    for (int32_t x = -8; x <= 23; x++) put_block(x, y, 1, STONE);
  MESH_SLOT s = mesh_and_light();
  EXPECT_FLOAT_EQ(centre_light(s, 2, 2), packed(0, 0, 0, 0));
  // A pillar 300 steps high lifts the volume off the ground: below it the
  // vertices sample outside, as open sky.
  put_cell(12, 12, 'g', 300);
  s = mesh_and_light();
  EXPECT_FLOAT_EQ(centre_light(s, 2, 2), packed(15, 0, 0, 0));
  EXPECT_FLOAT_EQ(centre_light(s, 12, 12, 300), packed(15, 0, 0, 0));
}

}  // namespace
