// The text-first fight bar at 1920x1080: one bar frame (declaration,
// ui_end_frame with layout, input, drawing and the accessibility list, and
// the draw list) with 10 fighters on squares, 20 skills and the Skills list
// open: goal at most 0.3 ms of CPU on one core. The rewrite of a typed
// fight command over 10 fighters: goal at most 1 us.
#include <benchmark/benchmark.h>

#include <string>

#include "base/json.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "fight/fight_bar.h"
#include "fight/fight_bar_parts.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/ui_access.h"
#include "ui/ui_frame.h"
#include "font_pack.h"

namespace {

using namespace y3d;

constexpr int W = 1920, H = 1080;

// Ten fighters on squares, five a side, two of the foes twins; 20 skills of
// two classes, in families of two.
bool set_up_fight() {
  battle() = BATTLE();
  std::string fighters;
  static const char* const names[10] = {"Wren",      "Tobin",     "Mira-Lee", "Oskar",    "Bran",
                                        "Grey Wolf", "Grey Wolf", "Rat King", "Cave Goblin", "Grave Warden"};
  for (int i = 0; i < 10; i++) {
    fighters += std::string(i ? "," : "") + R"({"id":"f)" + std::to_string(i) + R"(","name":")" + names[i] +
                R"(","side":)" + (i < 5 ? "1" : "2") + (i < 5 ? "" : R"(,"mob":true)") +
                R"(,"alive":true,"hp":40,"max_hp":80,"mp":10,"max_mp":20,"sp":5,"max_sp":20,"at":[)" +
                std::to_string(i % 5 * 2) + "," + std::to_string(i / 5 * 3) + R"(],"status":["haste","poison"]})";
  }
  std::string skills;
  for (int i = 0; i < 20; i++)
    skills += std::string(i ? "," : "") + R"({"name":"Skill )" + std::to_string(i) + R"(","cls":")" +
              (i < 10 ? "mage" : "warrior") + R"(","family":"fam)" + std::to_string(i / 2) + R"(","base":"Base )" +
              std::to_string(i / 2) + R"(","target":"enemy","ok":true,"cost":{"mp":5}})";
  const std::string text = R"({"t":"battle","round":3,"left":40,"turn_seconds":60,"current":"f0","fighters":[)" +
                           fighters + R"(],"you":{"id":"f0","my_turn":true,"move":2,"row":"front",)" +
                           R"("reach":["1,0","0,1","1,1","2,1"],"skills":[)" + skills +
                           R"(],"items":[{"name":"Draught","count":2}]},"queue":[{"id":"f0","name":"Wren","side":1,)" +
                           R"("now":true},{"id":"f5","name":"Grey Wolf","side":2},{"id":"f1","name":"Tobin","side":1}]})";
  json::VALUE v;
  return json::parse(text.data(), text.size(), v) && on_battle_message(v, 1);
}

void BM_fight_bar_frame(benchmark::State& state) {
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  use_renderer_tables(&recording_renderer_ops, nullptr);
  start_renderer();
  recording().keep_vertices = false;
  draw_reset_textures();
  ui_reset_context();
  reset_settings();
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  if (!set_up_fight()) {
    state.SkipWithError("the fight was refused");
    return;
  }
  double now = 2;
  auto frame = [&] {
    now += 0.016;
    draw_begin(W, H);
    ui_begin_frame(W, H);
    STYLE root;
    root.width = size_fixed(W);
    root.height = size_fixed(H);
    root.direction = 1;
    root.align_main = 2;
    ui_open(0, &root);
    fight_bar(now);
    ui_close();
    ui_end_frame();
    benchmark::DoNotOptimize(draw_vertex_count());
    draw_flush();
  };
  for (int i = 0; i < 5; i++) frame();
  // The Skills list open at the mage class, as a player opens it.
  fight_bar_state().page = 1;
  fight_bar_state().class_filter = "mage";
  for (int i = 0; i < 100; i++) frame();
  if (!ui_rect_of(ui_id("fb_menu"), nullptr)) {
    state.SkipWithError("the Skills list did not open");
    return;
  }
  for (auto _ : state) frame();
  state.counters["elements"] = (double)ui_element_count();
  state.counters["access_items"] = (double)ui_access_count();
  int32_t kind = 0;
  std::string text;
  while (pop_fight_bar_event(kind, text)) {
  }
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
  draw_reset_textures();
}
BENCHMARK(BM_fight_bar_frame)->Unit(benchmark::kMicrosecond);

void BM_resolve_typed_command(benchmark::State& state) {
  if (!set_up_fight()) {
    state.SkipWithError("the fight was refused");
    return;
  }
  const std::string typed = "skill Fire Bolt on the gob";
  std::string out;
  for (auto _ : state) {
    out = resolve_typed_command(typed);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != "skill Fire Bolt on cave goblin") state.SkipWithError(("rewritten as " + out).c_str());
}
BENCHMARK(BM_resolve_typed_command)->Unit(benchmark::kNanosecond);

}  // namespace
