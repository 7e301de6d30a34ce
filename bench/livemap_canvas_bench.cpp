// The live map canvas's drawing costs. Goals: painting a 64 x 64-block tile
// takes at most 2 ms; the weather of one level of 30 zones in rain at most
// 2 ms a frame; add_polygon of a 32-point disc costs at most 1.3 times
// draw_polygon fed the same pixel points (both measured here, the ratio
// printed at the end).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/json.h"
#include "livemap/block_paint.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "livemap/map_view.h"
#include "livemap/map_weather.h"
#include "ratio_reporter.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"

namespace {

using namespace y3d;

// A tile of rolling ground: grass and paths low, stone and granite high,
// wooden houses with thatch, slopes, and a dot every few blocks.
MAP_ZONE block_zone() {
  MAP_ZONE z;
  z.mats = {"grass", "path", "stone", "dark_granite", "pale_wood", "thatch:slope_south",
            "grass:slope_north", "water", "mossy_cobble", "sand"};
  BLOCK_TILE t;
  t.w = t.h = 64;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      int height = (int)(6 + 4 * std::sin(x * 0.2) * std::cos(y * 0.15) + ((x / 8 + y / 8) % 3 == 0 ? 3 : 0));
      int material = height > 9 ? 3 : height > 7 ? 2 : (x * 7 + y * 3) % 10;
      int dot = (x * 13 + y * 7) % 11 == 0;
      t.kinds.insert(t.kinds.end(), {material, height, dot});
      t.cells.push_back((int32_t)t.kinds.size() / 3);
    }
  z.tile_index[tile_key(0, 0)] = 0;
  z.tiles.push_back(std::move(t));
  return z;
}

void BM_PaintBlocksTile64(benchmark::State& state) {
  const MAP_ZONE zone = block_zone();
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    paint_blocks(zone, 0, 0, 64, 64, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  if (pixels.size() != 256u * 256 * 4) state.SkipWithError("not a 256 x 256 picture");
}
BENCHMARK(BM_PaintBlocksTile64)->Unit(benchmark::kMicrosecond);

struct CANVAS {
  CANVAS() {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    start_renderer();
    recording().keep_vertices = false;
    draw_begin(1100, 680);
    MAP_VIEW& v = map_view();
    v.canvas[0] = 0, v.canvas[1] = 0, v.canvas[2] = 1100, v.canvas[3] = 680;
    v.ui_scale = 1, v.width = 1100, v.height = 680;
  }
  ~CANVAS() {
    draw_begin(1, 1);
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
};

// Thirty 1400 x 1400 zones on one level, all in rain, the whole world in
// view; frames a sixtieth of a second apart.
void BM_WeatherLevel30Rain(benchmark::State& state) {
  CANVAS canvas;
  std::string zones = "[", places = "[", weather = "{";
  for (int i = 0; i < 30; i++) {
    std::string id = "\"zone_" + std::to_string(i) + "\"";
    zones += (i ? "," : "") + std::string("{\"id\":") + id + ",\"w\":1400,\"h\":1400}";
    places += (i ? "," : "") + std::string("{\"id\":") + id + ",\"x\":" + std::to_string(i % 6 * 1600) +
              ",\"y\":" + std::to_string(i / 6 * 1600) + ",\"z\":0}";
    weather += (i ? "," : "") + id + ":{\"k\":\"rain\",\"s\":0.6,\"w\":40}";
  }
  std::string map = "{\"zones\":" + zones + "],\"world\":{\"places\":" + places + "]}}";
  std::string live = "{\"weather\":" + weather + "}}";
  json::VALUE v;
  if (!json::parse(map.data(), map.size(), v)) state.SkipWithError("the description does not parse");
  read_world_map(v);
  if (!json::parse(live.data(), live.size(), v)) state.SkipWithError("the live reply does not parse");
  read_live_reply(v);
  fit_world_view();
  double t = 1000;
  size_t vertices = 0;
  for (auto _ : state) {
    draw_begin(1100, 680);
    draw_level_weather(0, t);
    vertices = draw_vertex_count();
    t += 1.0 / 60;
  }
  state.counters["zoom"] = map_view().zoom;
  state.counters["triangles"] = (double)vertices / 3;
}
BENCHMARK(BM_WeatherLevel30Rain)->Unit(benchmark::kMillisecond);

constexpr int DISCS = 1000;

// The same 32-point disc both ways, a thousand times a frame.
void BM_AddPolygonDisc32(benchmark::State& state) {
  CANVAS canvas;
  map_view().canvas[0] = 40, map_view().canvas[1] = 30, map_view().ui_scale = 1.5f;
  MAP_VERTEX disc[32];
  for (int i = 0; i < 32; i++) {
    float a = (float)i / 32 * 6.2831853f;
    disc[i] = {300 + 80 * std::cos(a), 200 + 50 * std::sin(a), 0, 0, {0.9f, 0.8f, 0.3f, 1}};
  }
  for (auto _ : state) {
    draw_begin(1100, 680);
    for (int n = 0; n < DISCS; n++) add_polygon(-1, disc, 32);
    benchmark::DoNotOptimize(draw_vertex_count());
  }
}
BENCHMARK(BM_AddPolygonDisc32)->Unit(benchmark::kMicrosecond);

void BM_DrawPolygonDisc32(benchmark::State& state) {
  CANVAS canvas;
  float points[64], uvs[64] = {};
  COLOUR colours[32];
  for (int i = 0; i < 32; i++) {
    float a = (float)i / 32 * 6.2831853f;
    points[i * 2] = 40 + 1.5f * (300 + 80 * std::cos(a));
    points[i * 2 + 1] = 30 + 1.5f * (200 + 50 * std::sin(a));
    colours[i] = {0.9f, 0.8f, 0.3f, 1};
  }
  for (auto _ : state) {
    draw_begin(1100, 680);
    for (int n = 0; n < DISCS; n++) draw_polygon(-1, 32, points, uvs, colours);
    benchmark::DoNotOptimize(draw_vertex_count());
  }
}
BENCHMARK(BM_DrawPolygonDisc32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& ns = reporter.ns;
  auto a = ns.find("BM_AddPolygonDisc32"), d = ns.find("BM_DrawPolygonDisc32");
  if (a != ns.end() && d != ns.end() && d->second > 0)
    std::printf("add_polygon / draw_polygon, 32-point disc: %.2f (goal: at most 1.3)\n", a->second / d->second);
  benchmark::Shutdown();
  return 0;
}
