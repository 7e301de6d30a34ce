// The frame driver on the recording back end: how much it meshes per frame
// and in which order, how a re-meshed chunk's slices keep or free their
// meshes, the material picture's rebuilds, and the outbox flush inside the
// frame over a real line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../net/peer.h"
#include "base/outbox.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "terrain_fixture.h"
#include "world/camera.h"
#include "world/frame_driver.h"
#include "world/frame_sprites.h"
#include "world/scene_state.h"
#include "world/worker_pool.h"

namespace y3d {
namespace {

class FrameMeshing : public ::testing::Test {
 protected:
  void SetUp() override {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    ASSERT_TRUE(open_renderer(nullptr));
    set_view_size(320, 200);
    begin_world_sprites();
    clear_terrain();
    terrain_test::reset_grid();
    set_kind_layer('g', 0, 0);
    set_kind_layer('w', 2, KIND_LIQUID);
  }
  void TearDown() override {
    clear_terrain();
    terrain_test::reset_grid();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
};

// A flat square of grass of the given radius around (x, y).
void load_flat_area(int32_t x, int32_t y, int32_t radius, int16_t height = 0) {
  size_t n = 2 * (size_t)radius + 1;
  std::vector<uint8_t> kinds(n * n, 'g');
  std::vector<int16_t> heights(n * n, height);
  load_terrain_area(x, y, 0, radius, kinds.data(), heights.data());
}

float centre_distance(const TERRAIN_CHUNK& c) {
  const TERRAIN_GRID& g = terrain_grid();
  return std::hypot((float)(16 * c.cx + 8) - (float)g.origin_x, (float)(16 * c.cy + 8) - (float)g.origin_y);
}

int count_of(const char* operation) {
  int n = 0;
  for (const RECORDED_CALL& c : recording().calls) n += c.operation == operation;
  return n;
}

TEST_F(FrameMeshing, ABudgetOfZeroMeshesOneBatchAFrameNearestFirst) {
  load_flat_area(5, -3, 40);
  size_t total = terrain_grid().chunks.size();
  size_t batch = 2 * (size_t)mesh_worker_count() + 2;
  ASSERT_GT(total, 3 * batch);

  float reached = 0;
  size_t meshed = 0;
  for (int frame = 0; meshed < total; frame++) {
    ASSERT_LT(frame, 100);
    int left = run_frame(0.1f * (float)frame, 0);
    size_t now_meshed = 0;
    float nearest_waiting = 1e9f, farthest_meshed = 0;
    for (auto& entry : terrain_grid().chunks) {
      const TERRAIN_CHUNK& c = *entry.second;
      if (c.dirty)
        nearest_waiting = std::min(nearest_waiting, centre_distance(c));
      else {
        now_meshed++;
        farthest_meshed = std::max(farthest_meshed, centre_distance(c));
      }
    }
    ASSERT_EQ(now_meshed - meshed, std::min(batch, total - meshed)) << "frame " << frame;
    EXPECT_EQ((size_t)left, total - now_meshed);
    // Nothing still waiting lies nearer than what was meshed, and the
    // batches move outward.
    EXPECT_LE(farthest_meshed, nearest_waiting) << "frame " << frame;
    EXPECT_GE(farthest_meshed, reached);
    reached = farthest_meshed;
    meshed = now_meshed;
  }
  // With nothing dirty no job runs and no mesh changes.
  recording().calls.clear();
  EXPECT_EQ(run_frame(9, 0), 0);
  EXPECT_EQ(count_of("create_mesh") + count_of("update_mesh") + count_of("free_mesh"), 0);
}

const CHUNK_SLICE* slice_of(int32_t cx, int32_t cy, int32_t key) {
  const TERRAIN_CHUNK* c = find_chunk(terrain_grid(), cx, cy);
  if (!c) return nullptr;
  for (const CHUNK_SLICE& s : c->slices)
    if (s.slice == key) return &s;
  return nullptr;
}

void mesh_everything() {
  for (int frame = 0; frame < 100; frame++)
    if (run_frame(1, 8) == 0) return;
  FAIL() << "meshing did not end";
}

TEST_F(FrameMeshing, SlicesFreeWhatTheyLoseAndKeepWhatStays) {
  // Chunk (0, 0), with a pond cell in the middle while pond is set.
  auto load_chunk = [](bool pond) {
    std::vector<uint8_t> kinds(15 * 15, 'g');
    std::vector<int16_t> heights(15 * 15, 2);
    if (pond) kinds[7 * 15 + 7] = 'w';
    load_terrain_area(8, 8, 0, 7, kinds.data(), heights.data());
  };
  load_chunk(true);
  // A tower of blocks up to level 40 reaches slice 2.
  set_terrain_block_kind(1, 0, 0, BLOCK_SOLID);
  std::vector<TERRAIN_BLOCK> tower;
  for (int z = 0; z <= 40; z++) tower.push_back(TERRAIN_BLOCK{-4, -4, z, 1});
  set_terrain_blocks(tower.size(), tower.data());
  mesh_everything();

  const CHUNK_SLICE* ground = slice_of(0, 0, 0);
  ASSERT_NE(ground, nullptr);
  ASSERT_GE(ground->solid, 0);
  ASSERT_GE(ground->clear, 0);  // the pond cell
  const CHUNK_SLICE* top = slice_of(0, 0, 2);
  ASSERT_NE(top, nullptr);
  MESH_ID solid = ground->solid, clear = ground->clear, top_solid = top->solid;

  // The water turns to grass and the tower is torn down.
  load_chunk(false);
  set_terrain_blocks(0, nullptr);
  recording().calls.clear();
  mesh_everything();
  ground = slice_of(0, 0, 0);
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->solid, solid);  // updated in place
  EXPECT_EQ(ground->clear, -1);
  EXPECT_EQ(slice_of(0, 0, 2), nullptr);
  std::vector<int> freed;
  for (const RECORDED_CALL& c : recording().calls)
    if (c.operation == "free_mesh") freed.push_back(c.id);
  EXPECT_NE(std::find(freed.begin(), freed.end(), clear), freed.end());
  EXPECT_NE(std::find(freed.begin(), freed.end(), top_solid), freed.end());
  EXPECT_EQ(std::find(freed.begin(), freed.end(), solid), freed.end());
}

TEST_F(FrameMeshing, MaterialPictureIsHandedOverOncePerChange) {
  // Without a land file the world pass is told there is no picture.
  auto handed = [] {
    std::vector<int> ids;
    for (const RECORDED_CALL& c : recording().calls)
      if (c.operation == "set_material_picture") ids.push_back(c.id);
    return ids;
  };
  recording().calls.clear();
  run_frame(1, 8);
  EXPECT_EQ(handed(), std::vector<int>{-1});
  recording().calls.clear();
  run_frame(1, 8);
  EXPECT_TRUE(handed().empty());
  load_flat_area(0, 0, 2);  // a new area clears the built flag
  run_frame(1, 8);
  EXPECT_EQ(handed(), std::vector<int>{-1});
  recording().calls.clear();
  clear_terrain();
  run_frame(1, 8);
  EXPECT_EQ(handed(), std::vector<int>{-1});
}

TEST_F(FrameMeshing, OnlySlicesInViewAreDrawnAndInTheirPasses) {
  const int r = 64, n = 2 * r + 1;
  std::vector<uint8_t> kinds(n * n, 'g');
  std::vector<int16_t> heights(n * n, 2);
  for (int y : {30, -50}) kinds[(size_t)(r - y) * n + r] = 'w';  // ponds ahead of and behind the eye
  load_terrain_area(0, 0, 0, r, kinds.data(), heights.data());
  mesh_everything();
  set_camera(0.5f, 1, -0.5f, 0, 0.3f, 6, 55);  // looking north, toward -z
  int solid = 0, clear = 0;
  for (auto& entry : terrain_grid().chunks)
    for (const CHUNK_SLICE& sl : entry.second->slices) {
      solid += sl.solid >= 0;
      clear += sl.clear >= 0;
    }
  recording().calls.clear();
  run_frame(2, 8);
  std::vector<std::string> order;
  int drawn = 0, drawn_clear = 0;
  for (const RECORDED_CALL& c : recording().calls) {
    if (order.empty() || order.back() != c.operation) order.push_back(c.operation);
    drawn += c.operation == "draw_mesh";
    drawn_clear += c.operation == "draw_clear_mesh";
  }
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, solid);
  EXPECT_GT(drawn_clear, 0);
  EXPECT_LT(drawn_clear, clear);
  auto at = [&](const char* op) { return std::find(order.begin(), order.end(), op) - order.begin(); };
  EXPECT_LT(at("begin_frame"), at("draw_mesh"));
  EXPECT_LT(at("draw_mesh"), at("begin_clear_pass"));
  EXPECT_LT(at("begin_clear_pass"), at("draw_clear_mesh"));
  EXPECT_LT(at("draw_clear_mesh"), at("run_post_pass"));
  EXPECT_EQ(order.back(), "end_frame");
}

TEST_F(FrameMeshing, TheFrameFlushesTheOutboxToTheOpenLine) {
  std::string drained;
  while (pop_outbox(drained)) {
  }
  test::PEER peer = test::start_peer({"standard"});
  ASSERT_GT(peer.port, 0);
  net::open_line(("ws://localhost:" + std::to_string(peer.port) + "/echo").c_str());
  ASSERT_TRUE(test::wait_for_state(2));
  net::LINE_MESSAGE m;
  ASSERT_TRUE(test::wait_for_message(m));
  EXPECT_EQ(test::text_of(m), "welcome");

  send_command("wave");
  run_frame(1, 8);
  std::string left;
  EXPECT_FALSE(pop_outbox(left));  // gone within the frame, no flush of our own
  ASSERT_TRUE(test::wait_for_message(m));
  EXPECT_EQ(test::text_of(m), "{\"t\":\"cmd\",\"text\":\"wave\"}");
  net::close_line();
  test::stop_peer(peer);
}

}  // namespace
}  // namespace y3d
