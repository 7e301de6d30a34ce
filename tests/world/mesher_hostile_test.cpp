// Whatever the world sends ends up in the grid: random kinds, extreme
// heights, blocks of any kind index, shape and flags, at the edges of the
// coordinate range. Meshing and lighting must stay defined and finite.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "terrain_fixture.h"
#include "world/chunk_lighting.h"

using namespace y3d;
using namespace terrain_test;

namespace {

// An ASSERT that fails here returns from this function only, so the caller goes on to the next
// list and chunk.
void check_list(const std::vector<WORLD_VERTEX>& list) {
  ASSERT_EQ(list.size() % 3, 0u);
  for (const WORLD_VERTEX& v : list) {
    for (float f : {v.place[0], v.place[1], v.place[2], v.texture[0], v.texture[1], v.openness, v.facing[0],
                    v.facing[1], v.facing[2], v.flags})
      ASSERT_TRUE(std::isfinite(f)) << v.place[0] << " " << v.place[1] << " " << v.place[2];
    ASSERT_GE(v.openness, 0.5f);
    ASSERT_LE(v.openness, 1.0f);
    ASSERT_EQ(v.flags, std::floor(v.flags));
    // The flags are three low bits plus 8 times a light word offset by 65536, so the smallest lit
    // value is 8 * 65536 = 524288.
    ASSERT_GE(v.flags, 524288.0f);  // every vertex got its light
  }
}

// Lighting comes after meshing because it writes into the flags of the vertices already in the
// slot.
void mesh_everything() {
  for (auto& [key, c] : terrain_grid().chunks) {
    MESH_SLOT s;
    mesh_chunk(terrain_grid(), *c, s);
    light_chunk(terrain_grid(), c->cx, c->cy, s);
    check_list(s.solid);
    check_list(s.clear);
  }
}

// The fixed seed makes every run draw the same numbers, so a failure can be repeated.
TEST(MesherHostile, RandomPatchesAndBlocksMeshToFiniteLitTriangles) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 6; round++) {
    reset_grid();
    for (int k = 0; k < 256; k++) store_kind_row(k, (int)(rng() % 70000) - 5, (int)rng());
    for (int k = 0; k < 40; k++) store_block_kind_row(k, (int)(rng() % 9), (int)(rng() % 40) - 5, (int)(rng() % 32));
    store_lights({LIGHT{0, 0, 0, -1, 2, 0.5f}, LIGHT{3, 3, 1, 1e30f, 0, 0}});
    // Rounds 3 to 5 centre the patch 10 cells inside plus or minus 2^30, so its radius of 12
    // reaches 2 cells past it.
    int32_t cx = round < 3 ? 0 : (round == 3 ? (1 << 30) - 10 : -(1 << 30) + 10);
    int32_t cz = round == 4 ? 32760 : round == 5 ? -32760 : 0;
    const int r = 12, n = 2 * r + 1;
    std::vector<uint8_t> kinds((size_t)n * n);
    std::vector<int16_t> heights((size_t)n * n);
    for (size_t i = 0; i < kinds.size(); i++) {
      kinds[i] = (uint8_t)rng();
      // Round 2 draws from the whole int16_t range, cliffs of tens of thousands included; the
      // others stay within -4..4.
      heights[i] = round == 2 ? (int16_t)rng() : (int16_t)(rng() % 9) - 4;
    }
    apply_terrain_patch(cx, 5, cz, r, kinds.data(), heights.data());
    std::vector<int32_t> sharp;
    for (int i = 0; i < 60; i++) sharp.push_back((int32_t)(rng() % 31) - 15);
    apply_sharp_cells(sharp.size() / 2, sharp.data());
    std::vector<TERRAIN_BLOCK> blocks;
    // Kinds run to 49 but only 0..39 were stored above, so some blocks name a kind without a row
    // from this round.
    for (int i = 0; i < 300; i++)
      blocks.push_back(TERRAIN_BLOCK{(int32_t)(rng() % 27) - 13, (int32_t)(rng() % 27) - 13, (int32_t)(rng() % 9) - 4,
                                     (uint16_t)(rng() % 50)});
    apply_terrain_blocks(blocks.size(), blocks.data());
    mesh_everything();
  }
  reset_grid();  // the random tables would leak into later tests
}

TEST(MesherHostile, CellsBeyondTheCoordinateRangeAreRefused) {
  reset_grid();
  uint8_t kind = 'g';
  int16_t height = 0;
  // Radius 0 is a single cell, so one kind and one height are enough.
  apply_terrain_patch(INT32_MAX, INT32_MIN, 0, 0, &kind, &height);
  EXPECT_TRUE(terrain_grid().chunks.empty());
  TERRAIN_BLOCK b = {0, 0, 0, 1};
  apply_terrain_blocks(1, &b);
  EXPECT_TRUE(terrain_grid().block_cells.empty());
  // 3e9 does not fit an int32_t and NAN fits no integer, so converting either unchecked would be
  // undefined.
  EXPECT_EQ(surface_height(3e9f, -3e9f), 0);
  EXPECT_EQ(surface_height(NAN, 0), 0);
}

}  // namespace
