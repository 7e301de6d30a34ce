// Fifty name plates over creatures and people, with the target's ring, as
// one frame draws them at 1920x1080: each plate measures its name, draws its
// bars and outlines its name and level (eight dark copies and the text).
// Goal: at most 0.5 ms. Beside it the same fifty names drawn once each with
// draw_text, and the cost per plate against the cost per plain name.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/settings.h"
#include "play/name_plates.h"
#include "play/target_panel.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/creatures.h"
#include "session/session.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_frame.h"
#include "world/camera.h"
#include "world/scene_state.h"
#include "play_bench_scene.h"
#include "ratio_reporter.h"

namespace {

using namespace y3d;

// The grid in labels() has ten columns of 170 pixels and rows of 160, so 50 plates fill five rows
// and reach x 1630, y 790, inside the frame. Many more plates would run off the bottom and drive
// the hp there below zero.
constexpr int W = 1920, H = 1080, PLATES = 50;

const char* const NAMES[5] = {"Grey Wolf", "Old Boar of the Marsh", "Wren", "Mossback Drake", "Ilse the Tinker"};

std::vector<PLATE_LABEL> labels() {
  std::vector<PLATE_LABEL> out;
  for (int i = 0; i < PLATES; i++) {
    PLATE_LABEL l;
    l.name = NAMES[i % 5];
    l.level = 1 + i % 30;
    // Names 2 and 4 of each five, Wren and Ilse the Tinker, get kind 1 and are not hostile; the
    // other three get kind 2 and are.
    l.kind = i % 5 == 2 || i % 5 == 4 ? 1 : 2;
    l.hostile = l.kind == 2;
    l.mhp = 100;
    // Falls from 100 on the first plate to 2 on the last, so the bars are filled to fifty
    // different lengths.
    l.hp = (float)(100 - 2 * i);
    // The names repeat every five plates; the index keeps each id distinct.
    l.click_id = "mob:" + std::to_string(i) + ":" + l.name;
    l.screen_x = 100 + (float)(i % 10) * 170;
    l.screen_y = 150 + (float)(i / 10) * 160;
    out.push_back(l);
  }
  return out;
}

void BM_fifty_plates_with_ring(benchmark::State& state) {
  if (!start_play_scene(W, H)) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  const std::vector<PLATE_LABEL> plates = labels();
  double now = 100;
  // One whole frame. The target is offered anew each time, and the clock moves 16 ms, about one
  // frame at 60 a second, however long the frame really took.
  auto frame = [&] {
    offer_wolf_target();
    now += 0.016;
    draw_begin(W, H);
    ui_begin_frame(W, H);
    for (const PLATE_LABEL& l : plates) name_plates(l, now);
    draw_target_panel(true);
    ui_end_frame();
    draw_flush();
  };
  // One frame goes by before the key, so that the wolf has been offered when Tab picks a target.
  frame();
  target_keys("Tab");
  for (int i = 0; i < 100; i++) frame();
  // There is no return here: after SkipWithError the timed loop runs no iterations, and the
  // clean-up below still happens.
  if (target_id().empty()) state.SkipWithError("no target was picked");
  for (auto _ : state) frame();
  clear_plate_bars();
  stop_play_scene();
}
BENCHMARK(BM_fifty_plates_with_ring);

void BM_fifty_names_drawn_once(benchmark::State& state) {
  if (!start_play_scene(W, H)) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  const std::vector<PLATE_LABEL> plates = labels();
  const int font = font_index("title");
  const COLOUR white = colour_hex(0xF6F1E2, 1);
  auto frame = [&] {
    draw_begin(W, H);
    ui_begin_frame(W, H);
    // Same names and positions as the plates, inside the same frame calls, so both times carry the
    // frame's fixed cost.
    for (const PLATE_LABEL& l : plates) draw_text(font, l.name.c_str(), 21, l.screen_x, l.screen_y, white);
    ui_end_frame();
    draw_flush();
  };
  for (int i = 0; i < 100; i++) frame();
  for (auto _ : state) frame();
  clear_plate_bars();
  stop_play_scene();
}
BENCHMARK(BM_fifty_names_drawn_once);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Neither benchmark sets a unit, so the times are in nanoseconds: 400,000 would print as 400 us
  // and 8 us a plate. A run that failed or was filtered out has no entry, and then the line is not
  // printed.
  const auto plates = reporter.ns.find("BM_fifty_plates_with_ring"), names = reporter.ns.find("BM_fifty_names_drawn_once");
  if (plates != reporter.ns.end() && names != reporter.ns.end() && names->second > 0)
    std::printf("Fifty plates with the ring: %.1f us (goal 500 us), %.2f us a plate; a name drawn once: %.2f us; "
                "ratio %.1f\n",
                plates->second / 1000, plates->second / 1000 / PLATES, names->second / 1000 / PLATES,
                plates->second / names->second);
  benchmark::Shutdown();
  return 0;
}
