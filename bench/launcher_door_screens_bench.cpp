// One frame of the rebirth door with its look editor (peoples, preview,
// three sections, eight hair portraits: about two hundred elements) on the
// recording back end with warm caches, beside a frame of as many plain
// boxes as the UI frame benchmark declares them. Goal: at most 1 ms a door
// frame; the run ends with both figures per element.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/json.h"
#include "font_pack.h"
#include "launcher/door_screens.h"
#include "launcher/doors.h"
#include "launcher/figure_preview.h"
#include "picture_pack_maker.h"
#include "ratio_reporter.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "world/picture_pack.h"
#include "recording_interface.h"

namespace {

using namespace y3d;

constexpr int W = 1280, H = 720;

std::vector<uint8_t>& pack_bytes() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

bool read_pack(void*, uint64_t offset, uint8_t* to, uint32_t length) {
  const std::vector<uint8_t>& b = pack_bytes();
  if (offset > b.size() || length > b.size() - offset) return false;
  std::memcpy(to, b.data() + offset, length);
  return true;
}

// The humans' sheet, 300 pixels square, and the offer of a rebirth in the
// world with the default colours and hair styles.
bool set_up_door() {
  NAMED_PICTURE sheet{"players/humans_neutral/sheet", 300, 300, std::vector<uint8_t>(300 * 300 * 4, 180)};
  pack_bytes() = write_picture_pack(lay_out_pictures({sheet}, 1024, 0, 256)).bytes;
  if (!open_picture_pack(read_pack, nullptr)) return false;
  const std::string info =
      "{\"t\":\"creator_info\",\"peoples\":[{\"id\":\"humans\",\"name\":\"Humans\"},{\"id\":\"mossfolk\",\"name\":"
      "\"Mossfolk\"},{\"id\":\"stonekin\",\"name\":\"Stonekin\"}],\"terms\":{\"version\":3}}";
  const std::string offer =
      "{\"t\":\"reincarnate\",\"inworld\":true,\"cost\":1500,\"people\":\"humans\",\"appearance\":{\"features\":"
      "[\"horns\",\"tail\"]}}";
  json::VALUE a, b;
  if (!json::parse(info.data(), info.size(), a) || !json::parse(offer.data(), offer.size(), b)) return false;
  on_door_message(a);
  on_rebirth_offer(b);
  return rebirth_in_world();
}

template <typename DECLARE>
void run(benchmark::State& state, DECLARE declare) {
  if (!load_pack()) {
    state.SkipWithError("ui_font.bin was not found beside the benchmark or one folder up");
    return;
  }
  start_recording_interface();
  float py = 0;
  auto frame = [&] {
    py = py > 700 ? 0 : py + 3;
    ui_push_pointer(false, 640, py);
    draw_begin(W, H);
    ui_begin_frame(W, H);
    declare();
    ui_end_frame();
    benchmark::DoNotOptimize(draw_vertex_count());
    draw_flush();
  };
  for (int i = 0; i < 3; i++) frame();  // pictures made, storage grown
  for (auto _ : state) frame();
  const double elements = (double)ui_element_count();
  state.counters["elements"] = elements;
  state.counters["us_per_element"] = benchmark::Counter(elements * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
  stop_recording_interface();
}

int door_elements = 200;

void BM_rebirth_door_frame(benchmark::State& state) {
  if (!set_up_door()) {
    state.SkipWithError("the door could not be set up");
    return;
  }
  run(state, [] { draw_doors(); });
  door_elements = ui_element_count();
  clear_preview_draws();
  close_picture_pack();
}
BENCHMARK(BM_rebirth_door_frame);

// As many boxes as the door declared, in rows of 20 as the UI frame
// benchmark lays them.
void BM_ui_frame_boxes_as_many(benchmark::State& state) {
  run(state, [] {
    STYLE list;
    list.width = size_grow();
    list.height = size_grow();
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
    while (made < door_elements) {
      ui_open(0, &row);
      made++;
      for (int c = 0; c < 20 && made < door_elements; c++, made++) {
        cell.role = (c & 3) == 0 ? 4 : 0;
        ui_open(ui_id_indexed("bench_cell", (uint32_t)made), &cell);
        ui_close();
      }
      ui_close();
    }
    ui_close();
  });
}
BENCHMARK(BM_ui_frame_boxes_as_many);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.ns.count("BM_rebirth_door_frame") && reporter.ns.count("BM_ui_frame_boxes_as_many")) {
    const double door = reporter.ns["BM_rebirth_door_frame"], boxes = reporter.ns["BM_ui_frame_boxes_as_many"];
    std::printf("\nrebirth door frame: %.1f us (goal <= 1000 us) for %d elements, %.3f us per element; "
                "plain boxes: %.3f us per element; door / boxes %.2f\n",
                door / 1e3, door_elements, door / 1e3 / door_elements, boxes / 1e3 / door_elements, door / boxes);
  }
  benchmark::Shutdown();
  return 0;
}
