// The Vulkan back end on Mesa's lavapipe under Xvfb with the Khronos
// validation layer on: every message the layer writes fails the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/sdl_layer.h"
#include "frame/window_settings.h"
#include "gl_fixture.h"
#include "picture_pack_maker.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"

namespace y3d::test {
namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Turns the validation layer on for this process, its messages going to a
// file the test reads at the end.
// Each test has a folder of its own, so tests may run side by side.
std::string test_dir;

std::string switch_validation_on() {
  std::string dir = std::string(Y3D_BINARY_DIR) + "/vulkan_validation/" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
  test_dir = dir;
  std::string log = dir + "/messages.txt";
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::remove(log.c_str());
  std::ofstream settings(dir + "/vk_layer_settings.txt");
  settings << "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
           << "khronos_validation.report_flags = error,warn,perf\n"
           << "khronos_validation.log_filename = " << log << "\n";
  settings.close();
  setenv("VK_LAYER_SETTINGS_PATH", dir.c_str(), 1);
  setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 1);
  setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
  return log;
}

WORLD_VERTEX corner(float x, float y, float z) {
  WORLD_VERTEX v{};
  v.place[0] = x;
  v.place[1] = y;
  v.place[2] = z;
  v.texture[0] = x;
  v.texture[1] = z;
  v.openness = 1;
  v.facing[1] = 1;
  return v;
}

// A flat square of ground from (x, z) one unit across.
std::vector<WORLD_VERTEX> square(float x, float z) {
  return {corner(x, 0, z), corner(x + 1, 0, z), corner(x + 1, 0, z + 1),
          corner(x, 0, z), corner(x + 1, 0, z + 1), corner(x, 0, z + 1)};
}

FRAME_SCENE looking_down(float time) {
  FRAME_SCENE s = neutral_scene();
  // Orthographic, looking straight down at x, z in -8..8.
  float m[16] = {0.125f, 0, 0, 0, 0, 0, -0.01f, 0, 0, -0.125f, 0, 0, 0, 0, 0.5f, 1};
  for (int i = 0; i < 16; i++) s.view_and_lens[i] = m[i];
  s.eye[1] = 50;
  s.time = time;
  return s;
}

// A shown Vulkan window of w x h with the renderer sized to its pixels;
// null, with the reason as a failure, when it cannot be had.
sdl3::SDL_Window* open_vulkan_window(int w, int h) {
  if (!sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO)) {
    ADD_FAILURE() << sdl3::SDL_GetError();
    return nullptr;
  }
  sdl3::SDL_Window* failed = nullptr;
  sdl3::SDL_Window* window = open_game_window(w, h, false, true, &failed);
  if (!window || std::string(renderer_name()) != "Vulkan 1.2") {
    ADD_FAILURE() << "no Vulkan window: " << sdl3::SDL_GetError() << " (" << renderer_name() << ")";
    return nullptr;
  }
  sdl3::SDL_ShowWindow(window);
  int pw = 0, ph = 0;
  sdl3::SDL_GetWindowSizeInPixels(window, &pw, &ph);
  resize_renderer(pw, ph);
  return window;
}

TEST(VulkanBackEnd, DrawsFramesAndResizesWithoutAValidationMessage) {
  std::string log = switch_validation_on();
  sdl3::SDL_Window* window = open_vulkan_window(320, 240);
  ASSERT_NE(window, nullptr);

  create_texture_array(16, 2);
  std::vector<uint8_t> layer(16 * 16 * 4, 200);
  upload_texture_layer(0, layer.data());
  upload_texture_layer(1, layer.data());
  std::vector<uint8_t> white(8 * 8 * 4, 255);
  PICTURE_ID picture = create_picture(8, 8, white.data());
  ASSERT_GE(picture, 0);
  std::vector<MESH_ID> meshes;
  std::vector<float> boxes;
  for (int i = 0; i < 6; i++) {
    auto v = square((float)i - 3, (float)i - 3);
    meshes.push_back(create_mesh(v.data(), (int)v.size()));
    float box[6] = {(float)i - 3, 0, (float)i - 3, (float)i - 2, 0, (float)i - 2};
    boxes.insert(boxes.end(), box, box + 6);
  }
  float planes[24] = {1, 0, 0, 8, -1, 0, 0, 8, 0, 1, 0, 8, 0, -1, 0, 8, 0, 0, 1, 8, 0, 0, -1, 8};
  SPRITE_VERTEX sprite{{0, 0, 0}, {1, 2}, {0, 0, 1, 1}, 0.5f, {1, 1, 1}};
  FLAT_VERTEX flat[3] = {{{-1, -1, 2}, {0, 0}, 1, {1, 0, 0}},
                         {{0, -1, 2}, {0, 0}, 1, {1, 0, 0}},
                         {{0, 0, 2}, {0, 0}, 1, {1, 0, 0}}};
  const int sizes[4][2] = {{320, 240}, {200, 150}, {400, 300}, {320, 240}};
  for (int round = 0; round < 4; round++) {
    sdl3::SDL_SetWindowSize(window, sizes[round][0], sizes[round][1]);
    int pw = 0, ph = 0;
    sdl3::SDL_GetWindowSizeInPixels(window, &pw, &ph);
    resize_renderer(pw, ph);
    POST_SETTINGS post = neutral_post_settings();
    if (round == 2) post.render_scale = 0.5f;
    set_post_settings(post);
    for (int frame = 0; frame < 3; frame++) {
      begin_frame(looking_down((float)frame));
      cull_and_draw(meshes.data(), boxes.data(), (int)meshes.size(), planes);
      draw_sprites(picture, &sprite, 1, false);
      draw_sprites(picture, &sprite, 1, true);
      begin_clear_pass();
      draw_clear_mesh(meshes[0]);
      run_post_pass();
      draw_flat_quads(picture, flat, 3);
      draw_flat_additive(picture, flat, 3);
      end_frame();
      update_mesh(meshes[1], nullptr, 0);
      auto v = square(-1, -1);
      update_mesh(meshes[1], v.data(), (int)v.size());
      update_picture(picture, 8, 8, white.data());
    }
  }
  for (MESH_ID m : meshes) free_mesh(m);
  free_picture(picture);
  stop_renderer();
  sdl3::SDL_DestroyWindow(window);
  sdl3::SDL_Quit();
  EXPECT_EQ(read_all(log), "");
}

// A tiling rasteriser takes a timestamp only when it draws the work after
// it: each pass's time must still land in that pass's own entry.
TEST(VulkanBackEnd, EachPassTimeIsThatOfThePassThatDrew) {
  std::string log = switch_validation_on();
  sdl3::SDL_Window* window = open_vulkan_window(160, 120);
  ASSERT_NE(window, nullptr);
  create_texture_array(16, 1);
  std::vector<uint8_t> layer(16 * 16 * 4, 200);
  upload_texture_layer(0, layer.data());
  // Ground over the whole view, drawn many times over: the land pass is
  // the frame's work, the sky a single cheap triangle.
  std::vector<WORLD_VERTEX> ground = {corner(-9, 0, -9), corner(9, 0, -9), corner(9, 0, 9),
                                      corner(-9, 0, -9), corner(9, 0, 9),  corner(-9, 0, 9)};
  MESH_ID mesh = create_mesh(ground.data(), (int)ground.size());
  ASSERT_GE(mesh, 0);
  double ms[PASS_COUNT] = {};
  EXPECT_FALSE(last_pass_times(ms));  // nothing timed yet
  set_pass_timing(true);
  bool known = false;
  for (int frame = 0; frame < 8 && !known; frame++) {
    begin_frame(looking_down((float)frame));
    end_pass(PASS_SKY);
    for (int i = 0; i < 40; i++) draw_mesh(mesh);
    end_pass(PASS_LAND);
    end_pass(PASS_FIGURES);
    begin_clear_pass();
    end_pass(PASS_CLEAR);
    run_post_pass();
    end_pass(PASS_FINISH);
    end_pass(PASS_INTERFACE);
    end_frame();
    known = last_pass_times(ms);
  }
  ASSERT_TRUE(known);
  for (int p = 0; p < PASS_COUNT; p++) EXPECT_GE(ms[p], 0) << p;
  EXPECT_GT(ms[PASS_LAND], 0.5);
  for (int p : {PASS_SKY, PASS_FIGURES, PASS_CLEAR, PASS_INTERFACE})
    EXPECT_LT(ms[p] * 2, ms[PASS_LAND]) << "pass " << p << ": " << ms[p] << " ms, land " << ms[PASS_LAND] << " ms";
  set_pass_timing(false);
  EXPECT_FALSE(last_pass_times(ms));
  free_mesh(mesh);
  stop_renderer();
  sdl3::SDL_DestroyWindow(window);
  sdl3::SDL_Quit();
  EXPECT_EQ(read_all(log), "");
}


// ---- Pictures read back from the X server, as a player would see them ----

struct SHOT {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  double mean_difference(const SHOT& o) const {
    if (w != o.w || h != o.h || rgb.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < rgb.size(); i++) sum += std::abs((int)rgb[i] - (int)o.rgb[i]);
    return sum / (double)rgb.size();
  }
};

// The window's pixels through xwd; title names the window. xwdtopnm reads
// Xvfb's 32-bit pixels one byte off: a shot's channels hold the window's
// green, red and fourth byte. Shots are only compared with one another.
SHOT grab(const char* title) {
  std::string file = test_dir + "/shot.ppm";
  std::string cmd = std::string("W=$(xdotool search --name '") + title + "' | head -1); xwd -silent -id $W | xwdtopnm 2>/dev/null | pamdepth 255 >'" + file + "'";
  std::system(cmd.c_str());
  std::string data = read_all(file);
  SHOT s;
  int maxval = 0, used = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &s.w, &s.h, &maxval, &used) != 3 || maxval != 255) return SHOT();
  size_t start = (size_t)used + 1, bytes = (size_t)s.w * s.h * 3;
  if (data.size() < start + bytes) return SHOT();
  s.rgb.assign(data.begin() + (long)start, data.begin() + (long)(start + bytes));
  return s;
}

constexpr int SHOT_W = 320, SHOT_H = 240;

// One window with a renderer on it, for pictures to compare.
struct SHOT_WINDOW {
  sdl3::SDL_Window* window = nullptr;
  bool open(bool vulkan, const char* title) {
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    if (!sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO)) return false;
    sdl3::SDL_Window* failed = nullptr;
    window = open_game_window(SHOT_W, SHOT_H, false, vulkan, &failed);
    if (!window) return false;
    sdl3::SDL_SetWindowTitle(window, title);
    sdl3::SDL_ShowWindow(window);
    int pw = 0, ph = 0;
    sdl3::SDL_GetWindowSizeInPixels(window, &pw, &ph);
    resize_renderer(pw, ph);
    set_view_size(pw, ph);
    set_post_settings(neutral_post_settings());
    return true;
  }
  ~SHOT_WINDOW() {
    stop_renderer();
    if (window) sdl3::SDL_DestroyWindow(window);
    sdl3::SDL_Quit();
  }
};

// A field of ground squares seen from above and aside, with sky behind.
struct FIELD {
  std::vector<MESH_ID> meshes;
  std::vector<float> boxes;
  PICTURE_ID picture = -1;
  void make() {
    create_texture_array(16, 2);
    std::vector<uint8_t> layer(16 * 16 * 4);
    for (int l = 0; l < 2; l++) {
      for (size_t i = 0; i < layer.size(); i += 4) {
        layer[i] = l ? 60 : 170;
        layer[i + 1] = l ? 150 : 120;
        layer[i + 2] = l ? 70 : 60;
        layer[i + 3] = 255;
      }
      upload_texture_layer(l, layer.data());
    }
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    picture = create_picture(4, 4, white.data());
    for (int z = -4; z < 4; z++)
      for (int x = -4; x < 4; x++) {
        auto v = square((float)x, (float)z);
        for (WORLD_VERTEX& c : v) c.layer = (float)((x + z) & 1);
        meshes.push_back(create_mesh(v.data(), (int)v.size()));
        float box[6] = {(float)x, 0, (float)z, (float)x + 1, 0, (float)z + 1};
        boxes.insert(boxes.end(), box, box + 6);
      }
  }
  FRAME_SCENE scene() const {
    FRAME_SCENE s = neutral_scene();
    s.fog_near = 1000;
    s.fog_far = 2000;
    aim(s, {0, 5, 6}, {0, 0, 0}, SHOT_W, SHOT_H);
    return s;
  }
};

// Keeps x >= 0 (a square ending at x = 0 touches the plane and stays).
const float east_half[24] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

enum DRAWING { ALL, CULLED, VISIBLE_ONLY, CULLED_PAST_THE_LIMIT };

SHOT draw_field(const FIELD& f, DRAWING how, const char* title) {
  for (int frame = 0; frame < 3; frame++) {
    begin_frame(f.scene());
    if (how == ALL) {
      for (MESH_ID m : f.meshes) draw_mesh(m);
    } else if (how == CULLED) {
      cull_and_draw(f.meshes.data(), f.boxes.data(), (int)f.meshes.size(), east_half);
    } else if (how == VISIBLE_ONLY) {
      for (size_t i = 0; i < f.meshes.size(); i++)
        if (f.boxes[6 * i + 3] >= 0) draw_mesh(f.meshes[i]);
    } else {
      // Freed ids pad the call past 32768 meshes, so the CPU loop draws.
      std::vector<MESH_ID> ids(f.meshes);
      std::vector<float> boxes(f.boxes);
      ids.resize(32769, -1);
      boxes.resize(32769 * 6, 0.0f);
      cull_and_draw(ids.data(), boxes.data(), (int)ids.size(), east_half);
    }
    SPRITE_VERTEX sprite{{0.5f, 0, 0.5f}, {1, 2}, {0, 0, 1, 1}, 1, {0.9f, 0.3f, 0.2f}};
    draw_sprites(f.picture, &sprite, 1, false);
    run_post_pass();
    auto v = std::vector<FLAT_VERTEX>{{{-1, -1, 2}, {0, 0}, 1, {0.2f, 0.4f, 0.8f}},
                                      {{-0.6f, -1, 2}, {0, 0}, 1, {0.2f, 0.4f, 0.8f}},
                                      {{-0.6f, -0.6f, 2}, {0, 0}, 1, {0.2f, 0.4f, 0.8f}}};
    draw_flat_quads(f.picture, v.data(), 3);
    end_frame();
  }
  sdl3::SDL_Delay(100);
  return grab(title);
}

// count - 1 blended sprites out of sight, then one half see-through sprite
// in the middle. Every sprite call writes the frame's constants twice
// (clear pass 1, then 0), so 600 of them fill the first uniform buffer
// twice over; shifted starts with one more write, so that one of the two
// piles would end on constants of the wrong pass were writes dropped.
SHOT draw_sprite_pile(const FIELD& f, int count, bool shifted, const char* title) {
  SPRITE_VERTEX hidden{{0, 0, 100}, {1, 2}, {0, 0, 1, 1}, 0.5f, {1, 1, 1}};
  SPRITE_VERTEX shown{{0, 0, 0}, {3, 3}, {0, 0, 1, 1}, 0.5f, {1, 0.1f, 0.1f}};
  for (int frame = 0; frame < 3; frame++) {
    begin_frame(f.scene());
    if (shifted) begin_clear_pass();
    for (int i = 0; i < count - 1; i++) draw_sprites(f.picture, &hidden, 1, true);
    draw_sprites(f.picture, &shown, 1, true);
    end_frame();
  }
  sdl3::SDL_Delay(100);
  return grab(title);
}

// A picture drawn on the left, then changed within the same frame and drawn
// again on the right: the earlier draw keeps the earlier pixels.
SHOT draw_changed_picture(const FIELD& f, const char* title) {
  std::vector<uint8_t> green(2 * 2 * 4), magenta(2 * 2 * 4);
  for (size_t i = 0; i < green.size(); i += 4) {
    green[i + 1] = green[i + 3] = 255;
    magenta[i] = magenta[i + 2] = magenta[i + 3] = 255;
  }
  PICTURE_ID changing = create_picture(2, 2, green.data());
  for (int frame = 0; frame < 3; frame++) {
    update_picture(changing, 2, 2, green.data());
    begin_frame(f.scene());
    run_post_pass();
    std::vector<FLAT_VERTEX> left = {{{-1, -1, 0}, {0.5f, 0.5f}, 1, {1, 1, 1}},
                                     {{-0.5f, -1, 0}, {0.5f, 0.5f}, 1, {1, 1, 1}},
                                     {{-0.5f, 1, 0}, {0.5f, 0.5f}, 1, {1, 1, 1}},
                                     {{-1, -1, 0}, {0.5f, 0.5f}, 1, {1, 1, 1}},
                                     {{-0.5f, 1, 0}, {0.5f, 0.5f}, 1, {1, 1, 1}},
                                     {{-1, 1, 0}, {0.5f, 0.5f}, 1, {1, 1, 1}}};
    std::vector<FLAT_VERTEX> right = left;
    for (FLAT_VERTEX& v : right) v.place[0] += 1.5f;
    draw_flat_quads(changing, left.data(), 6);
    update_picture(changing, 2, 2, magenta.data());
    draw_flat_quads(changing, right.data(), 6);
    end_frame();
  }
  free_picture(changing);
  sdl3::SDL_Delay(100);
  return grab(title);
}

TEST(VulkanPictures, AgreeWithOpenGlEsAndGpuCullingMatchesTheCpuLoop) {
  std::string log = switch_validation_on();
  SHOT vulkan_all, culled, visible_only, past_limit, gles_all, one_sprite[2], many_sprites[2], changed;
  {
    SHOT_WINDOW w;
    ASSERT_TRUE(w.open(true, "y3d-vulkan-shot"));
    ASSERT_STREQ(renderer_name(), "Vulkan 1.2");
    FIELD f;
    f.make();
    vulkan_all = draw_field(f, ALL, "y3d-vulkan-shot");
    culled = draw_field(f, CULLED, "y3d-vulkan-shot");
    visible_only = draw_field(f, VISIBLE_ONLY, "y3d-vulkan-shot");
    past_limit = draw_field(f, CULLED_PAST_THE_LIMIT, "y3d-vulkan-shot");
    changed = draw_changed_picture(f, "y3d-vulkan-shot");
    for (int shifted = 0; shifted < 2; shifted++) {
      one_sprite[shifted] = draw_sprite_pile(f, 1, shifted, "y3d-vulkan-shot");
      many_sprites[shifted] = draw_sprite_pile(f, 600, shifted, "y3d-vulkan-shot");
    }
  }
  {
    SHOT_WINDOW w;
    ASSERT_TRUE(w.open(false, "y3d-gles-shot"));
    ASSERT_STREQ(renderer_name(), "OpenGL ES 3");
    FIELD f;
    f.make();
    gles_all = draw_field(f, ALL, "y3d-gles-shot");
  }
  ASSERT_EQ(vulkan_all.w, SHOT_W);
  ASSERT_EQ(vulkan_all.h, SHOT_H);
  // The ground and the sky are both there: the picture is not one colour.
  int apart = 0;
  for (int c = 0; c < 3; c++)
    apart += std::abs(vulkan_all.rgb[3 * (SHOT_W / 2) + c] - vulkan_all.rgb[3 * ((SHOT_H - 20) * SHOT_W + SHOT_W / 2) + c]);
  EXPECT_GT(apart, 60);
  EXPECT_LT(vulkan_all.mean_difference(gles_all), 2.0);
  EXPECT_GT(vulkan_all.mean_difference(visible_only), 1.0) << "the west half is culled away";
  EXPECT_LT(culled.mean_difference(visible_only), 0.5);
  EXPECT_LT(past_limit.mean_difference(visible_only), 0.5);
  // The last sprite still gets its own constants (blended, half seen).
  // The shot's first channel holds the window's green (see grab).
  ASSERT_EQ(changed.w, SHOT_W);
  EXPECT_EQ(changed.rgb[3 * (SHOT_H / 2 * SHOT_W + SHOT_W / 8)], 255) << "the earlier draw keeps green";
  EXPECT_EQ(changed.rgb[3 * (SHOT_H / 2 * SHOT_W + SHOT_W * 7 / 8)], 0) << "the later draw is magenta";
  for (int shifted = 0; shifted < 2; shifted++) {
    EXPECT_LT(one_sprite[shifted].mean_difference(many_sprites[shifted]), 0.5) << shifted;
    EXPECT_GT(one_sprite[shifted].mean_difference(vulkan_all), 1.0) << shifted;
  }
  EXPECT_EQ(read_all(log), "");
}


// A picture of 64 by 64 handed over whole on the left and the same handed
// over in three bands of rows, one a frame, on the right: RGBA (kind 0) or
// BC7 blocks of a colour each (kind 1). An empty shot when the back end
// takes the kind neither way.
SHOT draw_whole_beside_banded(int kind, const char* title) {
  constexpr int SIDE = 64;
  std::vector<uint8_t> data;
  PICTURE_ID whole = -1;
  if (kind == 0) {
    data.resize((size_t)SIDE * SIDE * 4);
    for (int y = 0; y < SIDE; y++)
      for (int x = 0; x < SIDE; x++) {
        uint8_t* q = &data[((size_t)y * SIDE + x) * 4];
        q[0] = (uint8_t)(x * 4), q[1] = (uint8_t)(y * 4), q[2] = (uint8_t)(255 - (x + y) * 2), q[3] = 255;
      }
    whole = create_picture(SIDE, SIDE, data.data());
  } else {
    data.resize(compressed_size(SIDE, SIDE));
    for (int by = 0; by < SIDE / 4; by++)
      for (int bx = 0; bx < SIDE / 4; bx++)
        bc7_solid_block((uint8_t)(by * 16), (uint8_t)(255 - by * 16), (uint8_t)(bx * 16), 255,
                        &data[((size_t)by * (SIDE / 4) + bx) * 16]);
    whole = create_compressed_picture(SIDE, SIDE, 1, data.data(), data.size());
  }
  PICTURE_ID banded = create_picture_for_rows(SIDE, SIDE, kind);
  EXPECT_EQ(whole < 0, banded < 0) << "a kind taken whole is taken in bands, and the other way round";
  if (whole < 0 || banded < 0) return SHOT();
  const size_t row_bytes = kind ? SIDE : SIDE * 4;
  const int bands[3][2] = {{0, 20}, {20, 24}, {44, 20}};
  auto half = [](float x0, float x1) {
    float corners[6][4] = {{x0, -1, 0, 1}, {x1, -1, 1, 1}, {x1, 1, 1, 0},
                           {x0, -1, 0, 1}, {x1, 1, 1, 0},  {x0, 1, 0, 0}};
    std::vector<FLAT_VERTEX> v;
    for (auto& c : corners) v.push_back({{c[0], c[1], 0}, {c[2], c[3]}, 1, {1, 1, 1}});
    return v;
  };
  const std::vector<FLAT_VERTEX> left = half(-1, 0), right = half(0, 1);
  FRAME_SCENE scene = neutral_scene();
  for (int frame = 0; frame < 5; frame++) {
    if (frame < 3)
      fill_picture_rows(banded, bands[frame][0], bands[frame][1], data.data() + bands[frame][0] * row_bytes);
    begin_frame(scene);
    run_post_pass();
    if (frame >= 3) {
      draw_flat_quads(whole, left.data(), (int)left.size());
      draw_flat_quads(banded, right.data(), (int)right.size());
    }
    end_frame();
  }
  free_picture(whole);
  free_picture(banded);
  sdl3::SDL_Delay(100);
  return grab(title);
}

// How far the right half of a shot is from its left half, and how far its
// left half's top is from its bottom (that something was drawn at all).
struct HALVES {
  double apart = 1e9, top_to_bottom = 0;
};

HALVES compare_halves(const SHOT& s) {
  HALVES h;
  if (s.w < 2 || s.h < 2) return h;
  double apart = 0, span = 0;
  const int half = s.w / 2;
  for (int y = 0; y < s.h; y++)
    for (int x = 0; x < half; x++)
      for (int c = 0; c < 3; c++) {
        const int left = s.rgb[3 * ((size_t)y * s.w + x) + c];
        apart += std::abs(left - s.rgb[3 * ((size_t)y * s.w + x + half) + c]);
        if (y < s.h / 4) span += std::abs(left - s.rgb[3 * ((size_t)(s.h - 1 - y) * s.w + x) + c]);
      }
  h.apart = apart / (3.0 * half * s.h);
  h.top_to_bottom = span / (3.0 * half * (s.h / 4));
  return h;
}

// A picture handed over in bands of rows across frames draws as the same
// picture handed over whole, RGBA and BC7, on Vulkan with its validation
// layer watching the bands' barriers, and on OpenGL ES.
TEST(VulkanPictures, APictureFilledInBandsDrawsAsOneHandedOverWhole) {
  std::string log = switch_validation_on();
  struct CASE {
    bool vulkan;
    int kind;
    const char* what;
    bool must;  // the back end takes the kind
  } cases[] = {{true, 0, "Vulkan RGBA", true}, {true, 1, "Vulkan BC7", true}, {false, 0, "OpenGL ES RGBA", true},
               {false, 1, "OpenGL ES BC7", false}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    SHOT shot;
    {
      SHOT_WINDOW w;
      const char* title = c.vulkan ? "y3d-vulkan-shot" : "y3d-gles-shot";
      ASSERT_TRUE(w.open(c.vulkan, title));
      ASSERT_STREQ(renderer_name(), c.vulkan ? "Vulkan 1.2" : "OpenGL ES 3");
      shot = draw_whole_beside_banded(c.kind, title);
    }
    if (shot.rgb.empty() && !c.must) continue;
    ASSERT_EQ(shot.w, SHOT_W);
    const HALVES h = compare_halves(shot);
    EXPECT_GT(h.top_to_bottom, 20.0) << "the picture is drawn";
    EXPECT_LT(h.apart, 0.5) << "the banded picture is the whole one";
  }
  EXPECT_EQ(read_all(log), "");
}

TEST(VulkanBackEnd, AStartThatFailsPrintsItsReasonAndStopIsSafe) {
  std::string log = switch_validation_on();
  ASSERT_TRUE(sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO)) << sdl3::SDL_GetError();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(vulkan_renderer_ops.start(nullptr));
  vulkan_renderer_ops.stop();
  // SDL loads no Vulkan for a window made for OpenGL.
  sdl3::SDL_Window* window = sdl3::SDL_CreateWindow("y3d-gl", 64, 64, sdl3::SDL_WINDOW_OPENGL | sdl3::SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(vulkan_renderer_ops.start(window));
  vulkan_renderer_ops.stop();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("yorvane3d: Vulkan: no window was given (set_window) (-3)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("yorvane3d: Vulkan: this computer has no Vulkan (-3)\n"), std::string::npos) << out;
  sdl3::SDL_DestroyWindow(window);
  sdl3::SDL_Quit();
  EXPECT_EQ(read_all(log), "");
}


// ---- Interface letters: instanced quads against their triangles ----

bool load_game_font() {
  std::string bytes = read_all(Y3D_BINARY_DIR "/ui_font.bin");
  return !bytes.empty() && load_ui_fonts((const uint8_t*)bytes.data(), bytes.size());
}

// Text in four colours over plain boxes, letters cut by a clip, and light
// added; without text, only the boxes.
void declare_letters(int body, bool text) {
  auto write = [&](const char* line, float size, float x, float y, const COLOUR& c) {
    if (text) draw_text(body, line, size, x, y, c);
  };
  draw_rect(10, 10, 300, 44, colour_hex(0x203040, 1));
  write("Letters as quads: 0123", 18, 14, 12, colour_hex(0xF0E0C0, 1));
  draw_rect(14, 36, 120, 3, colour_hex(0xC04020, 1));
  write("and more words", 14, 150, 34, colour_hex(0x80FF80, 0.7f));
  draw_push_clip(20, 70, 150, 25);
  write("Cut at the right edge and top", 20, 12, 64, colour_hex(0xFFFFFF, 1));
  draw_pop_clip();
  draw_set_blend(1);
  write("added light", 22, 20, 120, colour_hex(0x6080FF, 0.8f));
  draw_set_blend(0);
  write("small letters 9", 9, 200, 200, colour_hex(0xFFFF00, 1));
}

enum LETTER_WAY { INSTANCED, TRIANGLES, BOXES_ONLY };

SHOT draw_letters(int body, LETTER_WAY way, const char* title) {
  for (int frame = 0; frame < 3; frame++) {
    FRAME_SCENE scene = neutral_scene();
    scene.sky[0] = scene.sky[1] = scene.sky[2] = 0;
    begin_frame(scene);
    run_post_pass();
    draw_begin(SHOT_W, SHOT_H);
    declare_letters(body, way != BOXES_ONLY);
    if (way == TRIANGLES) {
      const std::vector<FLAT_VERTEX> vertices = draw_vertices();
      const std::vector<DRAW_BATCH> batches = draw_batches();
      draw_begin(SHOT_W, SHOT_H);
      for (const DRAW_BATCH& b : batches) {
        if (b.blend == 1)
          draw_flat_additive(b.picture, &vertices[(size_t)b.first], b.count);
        else
          draw_flat_quads(b.picture, &vertices[(size_t)b.first], b.count);
      }
    } else {
      draw_flush();
    }
    end_frame();
  }
  sdl3::SDL_Delay(100);
  return grab(title);
}

// Bytes of the two shots more than one step apart.
int bytes_apart(const SHOT& a, const SHOT& b) {
  if (a.w != b.w || a.h != b.h || a.rgb.size() != b.rgb.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.rgb.size(); i++) n += std::abs((int)a.rgb[i] - (int)b.rgb[i]) > 1;
  return n;
}

TEST(InterfaceLetters, InstancedQuadsDrawWhatTheirTrianglesDrawOnBothBackEnds) {
  std::string log = switch_validation_on();
  ASSERT_TRUE(load_game_font()) << "ui_font.bin was not built";
  const int body = font_index("body");
  ASSERT_GE(body, 0);
  struct CASE {
    bool vulkan;
    const char* title;
    const char* name;
  };
  const CASE cases[] = {{true, "y3d-vulkan-letters", "Vulkan 1.2"}, {false, "y3d-gles-letters", "OpenGL ES 3"}};
  SHOT instanced[2];
  for (int i = 0; i < 2; i++) {
    const CASE& c = cases[i];
    SHOT triangles, boxes;
    {
      SHOT_WINDOW w;
      ASSERT_TRUE(w.open(c.vulkan, c.title)) << c.name;
      ASSERT_STREQ(renderer_name(), c.name);
      draw_reset_textures();
      instanced[i] = draw_letters(body, INSTANCED, c.title);
      triangles = draw_letters(body, TRIANGLES, c.title);
      boxes = draw_letters(body, BOXES_ONLY, c.title);
      draw_reset_textures();
    }
    ASSERT_EQ(instanced[i].w, SHOT_W) << c.name;
    ASSERT_EQ(instanced[i].h, SHOT_H) << c.name;
    EXPECT_EQ(bytes_apart(instanced[i], triangles), 0) << c.name;
    // The text is there: thousands of bytes apart from the boxes alone.
    EXPECT_GT(bytes_apart(instanced[i], boxes), 3000) << c.name;
  }
  EXPECT_LT(instanced[0].mean_difference(instanced[1]), 2.0);
  EXPECT_EQ(read_all(log), "");
}

}  // namespace
}  // namespace y3d::test
