// How long a screen reader waits for one answer of the accessibility
// bridge: a reader on its own connection to a real accessibility bus asks
// one thing at a time (a button's name, its state, the window's children)
// while the frame publishes a changing tree of 300 items at 2 and at 60
// frames a second. Each call is timed from send to answer; the median and
// the worst go out as counters and are printed at the end. Goal: under
// 10 ms either way.
//
// Run it under tests/support/with-session (a private session bus with
// at-spi2-core's bus launcher):
//   tests/support/with-session taskset -c 3,4 build/rel/bench/a11y_answer_bench
#include <benchmark/benchmark.h>
#include "brief.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../tests/a11y/a11y_session.h"
#include "a11y/a11y_bridge.h"
#include "a11y/a11y_bus.h"
#include "ui/ui_access.h"
#include "ui/ui_frame.h"

namespace {

using namespace y3d;
using CLOCK = std::chrono::steady_clock;

constexpr int ITEMS = 300;

// A page of buttons whose names carry the frame's number, so every frame
// publishes a new tree and its events.
void declare(int generation) {
  ui_begin_frame(1280, 720);
  STYLE root;
  root.width = size_fixed(1280);
  root.height = size_fixed(720);
  root.direction = 1;
  ui_open(ui_id("bench_root"), &root);
  const std::string name = "Button " + std::to_string(generation);
  for (int i = 0; i < ITEMS; i++) {
    STYLE b;
    b.width = size_fixed(100);
    b.height = size_fixed(2);
    b.role = ROLE_BUTTON;
    b.name = name.c_str();
    ui_open(ui_id_indexed("bench_button", (uint32_t)i), &b);
    ui_close();
  }
  ui_close();
  ui_end_frame();
  pump_a11y();
}

using a11y_test::accessibility_bus;

// What the run measured, printed after the table.
struct FIGURES {
  int rate;
  double median_ms, worst_ms;
  size_t calls;
};
std::vector<FIGURES>& figures() {
  static std::vector<FIGURES>* f = new std::vector<FIGURES>;
  return *f;
}

void BM_answer_while_drawing(benchmark::State& state) {
  const int rate = (int)state.range(0);
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    state.SkipWithError("no session bus: run under tests/support/with-session");
    return;
  }
  std::system("gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
              "org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null 2>&1");
  const std::string address = accessibility_bus();
  // The frame runs on a thread of its own here: the timing loop is the reader.
  std::atomic<bool> drawing{true}, ready{false};
  std::thread frames([&] {
    int generation = 0;
    declare(generation++);
    start_a11y(nullptr);
    const auto period = std::chrono::microseconds(1000000 / rate);
    auto next = CLOCK::now();
    while (drawing) {
      declare(generation++);
      if (a11y_connected()) ready = true;
      next += period;
      std::this_thread::sleep_until(next);
    }
    stop_a11y();
  });
  for (int i = 0; i < 300 && !ready; i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const DBUS_FUNCTIONS& d = dbus_calls();
  DBusError error;
  DBusConnection* reader = nullptr;
  if (ready && !address.empty()) {
    d.dbus_error_init(&error);
    reader = d.dbus_connection_open_private(address.c_str(), &error);
    if (reader && !d.dbus_bus_register(reader, &error)) {
      d.dbus_connection_close(reader);
      d.dbus_connection_unref(reader);
      reader = nullptr;
    }
    d.dbus_error_free(&error);
  }
  if (!reader) {
    drawing = false;
    frames.join();
    state.SkipWithError("the bridge did not come onto the accessibility bus");
    return;
  }
  const std::string bridge = a11y_bus_name();
  std::vector<double> times;
  size_t unanswered = 0;
  int k = 0;
  for (auto _ : state) {
    const std::string item = "/org/a11y/atspi/accessible/" + std::to_string(ui_id_indexed("bench_button", (uint32_t)(k % ITEMS)));
    DBusMessage* call;
    switch (k++ % 3) {
      case 0: {
        call = d.dbus_message_new_method_call(bridge.c_str(), item.c_str(), "org.freedesktop.DBus.Properties", "Get");
        DBusMessageIter args;
        d.dbus_message_iter_init_append(call, &args);
        const char* interface = "org.a11y.atspi.Accessible";
        const char* property = "Name";
        d.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &interface);
        d.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &property);
        break;
      }
      case 1:
        call = d.dbus_message_new_method_call(bridge.c_str(), item.c_str(), "org.a11y.atspi.Accessible", "GetState");
        break;
      default:
        call = d.dbus_message_new_method_call(bridge.c_str(), "/org/a11y/atspi/accessible/window",
                                              "org.a11y.atspi.Accessible", "GetChildren");
        break;
    }
    d.dbus_error_init(&error);
    const auto start = CLOCK::now();
    DBusMessage* reply = d.dbus_connection_send_with_reply_and_block(reader, call, 5000, &error);
    times.push_back(std::chrono::duration<double, std::milli>(CLOCK::now() - start).count());
    d.dbus_error_free(&error);
    d.dbus_message_unref(call);
    if (reply)
      d.dbus_message_unref(reply);
    else
      unanswered++;
  }
  drawing = false;
  frames.join();
  d.dbus_connection_close(reader);
  d.dbus_connection_unref(reader);
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2], worst = times.back();
  state.counters["median_ms"] = median;
  state.counters["worst_ms"] = worst;
  state.counters["unanswered"] = (double)unanswered;
  figures().push_back(FIGURES{rate, median, worst, times.size()});
  if (unanswered) state.SkipWithError("some calls went unanswered");
}

BENCHMARK(BM_answer_while_drawing)->Arg(2)->Arg(60)->Iterations(bench_iterations(600))->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const FIGURES& f : figures())
    std::printf("answer time at %d frames a second: median %.3f ms, worst %.3f ms over %zu calls (goal: under 10 ms)\n",
                f.rate, f.median_ms, f.worst_ms, f.calls);
  return 0;
}
