// CPU time per frame of the Vulkan back end against the OpenGL ES back end
// for one scene of 2,000 world meshes and 1,000 sprites, measured side by
// side. Needs a display (run it under Xvfb); lavapipe and llvmpipe draw.
#include <benchmark/benchmark.h>
#include "brief.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "base/sdl_layer.h"
#include "frame/window_settings.h"
#include "render/renderer.h"

namespace {

using namespace y3d;

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

double vulkan_per_frame = 0;

FRAME_SCENE bench_scene() {
  FRAME_SCENE s = neutral_scene();
  // Looking straight down on x, z in -50..50.
  float m[16] = {0.02f, 0, 0, 0, 0, 0, -0.005f, 0, 0, -0.02f, 0, 0, 0, 0, 0.5f, 1};
  for (int i = 0; i < 16; i++) s.view_and_lens[i] = m[i];
  return s;
}

// Per-frame CPU seconds of the main thread, or a negative value when the
// back end did not start.
void run_back_end(benchmark::State& state, bool vulkan) {
  setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
  if (!sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO)) {
    state.SkipWithError("SDL could not start (no display?)");
    return;
  }
  sdl3::SDL_Window* failed = nullptr;
  sdl3::SDL_Window* window = open_game_window(320, 240, false, vulkan, &failed);
  if (!window || (vulkan && std::string(renderer_name()) != "Vulkan 1.2")) {
    state.SkipWithError("the back end did not start");
    stop_renderer();
    if (window) sdl3::SDL_DestroyWindow(window);
    sdl3::SDL_Quit();
    return;
  }
  sdl3::SDL_ShowWindow(window);
  resize_renderer(320, 240);
  set_post_settings(neutral_post_settings());
  create_texture_array(16, 1);
  std::vector<uint8_t> layer(16 * 16 * 4, 180);
  upload_texture_layer(0, layer.data());
  std::vector<uint8_t> white(16 * 16 * 4, 255);
  PICTURE_ID picture = create_picture(16, 16, white.data());
  std::vector<MESH_ID> meshes;
  std::vector<float> boxes;
  for (int i = 0; i < 2000; i++) {
    float x = (float)(i % 50) * 2 - 50, z = (float)(i / 50) * 2.5f - 50;
    WORLD_VERTEX v[6] = {};
    float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 6; k++) {
      v[k].place[0] = x + corners[k][0];
      v[k].place[2] = z + corners[k][1];
      v[k].openness = 1;
      v[k].facing[1] = 1;
    }
    meshes.push_back(create_mesh(v, 6));
    float box[6] = {x, 0, z, x + 1, 0, z + 1};
    boxes.insert(boxes.end(), box, box + 6);
  }
  std::vector<SPRITE_VERTEX> sprites(1000);
  for (int i = 0; i < 1000; i++)
    sprites[i] = {{(float)(i % 40) * 2.5f - 50, 0, (float)(i / 40) * 4 - 50}, {1, 2}, {0, 0, 1, 1}, 1, {1, 1, 1}};
  float planes[24] = {1, 0, 0, 60, -1, 0, 0, 60, 0, 1, 0, 60, 0, -1, 0, 60, 0, 0, 1, 60, 0, 0, -1, 60};
  FRAME_SCENE scene = bench_scene();
  double spent = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    double t0 = thread_seconds();
    begin_frame(scene);
    cull_and_draw(meshes.data(), boxes.data(), (int)meshes.size(), planes);
    draw_sprites(picture, sprites.data(), 500, false);
    draw_sprites(picture, sprites.data() + 500, 500, true);
    run_post_pass();
    end_frame();
    spent += thread_seconds() - t0;
    frames++;
  }
  double per_frame = frames ? spent / (double)frames : 0;
  state.counters["cpu_ms_per_frame"] = per_frame * 1e3;
  if (vulkan)
    vulkan_per_frame = per_frame;
  else if (vulkan_per_frame > 0 && per_frame > 0)
    state.counters["vulkan_over_gles"] = vulkan_per_frame / per_frame;
  for (MESH_ID m : meshes) free_mesh(m);
  free_picture(picture);
  stop_renderer();
  sdl3::SDL_DestroyWindow(window);
  sdl3::SDL_Quit();
}

void vulkan_frame(benchmark::State& state) { run_back_end(state, true); }
void gles_frame(benchmark::State& state) { run_back_end(state, false); }

// Vulkan first, so the OpenGL ES run can print the ratio.
BENCHMARK(vulkan_frame)->Unit(benchmark::kMillisecond)->Iterations(bench_iterations(120));
BENCHMARK(gles_frame)->Unit(benchmark::kMillisecond)->Iterations(bench_iterations(120));

}  // namespace
