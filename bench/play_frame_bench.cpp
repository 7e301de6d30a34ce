// One in-world frame of the play screen at 1920x1080 as the game menu and
// the other screens are still closed: declaration, ui_end_frame (layout,
// input, drawing, the accessibility list) and the draw list. Two frames:
// no picture (the backdrop and both bars) and the Views window. Goal: at
// most 0.3 ms and 40 batches per frame, no allocation once steady; the
// time per element sits beside the widgets' flat tree of ui_frame_bench.
#include <benchmark/benchmark.h>

// The counting new and delete below pair malloc with free; GCC cannot see
// that once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "base/settings.h"
#include "play/picture_modes.h"
#include "play/play_screen.h"
#include "play/views_window.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/session.h"
#include "session/sheet.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "count_allocations.h"
#include "font_pack.h"
#include "recording_interface.h"

namespace {

void tell(const char* text) {
  y3d::json::VALUE v;
  if (y3d::json::parse(text, std::char_traits<char>::length(text), v)) y3d::on_sheet_message(v);
}

constexpr int W = 1920, H = 1080;

void run(benchmark::State& state, bool views) {
  using namespace y3d;
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  start_recording_interface();
  reset_settings();
  set_picture_mode(0);
  tell("{\"t\":\"stats\",\"name\":\"Aldric\",\"level\":12,\"gold\":1234567,\"xp\":98765,\"full\":64,\"mind\":18,"
       "\"mail\":3}");
  tell("{\"t\":\"room\",\"name\":\"Mossy Clearing\",\"phase\":\"day\",\"outdoors\":true}");
  tell("{\"t\":\"clock\",\"phase\":\"day\",\"hour\":9,\"minute\":5,"
       "\"sky\":{\"kind\":\"cloudy\",\"label\":\"Cloudy\",\"temp\":-3}}");
  session().state = 3;
  float px = 0;
  size_t batches = 0;
  auto frame = [&] {
    // The pointer sweeps across the top bar, lighting its buttons in turn.
    px = px > 1800 ? 0 : px + 7;
    ui_push_pointer(false, px, 17);
    if (views) set_open_view_window(1);
    draw_begin(W, H);
    ui_begin_frame(W, H);
    play_screen();
    ui_end_frame();
    benchmark::DoNotOptimize(draw_vertex_count());
    batches = draw_batches().size();
    draw_flush();
  };
  for (int i = 0; i < 300; i++) frame();  // storage grows to its size
  long before = allocations.load();
  long frames = 0;
  for (auto _ : state) {
    frame();
    frames++;
  }
  long after = allocations.load();
  const double elements = (double)ui_element_count();
  state.counters["elements"] = elements;
  state.counters["access_items"] = (double)ui_access_count();
  state.counters["batches"] = (double)batches;
  state.counters["s_per_element"] =
      benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = frames ? (double)(after - before) / (double)frames : 0;
  session().state = 1;
  set_open_view_window(0);
  reset_sheet();
  reset_settings();
  stop_recording_interface();
}

void BM_play_frame_bars_and_backdrop(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_play_frame_bars_and_backdrop)->Unit(benchmark::kMicrosecond);

void BM_play_frame_views_window(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_play_frame_views_window)->Unit(benchmark::kMicrosecond);

}  // namespace

