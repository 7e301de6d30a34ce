// The accessibility bridge: a pass with nothing changed while connected to
// a real accessibility bus; a sync and diff of 1,000 items of which 100
// changed, with the id table beside a plain linear search of the ids (the
// ratio is printed at the end); and the frame's pass while the bridge's
// thread attempts a connection to a session bus that accepts and never
// answers.
//
// Run it under tests/support/with-session (a private session bus with
// at-spi2-core's bus launcher), pinned to one core:
//   tests/support/with-session taskset -c 3 build/rel/bench/a11y_bridge_bench
#include <benchmark/benchmark.h>
#include "brief.h"
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "a11y/a11y_bridge.h"
#include "a11y/a11y_bus.h"
#include "ratio_reporter.h"

namespace {

using namespace y3d;

void BM_pump_unchanged(benchmark::State& state) {
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    state.SkipWithError("no session bus: run under tests/support/with-session");
    return;
  }
  std::system("gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
              "org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null 2>&1");
  start_a11y(nullptr);
  for (int i = 0; i < 100 && !a11y_connected(); i++) {
    pump_a11y();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!a11y_connected()) {
    state.SkipWithError("the bridge did not connect to the accessibility bus");
    return;
  }
  for (auto _ : state) pump_a11y();
  stop_a11y();
}

// 1,000 items in panels of ten with their texts; every tenth one changes
// its description between the two lists, as a page of meters would.
BRIDGE_LIST fresh_source(int generation) {
  BRIDGE_LIST list;
  for (int i = 0; i < 1000; i++) {
    BRIDGE_ITEM item;
    item.id = 0x9e3779b1u * (uint32_t)(i + 1);
    item.role = i % 10 == 0 ? 1 : i % 10 == 5 ? 10 : 3;  // panels, meters, labels
    item.parent = i % 10 == 0 ? -1 : i - i % 10;
    item.x = 10 * (i % 10), item.y = 20 * (i / 10), item.w = 100, item.h = 18;
    item.focusable = i % 10 != 0;
    item.name = "Element number " + std::to_string(i);
    item.description = i % 10 == 5 ? std::to_string(generation + i) + " of 5000" : "";
    item.text = "A longer text that says what the element does";
    list.items.push_back(item);
  }
  return list;
}

// What a sync does with the UI's list, then the diff.
void sync_and_diff(benchmark::State& state, bool with_table) {
  const BRIDGE_LIST sources[2] = {fresh_source(0), fresh_source(1)};
  BRIDGE_LIST lists[2];
  std::vector<A11Y_EVENT> events;
  for (int k = 0; k < 2; k++) {
    lists[k] = sources[k];
    link_bridge_list(lists[k]);
    if (with_table) index_bridge_list(lists[k]);
  }
  int current = 0;
  size_t changes = 0;
  for (auto _ : state) {
    const int next = 1 - current;
    BRIDGE_LIST& list = lists[next];
    const BRIDGE_LIST& source = sources[next];
    for (size_t i = 0; i < source.items.size(); i++) {
      const BRIDGE_ITEM& from = source.items[i];
      BRIDGE_ITEM& item = list.items[i];
      item.id = from.id, item.role = from.role, item.state = from.state, item.parent = from.parent;
      item.x = from.x, item.y = from.y, item.w = from.w, item.h = from.h, item.focusable = from.focusable;
      item.name.assign(from.name);
      item.description.assign(from.description);
      item.text.assign(from.text);
      mend_utf8(item.name);
      mend_utf8(item.description);
      mend_utf8(item.text);
    }
    link_bridge_list(list);
    if (with_table) index_bridge_list(list);
    events.clear();
    diff_bridge_lists(lists[current], list, events);
    changes = events.size();
    current = next;
  }
  if (changes != 100) state.SkipWithError("the diff did not find the 100 changes");
}

void BM_sync_diff_table(benchmark::State& state) { sync_and_diff(state, true); }
void BM_sync_diff_linear(benchmark::State& state) { sync_and_diff(state, false); }

// A listening socket that never accepts: connecting succeeds, nothing is
// ever answered.
void BM_attempt_silent_bus(benchmark::State& state) {
  const std::string path = "/tmp/y3d-silent-bus-" + std::to_string(getpid());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  unlink(path.c_str());
  if (fd < 0 || bind(fd, (sockaddr*)&address, sizeof address) != 0 || listen(fd, 64) != 0) {
    state.SkipWithError("no listening socket");
    return;
  }
  const char* was = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved = was ? was : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
  double longest = 0;
  bool connected = false;
  for (auto _ : state) {
    state.PauseTiming();
    start_a11y(nullptr);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    pump_a11y();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > longest) longest = ms;
    state.PauseTiming();
    connected = connected || a11y_connected();
    stop_a11y();
    state.ResumeTiming();
  }
  state.counters["longest_ms"] = longest;
  if (connected) state.SkipWithError("connected to a bus that never answers");
  if (was)
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  close(fd);
  unlink(path.c_str());
}

BENCHMARK(BM_pump_unchanged);
BENCHMARK(BM_sync_diff_table);
BENCHMARK(BM_sync_diff_linear);
BENCHMARK(BM_attempt_silent_bus)->Iterations(bench_iterations(8))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.ns.count("BM_sync_diff_table") && reporter.ns.count("BM_sync_diff_linear")) {
    const double table = reporter.ns["BM_sync_diff_table"], linear = reporter.ns["BM_sync_diff_linear"];
    std::printf("\nsync and diff of 1,000 items, 100 changed: id table %.1f us (goal 1000 us), linear id search "
                "%.1f us, linear / table %.1f\n",
                table / 1e3, linear / 1e3, linear / table);
  }
  benchmark::Shutdown();
  return 0;
}
