// The fight stage's terrain pass for a view showing about 3,000 cells,
// the draw list included (the recording back end stands in for the GPU):
// goal at most 1 ms of CPU on one core, and 10 quads a cell on average.
#include <benchmark/benchmark.h>

#include <string>

#include "base/json.h"
#include "fight/battle.h"
#include "fight/fight_stage.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/world_store.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"

namespace {

using namespace y3d;

constexpr int W = 1920, H = 1080, R = 40;

// A view of radius 40 with a few kinds and heights, and a fight on it.
bool set_up() {
  const int s = 2 * R + 1;
  std::string rows, heights;
  const char letters[] = "jgmlsw";
  const char steps[] = "ghij";
  for (int i = 0; i < s; i++) {
    std::string row, height;
    for (int j = 0; j < s; j++) {
      row += letters[(i / 3 + j / 4) % 6];
      height += steps[(i * 7 + j * 3) / 11 % 4];
    }
    rows += std::string(i ? "," : "") + "\"" + row + "\"";
    heights += std::string(i ? "," : "") + "\"" + height + "\"";
  }
  const std::string view = R"({"t":"mini","vseq":1,"blockview":true,"at":[100,200,0],"radius":)" +
                           std::to_string(R) + R"(,"rows":[)" + rows + "],\"heights\":[" + heights + "]}";
  if (on_view_message(view.data(), view.size()) != 1) return false;
  const std::string fight =
      R"({"t":"battle","fighters":[{"id":"me","side":1,"alive":true,"at":[100,200]},)"
      R"({"id":"f","side":2,"alive":true,"at":[103,201]}],"you":{"id":"me","my_turn":true}})";
  json::VALUE v;
  return json::parse(fight.data(), fight.size(), v) && on_battle_message(v, 1);
}

void BM_stage_terrain(benchmark::State& state) {
  use_renderer_tables(&recording_renderer_ops, nullptr);
  start_renderer();
  recording().keep_vertices = false;
  draw_reset_textures();
  ui_reset_context();
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  if (!set_up()) {
    state.SkipWithError("the view or the fight was refused");
    return;
  }
  draw_begin(W, H);
  ui_begin_frame(W, H);
  const bool drawn = draw_fight_stage(2, 0, 0);
  ui_end_frame();
  draw_flush();
  if (!drawn) {
    state.SkipWithError("no stage");
    return;
  }
  // Zoomed out until the screen shows about 3,000 cells.
  stage_view().zoom = (float)state.range(0) / 100;
  int32_t cells = 0;
  double quads = 0;
  for (auto _ : state) {
    draw_begin(W, H);
    cells = draw_stage_terrain(3);
    quads = (double)draw_vertices().size() / 6;
    draw_flush();
  }
  state.counters["cells"] = cells;
  state.counters["quads_per_cell"] = cells ? quads / cells : 0;
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
  draw_reset_textures();
}
BENCHMARK(BM_stage_terrain)->Arg(37)->Unit(benchmark::kMicrosecond);

}  // namespace
