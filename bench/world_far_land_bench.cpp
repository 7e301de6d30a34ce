// Far land: taking one chunk's reply and meshing it at step 1, beside the
// terrain's own flat chunk measured in the same run (the ratio is printed;
// goal: at most a quarter, so that several fit in the 0.5 ms the frame
// driver leaves at least), and a request round at the largest distance
// (rings out to 32, every chunk already held, so the round visits them all;
// goal: at most 50 us).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/world_store.h"
#include "world/chunk_lighting.h"
#include "world/far_land.h"
#include "world/mesher.h"
#include "world/terrain_grid.h"
#include "world/view_distance.h"

namespace {

using namespace y3d;

// The flat terrain chunk's time per iteration, for the far chunks' ratio.
double flat_terrain_us = 0;

double thread_us() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec / 1e3;
}

void use_recording() {
  use_renderer_tables(&recording_renderer_ops, nullptr);
  start_renderer();
  recording().keep_vertices = false;
}

void drain_outbox() {
  std::string text;
  while (pop_outbox(text)) {
  }
}

// The terrain's flat chunk as the mesher's own benchmark builds it: a flat
// patch of grass three chunks wide with a few sharp cells, chunk (0, 0)
// meshed and lit.
void BM_mesh_light_flat(benchmark::State& state) {
  clear_grid();
  store_kind_row('g', 0, 0);
  store_kind_row('s', 1, 0);
  store_kind_row('w', 2, KIND_LIQUID);
  const int r = 24, n = 2 * r + 1;
  std::vector<uint8_t> kinds((size_t)n * n, 'g');
  std::vector<int16_t> heights((size_t)n * n, 0);
  apply_terrain_patch(8, 8, 0, r, kinds.data(), heights.data());
  std::vector<int32_t> sharp = {0, 0, 1, 0, -3, 4};
  apply_sharp_cells(sharp.size() / 2, sharp.data());
  const TERRAIN_CHUNK* chunk = chunk_at(8, 8, false);
  MESH_SLOT slot;
  double start = thread_us();
  for (auto _ : state) {
    mesh_chunk(terrain_grid(), *chunk, slot);
    light_chunk(terrain_grid(), 0, 0, slot);
    benchmark::DoNotOptimize(slot.solid.data());
  }
  flat_terrain_us = (thread_us() - start) / (double)state.iterations();
  state.counters["vertices"] = (double)(slot.solid.size() + slot.clear.size());
}

// A far chunk element: heights of rolling hills (or flat at 4), letters of
// grass with a pond.
std::string far_element(int32_t cx, int32_t cy, int step, bool hills) {
  int g = 16 / step;
  std::string letters, numbers;
  for (int r = 0; r < g; r++)
    for (int s = 0; s < g; s++) {
      double x = 16.0 * cx + s * step, y = 16.0 * cy + r * step;
      int h = hills ? (int)std::floor(6 * std::sin(x / 9) * std::cos(y / 11) + 3 * std::sin((x + y) / 5)) : 4;
      bool pond = hills && (s - 4) * (s - 4) + (r - 10) * (r - 10) < 6;
      letters += pond ? 'w' : 'g';
      numbers += (numbers.empty() ? "" : ",") + std::to_string(pond ? -4 : h);
    }
  return "{\"x\":" + std::to_string(cx) + ",\"y\":" + std::to_string(cy) + ",\"l\":\"" + letters +
         "\",\"b\":0,\"h\":[" + numbers + "]}";
}

json::VALUE far_reply(int step, const std::vector<std::string>& elements) {
  std::string text = "{\"t\":\"far_land\",\"step\":" + std::to_string(step) + ",\"chunks\":[";
  for (size_t i = 0; i < elements.size(); i++) text += (i ? "," : "") + elements[i];
  text += "]}";
  json::VALUE v;
  json::parse(text.data(), text.size(), v);
  return v;
}

// Rounds ask only while a world's view is held: a small one, once.
void hold_view() {
  if (have_view()) return;
  static const std::string view = R"({"t":"mini","vseq":1,"blockview":true,"at":[8,8,0],"radius":1,)"
                                  R"("rows":["ggg","ggg","ggg"],"heights":["+++","+++","+++"]})";
  on_view_message(view.data(), view.size());
}

// A round centred on chunk (0, 0) with the terrain's area there.
void centre_rounds(double t) {
  hold_view();
  TERRAIN_GRID& grid = terrain_grid();
  grid.origin_x = grid.origin_y = 8;
  grid.radius = 4;
  request_far_land(grid, t);
  drain_outbox();
}

// One far chunk at step 1: its reply taken (which marks it for meshing) and
// its mesh made and handed over. It has no neighbours with data, since new
// data would send them to the mesher too; its border steps down instead.
void mesh_far_chunk(benchmark::State& state, bool hills) {
  use_recording();
  clear_far_land();
  clear_grid();
  store_kind_row('g', 0, 0);
  store_kind_row('w', 2, KIND_LIQUID);
  centre_rounds(1e6);
  json::VALUE reply = far_reply(1, {far_element(3, 0, 1, hills)});
  double start = thread_us();
  for (auto _ : state) {
    on_far_land_message(reply);
    mesh_far_land(terrain_grid(), 0.5);
  }
  double us = (thread_us() - start) / (double)state.iterations();
  const FAR_CHUNK& f = far_chunks().at(chunk_key(3, 0));
  state.counters["vertices"] = recording().mesh_counts.at((size_t)f.solid_mesh);
  // Run after the terrain's flat chunk: the share of its time this takes.
  if (flat_terrain_us > 0) state.counters["of_flat_terrain"] = us / flat_terrain_us;
  clear_far_land();
  stop_renderer();
}

void BM_far_chunk_step1_flat(benchmark::State& s) { mesh_far_chunk(s, false); }
void BM_far_chunk_step1_hills(benchmark::State& s) { mesh_far_chunk(s, true); }

// Every chunk out to ring 32 around chunk (0, 0) held at the step its ring
// wants.
double hold_all_rings(double t) {
  use_recording();
  clear_far_land();
  clear_grid();
  set_setting_number("view_distance", 16);
  centre_rounds(t);
  const int d = view_distance_chunks();
  for (int step : {1, 2, 4}) {
    std::vector<std::string> elements;
    for (int y = -2 * d; y <= 2 * d; y++)
      for (int x = -2 * d; x <= 2 * d; x++)
        if (far_ring_step(std::max(std::abs(x), std::abs(y)), d) == step) elements.push_back(far_element(x, y, step, true));
    json::VALUE reply = far_reply(step, elements);
    on_far_land_message(reply);
  }
  return t;
}

// Standing still: a round forgets nothing, asks nothing and visits all 4225.
void BM_far_request_round_distance_16(benchmark::State& state) {
  double t = hold_all_rings(2e6);
  for (auto _ : state) {
    t += 0.25;
    request_far_land(terrain_grid(), t);
  }
  drain_outbox();
  state.counters["distance"] = view_distance_chunks();
  state.counters["chunks_held"] = (double)far_chunks().size();
  clear_far_land();
  stop_renderer();
}

// Pacing across a chunk border, east and back: every round the centre has
// moved, so the held chunks are placed around it again, and the column the
// last ring reaches anew is asked for (again after 8 s); the world's empty
// answer comes before the next round.
void BM_far_request_round_pacing_16(benchmark::State& state) {
  double t = hold_all_rings(3e6);
  json::VALUE answer = far_reply(4, {});
  int32_t x = 8;
  for (auto _ : state) {
    t += 0.25;
    x = x == 8 ? 24 : 8;
    terrain_grid().origin_x = x;
    request_far_land(terrain_grid(), t);
    drain_outbox();
    on_far_land_message(answer);
  }
  state.counters["chunks_held"] = (double)far_chunks().size();
  clear_far_land();
  stop_renderer();
}

}  // namespace

BENCHMARK(BM_mesh_light_flat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_far_chunk_step1_flat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_far_chunk_step1_hills)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_far_request_round_distance_16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_far_request_round_pacing_16)->Unit(benchmark::kMicrosecond);
