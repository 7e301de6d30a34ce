// The front end's own rules, checked against back-end tables made here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "render/recording_ops.h"
#include "render/renderer.h"

namespace y3d {
namespace {

// A table with only the slots every back end must fill; calls are logged.
std::vector<std::string> bare_log;
// What bare_start answers. A test sets it to false to make the bare table fail too, and SetUp sets
// it back for the next test.
bool bare_starts = true;
bool bare_start(sdl3::SDL_Window*) {
  bare_log.push_back("start");
  return bare_starts;
}
void bare_stop() { bare_log.push_back("stop"); }
void bare_resize(int, int) {}
void bare_array(int, int) {}
void bare_layer(int, const uint8_t*) {}
PICTURE_ID bare_create_picture(int, int, const uint8_t*) { return 7; }
void bare_update_picture(PICTURE_ID, int, int, const uint8_t*) {}
void bare_free_picture(PICTURE_ID) {}
MESH_ID bare_create_mesh(const WORLD_VERTEX*, int) { return 3; }
void bare_update_mesh(MESH_ID, const WORLD_VERTEX*, int) {}
void bare_free_mesh(MESH_ID) {}
void bare_begin_frame(const FRAME_SCENE*) {}
void bare_draw_mesh(MESH_ID id) { bare_log.push_back("mesh " + std::to_string(id)); }
void bare_draw_sprites(PICTURE_ID, const SPRITE_VERTEX*, int, int blended) {
  bare_log.push_back("sprites " + std::to_string(blended));
}
void bare_clear_pass() {}
void bare_clear_mesh(MESH_ID) {}
void bare_end_frame() {}
void bare_flat(PICTURE_ID p, const FLAT_VERTEX*, int n) {
  bare_log.push_back("flat " + std::to_string(p) + " " + std::to_string(n));
}

// The entries are matched to RENDERER_OPS by position, not by name. Functions of one signature,
// such as bare_stop, bare_clear_pass and bare_end_frame, could change places without a compile
// error. The nullptr entries are the optional slots.
const RENDERER_OPS bare_ops = {
    "Bare",          bare_start,          bare_stop,          bare_resize,        bare_array,
    bare_layer,      bare_create_picture, bare_update_picture, bare_free_picture, bare_create_mesh,
    bare_update_mesh, bare_free_mesh,     bare_begin_frame,   bare_draw_mesh,     bare_draw_sprites,
    bare_clear_pass, bare_clear_mesh,     bare_end_frame,     nullptr,            bare_flat,
    nullptr,         nullptr,             nullptr,            nullptr,            nullptr,
    nullptr,         nullptr,             nullptr,            nullptr,            nullptr,
    nullptr,
};

// A copy of bare_ops with another name, start and stop. Its functions write other words into the
// same log, so one list shows the order of calls across both tables.
RENDERER_OPS failing_ops() {
  RENDERER_OPS ops = bare_ops;
  ops.name = "Failing";
  ops.start = [](sdl3::SDL_Window*) {
    bare_log.push_back("failing start");
    return false;
  };
  ops.stop = [] { bare_log.push_back("failing stop"); };
  return ops;
}

class FrontEnd : public ::testing::Test {
 protected:
  // These values live outside the fixture and outlast it, so they are set again here whatever the
  // last test did to them.
  void SetUp() override {
    bare_log.clear();
    bare_starts = true;
    set_gles_only(false);
    set_post_settings(neutral_post_settings());
  }
  void TearDown() override {
    // The stop has to reach the table that was started, so it comes before the tables are taken
    // away.
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
};

// Six planes of the box 0..10 on every axis.
void cube_planes(float planes[24]) {
  // Four numbers a, b, c, d per plane, with a*x + b*y + c*z + d >= 0 on the inner side. The plane
  // {-1, 0, 0, 10} keeps x up to 10: x = 10 gives 0 and is still in, x = 12 gives -2 and is out.
  const float p[24] = {1, 0, 0, 0, -1, 0, 0, 10, 0, 1, 0, 0, 0, -1, 0, 10, 0, 0, 1, 0, 0, 0, -1, 10};
  for (int i = 0; i < 24; i++) planes[i] = p[i];
}

TEST_F(FrontEnd, WithNoBackEndEverythingAnswersNothing) {
  use_renderer_tables(nullptr, nullptr);
  EXPECT_STREQ(renderer_name(), "nothing");
  EXPECT_EQ(create_picture(2, 2, nullptr), -1);
  EXPECT_EQ(create_mesh(nullptr, 0), -1);
  // One 4x4 block takes 16 bytes, so the size is right and the -1 has to come from the missing
  // back end.
  uint8_t block[16] = {};
  EXPECT_EQ(create_compressed_picture(4, 4, 1, block, 16), -1);
  EXPECT_EQ(native_texture(0), 0u);
  EXPECT_FALSE(has_post_pass());
  EXPECT_FALSE(vulkan_device_lost());
  FLAT_VERTEX v[3] = {};
  draw_flat_quads(0, v, 3);  // must not crash
  float planes[24], box[6] = {1, 1, 1, 2, 2, 2};
  MESH_ID ids[1] = {0};
  cube_planes(planes);
  cull_and_draw(ids, box, 1, planes);
}

TEST_F(FrontEnd, FallsBackToTheSecondTableWithOneLine) {
  RENDERER_OPS failing = failing_ops();
  use_renderer_tables(&failing, &bare_ops);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(start_renderer());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "yorvane3d: Failing could not start here; the older backend is tried instead\n");
  EXPECT_STREQ(renderer_name(), "Bare");
  // A table whose start fails still gets its stop, and gets it before the next table starts.
  EXPECT_EQ(bare_log, (std::vector<std::string>{"failing start", "failing stop", "start"}));
}

TEST_F(FrontEnd, GlesOnlySkipsTheFirstTableAndBothFailingAnswersFalse) {
  RENDERER_OPS failing = failing_ops();
  use_renderer_tables(&failing, &bare_ops);
  set_gles_only(true);
  ASSERT_TRUE(start_renderer());
  EXPECT_EQ(bare_log, (std::vector<std::string>{"start"}));

  // The bare back end from the first half is still running. With the log emptied, the first "stop"
  // below belongs to it and the last one to the failed second try.
  bare_log.clear();
  set_gles_only(false);
  bare_starts = false;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(start_renderer());
  testing::internal::GetCapturedStdout();
  // The running one is stopped first; the failed second start is stopped too.
  EXPECT_EQ(bare_log, (std::vector<std::string>{"stop", "failing start", "failing stop", "start", "stop"}));
  EXPECT_STREQ(renderer_name(), "nothing");
}

TEST_F(FrontEnd, EmptyOptionalSlotsAnswerOrFallBack) {
  use_renderer_tables(nullptr, &bare_ops);
  set_gles_only(true);
  ASSERT_TRUE(start_renderer());
  EXPECT_EQ(native_texture(7), 0u);
  EXPECT_FALSE(has_post_pass());
  run_post_pass();
  set_material_picture(7);
  uint8_t block[64] = {};
  EXPECT_EQ(create_compressed_picture(8, 8, 1, block, 64), -1);  // no slot 21
  EXPECT_EQ(create_picture_for_rows(8, 8, 0), -1);               // pictures go whole
  fill_picture_rows(7, 0, 8, block);                              // must not crash
  FLAT_VERTEX v[6] = {};
  bare_log.clear();
  // With no additive slot the call goes to bare_flat, with picture and count unchanged: "flat 7
  // 6".
  draw_flat_additive(7, v, 6);
  EXPECT_EQ(bare_log, (std::vector<std::string>{"flat 7 6"}));
  draw_sprites(7, nullptr, 0, true);
  EXPECT_EQ(bare_log.back(), "sprites 1");
}

TEST_F(FrontEnd, CullsOnTheCpuInOrderWhenTheSlotIsEmpty) {
  use_renderer_tables(nullptr, &bare_ops);
  set_gles_only(true);
  ASSERT_TRUE(start_renderer());
  float planes[24];
  cube_planes(planes);
  const float boxes[] = {
      1,  1, 1, 2,  2,  2,   // inside
      11, 1, 1, 12, 2,  2,   // beyond x = 10
      10, 0, 0, 12, 12, 12,  // touching the plane x = 10
      -5, -5, -5, 15, 15, 15, // around everything
      1,  1, -3, 2, 2, -1,   // before z = 0
  };
  MESH_ID ids[] = {10, 11, 12, 13, 14};
  bare_log.clear();
  cull_and_draw(ids, boxes, 0, planes);
  EXPECT_TRUE(bare_log.empty());
  // The second box fails at its lowest x: -11 + 10 = -1. The third gives -10 + 10 = 0, and
  // touching counts as visible. The last fails on z >= 0, as its highest z is -1. What is left
  // keeps the order of ids.
  cull_and_draw(ids, boxes, 5, planes);
  EXPECT_EQ(bare_log, (std::vector<std::string>{"mesh 10", "mesh 12", "mesh 13"}));
}

// For each plane the corner farthest along the inward normal matters: when even that one is
// outside, the whole box is. For x from 10.001 to 11 against {-1, 0, 0, 10} that corner gives
// -0.001, so the box is dropped.
TEST(BoxVisible, FarthestCornerDecides) {
  float planes[24];
  cube_planes(planes);
  struct CASE {
    float box[6];
    bool visible;
  } cases[] = {
      {{0, 0, 0, 10, 10, 10}, true},
      {{10, 10, 10, 11, 11, 11}, true},     // a corner on three planes
      {{10.001f, 0, 0, 11, 1, 1}, false},
      {{-1, -1, -1, -0.001f, 5, 5}, false},
      {{-100, 4, 4, 100, 5, 5}, true},      // straddling
      {{4, 4, 10.5f, 5, 5, 11}, false},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(box_visible(c.box, planes), c.visible) << c.box[0] << " " << c.box[3];
}

TEST_F(FrontEnd, CompressedPicturesNeedExactSizes) {
  use_renderer_tables(nullptr, &recording_renderer_ops);
  set_gles_only(true);
  ASSERT_TRUE(start_renderer());
  // 16 bytes for each whole 4x4 block, with the division rounding down: 8x8 is 2 * 2 blocks and 64
  // bytes, 6x6 is 1 * 1 and 16, and 3x8 has no whole block across and gives 0.
  EXPECT_EQ(compressed_size(8, 8), 64u);
  EXPECT_EQ(compressed_size(6, 6), 16u);
  EXPECT_EQ(compressed_size(3, 8), 0u);
  EXPECT_EQ(compressed_size(4096, 4096), 16777216u);
  std::vector<uint8_t> data(65, 0);
  struct CASE {
    int w, h;
    const uint8_t* data;
    uint64_t size;
    bool made;
  } cases[] = {
      {8, 8, data.data(), 64, true},  {6, 8, data.data(), 32, false}, {0, 8, data.data(), 0, false},
      {8, 8, nullptr, 64, false},     {8, 8, data.data(), 63, false}, {8, 8, data.data(), 65, false},
      {-8, 8, data.data(), 32, false},
  };
  for (const CASE& c : cases) {
    // 6x8 with 32 bytes agrees with compressed_size, so it is refused for its width, which is no
    // multiple of 4. 63 and 65 stand on either side of the right 64.
    PICTURE_ID id = create_compressed_picture(c.w, c.h, 1, c.data, c.size);
    EXPECT_EQ(id >= 0, c.made) << c.w << "x" << c.h << " " << c.size;
  }
  EXPECT_EQ(create_compressed_picture(8, 8, 2, data.data(), 64), -1);  // the back end refuses ASTC
  // Pictures made for bands: block kinds take whole blocks only.
  struct ROWS_CASE {
    int w, h, kind;
    bool made;
  } rows_cases[] = {{8, 8, 0, true},  {6, 7, 0, true},   {8, 8, 1, true},  {6, 8, 1, false},
                    {0, 8, 0, false}, {8, 8, 3, false},  {8, 8, -1, false}, {8, 8, 2, false}};
  // Kind 0 takes sizes such as 6x7, while kind 1 refuses 6x8. 8x8 has whole blocks, so the
  // refusals of 3, -1 and 2 come from the kind alone.
  for (const ROWS_CASE& c : rows_cases)
    EXPECT_EQ(create_picture_for_rows(c.w, c.h, c.kind) >= 0, c.made) << c.w << "x" << c.h << " kind " << c.kind;
}

TEST_F(FrontEnd, PictureAndMeshIdsReuseTheFirstFreeRow) {
  use_renderer_tables(nullptr, &recording_renderer_ops);
  set_gles_only(true);
  ASSERT_TRUE(start_renderer());
  uint8_t pixel[4] = {1, 2, 3, 4};
  EXPECT_EQ(create_picture(1, 1, pixel), 0);
  EXPECT_EQ(create_picture(1, 1, pixel), 1);
  EXPECT_EQ(create_picture(1, 1, pixel), 2);
  free_picture(1);
  free_picture(-1);  // ignored
  free_picture(99);  // ignored
  // Row 1 is the one gap. The two ignored calls freed nothing, so 1 comes back and not 3.
  EXPECT_EQ(create_picture(1, 1, pixel), 1);
  EXPECT_EQ(create_mesh(nullptr, 0), 0);
  EXPECT_EQ(create_mesh(nullptr, 0), 1);
  free_mesh(0);
  EXPECT_EQ(create_mesh(nullptr, 0), 0);
  stop_renderer();
  EXPECT_EQ(create_picture(1, 1, pixel), -1);
  EXPECT_EQ(create_mesh(nullptr, 3), -1);
}

TEST_F(FrontEnd, PostSettingsClampTheScaleAndDecideThePass) {
  POST_SETTINGS p = neutral_post_settings();
  p.render_scale = 0.1f;
  // No back end runs in this test; the front end holds the settings itself. A scale out of range
  // is pulled to the nearer end of 0.25 to 1.
  set_post_settings(p);
  EXPECT_FLOAT_EQ(post_settings().render_scale, 0.25f);
  p.render_scale = 3;
  set_post_settings(p);
  EXPECT_FLOAT_EQ(post_settings().render_scale, 1.0f);

  EXPECT_FALSE(post_pass_needed(neutral_post_settings()));
  // Each row changes one part of the neutral settings. Differences under about a thousandth do not
  // count: a scale of 0.9995 leaves the pass off, 0.998 turns it on. NaN has to turn it on as
  // well, although a comparison such as "differs by more than" is false for NaN.
  struct CASE {
    const char* what;
    void (*change)(POST_SETTINGS&);
    bool needed;
  } cases[] = {
      {"scale 0.9995", [](POST_SETTINGS& s) { s.render_scale = 0.9995f; }, false},
      {"scale 0.998", [](POST_SETTINGS& s) { s.render_scale = 0.998f; }, true},
      {"brightness", [](POST_SETTINGS& s) { s.adjust[0] = 1.01f; }, true},
      {"gamma NaN", [](POST_SETTINGS& s) { s.adjust[1] = std::nanf(""); }, true},
      {"contrast 0.5", [](POST_SETTINGS& s) { s.adjust[2] = 0.5f; }, false},
      {"contrast 0.6", [](POST_SETTINGS& s) { s.adjust[2] = 0.6f; }, true},
      {"sharpen", [](POST_SETTINGS& s) { s.adjust[3] = 0.01f; }, true},
      {"matrix off by 0.0009", [](POST_SETTINGS& s) { s.colour_matrix[4] = 1.0009f; }, false},
      {"matrix off by 0.002", [](POST_SETTINGS& s) { s.colour_matrix[4] = 1.002f; }, true},
      {"off-diagonal 0.002", [](POST_SETTINGS& s) { s.colour_matrix[1] = -0.002f; }, true},
      {"blur box", [](POST_SETTINGS& s) { s.blur_count = 1; }, true},
  };
  for (const CASE& c : cases) {
    POST_SETTINGS s = neutral_post_settings();
    c.change(s);
    EXPECT_EQ(post_pass_needed(s), c.needed) << c.what;
  }
}

TEST_F(FrontEnd, RecordingBackEndHasThePostPassAndDeviceLostIsVulkansOnly) {
  use_renderer_tables(nullptr, &recording_renderer_ops);
  set_gles_only(true);
  ASSERT_TRUE(start_renderer());
  EXPECT_TRUE(has_post_pass());
  set_vulkan_device_lost();
  EXPECT_FALSE(vulkan_device_lost());
  stop_renderer();
  EXPECT_FALSE(vulkan_device_lost());
}

TEST(RenderRecords, NeutralValues) {
  FRAME_SCENE s = neutral_scene();
  EXPECT_FLOAT_EQ(s.sun_way[1], 0.8f);
  EXPECT_GT(s.board_area[0], s.board_area[2]);
  EXPECT_LT(s.fade_target[1], -9999.0f);
  EXPECT_FLOAT_EQ(s.fog_far, 60.0f);
  EXPECT_EQ(s.view_and_lens[0], 0.0f);
  POST_SETTINGS p = neutral_post_settings();
  EXPECT_FLOAT_EQ(p.colour_matrix[8], 1.0f);
  EXPECT_FLOAT_EQ(p.blur_reach, 3.0f);
  // The layouts both back ends copy byte for byte.
  EXPECT_EQ(offsetof(FRAME_SCENE, shadow_count), 4u * (16 + 16 + 3 + 3 + 3 + 1 + 96));
  EXPECT_EQ(offsetof(FRAME_SCENE, time), 1640u);
  // Counted in floats of 4 bytes: the scale, 4 adjustments, 9 matrix entries and 32 more come
  // before blur_count, 46 * 4 = 184. A member added ahead of it breaks the check.
  EXPECT_EQ(offsetof(POST_SETTINGS, blur_count), 4u * (1 + 4 + 9 + 32));
  // Place 3, size 2 and texture area 4 make nine floats, 36 bytes. In FLAT_VERTEX six floats come
  // before the tint, 24 bytes.
  EXPECT_EQ(offsetof(SPRITE_VERTEX, see_through), 36u);
  EXPECT_EQ(offsetof(FLAT_VERTEX, tint), 24u);
  EXPECT_EQ(offsetof(WORLD_VERTEX, facing), 32u);
}

}  // namespace
}  // namespace y3d
