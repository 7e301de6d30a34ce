// The HUD pieces of one in-world frame at 1920x1080: the status cards with
// twelve chips for the player and for each of four party mates, the
// compass, the target panel with its ring and the skill bar; declaration,
// ui_end_frame (layout, input, drawing) and the accessibility list. Goal:
// at most 0.3 ms. Beside it the in-world frame of the play screen without
// a picture (so without these pieces), and the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "base/json.h"
#include "base/settings.h"
#include "play/hud_model.h"
#include "play/picture_modes.h"
#include "play/play_screen.h"
#include "play/skill_bar.h"
#include "play/status_cards.h"
#include "play/target_panel.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/session.h"
#include "session/sheet.h"
#include "ui/draw_list.h"
#include "ui/ui_access.h"
#include "ui/ui_frame.h"
#include "world/camera.h"
#include "world/scene_state.h"
#include "play_bench_scene.h"
#include "ratio_reporter.h"

namespace {

using namespace y3d;

constexpr int W = 1920, H = 1080;

void tell(const std::string& text) {
  json::VALUE v;
  if (!json::parse(text.data(), text.size(), v)) return;
  on_sheet_message(v);
  hud_read_message(v);
}

// Twelve chips: eight buffs, four debuffs, half of them known statuses.
std::string chips() {
  std::string fx;
  for (int i = 0; i < 12; i++) {
    if (i) fx += ",";
    fx += "{\"name\":\"Effect " + std::to_string(i) + "\",\"note\":\"It lasts.\",\"good\":" +
          (i < 8 ? "true" : "false") + (i % 2 ? ",\"glyph\":\"help:haste\"" : "") + "}";
  }
  return "\"fx\":[" + fx + "]";
}

bool start() {
  if (!start_play_scene(W, H)) return false;
  std::string party;
  for (int i = 0; i < 4; i++)
    party += std::string(i ? "," : "") + "{\"name\":\"Mate " + std::to_string(i) + "\",\"hp\":0.6," + chips() + "}";
  tell("{\"t\":\"stats\",\"name\":\"Aldric\",\"level\":12,\"hp\":61,\"max_hp\":84,\"mp\":22,\"max_mp\":40,\"sp\":35,"
       "\"max_sp\":50," + chips() + ",\"party\":[" + party + "]}");
  tell("{\"t\":\"abilities\",\"list\":[{\"name\":\"Fire Bolt\",\"type\":\"Attack\",\"dtype\":\"fire\",\"rank\":3},"
       "{\"name\":\"Mend\",\"type\":\"Healing\",\"rank\":9}]}");
  set_skill_bar_slots({"Fire Bolt", "Mend", "Attack", "Unknown Art"});
  return true;
}

void stop() {
  tell("{\"t\":\"stats\"}");
  reset_sheet();
  stop_play_scene();
}

void BM_hud_pieces(benchmark::State& state) {
  if (!start()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  auto frame = [] {
    offer_wolf_target();
    draw_begin(W, H);
    ui_begin_frame(W, H);
    draw_status_cards();
    draw_hud_compass(0.3f);
    draw_target_panel(true);
    draw_skill_bar(false);
    ui_end_frame();
    benchmark::DoNotOptimize(ui_access_count());
    draw_flush();
  };
  frame();
  target_keys("Tab");
  for (int i = 0; i < 100; i++) frame();
  if (target_id().empty()) state.SkipWithError("no target was picked");
  for (auto _ : state) frame();
  state.counters["elements"] = (double)ui_element_count();
  state.counters["access_items"] = (double)ui_access_count();
  stop();
}
BENCHMARK(BM_hud_pieces);

void BM_in_world_frame_without_hud(benchmark::State& state) {
  if (!start()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  set_picture_mode(0);
  auto frame = [] {
    draw_begin(W, H);
    ui_begin_frame(W, H);
    play_screen();
    ui_end_frame();
    benchmark::DoNotOptimize(ui_access_count());
    draw_flush();
  };
  for (int i = 0; i < 100; i++) frame();
  for (auto _ : state) frame();
  state.counters["elements"] = (double)ui_element_count();
  set_picture_mode(1);
  stop();
}
BENCHMARK(BM_in_world_frame_without_hud);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto hud = reporter.ns.find("BM_hud_pieces"), frame = reporter.ns.find("BM_in_world_frame_without_hud");
  if (hud != reporter.ns.end() && frame != reporter.ns.end() && frame->second > 0)
    std::printf("HUD pieces: %.1f us (goal 300 us); in-world frame without them: %.1f us; ratio %.2f\n",
                hud->second / 1000, frame->second / 1000, hud->second / frame->second);
  benchmark::Shutdown();
  return 0;
}
