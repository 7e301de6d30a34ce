// The walker's step on a walk grid of floor, a slope, water and walls, and
// the replay of 600 unacknowledged inputs when a "me" arrives. Goal: at least
// 5 million steps a second on one core, so that a full replay stays well
// under 0.2 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/json.h"
#include "session/movement.h"
#include "session/walk_grid.h"
#include "session/walker.h"

namespace {

using namespace y3d;

// Floor over 30 by 30 cells, a ring of walls, a slope, a pool.
int field() {
  set_block_kind(1, 1, 256, 0);
  set_block_kind(2, 2, 0, 0);
  set_block_kind(4, 0x10, 256, 2);
  int g = new_walk_grid();
  for (int cx = 0; cx < 10; cx++)
    for (int cy = 0; cy < 10; cy++)
      for (int cz = -1; cz <= 1; cz++) set_walk_chunk(g, cx, cy, cz, nullptr);
  for (int x = 0; x < 30; x++)
    for (int y = 0; y < 30; y++) {
      set_walk_cell(g, x, y, -1, 1);
      if (x == 0 || y == 0 || x == 29 || y == 29) set_walk_cell(g, x, y, 0, 1);
    }
  set_walk_cell(g, 10, 15, 0, 4);
  for (int x = 18; x < 22; x++)
    for (int y = 12; y < 16; y++) set_walk_cell(g, x, y, 0, 2);
  return g;
}

// A walk that turns every second and jumps now and then.
MOVE_INPUT input_at(int i) {
  static const int dirs[8][2] = {{127, 0}, {90, 90}, {0, 127}, {-90, 90}, {-127, 0}, {-90, -90}, {0, -127}, {90, -90}};
  MOVE_INPUT in;
  in.dx = dirs[(i / 60) % 8][0];
  in.dy = dirs[(i / 60) % 8][1];
  in.flags = (i % 97 < 10 ? 2 : 0) | ((i / 240) % 2);
  return in;
}

void BM_walker_step(benchmark::State& state) {
  int g = field();
  WALKER_BODY body;
  place_walker(g, &body, 15, 15, 0);
  MOVE_INPUT inputs[480];
  for (int i = 0; i < 480; i++) inputs[i] = input_at(i);
  int64_t steps = 0;
  for (auto _ : state) {
    for (int i = 0; i < 480; i++) walker_step(g, &body, &inputs[i], 1);
    steps += 480;
    benchmark::DoNotOptimize(body);
  }
  state.SetItemsProcessed(steps);
  state.counters["goal_steps_per_s"] = 5e6;
  free_walk_grid(g);
}
BENCHMARK(BM_walker_step)->Unit(benchmark::kMicrosecond);

// A "me" acknowledging nothing while 600 inputs wait: all of them replay.
void BM_replay_600(benchmark::State& state) {
  reset_movement();
  std::string rooms = "{\"t\":\"rooms\",\"ow\":1,\"corner\":[0,0,0],\"kinds\":[[1,1,256,0]],\"rooms\":[";
  for (int cx = 0; cx < 10; cx++)
    for (int cy = 0; cy < 10; cy++) {
      char room[96];
      // Chunks of level -3 .. -1 all solid: "AQA" repeated is id 1 little-endian.
      std::string ids;
      for (int i = 0; i < 9; i++) ids += "AQABAAEA";
      std::snprintf(room, sizeof room, "%s[%d,%d,0],[%d,%d,-1,\"", cx || cy ? "," : "", cx, cy, cx, cy);
      rooms += room + ids + "\"]";
    }
  rooms += "]}";
  const char* me = "{\"t\":\"me\",\"n\":0,\"b\":[3968,3968,0,0,0,0,1,0,0,0,0,0]}";
  json::VALUE rooms_value, me_value;
  json::parse(rooms.data(), rooms.size(), rooms_value);
  json::parse(me, std::strlen(me), me_value);
  handle_position_message(rooms_value);
  handle_position_message(me_value);
  double t = 10;
  step_movement(t);
  set_move_input(false, false, 1, 0.3f);
  for (int i = 0; i < 700; i++) step_movement(t += 1.0 / 60 + 1e-7);
  if (pending_move_count() != 600) state.SkipWithError("expected 600 pending inputs");
  for (auto _ : state) handle_position_message(me_value);
  state.SetItemsProcessed(state.iterations() * 600);
  reset_movement();
}
BENCHMARK(BM_replay_600)->Unit(benchmark::kMicrosecond);

}  // namespace
