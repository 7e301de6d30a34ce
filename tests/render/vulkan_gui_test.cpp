// The Vulkan back end on Mesa's lavapipe under Xvfb with the Khronos
// validation layer on: every message the layer writes fails the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/sdl_layer.h"
#include "frame/window_settings.h"
#include "render/renderer.h"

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
std::string switch_validation_on() {
  std::string dir = std::string(Y3D_BINARY_DIR) + "/vulkan_validation";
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

TEST(VulkanBackEnd, DrawsFramesAndResizesWithoutAValidationMessage) {
  std::string log = switch_validation_on();
  ASSERT_TRUE(sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO)) << sdl3::SDL_GetError();
  sdl3::SDL_Window* failed = nullptr;
  sdl3::SDL_Window* window = open_game_window(320, 240, false, true, &failed);
  ASSERT_NE(window, nullptr) << sdl3::SDL_GetError();
  ASSERT_STREQ(renderer_name(), "Vulkan 1.2");
  sdl3::SDL_ShowWindow(window);
  int pw = 0, ph = 0;
  sdl3::SDL_GetWindowSizeInPixels(window, &pw, &ph);
  resize_renderer(pw, ph);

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

}  // namespace
}  // namespace y3d::test
