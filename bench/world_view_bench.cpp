// The world view's per-frame CPU work outside meshing: the camera, the
// frame's sprites, shadows and marks, and one batch on the worker pool.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/camera.h"
#include "world/frame_driver.h"
#include "world/frame_sprites.h"
#include "world/scene_state.h"
#include "world/terrain_grid.h"
#include "world/worker_pool.h"

namespace {

using namespace y3d;

void use_recording() {
  use_renderer_tables(&recording_renderer_ops, nullptr);
  start_renderer();
  recording().keep_vertices = false;
}

// 50 figures (a few fading), 260 props over 24 pictures, their shadows and
// the marks of a fight.
void declare_scene(float turn) {
  begin_world_sprites();
  for (int i = 0; i < 50; i++) {
    float a = (float)i * 0.7f + turn;
    float x = 20 + 12 * std::cos(a), z = -20 + 12 * std::sin(a);
    add_sprite(100 + i % 8, 0xFFFFFF, x, 2, z, 1, 2, 0, 0, 1, 1, i % 10 == 0 ? 0.5f : 1.0f);
    add_shadow(x, 2, z, 0.4f);
  }
  for (int i = 0; i < 260; i++) {
    float x = (float)(i % 26) * 1.7f, z = -(float)(i / 26) * 3.1f;
    add_sprite(200 + i % 24, 0xC0C0C0, x, 1, z, 1.5f, 3, 0, 0, 1, 1, i % 13 == 0 ? 0.7f : 1.0f);
    if (i % 4 == 0) add_shadow(x, 1, z, 0.6f);
  }
  for (int i = 0; i < 40; i++) add_mark(i % 3, (float)(i % 8), 1, -(float)(i / 8));
}

void BM_frame_sprites(benchmark::State& state) {
  use_recording();
  FRAME_SCENE scene = neutral_scene();
  const float target[3] = {20, 2, -20};
  const float eye[3] = {20, 6, -12};
  float turn = 0;
  for (auto _ : state) {
    declare_scene(turn += 0.01f);
    put_shadows_and_marks(scene, target);
    draw_opaque_sprites();
    draw_blended_sprites(eye);
    recording().calls.clear();
    benchmark::DoNotOptimize(scene.shadow_count);
  }
  stop_renderer();
}
BENCHMARK(BM_frame_sprites);

void BM_update_camera(benchmark::State& state) {
  set_view_size(1600, 900);
  set_camera(20.5f, 3, -20.5f, 0.3f, 0.4f, 9, 55);
  double now = camera().last_update;
  for (auto _ : state) {
    update_camera_at(now += 16.0);
    benchmark::DoNotOptimize(camera().eye[0]);
  }
}
BENCHMARK(BM_update_camera);

// A full view of terrain around cell (20, 20): rolling ground, a pond and
// a few walls, meshed before the clock starts.
void load_full_view() {
  const int radius = 64, n = 2 * radius + 1;
  std::vector<uint8_t> kinds((size_t)n * n, 'g');
  std::vector<int16_t> heights((size_t)n * n, 0);
  for (int r = 0; r < n; r++)
    for (int c = 0; c < n; c++) {
      size_t at = (size_t)r * n + c;
      heights[at] = (int16_t)std::lround(3 * std::sin(0.11 * c) + 2 * std::cos(0.07 * r));
      if ((r - 40) * (r - 40) + (c - 90) * (c - 90) < 60) kinds[at] = 'w';
    }
  set_kind_layer('g', 0, 0);
  set_kind_layer('w', 2, KIND_LIQUID);
  load_terrain_area(20, 20, 0, radius, kinds.data(), heights.data());
  set_terrain_block_kind(1, 1, 0, BLOCK_SOLID);
  std::vector<TERRAIN_BLOCK> walls;
  for (int i = -30; i <= 30; i += 2)
    for (int z = 3; z <= 5; z++) walls.push_back(TERRAIN_BLOCK{i, 12, z, 1});
  set_terrain_blocks(walls.size(), walls.data());
  for (int frame = 0; frame < 1000 && run_frame(0, 1000) > 0; frame++) {
  }
}

// One whole frame on the CPU with the scene above over a full view of
// meshed terrain, nothing left to mesh; the goal is under 2 ms.
void BM_run_frame(benchmark::State& state) {
  use_recording();
  set_view_size(1600, 900);
  set_camera(20.5f, 3, -20.5f, 0.3f, 0.4f, 9, 55);
  load_full_view();
  float t = 0, turn = 0;
  for (auto _ : state) {
    declare_scene(turn += 0.01f);
    run_frame(t += 1.0f / 60, 8);
    recording().calls.clear();
  }
  int slices = 0;
  for (auto& entry : terrain_grid().chunks) slices += (int)entry.second->slices.size();
  state.counters["slices"] = slices;
  clear_terrain();
  stop_renderer();
}
BENCHMARK(BM_run_frame)->Unit(benchmark::kMicrosecond);

// The pool's own cost per batch: eight tiny jobs, as many as a batch of
// the frame driver on four or more hardware threads.
void BM_parallel_for_batch(benchmark::State& state) {
  std::atomic<int> sum{0};
  int batch = 2 * mesh_worker_count() + 2;
  for (auto _ : state) parallel_for(batch, [&](int i) { sum.fetch_add(i, std::memory_order_relaxed); });
  benchmark::DoNotOptimize(sum.load());
}
BENCHMARK(BM_parallel_for_batch);

}  // namespace
