// One-line texts of 16 bytes and of 5 MiB, three to a frame in boxes 300
// pixels wide (a party card's roles): the frame's layout and drawing, with
// the texts the same each frame or new in every frame, and a text drawn
// straight into a clipped box. Goal: a 5 MiB line costs what its box
// costs, within a few times a short line's, in time and in vertices.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"
#include "font_pack.h"
#include "recording_interface.h"

namespace {

constexpr int W = 1280, H = 720;

std::string line_of(size_t bytes, char last) {
  std::string text = "Role ";
  text.resize(bytes > text.size() ? bytes : text.size(), 'W');
  text.back() = last;
  return text;
}

// fresh: the texts change in every frame, so each is measured again.
void BM_ui_line_frame(benchmark::State& state) {
  using namespace y3d;
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  start_recording_interface();
  const size_t bytes = (size_t)state.range(0);
  const bool fresh = state.range(1) != 0;
  std::vector<std::string> texts[2] = {{line_of(bytes, 'a'), line_of(bytes, 'b'), line_of(bytes, 'c')},
                                       {line_of(bytes, 'd'), line_of(bytes, 'e'), line_of(bytes, 'f')}};
  TEXT_STYLE look;
  look.font = font_index("mono");
  look.size = 11;
  look.wrap = 0;
  size_t vertices = 0;
  long frame_number = 0;
  auto frame = [&] {
    const std::vector<std::string>& shown = texts[fresh ? frame_number++ % 2 : 0];
    draw_begin(W, H);
    ui_begin_frame(W, H);
    STYLE column;
    column.direction = 1;
    column.gap = 6;
    ui_open(0, &column);
    for (const std::string& text : shown) {
      STYLE box;
      box.width = size_fixed(300);
      box.clip = 1;
      ui_open(0, &box);
      ui_text(text.c_str(), &look);
      ui_close();
    }
    ui_close();
    ui_end_frame();
    vertices = draw_vertex_count();
    benchmark::DoNotOptimize(vertices);
    draw_flush();
  };
  for (int i = 0; i < 3; i++) frame();
  for (auto _ : state) frame();
  state.counters["vertices"] = (double)vertices;
  state.counters["bytes"] = (double)bytes;
  stop_recording_interface();
}
BENCHMARK(BM_ui_line_frame)
    ->Args({16, 0})
    ->Args({5 << 20, 0})
    ->Args({16, 1})
    ->Args({5 << 20, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_ui_line_drawn(benchmark::State& state) {
  using namespace y3d;
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  start_recording_interface();
  const std::string text = line_of((size_t)state.range(0), 'a');
  const int mono = font_index("mono");
  size_t vertices = 0;
  for (auto _ : state) {
    draw_begin(W, H);
    draw_push_clip(40, 40, 300, 20);
    draw_text_n(mono, text.data(), text.size(), 11, 40, 40, colour_hex(0xA9AE9C, 1), 0);
    draw_pop_clip();
    vertices = draw_vertex_count();
    benchmark::DoNotOptimize(vertices);
    draw_flush();
  }
  state.counters["vertices"] = (double)vertices;
  stop_recording_interface();
}
BENCHMARK(BM_ui_line_drawn)->Arg(16)->Arg(5 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
