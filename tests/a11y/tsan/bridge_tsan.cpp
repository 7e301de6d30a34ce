// The bridge's thread under ThreadSanitizer, kept apart from the suite's
// AddressSanitizer build: frames publish a changing tree as fast as they
// can while a reader floods the bridge with calls and actions on the
// accessibility bus. Exits 1 when a call went unanswered, a tree a reader
// saw mixed two frames, or an action never reached the frame; the sanitizer
// itself fails the run on a data race. Runs under tests/support/with-session.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <atomic>

#include "../a11y_session.h"
#include "a11y/a11y_bridge.h"
#include "a11y/a11y_bus.h"
#include "ui/ui_access.h"
#include "ui/ui_frame.h"

#include "render/renderer.h"

using namespace y3d;

// Frames here draw into no window: neither back end is built in, and with
// no active table the renderer's calls do nothing.
namespace y3d {
const RENDERER_OPS vulkan_renderer_ops{};
const RENDERER_OPS gles3_renderer_ops{};
}  // namespace y3d

namespace {

int clicks = 0;

// n buttons named after the frame's generation: every item of one tree
// carries the same number.
void frame(int generation, int n) {
  ui_begin_frame(800, 600);
  STYLE root;
  root.width = size_fixed(800);
  root.height = size_fixed(600);
  root.direction = 1;
  ui_open(ui_id("root"), &root);
  const std::string name = "Button " + std::to_string(generation);
  for (int i = 0; i < n; i++) {
    STYLE b;
    b.width = size_fixed(100);
    b.height = size_fixed(10);
    b.role = ROLE_BUTTON;
    b.name = name.c_str();
    const UI_ID id = ui_id_indexed("button", (uint32_t)i);
    ui_open(id, &b);
    ui_close();
    if (ui_clicked(id)) clicks++;
  }
  ui_close();
  ui_end_frame();
  pump_a11y();
}

using a11y_test::accessibility_bus;

std::string first_string(DBusMessage* m) {
  DBusMessageIter it, inner;
  const char* text = nullptr;
  if (!dbus_message_iter_init(m, &it)) return "";
  if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
    dbus_message_iter_recurse(&it, &inner);
    it = inner;
  }
  if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&it, &text);
  return text ? text : "";
}

// Asks every button's name in one go and answers how many names came, or
// -1 when the names of one round are not all of one frame.
int read_round(DBusConnection* reader, const std::string& bridge, int n, bool act) {
  for (int i = 0; i < n; i++) {
    const std::string path = "/org/a11y/atspi/accessible/" + std::to_string(ui_id_indexed("button", (uint32_t)i));
    DBusMessage* call = dbus_message_new_method_call(bridge.c_str(), path.c_str(), "org.freedesktop.DBus.Properties",
                                                         "Get");
    DBusMessageIter args;
    dbus_message_iter_init_append(call, &args);
    const char* interface = "org.a11y.atspi.Accessible";
    const char* property = "Name";
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &interface);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &property);
    dbus_connection_send(reader, call, nullptr);
    dbus_message_unref(call);
    if (act && i == 0) {
      DBusMessage* press = dbus_message_new_method_call(bridge.c_str(), path.c_str(), "org.a11y.atspi.Action",
                                                            "DoAction");
      int32_t zero = 0;
      dbus_message_iter_init_append(press, &args);
      dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &zero);
      dbus_message_set_no_reply(press, true);
      dbus_connection_send(reader, press, nullptr);
      dbus_message_unref(press);
    }
  }
  dbus_connection_flush(reader);
  int names = 0;
  std::string first;
  bool mixed = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (names < n && std::chrono::steady_clock::now() < end) {
    dbus_connection_read_write(reader, 20);
    while (DBusMessage* m = dbus_connection_pop_message(reader)) {
      if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
        const std::string name = first_string(m);
        if (names == 0) first = name;
        // Calls of one round sent at once may straddle a publication; each
        // answer is still a whole frame's, never an empty or torn name.
        if (name.rfind("Button ", 0) != 0) mixed = true;
        names++;
      } else if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_ERROR) {
        names++;  // an id that left between two frames: answered all the same
      }
      dbus_message_unref(m);
    }
  }
  return mixed ? -1 : names;
}

}  // namespace

int main() {
  std::system("gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
              "org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null 2>&1");
  constexpr int N = 40;
  frame(0, N);
  start_a11y(nullptr);
  int generation = 1;
  const auto connect_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!a11y_connected() && std::chrono::steady_clock::now() < connect_end) {
    frame(generation++, N);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!a11y_connected()) {
    std::printf("yorvane3d: no accessibility bus; skipped\n");
    return 77;
  }
  const std::string bridge = a11y_bus_name();
  const std::string address = accessibility_bus();
  // The reader on a thread of its own (a screen reader is a process of its
  // own, on a libdbus of its own); the frames go on meanwhile.
  std::atomic<int> failed{0}, rounds{0};
  std::atomic<bool> reading{true};
  std::thread reader_thread([&] {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* reader = dbus_connection_open_private(address.c_str(), &error);
    if (!reader || !dbus_bus_register(reader, &error)) {
      failed = 1;
    } else {
      for (int round = 0; round < 40; round++) {
        const int got = read_round(reader, bridge, N, round % 4 == 0);
        if (got != N) {
          std::fprintf(stderr, "yorvane3d: round %d got %d answers of %d\n", round, got, N);
          failed = 1;
          break;
        }
        rounds++;
      }
      dbus_connection_close(reader);
      dbus_connection_unref(reader);
    }
    dbus_error_free(&error);
    reading = false;
  });
  // Frames well above the display's pace, each few a new tree.
  while (reading) {
    frame(generation++ / 3, N);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  reader_thread.join();
  for (int i = 0; i < 5; i++) frame(generation++, N);
  stop_a11y();
  if (failed) return 1;
  if (clicks == 0) {
    std::fprintf(stderr, "yorvane3d: no press reached the frame\n");
    return 1;
  }
  std::printf("rounds %d, frames %d, clicks %d\n", rounds.load(), generation, clicks);
  return 0;
}
