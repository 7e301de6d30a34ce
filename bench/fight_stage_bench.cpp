// The fight stage's terrain pass for a view showing about 3,000 cells,
// the draw list included (the recording back end stands in for the GPU):
// goal at most 1 ms of CPU on one core, and 10 quads a cell on average.
// And a whole stage frame at 1280x800 over the demo pack (terrain of a
// radius-24 view, 10 fighters, 12 running effects, 2 bursts): goal at most
// 2 ms of CPU and 25,000 vertices.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/json.h"
#include "fight/battle.h"
#include "fight/fight_stage.h"
#include "fight/stage_sparks.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/world_store.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"
#include "world/picture_pack.h"
#include "demo_pack.h"
#include "recording_interface.h"

namespace {

using namespace y3d;

constexpr int W = 1920, H = 1080, R = 40;
constexpr int FW = 1280, FH = 800;

// A view of radius 40 with a few kinds and heights, and a fight on it.
bool set_up() {
  if (!open_demo_pack()) return false;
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
  start_recording_interface();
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
    quads = (double)draw_vertex_count() / 6;
    draw_flush();
  }
  state.counters["cells"] = cells;
  state.counters["quads_per_cell"] = cells ? quads / cells : 0;
  stop_recording_interface();
}
BENCHMARK(BM_stage_terrain)->Arg(37)->Unit(benchmark::kMicrosecond);

// ---- A whole stage frame ----

// A view of radius 24 and ten fighters on it: my five (two of them wolves
// of mine, one warded) against five foes, two of them fallen.
bool set_up_frame() {
  if (!open_demo_pack()) return false;
  // A fight of its own, whatever the terrain's benchmark left.
  battle() = BATTLE();
  reset_fight_stage();
  const int r = 24, s = 2 * r + 1;
  std::string rows, heights;
  for (int i = 0; i < s; i++) {
    std::string row, height;
    for (int j = 0; j < s; j++) {
      row += "jgmlsw"[(i / 3 + j / 4) % 6];
      height += "ghij"[(i * 7 + j * 3) / 11 % 4];
    }
    rows += std::string(i ? "," : "") + "\"" + row + "\"";
    heights += std::string(i ? "," : "") + "\"" + height + "\"";
  }
  const std::string view = R"({"t":"mini","vseq":1,"blockview":true,"at":[100,200,0],"radius":)" + std::to_string(r) +
                           R"(,"rows":[)" + rows + "],\"heights\":[" + heights + "]}";
  if (on_view_message(view.data(), view.size()) != 1) return false;
  std::string fighters;
  for (int i = 0; i < 10; i++) {
    const bool mine = i < 5, creature = i % 3 != 0, dead = i == 6 || i == 8;
    fighters += std::string(i ? "," : "") + "{\"id\":\"" + (creature ? "wolf#" : "p") + std::to_string(i) +
                "\",\"name\":\"F" + std::to_string(i) + "\",\"side\":" + (mine ? "1" : "2") +
                ",\"alive\":" + (dead ? "false" : "true") + (creature ? ",\"mob\":true" : "") +
                ",\"hp\":20,\"max_hp\":30,\"status\":[\"" + (i % 2 ? "ward" : "slow") + "\"],\"at\":[" +
                std::to_string(100 + (mine ? -1 : 3) + i % 2) + "," + std::to_string(200 - 2 + i % 5) + "]}";
  }
  const std::string fight = R"({"t":"battle","fighters":[)" + fighters + R"(],"you":{"id":"p0","my_turn":true}})";
  json::VALUE v;
  return json::parse(fight.data(), fight.size(), v) && on_battle_message(v, 1);
}

void BM_stage_frame(benchmark::State& state) {
  start_recording_interface();
  if (!set_up_frame()) {
    state.SkipWithError("the pack, the view or the fight was refused");
    return;
  }
  const double now = 10;
  auto frame = [&] {
    draw_begin(FW, FH);
    ui_begin_frame(FW, FH);
    const bool drawn = draw_fight_stage(now, 0, 0);
    ui_end_frame();
    return drawn;
  };
  if (!frame()) {
    state.SkipWithError("no stage");
    return;
  }
  draw_flush();
  // Twelve effects a tenth of a second old: bolts in flight, impacts, heals
  // and areas; and two foes' sparks a second into their burst.
  const char* const actions[] = {
      R"("sh":"bolt","d":"fire","who":"F0","tgt":"F5")", R"("sh":"bolt","d":"fire","who":"F1","tgt":"F7")",
      R"("sh":"bolt","d":"fire","who":"F5","tgt":"F2")", R"("sh":"bolt","d":"fire","who":"F9","tgt":"F3")",
      R"("sh":"hit","d":"phys","who":"F2","tgt":"F9")",  R"("sh":"hit","d":"phys","who":"F7","tgt":"F1")",
      R"("sh":"hit","d":"fire","who":"F4","tgt":"F5")",  R"("sh":"heal","d":"holy","who":"F3")",
      R"("sh":"heal","d":"holy","who":"F0","tgt":"F4")", R"("sh":"heal","d":"holy","who":"F9")",
      R"("sh":"area","d":"shadow","who":"F5")",          R"("sh":"area","d":"shadow","who":"F1")",
  };
  for (const char* a : actions) {
    json::VALUE fx;
    const std::string text = std::string("{") + a + "}";
    if (json::parse(text.data(), text.size(), fx)) vfx_for_battle_event(fx, now - 0.1);
  }
  make_death_burst("wolf#8", 60, now - 1);
  make_death_burst("p6", 60, now - 1);
  if (running_stage_effects().size() != 12) {
    state.SkipWithError("the demo catalogue did not give twelve effects");
    return;
  }
  double vertices = 0;
  for (auto _ : state) {
    frame();
    vertices = (double)draw_vertex_count();
    draw_flush();
  }
  state.counters["vertices"] = vertices;
  state.counters["effects"] = (double)running_stage_effects().size();
  // Where the vertices go: the terrain, then the figures with their loops,
  // sparks and bubbles; the effects are the rest.
  draw_begin(FW, FH);
  state.counters["terrain_cells"] = draw_stage_terrain(now);
  state.counters["terrain_vertices"] = (double)draw_vertex_count();
  draw_flush();
  draw_begin(FW, FH);
  draw_stage_figures(now);
  state.counters["figure_vertices"] = (double)draw_vertex_count();
  draw_flush();
  close_picture_pack();
  stop_recording_interface();
}
BENCHMARK(BM_stage_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
