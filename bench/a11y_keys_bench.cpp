// What a hostile client of the accessibility bus costs the frame through
// the keys' connection: with 10,000 key listeners the registry keeps for
// readers long gone, the longest pass of the keys' upkeep after a signal
// that claims the registry's name (spoofed) and after the registry's own
// word (a reader registering); and, with a reader's listener that never
// answers, what ten presses of Shift take. Goal: no pass past a millisecond
// whatever the registry holds, and one wait of 250 ms for the ten presses.
//
// Run it under tests/support/with-session (a private session bus with
// at-spi2-core's bus launcher):
//   tests/support/with-session build/release/bench/a11y_keys_bench
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "../tests/a11y/a11y_session.h"
#include "a11y/a11y_keys.h"
#include "base/sdl_layer.h"
#include "brief.h"

namespace {

using namespace y3d;
using namespace a11y_test;
using CLOCK = std::chrono::steady_clock;

// Run briefly, a few hundred: registering ten thousand takes the bus minutes
// under the sanitizers.
int stale() { return bench_brief() ? 200 : 10000; }

double ms_since(CLOCK::time_point t) { return std::chrono::duration<double, std::milli>(CLOCK::now() - t).count(); }

std::string hostile(const std::string& what, const std::string& address, int n, bool wait_ready = true) {
  const std::string out = "/tmp/y3d-keys-bench-" + what + ".out";
  const pid_t p = spawn({"/usr/bin/python3", Y3D_SOURCE_DIR "/tests/a11y/a11y_hostile_client.py", what, address,
                         std::to_string(n)},
                        out);
  int status = 0;
  for (int i = 0; i < 60000 && (wait_ready ? !finished(p, &status) : slurp(out).find("ready") == std::string::npos);
       i++)
    sleep_ms(10);
  return std::to_string(p);
}

// The longest pass of the keys' upkeep over the next second.
double longest_pass() {
  double longest = 0;
  const CLOCK::time_point end = CLOCK::now() + std::chrono::seconds(1);
  while (CLOCK::now() < end) {
    const CLOCK::time_point t = CLOCK::now();
    pump_a11y_keys();
    longest = std::max(longest, ms_since(t));
    sleep_ms(5);
  }
  return longest;
}

std::string& address() {
  static std::string a;
  if (a.empty()) {
    set_accessibility(true);
    a = accessibility_bus();
    registry_children(a);
    hostile("stale", a, stale());
    for (int i = 0; i < 6000 && !(a11y_keys_connected() && a11y_key_listeners() >= 0); i++) {
      pump_a11y_keys();
      sleep_ms(10);
    }
  }
  return a;
}

void BM_pass_after_a_spoofed_signal(benchmark::State& state) {
  const std::string& a = address();
  double longest = 0;
  for (auto _ : state) {
    hostile("spoof", a, 2);
    longest = std::max(longest, longest_pass());
  }
  state.counters["longest_pass_ms"] = longest;
}
BENCHMARK(BM_pass_after_a_spoofed_signal)->Iterations(bench_iterations(3))->Unit(benchmark::kMillisecond);

void BM_pass_after_a_reader_registers(benchmark::State& state) {
  const std::string& a = address();
  double longest = 0;
  for (auto _ : state) {
    const pid_t reader = std::stoi(hostile("listen", a, 0, false));
    longest = std::max(longest, longest_pass());
    kill(reader, SIGKILL);
    waitpid(reader, nullptr, 0);
    longest_pass();
  }
  state.counters["longest_pass_ms"] = longest;
}
BENCHMARK(BM_pass_after_a_reader_registers)->Iterations(bench_iterations(3))->Unit(benchmark::kMillisecond);

void BM_ten_shift_presses_with_a_listener_that_never_answers(benchmark::State& state) {
  const std::string& a = address();
  const pid_t reader = std::stoi(hostile("listen", a, 0, false));
  for (int i = 0; i < 300 && a11y_key_listeners() < 1; i++) {
    pump_a11y_keys();
    sleep_ms(10);
  }
  kill(reader, SIGSTOP);
  double total = 0;
  for (auto _ : state) {
    const CLOCK::time_point t = CLOCK::now();
    for (int i = 0; i < 10; i++) {
      a11y_key_consumed(a11y_key_of(sdl3::SDLK_LSHIFT, 225, 1, true));
      a11y_key_consumed(a11y_key_of(sdl3::SDLK_LSHIFT, 225, 0, false));
    }
    total = ms_since(t);
  }
  state.counters["ten_presses_ms"] = total;
  kill(reader, SIGKILL);
  waitpid(reader, nullptr, 0);
}
BENCHMARK(BM_ten_shift_presses_with_a_listener_that_never_answers)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
