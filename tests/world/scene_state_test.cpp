// The scene state's entries: which chunks each change marks for meshing,
// what the glow colours keep, which meshes a new area or a cleared terrain
// frees, and what a new renderer forgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/recording_ops.h"
#include "render/renderer.h"
#include "terrain_fixture.h"
#include "world/frame_driver.h"
#include "world/frame_sprites.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

class SceneState : public ::testing::Test {
 protected:
  void SetUp() override {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    ASSERT_TRUE(open_renderer(nullptr));
    set_view_size(64, 64);
    begin_world_sprites();
    clear_terrain();
    terrain_test::reset_grid();
  }
  void TearDown() override {
    clear_terrain();
    terrain_test::reset_grid();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
};

// A flat area of one kind around (x, y).
void load_area(int32_t x, int32_t y, int32_t radius, uint8_t kind = 'g') {
  size_t n = 2 * (size_t)radius + 1;
  std::vector<uint8_t> kinds(n * n, kind);
  std::vector<int16_t> heights(n * n, 0);
  load_terrain_area(x, y, 0, radius, kinds.data(), heights.data());
}

void clean_all() {
  for (auto& entry : terrain_grid().chunks) entry.second->dirty = 0;
}

// The chunk coordinates of every dirty chunk, sorted.
std::vector<std::pair<int, int>> dirty_chunks() {
  std::vector<std::pair<int, int>> out;
  for (auto& entry : terrain_grid().chunks)
    if (entry.second->dirty) out.emplace_back(entry.second->cx, entry.second->cy);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(SceneState, UploadingALayerKeepsItsMeanColourAsItsGlow) {
  create_terrain_layers(2, 8);
  const uint8_t pixels[16] = {255, 0, 0, 255, 0, 0, 255, 255, 9, 9, 9, 15, 0, 0, 0, 255};
  upload_terrain_layer(7, pixels);
  const std::vector<float>& glow = terrain_grid().glow;
  ASSERT_EQ(glow.size(), 24u);
  for (size_t i = 0; i < 21; i++) EXPECT_FLOAT_EQ(glow[i], 1.0f) << i;
  // Pixels of alpha 15 or less do not count.
  EXPECT_NEAR(glow[21], 1.0f / 3, 1e-6);
  EXPECT_NEAR(glow[22], 0.0f, 1e-6);
  EXPECT_NEAR(glow[23], 1.0f / 3, 1e-6);
  // A clear layer keeps what the layer had; no pixels stores nothing.
  const uint8_t clear[16] = {};
  upload_terrain_layer(7, clear);
  upload_terrain_layer(9, nullptr);
  EXPECT_EQ(glow.size(), 24u);
  EXPECT_NEAR(glow[21], 1.0f / 3, 1e-6);
}

TEST_F(SceneState, UploadingALayerMarksChunksHoldingBlocksThatGlowWithIt) {
  create_terrain_layers(1, 4);
  load_area(0, 0, 40);
  set_terrain_block_kind(1, 3, 0, BLOCK_SOLID | BLOCK_GLOWS);
  set_terrain_block_kind(2, 3, 0, BLOCK_SOLID);  // same layer, no glow
  set_terrain_block_kind(3, 2, 0, BLOCK_SOLID | BLOCK_GLOWS);
  TERRAIN_BLOCK blocks[3] = {{-24, -24, 0, 1}, {24, 24, 0, 2}, {24, -24, 0, 3}};
  set_terrain_blocks(3, blocks);
  clean_all();
  const uint8_t orange[4] = {255, 128, 0, 255};
  upload_terrain_layer(3, orange);
  EXPECT_EQ(dirty_chunks(), (std::vector<std::pair<int, int>>{{-2, -2}}));
}

TEST_F(SceneState, TableChangesMarkOnlyWhenSomethingChanged) {
  load_area(0, 0, 40);
  TERRAIN_CHUNK* c = chunk_at(3, 3, false);
  ASSERT_NE(c, nullptr);
  c->kind[0] = 'x';
  set_terrain_block_kind(5, 1, 0, BLOCK_SOLID);
  TERRAIN_BLOCK block = {-20, 20, 1, 5};
  set_terrain_blocks(1, &block);

  struct CASE {
    const char* what;
    void (*change)();
    std::vector<std::pair<int, int>> marked;
  } cases[] = {
      {"kind out of range", [] { set_kind_layer(300, 4, 0); }, {}},
      {"new kind pair", [] { set_kind_layer('x', 4, 0); }, {{0, 0}}},
      {"same kind pair", [] { set_kind_layer('x', 4, 0); }, {}},
      {"block index out of range", [] { set_terrain_block_kind(70000, 1, 0, 1); }, {}},
      {"same block row", [] { set_terrain_block_kind(5, 1, 0, BLOCK_SOLID); }, {}},
      {"new block row", [] { set_terrain_block_kind(5, 2, 0, BLOCK_SOLID); }, {{-2, 1}}},
      {"row no chunk holds", [] { set_terrain_block_kind(6, 2, 0, BLOCK_SOLID); }, {}},
  };
  for (const CASE& k : cases) {
    clean_all();
    k.change();
    EXPECT_EQ(dirty_chunks(), k.marked) << k.what;
  }
  EXPECT_EQ(terrain_grid().kinds['x'].layer, 4);
  EXPECT_EQ(terrain_grid().block_kinds[5].layer, 2);
}

TEST_F(SceneState, LightsMarkTheChunksTheyReachWhenTheyChange) {
  load_area(0, 0, 40);
  const float first[6] = {20.2f, 40.0f, 3.0f, 1, 0.5f, 0};
  clean_all();
  set_lights(1, first);
  // A light at cell (20, 40) reaches cells 12..28 and 32..48.
  EXPECT_EQ(dirty_chunks(), (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));

  const float nudged[6] = {20.9f, 40.5f, 3.7f, 1, 0.5f, 0};
  clean_all();
  set_lights(1, nudged);
  EXPECT_TRUE(dirty_chunks().empty());

  const float recoloured[6] = {20.9f, 40.5f, 3.7f, 1, 0.5f, 0.25f};
  clean_all();
  set_lights(1, recoloured);
  EXPECT_EQ(dirty_chunks(), (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));

  clean_all();
  set_lights(0, nullptr);  // the light goes out
  EXPECT_EQ(dirty_chunks(), (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
  EXPECT_TRUE(terrain_grid().lights.empty());
}

int live_meshes() {
  int n = 0;
  for (int count : recording().mesh_counts) n += count >= 0;
  return n;
}

void mesh_everything() {
  for (int frame = 0; frame < 200; frame++)
    if (run_frame(1, 8) == 0) return;
  FAIL() << "meshing did not end";
}

TEST_F(SceneState, ANewAreaDropsTheMeshesAndChunksFarOutside) {
  load_area(0, 0, 32);
  mesh_everything();
  ASSERT_GT(live_meshes(), 0);
  // 64 cells east: chunks whose centre lies more than 56 cells from x 64
  // lose their meshes and leave the grid; the chunk at x 0..15 (centre 8,
  // just 56 away) stays with its meshes.
  load_area(64, 0, 32);
  for (auto& entry : terrain_grid().chunks) {
    const TERRAIN_CHUNK& c = *entry.second;
    EXPECT_LE(std::abs(16 * c.cx + 8 - 64), 56) << c.cx;
  }
  const TERRAIN_CHUNK* kept = find_chunk(terrain_grid(), 0, 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(kept->slices.empty());
  EXPECT_EQ(find_chunk(terrain_grid(), -1, 0), nullptr);
  int held = 0;
  for (auto& entry : terrain_grid().chunks)
    for (const CHUNK_SLICE& s : entry.second->slices) held += (s.solid >= 0) + (s.clear >= 0);
  EXPECT_EQ(live_meshes(), held);  // nothing freed is still held, nothing held was freed

  clear_terrain();
  EXPECT_TRUE(terrain_grid().chunks.empty());
  EXPECT_EQ(live_meshes(), 0);
}

TEST_F(SceneState, ANewRendererForgetsTheOldOnesIds) {
  load_area(0, 0, 4);
  run_frame(1, 8);
  EXPECT_TRUE(scene_meshes().material_built);
  stop_renderer();
  ASSERT_TRUE(open_renderer(nullptr));
  EXPECT_EQ(scene_meshes().material_picture, -1);
  EXPECT_FALSE(scene_meshes().material_built);
  EXPECT_EQ(scene_meshes().shape_mesh, -1);
  EXPECT_EQ(scene_meshes().shape_vertices, 0);
}

}  // namespace
}  // namespace y3d
