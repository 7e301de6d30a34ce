// Person looks on a back end that only counts the pictures it is handed,
// with a pack of 64-pixel bodies and layers: composing one new frame of a
// knight with hair and a sword, sheets and fittings warm (goal: at most
// 0.3 ms), a cache hit (goal: at most 1 us, no allocation), and six
// persons walking through 60 s of frames at 60 a second, with the hit rate
// and the composition time per frame the walk saw.
#include <benchmark/benchmark.h>
#include "brief.h"

// The counting new and delete below pair malloc with free; GCC cannot see
// that once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "look_data_maker.h"
#include "picture_pack_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/looks.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"
#include "count_allocations.h"

namespace {

using namespace y3d;

std::vector<uint8_t> pack_bytes;
long pictures_made = 0, pictures_freed = 0;

bool read_memory(void*, uint64_t offset, uint8_t* to, uint32_t length) {
  if (offset > pack_bytes.size() || length > pack_bytes.size() - offset) return false;
  std::memcpy(to, pack_bytes.data() + offset, length);
  return true;
}

PICTURE_ID take_picture(int w, int h, const uint8_t* rgba) {
  benchmark::DoNotOptimize(rgba[(size_t)w * (size_t)h * 4 - 1]);
  return (PICTURE_ID)pictures_made++;
}
void drop_picture(PICTURE_ID) { pictures_freed++; }

constexpr int N = 64;

// Eight frames of one grey shade on rows y0..y1 and columns x0..x1.
NAMED_PICTURE sheet(const std::string& name, int y0, int y1, int x0, int x1, uint8_t grey) {
  NAMED_PICTURE p{name, 8 * N, N, std::vector<uint8_t>((size_t)8 * N * N * 4, 0)};
  for (int d = 0; d < 8; d++)
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) {
        uint8_t* q = &p.rgba[((size_t)y * 8 * N + (size_t)(d * N + x)) * 4];
        q[0] = q[1] = q[2] = (uint8_t)(grey + (x + y) % 9), q[3] = 255;
      }
  return p;
}

// The reference and the person's body differ, so wear is fitted row by row.
std::vector<uint8_t> body(int x0, int x1) {
  FIT_SOURCE s;
  s.size = N, s.skin_shade = 200 << 8, s.eye_shade = 200 << 8;
  for (int i = 0; i < 96; i++) {
    FIT_FRAME_SOURCE f = block_body_frame(x0, 6, x1, 61, 200);
    f.runs.insert(f.runs.begin() + 10, {16, 30, 31, 1, {200, 200}});
    s.frames.push_back(f);
  }
  return fitting_bytes(s);
}

void set_up() {
  static RENDERER_OPS counting = recording_renderer_ops;
  counting.name = "Counting";
  counting.create_picture = take_picture;
  counting.free_picture = drop_picture;
  use_renderer_tables(&counting, nullptr);
  open_renderer(nullptr);
  recording().keep_vertices = false;
  NAMED_PICTURE sword{"gear_Sword", 6, 20, std::vector<uint8_t>(6 * 20 * 4, 220)};
  std::string hands = "{\"sword\": [";
  for (int d = 0; d < 8; d++) hands += std::string(d ? "," : "") + "[0, 44, 36, 0]";
  hands += "]}";
  std::vector<NAMED_PICTURE> pictures = {
      // Wide enough that a fitting's payload fits on one page, not tiles.
      payload_picture("data/fits/humans_neutral", body(20, 43), 512),
      payload_picture("data/fits/human_male", body(16, 47), 512),
      sheet("sheets/wear_plate", 18, 40, 18, 45, 180),           sheet("sheets/wear_greaves", 40, 54, 20, 43, 140),
      sheet("sheets/wear_sabatons", 55, 61, 20, 43, 160),        sheet("sheets/wear_gloves", 30, 36, 16, 47, 100),
      sheet("sheets/hair2_short", 4, 14, 24, 40, 150),           sword,
      payload_picture("data/weap_hands", std::vector<uint8_t>(hands.begin(), hands.end())),
  };
  pack_bytes = write_picture_pack(lay_out_pictures(pictures, 1024, 1, 1024)).bytes;
  open_picture_pack(read_memory, nullptr);
  clear_look_cache();
}

void tear_down() {
  clear_look_cache();
  close_picture_pack();
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}

APPEARANCE knight() {
  APPEARANCE a;
  a.name = "Tobin", a.outfit = "Knight", a.hair_style = "short", a.hair = "#804020", a.skin = "#e0b48c";
  a.eyes = "#3060a0", a.wi = "Sword";
  return a;
}

void BM_ComposeNewKnightFrame(benchmark::State& state) {
  set_up();
  APPEARANCE a = knight();
  if (compose_figure_look("human_male", 0, a) < 0) state.SkipWithError("the knight was not composed");  // sheets, frames and fittings warm
  uint32_t n = 0;
  char eyes[16];
  for (auto _ : state) {
    // Only the eye colour differs: a new look, every layer already cut.
    std::snprintf(eyes, sizeof eyes, "#%06x", ++n & 0xFFFFFF);
    a.eyes = eyes;
    benchmark::DoNotOptimize(compose_figure_look("human_male", 0, a));
  }
  state.counters["pictures_freed"] = (double)pictures_freed;
  tear_down();
}
BENCHMARK(BM_ComposeNewKnightFrame)->Unit(benchmark::kMicrosecond);

void BM_CachedKnightFrame(benchmark::State& state) {
  set_up();
  APPEARANCE a = knight();
  compose_figure_look("human_male", 37, a);
  for (int i = 0; i < 100; i++) compose_figure_look("human_male", 37, a);  // storage grows to its size
  long before = allocations.load(), calls = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(compose_figure_look("human_male", 37, a));
    calls++;
  }
  state.counters["allocs_per_hit"] = calls ? (double)(allocations.load() - before) / (double)calls : 0;
  tear_down();
}
BENCHMARK(BM_CachedKnightFrame)->Unit(benchmark::kNanosecond);

// Six persons, each walking (eight walk frames a direction at 10 a second)
// for four seconds, then standing for two, turning a quarter at each stop.
void BM_SixPersonsWalkSixtySeconds(benchmark::State& state) {
  set_up();
  static const char* OUTFITS[4] = {"Knight", "Mage", "Rogue", "Barbarian"};
  std::vector<APPEARANCE> persons(6);
  for (int i = 0; i < 6; i++) {
    persons[(size_t)i] = knight();
    persons[(size_t)i].name = "Person" + std::to_string(i);
    persons[(size_t)i].outfit = OUTFITS[i % 4];
    persons[(size_t)i].hair = i % 2 ? "#202020" : "#c04818";
  }
  double hits = 0, calls = 0, worst = 0, total_ms = 0;
  for (auto _ : state) {
    clear_look_cache();
    long made = pictures_made;
    hits = calls = worst = total_ms = 0;
    for (int f = 0; f < 60 * 60; f++) {
      double t = f / 60.0;
      auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < 6; i++) {
        double own = t + i * 0.7;
        int leg = (int)(own / 6), row = (leg * 2 + i) % 8;
        bool walking = own - leg * 6 < 4;
        int frame = walking ? 32 + 8 * row + (int)(own * 10) % 8 : 4 * row;
        long before = pictures_made;
        benchmark::DoNotOptimize(compose_figure_look("human_male", frame, persons[(size_t)i]));
        hits += pictures_made == before;
        calls++;
      }
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      total_ms += ms;
      worst = std::max(worst, ms);
    }
    benchmark::DoNotOptimize(made);
  }
  state.counters["hit_rate"] = calls ? hits / calls : 0;
  state.counters["ms_per_frame"] = total_ms / 3600;
  state.counters["worst_frame_ms"] = worst;
  tear_down();
}
BENCHMARK(BM_SixPersonsWalkSixtySeconds)->Unit(benchmark::kMillisecond)->Iterations(bench_iterations(3));

}  // namespace

