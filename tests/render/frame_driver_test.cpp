// The frame driver's draw order and scene, on the recording back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "render/recording_ops.h"
#include "render/renderer.h"
#include "frame/sample_scene.h"
#include "world/frame_driver.h"
#include "world/frame_sprites.h"
#include "world/scene_state.h"
#include "world/terrain_grid.h"

namespace y3d {
namespace {

class FrameDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    use_renderer_tables(nullptr, &recording_renderer_ops);
    set_gles_only(true);
    ASSERT_TRUE(open_renderer(nullptr));
    set_view_size(320, 200);
    begin_world_sprites();
  }
  void TearDown() override {
    clear_grid();
    begin_world_sprites();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
  static std::vector<std::string> frame_calls() {
    std::vector<std::string> out;
    bool in_frame = false;
    for (const RECORDED_CALL& c : recording().calls) {
      if (c.operation == "begin_frame") in_frame = true;
      if (!in_frame) continue;
      std::string s = c.operation;
      if (c.operation == "draw_sprites") s += c.flag ? " blended" : " opaque";
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(FrameDriver, DrawsThePassesInOrderAndSortsSpritesByAlpha) {
  uint8_t px[4] = {255, 255, 255, 255};
  PICTURE_ID pic = create_picture(1, 1, px);
  add_sprite(pic, 0xFFFFFF, 0, 0, -3, 1, 1, 0, 0, 1, 1, 0.99f);
  add_sprite(pic, 0xFFFFFF, 0, 0, -4, 1, 1, 0, 0, 1, 1, 0.989f);
  recording().calls.clear();
  run_frame(2.5f, 8);
  EXPECT_EQ(frame_calls(), (std::vector<std::string>{"begin_frame", "draw_sprites opaque", "draw_sprites blended",
                                                     "begin_clear_pass", "run_post_pass", "end_frame"}));
  EXPECT_EQ(recording().frames, 1);
  const FRAME_SCENE& s = recording().scene;
  EXPECT_FLOAT_EQ(s.time, 2.5f);
  // The camera's matrices reach the scene: the undo matrix inverts the view
  // (column-major; their product is the identity).
  for (int row = 0; row < 4; row++)
    for (int column = 0; column < 4; column++) {
      double sum = 0;
      for (int k = 0; k < 4; k++) sum += (double)s.view_and_lens[k * 4 + row] * s.undo[column * 4 + k];
      EXPECT_NEAR(sum, row == column ? 1.0 : 0.0, 1e-4) << "row " << row << ", column " << column;
    }
  EXPECT_FLOAT_EQ(s.lantern_strength, 0.0f);  // full day
}

TEST_F(FrameDriver, NightLightsTheLantern) {
  set_sky_and_fog(0.1f, 0.1f, 0.2f, 0.25f, 10, 22);
  run_frame(1, 8);
  EXPECT_FLOAT_EQ(recording().scene.lantern_strength, 0.8f);
  EXPECT_FLOAT_EQ(recording().scene.fog_far, 22.0f);
  EXPECT_FLOAT_EQ(recording().scene.sky[2], 0.2f);
  set_sky_and_fog(0.6f, 0.75f, 0.9f, 1, 30, 60);
}

TEST_F(FrameDriver, ViewSizeIsAtLeastOnePixel) {
  set_view_size(0, -5);
  EXPECT_EQ(view_width(), 1);
  EXPECT_EQ(view_height(), 1);
  EXPECT_EQ(recording().width, 1);
  EXPECT_EQ(recording().height, 1);
}

// Every slice mesh id the chunks hold now.
std::vector<MESH_ID> slice_ids() {
  std::vector<MESH_ID> ids;
  for (auto& entry : terrain_grid().chunks)
    for (const CHUNK_SLICE& s : entry.second->slices) {
      ids.push_back(s.solid);
      ids.push_back(s.clear);
    }
  std::sort(ids.begin(), ids.end());
  return ids;
}

int count_of(const char* operation) {
  int n = 0;
  for (const RECORDED_CALL& c : recording().calls) n += c.operation == operation;
  return n;
}

TEST_F(FrameDriver, MeshesDirtyChunksIntoSlicesAndKeepsTheirIds) {
  build_sample_scene();
  step_sample_scene(0.5f);  // places the camera and runs the first frame
  int left = 1;
  for (int frame = 0; frame < 100 && left > 0; frame++) left = run_frame(0.5f, 8);
  ASSERT_EQ(left, 0);
  for (auto& entry : terrain_grid().chunks) EXPECT_EQ(entry.second->dirty, 0) << entry.first;
  std::vector<MESH_ID> ids = slice_ids();
  int live = 0;
  for (MESH_ID id : ids) live += id >= 0;
  ASSERT_GT(live, 0);
  EXPECT_EQ(count_of("create_mesh") - count_of("free_mesh"), live);

  // The next frame meshes nothing and draws the solid slices in view, then
  // the sprites, then the clear slices.
  recording().calls.clear();
  EXPECT_EQ(run_frame(0.6f, 8), 0);
  EXPECT_EQ(count_of("create_mesh") + count_of("update_mesh"), 0);
  std::vector<std::string> order = frame_calls();
  auto first = [&](const std::string& op) { return std::find(order.begin(), order.end(), op) - order.begin(); };
  EXPECT_LT(first("draw_mesh"), first("draw_sprites opaque"));
  EXPECT_LT(first("begin_clear_pass"), first("draw_clear_mesh"));  // the house's glass and the pond
  EXPECT_LT(first("draw_clear_mesh"), first("run_post_pass"));

  // Meshed again, every slice keeps its ids.
  recording().calls.clear();
  mark_all_chunks_dirty();
  for (int frame = 0; frame < 100 && run_frame(0.7f, 8) > 0; frame++) {
  }
  EXPECT_EQ(count_of("create_mesh"), 0);
  EXPECT_EQ(count_of("free_mesh"), 0);
  EXPECT_GT(count_of("update_mesh"), 0);
  EXPECT_EQ(slice_ids(), ids);
}

// Land nearest the eye first, so the depth test spares the costly ground
// pixels of what it hides; water and glass farthest first, so each blends
// over what lies behind it.
TEST_F(FrameDriver, DrawsLandNearestFirstAndWaterFarthestFirst) {
  build_sample_scene();
  step_sample_scene(0.5f);
  for (int frame = 0; frame < 100 && run_frame(0.5f, 8) > 0; frame++) {
  }
  // Every slice's squared distance from the eye to its box, by mesh id.
  auto distances = [](const float* eye) {
    std::map<MESH_ID, float> out;
    for (auto& entry : terrain_grid().chunks) {
      const TERRAIN_CHUNK& c = *entry.second;
      for (const CHUNK_SLICE& s : c.slices) {
        float box[6] = {(float)(16 * c.cx), s.low, (float)-(16 * c.cy + 16), (float)(16 * c.cx + 16), s.high,
                        (float)-(16 * c.cy)};
        float sum = 0;
        for (int k = 0; k < 3; k++) {
          float d = std::max(std::max(box[k] - eye[k], eye[k] - box[k + 3]), 0.0f);
          sum += d * d;
        }
        if (s.solid >= 0) out[s.solid] = sum;
        if (s.clear >= 0) out[s.clear] = sum;
      }
    }
    return out;
  };
  // Two moments of the turning camera, so the order follows the eye.
  for (float t : {0.6f, 14.0f}) {
    recording().calls.clear();
    step_sample_scene(t);
    std::map<MESH_ID, float> far = distances(recording().scene.eye);
    std::vector<float> land, water;
    for (const RECORDED_CALL& c : recording().calls) {
      if (c.operation == "draw_mesh" && far.count(c.id)) land.push_back(far[c.id]);
      if (c.operation == "draw_clear_mesh" && far.count(c.id)) water.push_back(far[c.id]);
    }
    ASSERT_GE(land.size(), 3u) << t;
    ASSERT_GE(water.size(), 2u) << t;
    ASSERT_LT(land.front(), land.back()) << t;  // the order is not one of ties
    ASSERT_GT(water.front(), water.back()) << t;
    EXPECT_TRUE(std::is_sorted(land.begin(), land.end())) << t;
    EXPECT_TRUE(std::is_sorted(water.rbegin(), water.rend())) << t;
  }
}

}  // namespace
}  // namespace y3d
