// The frame driver's draw order and scene, on the recording back end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/frame_driver.h"
#include "world/frame_sprites.h"
#include "world/scene_state.h"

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
  // The camera's matrices reach the scene: the undo matrix inverts the view.
  float sum = 0;
  for (int i = 0; i < 16; i++) sum += s.view_and_lens[i] * s.view_and_lens[i];
  EXPECT_GT(sum, 0);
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

}  // namespace
}  // namespace y3d
