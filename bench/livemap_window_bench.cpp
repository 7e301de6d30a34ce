// The world canvas of the live map window, drawn whole. Goal: a 30-zone world
// at 1280 × 800 with weather on every zone, bridges and labels in at most
// 5 ms of CPU a frame. Also printed: the polygons handed to the draw list a
// frame and the share of the frame's time spent inside the draw list (a
// second run that times each draw_polygon call through the linker's wrap).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/json.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "livemap/map_canvas.h"
#include "livemap/map_view.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"

// The draw list's polygon entry, counted and timed when asked to.
namespace {
bool timing = false;
uint64_t polygons = 0;
double list_seconds = 0;
}  // namespace

extern "C" void __real__ZN3y3d12draw_polygonEiiPKfS1_PKNS_6COLOURE(int, int, const float*, const float*,
                                                                  const y3d::COLOUR*);
extern "C" void __wrap__ZN3y3d12draw_polygonEiiPKfS1_PKNS_6COLOURE(int picture, int n, const float* points,
                                                                  const float* uvs, const y3d::COLOUR* colours) {
  polygons++;
  if (!timing) return __real__ZN3y3d12draw_polygonEiiPKfS1_PKNS_6COLOURE(picture, n, points, uvs, colours);
  const auto start = std::chrono::steady_clock::now();
  __real__ZN3y3d12draw_polygonEiiPKfS1_PKNS_6COLOURE(picture, n, points, uvs, colours);
  list_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace {

using namespace y3d;

constexpr int WIDTH = 1280, HEIGHT = 800;

// Thirty zones of 100 × 100 plan cells with heights, on two levels, five
// bridges, weather on every zone, a night sky with two moons, a city and a
// dungeon entrance on each zone.
void read_world() {
  std::string rows = "[", hts = "[";
  for (int r = 0; r < 100; r++) {
    std::string row, ht;
    for (int c = 0; c < 100; c++) {
      row += (r + c) % 17 == 0 ? 'o' : (r * c) % 13 == 0 ? 'f' : 'g';
      ht += (char)('0' + (r / 20 + c / 25) % 10);
    }
    rows += (r ? ",\"" : "\"") + row + "\"";
    hts += (r ? ",\"" : "\"") + ht + "\"";
  }
  rows += "]", hts += "]";
  std::string zones = "[", places = "[", weather = "{", bridges = "[";
  const char* kinds[] = {"rain", "snow", "fog", "storm", "cloudy"};
  for (int i = 0; i < 30; i++) {
    const std::string id = "\"zone_" + std::to_string(i) + "\"";
    zones += (i ? "," : "") + std::string("{\"id\":") + id + ",\"name\":\"The Continent of Zone " + std::to_string(i) +
             "\",\"w\":1000,\"h\":1000,\"step\":10,\"rows\":[" + rows + "],\"hts\":" + hts +
             ",\"city\":{\"name\":\"Town\",\"x\":500,\"y\":500,\"r\":4},\"entrances\":[{\"name\":\"Gate\",\"kind\":"
             "\"dungeon\",\"x\":200,\"y\":300}]}";
    const int x = i % 6 * 1200, y = i / 6 * 1200;
    places += (i ? "," : "") + std::string("{\"id\":") + id + ",\"x\":" + std::to_string(x) +
              ",\"y\":" + std::to_string(y) + ",\"z\":" + (i < 15 ? "0" : "0.002") + "}";
    weather += (i ? "," : "") + id + ":{\"k\":\"" + kinds[i % 5] + "\",\"s\":0.6,\"w\":40}";
    if (i % 6 < 5 && i % 6 != 2)
      bridges += std::string(bridges.size() > 1 ? "," : "") + "{\"z\":" + (i < 15 ? "0" : "0.002") +
                 ",\"pts\":[" + std::to_string(x + 1000) + "," + std::to_string(y + 500) + "," +
                 std::to_string(x + 1200) + "," + std::to_string(y + 500) + "]}";
  }
  const std::string map = "{\"zones\":" + zones + "],\"world\":{\"name\":\"Bench\",\"w\":7200,\"h\":6000,\"places\":" +
                          places + "],\"bridges\":" + bridges + "]}}";
  const std::string live = "{\"online\":12,\"weather\":" + weather +
                           "},\"sky\":{\"sun_up\":false,\"sun_height\":-0.2,\"hour\":22,\"moons\":[{\"name\":\"the "
                           "Pale Moon\",\"phase\":0.3,\"up\":true},{\"name\":\"Orn\",\"phase\":0.8}]}}";
  json::VALUE v;
  if (json::parse(map.data(), map.size(), v)) read_world_map(v);
  if (json::parse(live.data(), live.size(), v)) read_live_reply(v);
}

struct CANVAS {
  CANVAS() {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    start_renderer();
    recording().keep_vertices = false;
    read_world();
    MAP_VIEW& v = map_view();
    v.width = WIDTH, v.height = HEIGHT;
    fit_world_view();
  }
  ~CANVAS() {
    draw_begin(1, 1);
    drop_live_map_data();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
};

// One frame as the window draws it; t a sixtieth of a second further.
double frame(double t) {
  draw_begin(WIDTH, HEIGHT);
  set_map_canvas_time(t);
  const float rect[4] = {0, 0, WIDTH, HEIGHT};
  draw_map_canvas(rect, nullptr);
  return t + 1.0 / 60;
}

void BM_MapCanvas30Zones(benchmark::State& state) {
  CANVAS canvas;
  double t = frame(1000);  // the zone pictures are made once, before timing
  for (auto _ : state) {
    t = frame(t);
    benchmark::DoNotOptimize(draw_vertex_count());
  }
  polygons = 0;
  frame(t);
  state.counters["polygons"] = (double)polygons;
  state.counters["triangles"] = (double)draw_vertex_count() / 3;
  state.counters["zoom"] = map_view().zoom;
}
BENCHMARK(BM_MapCanvas30Zones)->Unit(benchmark::kMillisecond);

// The same frames with every draw_polygon call timed: the draw list's share.
void BM_MapCanvas30ZonesDrawListShare(benchmark::State& state) {
  CANVAS canvas;
  double t = frame(1000);
  double total = 0;
  list_seconds = 0;
  timing = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    t = frame(t);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  timing = false;
  state.counters["draw_list_share"] = total > 0 ? list_seconds / total : 0;
}
BENCHMARK(BM_MapCanvas30ZonesDrawListShare)->Unit(benchmark::kMillisecond);

}  // namespace
