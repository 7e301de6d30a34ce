// libdbus-1, opened by name when the bridge or the motion reader starts:
// the one table of the functions they call. The header gives their
// declarations only; the program never links the library.
#pragma once
#include <dbus/dbus.h>

#include <cstdint>
#include <string>

namespace y3d {

#define Y3D_DBUS_FUNCTIONS(X)                                                                               \
  X(dbus_error_init) X(dbus_error_free)                                                                     \
  X(dbus_bus_get_private) X(dbus_connection_open_private) X(dbus_bus_register) X(dbus_bus_get_unique_name) \
  X(dbus_connection_set_exit_on_disconnect) X(dbus_connection_get_is_connected)                             \
  X(dbus_connection_read_write) X(dbus_connection_pop_message) X(dbus_connection_send)                      \
  X(dbus_connection_send_with_reply_and_block) X(dbus_connection_flush) X(dbus_connection_close)            \
  X(dbus_connection_unref)                                                                                  \
  X(dbus_message_new_method_call) X(dbus_message_new_method_return) X(dbus_message_new_error)               \
  X(dbus_message_new_signal) X(dbus_message_unref) X(dbus_message_get_type) X(dbus_message_get_path)        \
  X(dbus_message_get_interface) X(dbus_message_get_member) X(dbus_message_get_no_reply)                     \
  X(dbus_message_get_sender) X(dbus_message_get_reply_serial) X(dbus_message_get_serial)                     \
  X(dbus_message_iter_init) X(dbus_message_iter_init_append) X(dbus_message_iter_get_arg_type)              \
  X(dbus_message_iter_get_basic) X(dbus_message_iter_next) X(dbus_message_iter_recurse)                     \
  X(dbus_message_iter_append_basic) X(dbus_message_iter_open_container) X(dbus_message_iter_close_container)

// The bridge's thread waits on the bus socket itself.
#define Y3D_DBUS_THREAD_FUNCTIONS(X) X(dbus_connection_get_unix_fd) X(dbus_connection_get_dispatch_status)

struct DBUS_FUNCTIONS {
#define Y3D_DBUS_MEMBER(name) decltype(&::name) name;
  Y3D_DBUS_FUNCTIONS(Y3D_DBUS_MEMBER)
  Y3D_DBUS_THREAD_FUNCTIONS(Y3D_DBUS_MEMBER)
#undef Y3D_DBUS_MEMBER
};

// Opens "libdbus-1.so.3" on the first call and looks every function up;
// later calls give the same answer: true when every one resolved.
bool load_dbus_functions();
// The resolved table; use only after load_dbus_functions answered true.
const DBUS_FUNCTIONS& dbus_calls();
// The session bus's address as libdbus would find it, without autolaunch;
// empty when there is none.
std::string session_bus_address();

// ---- Blocking calls that never wait past their limit ----

void drop_connection(DBusConnection*& connection);
// Sends the call (released here) and waits for its answer; null on an
// error answer or when none came in time. Only on a connection whose Hello
// was answered: before that libdbus's wait has no limit.
DBusMessage* call_and_wait(DBusConnection* connection, DBusMessage* call, int wait_ms);
// The first argument of a method's answer, when it is of the type wanted.
bool first_arg(DBusMessage* reply, int type, DBusMessageIter* iter);
std::string first_string(DBusMessage* reply);
// Opens a private connection and says Hello, waiting by reads of its own
// (libdbus's own bus getters wait 25 s for it). Null when no name came.
DBusConnection* open_bus(const char* address, int wait_ms, std::string* unique_name);

// ---- Whether accessibility is on ----

// One ask of the session bus serves the whole process: the bridge's thread
// and the keys' connection each take the latest answer instead of asking
// for themselves, so that while accessibility is off the bus hears one ask
// every 3000 ms, not one for each of them.
struct ACCESSIBILITY_ANSWER {
  uint32_t round = 0;   // asks answered so far; 0 before the first
  std::string address;  // of the accessibility bus; empty while accessibility is off
};
// The latest answer, asked for first when no ask began in the last 3000 ms
// and no other caller is asking; never waits for another caller's ask.
ACCESSIBILITY_ANSWER accessibility_answer(int wait_ms);
// How long a caller that last used the answer of round may sleep before
// calling again: 0 when a newer answer is there or an ask is due.
int accessibility_wait_ms(uint32_t round);
// The next caller asks afresh, and until that answer is there the latest
// has no address: a bridge started again takes no answer given before its
// start, when the bus or the setting may have changed since.
void forget_accessibility_answer();

}  // namespace y3d
