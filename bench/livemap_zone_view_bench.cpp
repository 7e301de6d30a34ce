// The zone view. Goals: the level picture of a 1000 × 1000-cell zone with
// hill shade in at most 15 ms, made once; a frame of the embedded map with
// 300 creatures and 200 places, its picture cached, in at most 0.5 ms of CPU
// including layout (µs per marker printed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/json.h"
#include "font_pack.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "livemap/zone_view.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"
#include "world/scene_state.h"

namespace {

using namespace y3d;

void read(const std::string& text, void (*reader)(const json::VALUE&)) {
  json::VALUE v;
  if (json::parse(text.data(), text.size(), v)) reader(v);
}

// A zone of size × size cells: grass with woods and a lake, rolling heights.
std::string zone_json(const std::string& id, int size, const std::string& places) {
  std::string rows, hts;
  for (int y = 0; y < size; y++) {
    std::string row, ht;
    for (int x = 0; x < size; x++) {
      const float h = 20 + 12 * std::sin((float)x * 0.021f) * std::cos((float)y * 0.017f);
      row += (x - size / 3) * (x - size / 3) + (y - size / 2) * (y - size / 2) < size * 4 ? 'o' : (x * y) % 11 ? 'g' : 'f';
      ht += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"[(int)h];
    }
    rows += (y ? ",\"" : "\"") + row + "\"";
    hts += (y ? ",\"" : "\"") + ht + "\"";
  }
  return "{\"zones\":[{\"id\":\"" + id + "\",\"w\":" + std::to_string(size) + ",\"h\":" + std::to_string(size) +
         ",\"step\":1,\"rows\":[[" + rows + "]],\"hts\":[" + hts + "],\"places\":[" + places + "]}]}";
}

struct RENDERER {
  RENDERER() {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    start_renderer();
    recording().keep_vertices = false;
  }
  ~RENDERER() {
    draw_begin(1, 1);
    drop_live_map_data();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
};

void BM_LevelPicture1000Cells(benchmark::State& state) {
  RENDERER renderer;
  read(zone_json("hills", 1000, ""), read_world_map);
  MAP_ZONE& zone = world_map().zones[0];
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    // Made once per zone: each run starts from the heights as read.
    zone.prepared = false;
    int32_t cols = 0, rows = 0;
    level_picture_pixels(zone, 0, pixels, cols, rows);
    const PICTURE_ID id = api_create_picture(cols, rows, pixels.data());
    benchmark::DoNotOptimize(id);
    api_free_picture(id);
  }
}
BENCHMARK(BM_LevelPicture1000Cells)->Unit(benchmark::kMillisecond);

// A cave of 200 × 160 cells at 4 UI units a cell (creatures show in caves at
// any zoom), every marker inside the 410 × 320 view.
void BM_ZoneViewFrame300Creatures200Places(benchmark::State& state) {
  RENDERER renderer;
  if (!load_pack()) {
    state.SkipWithError("no ui_font.bin beside the benchmark");
    return;
  }
  std::string places, creatures;
  for (int i = 0; i < 200; i++)
    places += (i ? "," : "") + std::string("{\"name\":\"Place ") + std::to_string(i) + "\",\"x\":" +
              std::to_string(2 + (i * 37) % 100) + ",\"y\":" + std::to_string(82 + (i * 53) % 76) + "}";
  for (int i = 0; i < 300; i++)
    creatures += (i ? "," : "") + std::string("{\"zone\":\"dg_bench\",\"x\":") + std::to_string(1 + (i * 29) % 101) +
                 ",\"y\":" + std::to_string(81 + (i * 41) % 78) + ",\"id\":\"" + (i % 10 ? "rat" : "drake") +
                 "\",\"name\":\"Beast\",\"world\":" + (i % 10 ? "false" : "true") + "}";
  read(zone_json("dg_bench", 160, places), read_world_map);
  read("{\"creatures\":[" + creatures + "]}", read_live_reply);
  set_map_position("", 0, 0, 0);
  ZONE_VIEW& view = embedded_zone_view();
  view.follow = false;
  view.zoom = 4;
  view.offset_x = view.offset_y = 0;
  ui_reset_context();
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  double now = 100;
  auto frame = [&] {
    now += 1.0 / 60;
    set_live_map_world("", now);
    draw_begin(410, 320);
    ui_begin_frame(410, 320);
    draw_embedded_live_map(410, 320);
    ui_end_frame();
    draw_flush();
  };
  frame();  // the level picture is made once, before timing
  for (auto _ : state) frame();
  state.counters["elements"] = ui_element_count();
  // Seconds of a frame per marker (printed with its unit, "u" for µs).
  state.counters["per_marker"] =
      benchmark::Counter(500, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ZoneViewFrame300Creatures200Places)->Unit(benchmark::kMicrosecond);

}  // namespace
