// One whole UI frame of 5,000 labelled buttons, every one on screen, with
// the accessibility list and its signature, beside the same frame without
// the list. Goal: at most 1 ms with the list, and no allocation per frame
// once the tree has been declared at its size. The list is rebuilt every
// frame, so its share of the frame is printed as the ratio.
#include <benchmark/benchmark.h>

// The counting new and delete below pair malloc with free; GCC cannot see
// that once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/files.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "count_allocations.h"
#include "font_pack.h"
#include "recording_interface.h"

namespace {

constexpr int W = 1920, H = 1080;
constexpr int BUTTONS = 5000, PER_ROW = 100;

// 50 rows of 100 buttons 19 x 21 pixels, each a role-4 box named by its
// label with the label inside, as a screen declares a button.
void declare_buttons(const std::vector<std::string>& labels) {
  using namespace y3d;
  STYLE column;
  column.width = size_grow();
  ui_open(0, &column);
  STYLE row;
  row.direction = 0;
  row.width = size_grow();
  STYLE button;
  button.width = size_fixed(19);
  button.height = size_fixed(21);
  button.align_main = button.align_cross = 1;
  button.role = ROLE_BUTTON;
  button.background = button.background_bottom = colour_hex(0x0B1F15, 1);
  TEXT_STYLE label;
  label.font = font_index("mono");
  label.size = 6;
  label.wrap = 0;
  for (int i = 0; i < BUTTONS; i++) {
    if (i % PER_ROW == 0) {
      if (i) ui_close();
      ui_open(0, &row);
    }
    button.name = labels[(size_t)i].c_str();
    ui_open(ui_id_indexed("bench_button", (uint32_t)i), &button);
    ui_text(labels[(size_t)i].c_str(), &label);
    ui_close();
  }
  ui_close();
  ui_close();
}

void frame(const std::vector<std::string>& labels, float px) {
  using namespace y3d;
  ui_push_pointer(false, px, 300);
  draw_begin(W, H);
  ui_begin_frame(W, H);
  declare_buttons(labels);
  ui_end_frame();
  benchmark::DoNotOptimize(ui_access_signature());
  draw_flush();
}

// Each iteration times the frame with the list (the benchmark's time) and
// then the same frame without it (a counter), so both see the same caches.
void BM_ui_frame_with_access_list(benchmark::State& state) {
  using namespace y3d;
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  std::vector<std::string> labels;
  for (int i = 0; i < BUTTONS; i++) labels.push_back("b" + std::to_string(i));
  start_recording_interface();
  float px = 0;
  for (int i = 0; i < 3; i++) frame(labels, px);  // storage grows to its size
  if (ui_access_count() != BUTTONS) {
    state.SkipWithError("not every button reached the list");
    return;
  }
  using clock = std::chrono::steady_clock;
  double with_list = 0, without_list = 0;
  long allocated = 0, frames = 0;
  const int items = ui_access_count();
  for (auto _ : state) {
    px = px > 1800 ? 0 : px + 7;
    const long before = allocations.load();
    const auto t0 = clock::now();
    frame(labels, px);
    const auto t1 = clock::now();
    allocated += allocations.load() - before;
    state.PauseTiming();
    ui_skip_access_list(true);
    const auto t2 = clock::now();
    frame(labels, px);
    const auto t3 = clock::now();
    ui_skip_access_list(false);
    state.ResumeTiming();
    with_list += std::chrono::duration<double>(t1 - t0).count();
    without_list += std::chrono::duration<double>(t3 - t2).count();
    frames++;
  }
  if (frames) {
    state.counters["with_list_us"] = with_list / (double)frames * 1e6;
    state.counters["without_list_us"] = without_list / (double)frames * 1e6;
    state.counters["ratio"] = without_list > 0 ? with_list / without_list : 0;
    state.counters["allocs_per_frame"] = (double)allocated / (double)frames;
    state.counters["items"] = items;
  }
  stop_recording_interface();
}
BENCHMARK(BM_ui_frame_with_access_list)->Unit(benchmark::kMicrosecond);

}  // namespace

