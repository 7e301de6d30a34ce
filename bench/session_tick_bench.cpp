// The session tick draining a frame's worth (200) of world messages that a
// scripted world sent over a real loopback line: typical ones (text lines,
// stats, sheets, rooms), goal under 1 ms of CPU for the batch; and a flood
// of other players' profiles read against the demo pack, each opening the
// profile window on its drawn face, goal under 2 ms for the batch (10 us a
// message).
#include <cstring>
#include <vector>

#include "menus/profiles.h"
#include "net/connection.h"
#include "picture_pack_maker.h"
#include "recording_interface.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "session/sheet.h"
#include "world/picture_pack.h"

#include <benchmark/benchmark.h>
#include "brief.h"
#include "scripted_world.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

bool last_line_is(const char* text) {
  const auto& log = y3d::session().log;
  return !log.empty() && log.back().text == text;
}

// Starts the world and enters it as Wren, with the entry messages taken;
// false, with the world stopped and the reason given, when that fails.
bool enter_world(benchmark::State& state, WORLD& world, float& now) {
  world = start_world();
  if (world.port <= 0) {
    stop_world(world);
    state.SkipWithError("the scripted world did not start");
    return false;
  }
  std::string address = "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws";
  y3d::set_world(address.c_str(), "Wren");
  y3d::start_connecting("wren");
  for (int i = 0; i < 10000 && y3d::session_state() != 3; i++) {
    y3d::session_tick(now += 0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (y3d::session_state() != 3) {
    state.SkipWithError("no entry into the world");
    stop_world(world);
    return false;
  }
  // Drain the entry messages: the world answers in order, so they are all
  // taken once the fence's echo is.
  const std::string fence = "{\"t\":\"cmd\",\"text\":\"fence\"}";
  y3d::net::send_line(fence.data(), fence.size(), true);
  for (int i = 0; i < 10000 && !last_line_is("You: fence"); i++) {
    y3d::session_tick(now += 0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!last_line_is("You: fence")) {
    state.SkipWithError("the entry messages did not all arrive within 20 s");
    y3d::end_session("");
    stop_world(world);
    return false;
  }
  return true;
}

// Until the line holds count messages for the next tick, however busy the
// machine; false after 20 s.
bool wait_for_messages(size_t count) {
  for (int i = 0; i < 10000 && y3d::net::line_waiting() < count; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return y3d::net::line_waiting() >= count;
}

void BM_SessionTickDrains200(benchmark::State& state) {
  WORLD world;
  float now = 1;
  if (!enter_world(state, world, now)) return;
  const std::string burst = "{\"t\":\"cmd\",\"text\":\"burst 200\"}";
  for (auto _ : state) {
    state.PauseTiming();
    y3d::net::send_line(burst.data(), burst.size(), true);
    // Everything must be queued before the frame that takes it.
    if (!wait_for_messages(200)) {
      state.SkipWithError("the burst did not arrive within 20 s");
      break;
    }
    uint32_t sheets = y3d::sheet_generation();
    state.ResumeTiming();
    y3d::session_tick(now += 0.016f);
    state.PauseTiming();
    // 150 of each 200 are sheet-family messages.
    if (y3d::sheet_generation() - sheets != 150) {
      state.SkipWithError("the tick did not take the burst whole");
      break;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 200);
  y3d::end_session("");
  stop_world(world);
}
BENCHMARK(BM_SessionTickDrains200)->Iterations(bench_iterations(50))->Unit(benchmark::kMicrosecond);

std::vector<uint8_t> pack_bytes;

bool read_pack(void*, uint64_t offset, uint8_t* to, uint32_t length) {
  if (offset > pack_bytes.size() || length > pack_bytes.size() - offset) return false;
  std::memcpy(to, pack_bytes.data() + offset, length);
  return true;
}

// 199 profiles of other players and one echoed line behind them, all taken
// in one tick: the line shows that the whole batch was.
void BM_SessionTickDrains200Profiles(benchmark::State& state) {
  start_recording_interface();
  pack_bytes = y3d::write_picture_pack(y3d::lay_out_pictures(y3d::demo_pictures(), 1024, 1, 1024)).bytes;
  if (!y3d::open_picture_pack(read_pack, nullptr)) {
    state.SkipWithError("the demo pack did not open");
    stop_recording_interface();
    return;
  }
  WORLD world;
  float now = 1;
  if (enter_world(state, world, now)) {
    const std::string flood = "{\"t\":\"cmd\",\"text\":\"profiles 199\"}";
    const std::string fence = "{\"t\":\"cmd\",\"text\":\"fence\"}";
    for (auto _ : state) {
      state.PauseTiming();
      y3d::close_profile();
      y3d::net::send_line(flood.data(), flood.size(), true);
      y3d::net::send_line(fence.data(), fence.size(), true);
      // Everything must be queued before the frame that takes it.
      if (!wait_for_messages(200)) {
        state.SkipWithError("the flood did not arrive within 20 s");
        break;
      }
      state.ResumeTiming();
      y3d::session_tick(now += 0.016f);
      state.PauseTiming();
      const bool whole = last_line_is("You: fence") && y3d::profile_is_open();
      y3d::session().log.clear();
      state.ResumeTiming();
      if (!whole) {
        state.SkipWithError("the tick did not take the flood whole, or opened no profile");
        break;
      }
    }
    state.SetItemsProcessed(state.iterations() * 200);
    state.counters["per_message"] =
        benchmark::Counter(200, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    y3d::end_session("");
    stop_world(world);
  }
  y3d::close_picture_pack();
  stop_recording_interface();
}
BENCHMARK(BM_SessionTickDrains200Profiles)->Iterations(bench_iterations(20))->Unit(benchmark::kMicrosecond);

}  // namespace
