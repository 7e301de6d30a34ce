/*
 * Feeds sprites, shadows, marks and a battle board into the world's per-frame lists and checks
 * what comes out, with the recording back end standing in for a real one. Sprites are added first,
 * then an opaque or blended draw turns them into draw_sprites calls and vertices, which the tests
 * read from the shared recording. Shadows, marks and the board end in a FRAME_SCENE instead. The
 * recording grows across draws within a test, so later checks index past the earlier calls.
 */
#include "world/frame_sprites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

class FrameSprites : public testing::Test {
 protected:
  void SetUp() override {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    ASSERT_TRUE(start_renderer());
    // The sprite lists outlive a test, so they are emptied here; the recording is cleared last so
    // that nothing from starting up is counted.
    begin_world_sprites();
    recording().calls.clear();
    recording().sprite_vertices.clear();
  }
  void TearDown() override {
    // Stopping comes before the tables are reset, so it still goes through the recording back end.
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
  // A white 1 by 2 sprite at x = y = 0, so from an eye at the origin its distance is simply |z|.
  static void sprite_at(PICTURE_ID picture, float z, float alpha) {
    add_sprite(picture, 0xFFFFFF, 0, 0, z, 1, 2, 0, 0, 1, 1, alpha);
  }
  static std::vector<RECORDED_CALL> sprite_calls() {
    std::vector<RECORDED_CALL> out;
    for (const RECORDED_CALL& c : recording().calls)
      if (c.operation == "draw_sprites") out.push_back(c);
    return out;
  }
};

// The two alphas sit on either side of the limit: 0.99 still counts as opaque, 0.989 is blended.
TEST_F(FrameSprites, AlphaDecidesThePassAndColourTheTint) {
  add_sprite(7, 0xFF8000, 1, 2, -3, 0.8f, 1.6f, 0.25f, 0.5f, 0.75f, 1.0f, 0.99f);
  add_sprite(7, 0x0080FF, 4, 5, -6, 1.0f, 2.0f, 0, 0, 0.5f, 0.5f, 0.989f);

  draw_opaque_sprites();
  ASSERT_EQ(sprite_calls().size(), 1u);
  EXPECT_EQ(sprite_calls()[0].id, 7);
  EXPECT_EQ(sprite_calls()[0].count, 1);
  EXPECT_EQ(sprite_calls()[0].flag, 0);
  ASSERT_EQ(recording().sprite_vertices.size(), 1u);
  const SPRITE_VERTEX& v = recording().sprite_vertices[0];
  const float expected[13] = {1, 2, -3, 0.8f, 1.6f, 0.25f, 0.5f, 0.75f, 1.0f, 0.99f, 1.0f, 128 / 255.0f, 0};
  // Reads the vertex as 13 floats in a row from feet: place, size, picture corners, alpha, tint. A
  // field added or moved in SPRITE_VERTEX breaks this. The tint 0xFF8000 becomes 1, 128/255, 0.
  const float* got = &v.feet[0];
  for (int i = 0; i < 13; i++) EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
  EXPECT_NEAR(v.tint[1], 0.50196f, 1e-5);

  float eye[3] = {0, 0, 0};
  draw_blended_sprites(eye);
  ASSERT_EQ(sprite_calls().size(), 2u);
  EXPECT_EQ(sprite_calls()[1].id, 7);
  EXPECT_EQ(sprite_calls()[1].count, 1);
  EXPECT_EQ(sprite_calls()[1].flag, 1);
  const SPRITE_VERTEX& b = recording().sprite_vertices[1];
  EXPECT_FLOAT_EQ(b.see_through, 0.989f);
  EXPECT_FLOAT_EQ(b.tint[0], 0);
  EXPECT_FLOAT_EQ(b.tint[2], 1);
  EXPECT_FLOAT_EQ(b.feet[1], 5);
}

TEST_F(FrameSprites, BlendedSpritesGoFarthestFirstInRunsOfOnePicture) {
  // Pictures 1 and 2 interleaved by distance from the eye at the origin.
  sprite_at(1, -5, 0.5f);
  sprite_at(2, -2, 0.5f);
  sprite_at(1, -10, 0.5f);
  sprite_at(2, -8, 0.5f);
  sprite_at(1, -6, 0.5f);
  sprite_at(3, -1, 1.0f);  // opaque: not in this pass
  float eye[3] = {0, 0, 0};
  draw_blended_sprites(eye);

  struct RUN {
    int picture, count;
  };
  // Sorted by distance the pictures read 1 (10), 2 (8), 1 (6), 1 (5), 2 (2). Only neighbours of
  // one picture may share a call, hence four calls for five sprites.
  const RUN runs[] = {{1, 1}, {2, 1}, {1, 2}, {2, 1}};
  auto calls = sprite_calls();
  ASSERT_EQ(calls.size(), 4u);
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(calls[i].id, runs[i].picture) << i;
    EXPECT_EQ(calls[i].count, runs[i].count) << i;
    EXPECT_EQ(calls[i].flag, 1) << i;
  }
  const float order[] = {-10, -8, -6, -5, -2};
  ASSERT_EQ(recording().sprite_vertices.size(), 5u);
  for (size_t i = 0; i < 5; i++) EXPECT_EQ(recording().sprite_vertices[i].feet[2], order[i]) << i;
}

TEST_F(FrameSprites, NonsensePlacesStillSortAndDraw) {
  // Every seventh place is NaN, six of the 40. NaN compares false with everything, which can break
  // the ordering a sort relies on, so the test asks only that no sprite is lost.
  for (int i = 0; i < 40; i++) sprite_at(1 + i % 3, i % 7 == 0 ? std::nanf("") : (float)-i, 0.5f);
  float eye[3] = {0, 0, 0};
  draw_blended_sprites(eye);
  int drawn = 0;
  for (const RECORDED_CALL& c : sprite_calls()) drawn += c.count;
  EXPECT_EQ(drawn, 40);
}

TEST_F(FrameSprites, OnlyTheNearestShadowsAndMarksReachTheScene) {
  FRAME_SCENE scene = neutral_scene();
  const float target[3] = {100, 5, -100};
  put_shadows_and_marks(scene, target);
  EXPECT_EQ(scene.shadow_count, 0);
  EXPECT_EQ(scene.mark_count, 0);

  // 30 shadows at distances 30, 29, ... 1 along x; 70 marks along z.
  for (int i = 30; i >= 1; i--) add_shadow(100 + (float)i, 5, -100, 0.1f * (float)i);
  for (int i = 70; i >= 1; i--) add_mark(i % 4, 100, 5, -100 - (float)i);
  put_shadows_and_marks(scene, target);

  // Added farthest first, so keeping the first 24 would fail: distances 1 to 24 must stay, nearest
  // first, and 25 to 30 drop out.
  ASSERT_EQ(scene.shadow_count, 24);
  for (int i = 0; i < 24; i++) {
    EXPECT_FLOAT_EQ(scene.shadows[i][0], 100 + (float)(i + 1)) << i;
    EXPECT_FLOAT_EQ(scene.shadows[i][3], 0.1f * (float)(i + 1)) << i;
  }
  ASSERT_EQ(scene.mark_count, 64);
  for (int i = 0; i < 64; i++) {
    EXPECT_FLOAT_EQ(scene.marks[i][2], -100 - (float)(i + 1)) << i;
    // The fourth number carries the mark's kind, so it must travel with its place through the
    // sorting.
    EXPECT_FLOAT_EQ(scene.marks[i][3], (float)((i + 1) % 4)) << i;
  }
}

TEST_F(FrameSprites, BeginningAFrameForgetsTheLastOne) {
  sprite_at(4, -3, 1.0f);
  sprite_at(5, -3, 1.0f);
  sprite_at(4, -4, 0.3f);
  add_shadow(0, 0, 0, 1);
  add_mark(1, 0, 0, 0);
  begin_world_sprites();

  float eye[3] = {0, 0, 0};
  draw_opaque_sprites();
  draw_blended_sprites(eye);
  EXPECT_TRUE(sprite_calls().empty());
  FRAME_SCENE scene = neutral_scene();
  put_shadows_and_marks(scene, eye);
  EXPECT_EQ(scene.shadow_count, 0);
  EXPECT_EQ(scene.mark_count, 0);

  // The kept list of picture 4 holds only this frame's sprite.
  sprite_at(4, -9, 1.0f);
  draw_opaque_sprites();
  // Picture 5 had a sprite before the new frame and has none now, so it must not cause an empty
  // call.
  ASSERT_EQ(sprite_calls().size(), 1u);
  EXPECT_EQ(sprite_calls()[0].id, 4);
  EXPECT_EQ(sprite_calls()[0].count, 1);
  EXPECT_EQ(recording().sprite_vertices.back().feet[2], -9);
}

TEST_F(FrameSprites, OpaqueSpritesAreDrawnOncePerPicture) {
  const int counts[] = {3, 1, 5};
  for (int p = 0; p < 3; p++)
    for (int i = 0; i < counts[p]; i++) sprite_at(10 + p, (float)-i, 1.0f);
  sprite_at(-1, 0, 1.0f);  // a picture that failed to load draws nothing
  draw_opaque_sprites();
  auto calls = sprite_calls();
  ASSERT_EQ(calls.size(), 3u);
  int seen[3] = {0, 0, 0};
  for (const RECORDED_CALL& c : calls) {
    // The order of the pictures is left open; these bounds keep id - 10 a valid index into seen
    // and counts.
    ASSERT_GE(c.id, 10);
    ASSERT_LE(c.id, 12);
    seen[c.id - 10]++;
    EXPECT_EQ(c.count, counts[c.id - 10]);
    EXPECT_EQ(c.flag, 0);
  }
  for (int s : seen) EXPECT_EQ(s, 1);
}

TEST_F(FrameSprites, BattleBoardLandsInTheFrameScene) {
  set_battle_board(2, 3, 12, 13, 4.5f);
  const FRAME_SCENE& scene = frame_scene();
  EXPECT_FLOAT_EQ(scene.board_area[0], 2);
  EXPECT_FLOAT_EQ(scene.board_area[1], 3);
  EXPECT_FLOAT_EQ(scene.board_area[2], 12);
  EXPECT_FLOAT_EQ(scene.board_area[3], 13);
  EXPECT_FLOAT_EQ(scene.board_top, 4.5f);
  // A first corner beyond the second, 1 against 0, is an area that holds no square.
  set_battle_board(1, 1, 0, 0, 0);
  EXPECT_GT(frame_scene().board_area[0], frame_scene().board_area[2]);
}

}  // namespace
}  // namespace y3d
