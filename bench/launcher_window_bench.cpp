// One launcher frame (the background with its 46 motes, the notes box
// holding 40 patch notes; then the Options view) declared, laid out and
// drawn into the draw list. Goal: at most 0.3 ms of CPU a frame. The time
// per element is printed beside that of a plain UI frame of 300 boxes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/files.h"
#include "launcher/launcher_mode.h"
#include "launcher/launcher_window.h"
#include "ratio_reporter.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "recording_interface.h"

namespace {

constexpr int W = 1100, H = 680;
// Element counts by benchmark name. The keys must equal the registered function names, because
// main looks up the same name here and in the reporter's times.
std::map<std::string, double> elements;

// Tries the working folder, then its parent, and stops at the first font file that loads. On false
// the recording interface was not started, so callers return without calling stop.
bool start() {
  using namespace y3d;
  std::vector<uint8_t> bytes;
  bool loaded = false;
  for (const char* name : {"ui_font.bin", "../ui_font.bin"})
    if (!loaded && read_binary_file(name, UI_FONT_FILE_MOST, REFUSE_LARGER, bytes) == FILE_READ)
      loaded = load_ui_fonts(bytes.data(), bytes.size());
  if (!loaded) return false;
  start_recording_interface();
  return true;
}

void stop() {
  using namespace y3d;
  stop_recording_interface();
}

// Runs one whole frame around the given declarations. The vertex count is read once the UI frame
// has ended and before the flush, while the draw list still belongs to this frame.
template <typename DECLARE>
void frame(DECLARE declare) {
  using namespace y3d;
  draw_begin(W, H);
  ui_begin_frame(W, H);
  declare();
  ui_end_frame();
  benchmark::DoNotOptimize(draw_vertex_count());
  draw_flush();
}

std::string forty_notes() {
  std::string notes = "[";
  for (int i = 0; i < 40; i++) {
    if (i) notes += ",";
    // Titles count down, from "Update 40" at i = 0 to "Update 1" at i = 39.
    notes += "{\"title\":\"Update " + std::to_string(40 - i) +
             "\",\"items\":[\"The ferry now waits for late travellers at the north pier\","
             "\"Lanterns along the market road stay lit until dawn\"]}";
  }
  return "{\"t\":\"notes\",\"notes\":" + notes + "]}";
}

void launcher_frames(benchmark::State& state, const char* name, bool options) {
  using namespace y3d;
  if (!start()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  // The library may call a benchmark several times while it settles on an iteration count, and the
  // launcher's view outlives each call. Every call therefore resets it and feeds the events again.
  reset_launcher_view();
  set_launcher_open(true);
  on_launcher_event(forty_notes().c_str());
  on_launcher_event(R"({"t":"status","status":{"ok":true,"online":3,"uptime_s":7200}})");
  on_launcher_event(R"({"t":"state","state":"updating","doing":"Fetching the game","done":5,"total":10})");
  float t = 1;
  auto one = [&t] {
    // Time moves on a sixtieth of a second per frame, so whatever depends on t changes as it would
    // at 60 frames a second.
    t += 1.0f / 60;
    frame([&t] { draw_launcher_window(t); });
    draw_gold_vine();
  };
  // Untimed frames come first. The Options click below also needs them, as the button has no
  // rectangle until it has been laid out.
  for (int i = 0; i < 3; i++) one();
  if (options) {
    float r[4];
    ui_rect_of(ui_id("launcher_show_options"), r);
    // The rectangle is x, y, width, height, so the click lands in its middle: {100, 40, 80, 20}
    // gives (140, 50). Move, press and release all use that point.
    ui_push_pointer(false, r[0] + r[2] / 2, r[1] + r[3] / 2);
    ui_push_button_down(false, r[0] + r[2] / 2, r[1] + r[3] / 2);
    ui_push_button_up(false, r[0] + r[2] / 2, r[1] + r[3] / 2);
    for (int i = 0; i < 3; i++) one();
    // No return here: after SkipWithError the timed loop runs zero times, and control still
    // reaches the draining and stop() below.
    if (!launcher_view().options_shown) state.SkipWithError("the Options view did not open");
  }
  for (auto _ : state) one();
  elements[name] = ui_element_count();
  state.counters["elements"] = ui_element_count();
  std::string word;
  // Takes out the actions still queued, so that none is left over for the next run.
  while (pop_launcher_action(word)) {
  }
  stop();
}

void BM_launcher_frame_notes(benchmark::State& state) { launcher_frames(state, "BM_launcher_frame_notes", false); }
BENCHMARK(BM_launcher_frame_notes)->Unit(benchmark::kMicrosecond);

void BM_launcher_frame_options(benchmark::State& state) { launcher_frames(state, "BM_launcher_frame_options", true); }
BENCHMARK(BM_launcher_frame_options)->Unit(benchmark::kMicrosecond);

// The plain UI frame to compare with: 300 boxes in rows of 20.
void BM_ui_frame_300_boxes(benchmark::State& state) {
  using namespace y3d;
  if (!start()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  auto declare = [] {
    STYLE row;
    row.direction = 0;
    row.gap = 2;
    row.width = size_grow();
    STYLE cell;
    cell.width = size_grow();
    cell.height = size_fixed(12);
    cell.background = colour_hex(0x0B1F15, 1);
    // made counts rows as well as cells. Each pass opens one row and 19 cells, so 15 passes reach
    // 300. As made never repeats, it also gives every cell its own id: 1 to 19 in the first row,
    // 21 to 39 in the second.
    for (int r = 0, made = 0; made < 300; r++) {
      ui_open(0, &row);
      made++;
      for (int c = 0; c < 19 && made < 300; c++, made++) {
        ui_open(ui_id_indexed("bench_cell", (uint32_t)made), &cell);
        ui_close();
      }
      ui_close();
    }
  };
  for (int i = 0; i < 3; i++) frame(declare);
  for (auto _ : state) frame(declare);
  elements["BM_ui_frame_300_boxes"] = ui_element_count();
  state.counters["elements"] = ui_element_count();
  stop();
}
BENCHMARK(BM_ui_frame_300_boxes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Microseconds per element of the plain frame, or 0 if that run was filtered out or skipped; the
  // ratio is then printed as 0.
  double base = reporter.ns.count("BM_ui_frame_300_boxes") && elements["BM_ui_frame_300_boxes"] > 0
                    ? reporter.ns["BM_ui_frame_300_boxes"] / elements["BM_ui_frame_300_boxes"]
                    : 0;
  // The runs report in their own unit, microseconds.
  for (const char* name : {"BM_launcher_frame_notes", "BM_launcher_frame_options"}) {
    if (!reporter.ns.count(name) || elements[name] <= 0) continue;
    // Dividing by the element count makes frames of different sizes comparable: 150 us over 500
    // elements is 0.3 us each, and against a base of 0.2 us the ratio is 1.50.
    double per = reporter.ns[name] / elements[name];
    std::printf("%s: %.1f us a frame (goal 300 us), %.0f elements, %.3f us per element; plain UI frame %.3f us "
                "per element; ratio %.2f\n",
                name, reporter.ns[name], elements[name], per, base, base > 0 ? per / base : 0);
  }
  benchmark::Shutdown();
  return 0;
}
