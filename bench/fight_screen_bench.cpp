// The graphic fight screen at 1920x1080: declaration, ui_end_frame
// (layout, input, drawing, the accessibility list) and the draw list.
// Blocks alone (12 turn entries, two columns of 5 unit frames, 10 tags with
// status icons, a choice grid of 12 rows): goal at most 0.3 ms a frame and
// no allocation once steady. One fight frame (20 fighters, 24 floating
// texts, both plate columns with status strips, the menu open): goal at
// most 0.6 ms; the in-world frame without the fight is measured beside it
// and the ratio printed. The same fight on the stage with the facing ring
// open is measured beside the stage frame alone over the demo pack: the
// difference, the screen's own share, has the same 0.6 ms goal.
#include <benchmark/benchmark.h>

// The counting new and delete below pair malloc with free; GCC cannot see
// that once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "fight/fight_blocks.h"
#include "fight/fight_rules.h"
#include "fight/fight_screen.h"
#include "fight/fight_stage.h"
#include "fight/fight_status.h"
#include "demo_pack.h"
#include "play/picture_modes.h"
#include "play/play_screen.h"
#include "ratio_reporter.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/session.h"
#include "session/sheet.h"
#include "session/world_store.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_frame.h"
#include "world/camera.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"
#include "count_allocations.h"
#include "font_pack.h"
#include "recording_interface.h"

namespace {

using namespace y3d;

constexpr int W = 1920, H = 1080;

// Frames of declare() until steady, then timed frames with their allocations.
void measure(benchmark::State& state, const std::function<void()>& declare) {
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  start_recording_interface();
  auto frame = [&] {
    draw_begin(W, H);
    ui_begin_frame(W, H);
    declare();
    ui_end_frame();
    benchmark::DoNotOptimize(draw_vertex_count());
    draw_flush();
  };
  for (int i = 0; i < 300; i++) frame();
  const long before = allocations.load();
  long frames = 0;
  for (auto _ : state) {
    frame();
    frames++;
  }
  state.counters["elements"] = (double)ui_element_count();
  state.counters["access_items"] = (double)ui_access_count();
  state.counters["allocs_per_frame"] = frames ? (double)(allocations.load() - before) / (double)frames : 0;
  stop_recording_interface();
}

FIGHTER bench_fighter(int i, int side) {
  FIGHTER f;
  f.id = "f" + std::to_string(i);
  f.name = (side == 1 ? "Ally " : "Foe ") + std::to_string(i);
  f.side = side;
  f.alive = f.placed = true;
  f.x = 30 + i % 5 * 2;
  f.y = -20 - i / 5 * 2;
  f.hp = 40 + i;
  f.max_hp = 80;
  f.hp_ratio = (float)f.hp / (float)f.max_hp;
  f.mp = f.sp = 10;
  f.max_mp = f.max_sp = 20;
  f.known = true;
  f.status = {"poison", "stun", "haste", "guard"};
  return f;
}

void BM_fight_blocks(benchmark::State& state) {
  std::vector<FIGHTER> tagged;
  for (int i = 0; i < 10; i++) tagged.push_back(bench_fighter(i, 2));
  const float text_box[4] = {34, 9, 170, 21}, health_box[4] = {35, 27, 168, 33};
  static const char* const names[12] = {"Wren",  "Tobin", "Grey Wolf", "Lean Wolf", "Grave Warden", "Mira",
                                        "Oskar", "Bat",   "Rat King",  "Shade",     "Moth",         "Ghoul"};
  measure(state, [&] {
    open_turn_order(ui_id("fight_strip"));
    for (int i = 0; i < 12; i++) {
      if (i == 6) turn_order_marker();
      turn_order_entry(names[i], -1, i % 2 == 1, i == 0, i == 0, 0, 0, 1, 1);
    }
    bold_label("Round 3  \xC2\xB7  Your turn  \xC2\xB7  12s", 0xFFE9A8);
    for (int column = 0; column < 2; column++) {
      open_unit_frames(ui_id(column ? "fight_foes" : "fight_party"), column ? "Enemies" : "Party", "5", column == 1);
      for (int i = 0; i < 5; i++)
        draw_unit_frame(names[i], "64/80", PLATE_PICTURE{}, text_box, health_box, false, 48, 0.8f, 0.5f, 0.4f,
                        i == 0, false, i == 4 ? "BOSS" : nullptr);
      close_unit_frames();
    }
    for (int i = 0; i < 10; i++) {
      const float x = 300 + (float)i * 120;
      draw_fight_tag(ui_id_indexed("fight_tag", (uint32_t)i), tagged[(size_t)i].name.c_str(), true, x, 500, 560,
                     0.6f);
      draw_fighter_status_icons(tagged[(size_t)i], x, 500, 30, 2);
    }
    open_choice_grid(ui_id("fight_grid"), "Skills", nullptr, 960, 900, 420);
    for (uint32_t i = 0; i < 12; i++) choice_button(ui_id_indexed("fight_skill", i), names[i], "5 spirit", false);
    close_choice_grid();
  });
}
BENCHMARK(BM_fight_blocks)->Unit(benchmark::kMicrosecond);

void fight_in_force(double now) {
  BATTLE& b = battle();
  b = BATTLE();
  for (int i = 0; i < 20; i++) b.fighters.push_back(bench_fighter(i, i < 6 ? 1 : 2));
  b.my_id = "f0";
  b.my_side = 1;
  b.my_turn = true;
  b.in_battle = true;
  b.on_squares = true;
  b.round = 3;
  b.left = 30;
  b.received_at = now;
  b.fight_started_at = now - 10;
  b.current_id = "f0";
  b.current_name = "Ally 0";
  b.skills.resize(3);
  b.skills[0].name = "Firebolt";
  b.items.push_back(ITEM{"Healing Draught", 2});
  for (int i = 0; i < 12; i++) b.queue.push_back(TURN_ENTRY{b.fighters[(size_t)i].id, b.fighters[(size_t)i].name, 1});
  for (int i = 0; i < 24; i++) {
    FLOAT_TEXT t;
    t.anchor = b.fighters[(size_t)(i % 20)].name;
    t.text = "-12";
    t.kind = i % 6;
    t.born = now - 0.3;
    b.float_texts.push_back(t);
  }
}

void BM_fight_frame(benchmark::State& state) {
  const double now = 1000;
  set_view_size(W, H);
  set_camera(34, 4, 22, -0.6f, 0.8f, 26, 40);
  fight_in_force(now);
  measure(state, [&] { fight_screen(now); });
  battle() = BATTLE();
}
BENCHMARK(BM_fight_frame)->Unit(benchmark::kMicrosecond);

// ---- The same fight on the stage, the facing ring open ----

// A flat view of radius 12 around the bench's fighters, over the demo pack.
bool stage_under_fight() {
  if (!open_demo_pack()) return false;
  const int r = 12, s = 2 * r + 1;
  std::string rows, heights;
  for (int i = 0; i < s; i++) {
    rows += std::string(i ? "," : "") + "\"" + std::string((size_t)s, 'g') + "\"";
    heights += std::string(i ? "," : "") + "\"" + std::string((size_t)s, 'h') + "\"";
  }
  const std::string view = R"({"t":"mini","vseq":1,"blockview":true,"at":[34,-24,0],"radius":)" + std::to_string(r) +
                           R"(,"rows":[)" + rows + "],\"heights\":[" + heights + "]}";
  return on_view_message(view.data(), view.size()) == 1;
}

void BM_fight_frame_on_stage_choosing_facing(benchmark::State& state) {
  const double now = 1000;
  set_view_size(W, H);
  reset_fight_stage();
  if (!stage_under_fight()) {
    state.SkipWithError("the pack or the view was refused");
    return;
  }
  fight_in_force(now);
  battle().choosing_facing = true;
  measure(state, [&] { fight_screen(now); });
  state.counters["ring"] = ui_rect_of(ui_id_indexed("fight_way", 2), nullptr) ? 1 : 0;
  if (!stage_built()) state.SkipWithError("no stage");
  battle() = BATTLE();
  close_picture_pack();
}
BENCHMARK(BM_fight_frame_on_stage_choosing_facing)->Unit(benchmark::kMicrosecond);

void BM_stage_alone(benchmark::State& state) {
  const double now = 1000;
  set_view_size(W, H);
  reset_fight_stage();
  if (!stage_under_fight()) {
    state.SkipWithError("the pack or the view was refused");
    return;
  }
  fight_in_force(now);
  battle().choosing_facing = true;
  const float inset = unit_column_width() * ui_scale();
  measure(state, [&] { draw_fight_stage(now, inset, inset); });
  battle() = BATTLE();
  close_picture_pack();
}
BENCHMARK(BM_stage_alone)->Unit(benchmark::kMicrosecond);

void tell(const char* text) {
  json::VALUE v;
  if (json::parse(text, std::char_traits<char>::length(text), v)) on_sheet_message(v);
}

// The play screen in the world as play_frame_bench has it: both bars over
// the backdrop.
void BM_in_world_frame_without_fight(benchmark::State& state) {
  reset_settings();
  set_picture_mode(0);
  tell("{\"t\":\"stats\",\"name\":\"Aldric\",\"level\":12,\"gold\":1234567,\"xp\":98765,\"full\":64,\"mind\":18,"
       "\"mail\":3}");
  tell("{\"t\":\"room\",\"name\":\"Mossy Clearing\",\"phase\":\"day\",\"outdoors\":true}");
  session().state = 3;
  measure(state, [] { play_screen(); });
  session().state = 1;
  reset_sheet();
}
BENCHMARK(BM_in_world_frame_without_fight)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double fight = reporter.ns["BM_fight_frame"], world = reporter.ns["BM_in_world_frame_without_fight"];
  if (fight > 0 && world > 0) std::printf("fight frame / in-world frame without the fight: %.2f\n", fight / world);
  const double on_stage = reporter.ns["BM_fight_frame_on_stage_choosing_facing"], stage = reporter.ns["BM_stage_alone"];
  if (on_stage > 0 && stage > 0)
    std::printf("fight screen over the stage with the facing ring: %.3f ms (goal 0.6 ms)\n", (on_stage - stage) / 1e3);
  benchmark::Shutdown();
}

