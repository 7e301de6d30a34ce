// The renderer front end's CPU cost for one frame of 1,000 sprites and
// 2,000 flat quads (plus the culling of 1,000 terrain slices), on the
// recording back end so that no GPU work is counted. Goal: under 0.3 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "render/recording_ops.h"
#include "render/renderer.h"

namespace {

using namespace y3d;

void BM_FrontEndFrame(benchmark::State& state) {
  use_renderer_tables(nullptr, &recording_renderer_ops);
  set_gles_only(true);
  recording().keep_vertices = false;
  if (!start_renderer()) {
    state.SkipWithError("the recording back end did not start");
    return;
  }
  std::vector<PICTURE_ID> pictures;
  uint8_t pixel[4] = {255, 255, 255, 255};
  for (int i = 0; i < 20; i++) pictures.push_back(create_picture(1, 1, pixel));

  // 1,000 sprites over 10 pictures, 600 opaque in 10 runs and 400 blended in 40.
  std::vector<SPRITE_VERTEX> sprites(1000);
  for (int i = 0; i < 1000; i++) sprites[i] = {{(float)(i % 40), 0, (float)-(i / 40)}, {1, 2}, {0, 0, 1, 1}, 1, {1, 1, 1}};
  // 2,000 quads (12,000 vertices) in 20 batches.
  std::vector<FLAT_VERTEX> flat(12000);
  for (int i = 0; i < 12000; i++) flat[i] = {{(i % 7) * 0.1f, (i % 5) * 0.1f, 2}, {0, 0}, 1, {1, 1, 1}};
  // 1,000 slices on a 32 x 32 grid, half of them in view.
  std::vector<MESH_ID> ids(1000);
  std::vector<float> boxes(6000);
  for (int i = 0; i < 1000; i++) {
    ids[i] = i;
    float x = (float)(i % 32) * 16 - 256, z = (float)(i / 32) * 16 - 256;
    float b[6] = {x, 0, z, x + 16, 16, z + 16};
    for (int k = 0; k < 6; k++) boxes[i * 6 + k] = b[k];
  }
  const float planes[24] = {1, 0, 0, 256, -1, 0, 0, 256, 0, 1, 0, 100, 0, -1, 0, 100, 0, 0, 1, 256, 0, 0, -1, 0};
  FRAME_SCENE scene = neutral_scene();
  POST_SETTINGS post = neutral_post_settings();

  for (auto _ : state) {
    set_post_settings(post);
    begin_frame(scene);
    cull_and_draw(ids.data(), boxes.data(), 1000, planes);
    for (int p = 0; p < 10; p++) draw_sprites(pictures[p], sprites.data() + p * 60, 60, false);
    for (int run = 0; run < 40; run++) draw_sprites(pictures[run % 10], sprites.data() + 600 + run * 10, 10, true);
    begin_clear_pass();
    run_post_pass();
    for (int b = 0; b < 20; b++) {
      if (b % 5 == 4)
        draw_flat_additive(pictures[10 + b % 10], flat.data() + b * 600, 600);
      else
        draw_flat_quads(pictures[10 + b % 10], flat.data() + b * 600, 600);
    }
    end_frame();
    benchmark::DoNotOptimize(recording().calls_made);
  }
  state.SetItemsProcessed(state.iterations());
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}
BENCHMARK(BM_FrontEndFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
