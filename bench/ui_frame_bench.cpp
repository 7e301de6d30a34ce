// One whole UI frame (declare, lay out, hit-test with a pointer move, build
// the draw list) for 300, 3,000 and 7,500 elements: plain boxes, and
// wrapped labels of a few words in narrow columns. Goal: at most 0.15 us
// per box and 0.2 us per wrapped label, and no allocation per frame once
// the tree has been declared at its size.
#include <benchmark/benchmark.h>

// The counting new and delete below pair malloc with free; GCC cannot see
// that once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/files.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "count_allocations.h"
#include "font_pack.h"
#include "recording_interface.h"

namespace {

constexpr int W = 1920, H = 1080;

// Labels of three to eight words, fixed once.
std::vector<std::string> make_labels(int n) {
  static const char* words[] = {"the", "serpent", "sleeps", "under", "city", "gold", "north",
                                "goblin", "hits", "for", "quiet", "river", "stone", "42/100"};
  std::vector<std::string> labels;
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < n; i++) {
    std::string s;
    int count = 3 + (int)(next() >> 29);
    for (int w = 0; w < count; w++) {
      if (w) s += ' ';
      s += words[(next() >> 16) % (sizeof words / sizeof words[0])];
    }
    labels.push_back(s);
  }
  return labels;
}

// n boxes in rows of 20 inside one scrolling list; every fourth is a button.
void declare_boxes(int n) {
  using namespace y3d;
  STYLE list;
  list.width = size_grow();
  list.height = size_grow();
  list.scroll = 1;
  list.gap = 2;
  ui_open(ui_id("bench_list"), &list);
  STYLE row;
  row.direction = 0;
  row.gap = 2;
  row.width = size_grow();
  STYLE cell;
  cell.width = size_grow();
  cell.height = size_fixed(12);
  cell.background = colour_hex(0x0B1F15, 1);
  int made = 1;
  for (int r = 0; made < n; r++) {
    ui_open(0, &row);
    made++;
    for (int c = 0; c < 20 && made < n; c++, made++) {
      cell.role = (c & 3) == 0 ? 4 : 0;
      ui_open(ui_id_indexed("bench_cell", (uint32_t)made), &cell);
      ui_close();
    }
    ui_close();
  }
  ui_close();
}

// n wrapped labels in columns of 25, each column 140 units wide.
void declare_labels(const std::vector<std::string>& labels) {
  using namespace y3d;
  STYLE grid;
  grid.direction = 0;
  grid.width = size_grow();
  grid.height = size_grow();
  grid.clip = 1;
  grid.gap = 4;
  ui_open(0, &grid);
  STYLE column;
  column.width = size_fixed(140);
  column.gap = 2;
  TEXT_STYLE text;
  text.size = 14;
  text.colour = colour_hex(0xE9E5D8, 1);
  for (size_t i = 0; i < labels.size(); i++) {
    if (i % 25 == 0) {
      if (i) ui_close();
      ui_open(0, &column);
    }
    ui_text(labels[i].c_str(), &text);
  }
  if (!labels.empty()) ui_close();
  ui_close();
}

template <typename DECLARE>
void run(benchmark::State& state, DECLARE declare) {
  using namespace y3d;
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  start_recording_interface();
  // The pointer sweeps across; the first frames hover a button, so the
  // pointing glove's picture is made before the count starts.
  float px = 0;
  size_t vertices = 0;
  auto frame = [&] {
    px = px > 1800 ? 0 : px + 7;
    ui_push_pointer(false, px, 300);
    draw_begin(W, H);
    ui_begin_frame(W, H);
    declare();
    ui_end_frame();
    vertices = draw_vertex_count();
    benchmark::DoNotOptimize(vertices);
    draw_flush();
  };
  for (int i = 0; i < 3; i++) frame();  // storage grows to its size
  long before = allocations.load();
  long frames = 0;
  for (auto _ : state) {
    frame();
    frames++;
  }
  long after = allocations.load();
  const double elements = (double)ui_element_count();
  state.counters["elements"] = elements;
  state.counters["vertices"] = (double)vertices;
  state.counters["s_per_element"] =
      benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = frames ? (double)(after - before) / (double)frames : 0;
  stop_recording_interface();
}

void BM_ui_frame_boxes(benchmark::State& state) {
  const int n = (int)state.range(0);
  run(state, [n] { declare_boxes(n); });
}
BENCHMARK(BM_ui_frame_boxes)->Arg(300)->Arg(3000)->Arg(7500)->Unit(benchmark::kMicrosecond);

void BM_ui_frame_wrapped_labels(benchmark::State& state) {
  const std::vector<std::string> labels = make_labels((int)state.range(0));
  run(state, [&labels] { declare_labels(labels); });
  double bytes = 0;
  for (const std::string& l : labels) bytes += (double)l.size();
  state.counters["characters_per_label"] = labels.empty() ? 0 : bytes / (double)labels.size();
}
BENCHMARK(BM_ui_frame_wrapped_labels)->Arg(300)->Arg(3000)->Arg(7500)->Unit(benchmark::kMicrosecond);

}  // namespace

