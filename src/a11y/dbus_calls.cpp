#include "a11y/dbus_calls.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace y3d {

namespace {

struct DBUS_SYMBOL {
  const char* name;
  size_t offset;
};

#define Y3D_DBUS_SYMBOL(name) {#name, offsetof(DBUS_FUNCTIONS, name)},
const DBUS_SYMBOL dbus_symbols[] = {Y3D_DBUS_FUNCTIONS(Y3D_DBUS_SYMBOL)
                                        Y3D_DBUS_THREAD_FUNCTIONS(Y3D_DBUS_SYMBOL)};
static_assert(sizeof dbus_symbols / sizeof dbus_symbols[0] == 39);
#undef Y3D_DBUS_SYMBOL

DBUS_FUNCTIONS table;
bool tried = false, usable = false;

}  // namespace

bool load_dbus_functions() {
  if (tried) return usable;
  tried = true;
  // Never closed: the table stays in use for the rest of the process.
  void* handle = dlopen("libdbus-1.so.3", RTLD_NOW);
  if (!handle) return false;
  // Every name is looked up even after one failed, as the library is
  // usable only whole.
  int missing = 0;
  for (const DBUS_SYMBOL& symbol : dbus_symbols) {
    void* address = dlsym(handle, symbol.name);
    if (!address) missing++;
    *reinterpret_cast<void**>(reinterpret_cast<char*>(&table) + symbol.offset) = address;
  }
  usable = missing == 0;
  return usable;
}

const DBUS_FUNCTIONS& dbus_calls() { return table; }

// The session bus's address as libdbus would find it, without autolaunch.
std::string session_bus_address() {
  const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (given && *given) return given;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return {};
  const std::string path = std::string(runtime) + "/bus";
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  // Address values escape every byte but a few safe ones.
  std::string address = "unix:path=";
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-_/.\\*", c)) {
      address += (char)c;
    } else {
      static const char hex[] = "0123456789abcdef";
      address += '%';
      address += hex[c >> 4];
      address += hex[c & 15];
    }
  }
  return address;
}

namespace {

const DBUS_FUNCTIONS& d() { return table; }

}  // namespace

void drop_connection(DBusConnection*& connection) {
  if (!connection) return;
  d().dbus_connection_close(connection);
  d().dbus_connection_unref(connection);
  connection = nullptr;
}

DBusMessage* call_and_wait(DBusConnection* connection, DBusMessage* call, int wait_ms) {
  if (!call) return nullptr;
  DBusError error;
  d().dbus_error_init(&error);
  DBusMessage* reply = d().dbus_connection_send_with_reply_and_block(connection, call, wait_ms, &error);
  d().dbus_error_free(&error);
  d().dbus_message_unref(call);
  return reply;
}

bool first_arg(DBusMessage* reply, int type, DBusMessageIter* iter) {
  return reply && d().dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
         d().dbus_message_iter_init(reply, iter) && d().dbus_message_iter_get_arg_type(iter) == type;
}

std::string first_string(DBusMessage* reply) {
  DBusMessageIter iter;
  const char* text = nullptr;
  if (first_arg(reply, DBUS_TYPE_STRING, &iter)) d().dbus_message_iter_get_basic(&iter, &text);
  return text ? text : "";
}

// Hello, the first call on a new connection, waited for by reads of our
// own: until the bus has authenticated the connection, libdbus's blocking
// call ignores its time limit, and a bus that accepts and stays silent
// would hold the frame for good. The answer is our unique name; empty when
// none came in time.
std::string say_hello(DBusConnection* connection, int wait_ms) {
  DBusMessage* hello = d().dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                        "org.freedesktop.DBus", "Hello");
  if (!hello) return {};
  const bool sent = d().dbus_connection_send(connection, hello, nullptr);
  d().dbus_message_unref(hello);
  if (!sent) return {};
  using CLOCK = std::chrono::steady_clock;
  const CLOCK::time_point end = CLOCK::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - CLOCK::now()).count();
    if (left <= 0 || !d().dbus_connection_read_write(connection, (int)left)) return {};
    while (DBusMessage* message = d().dbus_connection_pop_message(connection)) {
      const int type = d().dbus_message_get_type(message);
      // The only call so far: any answer is its answer.
      const std::string name = type == DBUS_MESSAGE_TYPE_METHOD_RETURN ? first_string(message) : "";
      d().dbus_message_unref(message);
      if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) return name;
    }
  }
}

DBusConnection* open_bus(const char* address, int wait_ms, std::string* unique_name) {
  DBusError error;
  d().dbus_error_init(&error);
  DBusConnection* connection = d().dbus_connection_open_private(address, &error);
  d().dbus_error_free(&error);
  if (!connection) return nullptr;
  d().dbus_connection_set_exit_on_disconnect(connection, false);
  *unique_name = say_hello(connection, wait_ms);
  if (unique_name->empty()) drop_connection(connection);
  return connection;
}

namespace {

// The accessibility bus's address from the session bus, when accessibility
// is switched on; empty otherwise.
std::string ask_accessibility_address(int wait_ms) {
  const std::string session_address = session_bus_address();
  if (session_address.empty()) return {};
  std::string name;
  DBusConnection* session = open_bus(session_address.c_str(), wait_ms, &name);
  if (!session) return {};
  std::string address;
  DBusMessage* get = d().dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                      "org.freedesktop.DBus.Properties", "Get");
  if (get) {
    DBusMessageIter args;
    d().dbus_message_iter_init_append(get, &args);
    const char* interface = "org.a11y.Status";
    const char* property = "IsEnabled";
    d().dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &interface);
    d().dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &property);
  }
  DBusMessage* reply = call_and_wait(session, get, wait_ms);
  DBusMessageIter iter, inner;
  dbus_bool_t enabled = 0;
  if (first_arg(reply, DBUS_TYPE_VARIANT, &iter)) {
    d().dbus_message_iter_recurse(&iter, &inner);
    if (d().dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_BOOLEAN)
      d().dbus_message_iter_get_basic(&inner, &enabled);
  }
  if (reply) d().dbus_message_unref(reply);
  if (enabled) {
    reply = call_and_wait(session,
                          d().dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
                          wait_ms);
    address = first_string(reply);
    if (reply) d().dbus_message_unref(reply);
  }
  drop_connection(session);
  return address;
}

constexpr auto ASK_EVERY = std::chrono::milliseconds(3000);
// While another caller asks, a caller looks again this often.
constexpr int ASKING_WAIT_MS = 20;

// Shared by the bridge's thread and the main thread; allocated once and
// never freed, as the detached thread may outlive everything else.
struct ACCESSIBILITY_WATCH {
  std::mutex lock;
  bool asking = false;
  bool asked = false;
  std::chrono::steady_clock::time_point began;  // of the last ask
  ACCESSIBILITY_ANSWER latest;
};

ACCESSIBILITY_WATCH& watch() {
  static ACCESSIBILITY_WATCH* made = new ACCESSIBILITY_WATCH;
  return *made;
}

}  // namespace

ACCESSIBILITY_ANSWER accessibility_answer(int wait_ms) {
  ACCESSIBILITY_WATCH& w = watch();
  {
    std::lock_guard<std::mutex> hold(w.lock);
    const auto now = std::chrono::steady_clock::now();
    if (w.asking || (w.asked && now - w.began < ASK_EVERY)) return w.latest;
    w.asking = w.asked = true;
    w.began = now;
  }
  std::string address = ask_accessibility_address(wait_ms);
  std::lock_guard<std::mutex> hold(w.lock);
  w.asking = false;
  w.latest.round++;
  w.latest.address = std::move(address);
  return w.latest;
}

void forget_accessibility_answer() {
  ACCESSIBILITY_WATCH& w = watch();
  std::lock_guard<std::mutex> hold(w.lock);
  w.asked = false;
  // A caller meeting the fresh ask under way takes this meanwhile.
  w.latest.address.clear();
}

int accessibility_wait_ms(uint32_t round) {
  ACCESSIBILITY_WATCH& w = watch();
  std::lock_guard<std::mutex> hold(w.lock);
  if (w.latest.round != round || !w.asked) return 0;
  if (w.asking) return ASKING_WAIT_MS;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.began + ASK_EVERY -
                                                                          std::chrono::steady_clock::now());
  return left.count() > 0 ? (int)left.count() : 0;
}

}  // namespace y3d
