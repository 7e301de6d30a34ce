// The bridge's thread: its connection to the accessibility bus, the
// dispatch of the calls readers make, and the events the frame published.
// It answers every call as it comes, from the last tree the frame
// published, whatever the frame rate; it waits in poll on the bus and on an
// event descriptor the frame writes to, so it costs nothing while idle.
// libdbus is used without its dispatching machinery: private connections,
// non-waiting reads and writes, every waiting message answered at once.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

#include "a11y/a11y_bus.h"

namespace y3d {

namespace {

const DBUS_FUNCTIONS& d() { return dbus_calls(); }

// Each blocking step waits at most this long, so a bus that accepts and
// stays silent holds the thread for a quarter of a second, once in 3 s.
constexpr int CALL_WAIT_MS = 250;

const char ROOT_PATH[] = "/org/a11y/atspi/accessible/root";

// Embeds the application in the registry; false when it did not answer.
bool embed(LINK_STATE& s) {
  DBusMessage* call = d().dbus_message_new_method_call("org.a11y.atspi.Registry", ROOT_PATH,
                                                       "org.a11y.atspi.Socket", "Embed");
  if (call) {
    DBusMessageIter args;
    d().dbus_message_iter_init_append(call, &args);
    append_object_ref(&args, A11Y_APP);
  }
  DBusMessage* reply = call_and_wait(s.connection, call, CALL_WAIT_MS);
  if (!reply) return false;
  DBusMessageIter iter, fields;
  if (first_arg(reply, DBUS_TYPE_STRUCT, &iter)) {
    d().dbus_message_iter_recurse(&iter, &fields);
    const char* name = nullptr;
    const char* path = nullptr;
    if (d().dbus_message_iter_get_arg_type(&fields) == DBUS_TYPE_STRING) d().dbus_message_iter_get_basic(&fields, &name);
    if (d().dbus_message_iter_next(&fields) && d().dbus_message_iter_get_arg_type(&fields) == DBUS_TYPE_OBJECT_PATH)
      d().dbus_message_iter_get_basic(&fields, &path);
    s.registry_name = name ? name : "";
    s.registry_path = path ? path : "/org/a11y/atspi/null";
  }
  d().dbus_message_unref(reply);
  return true;
}

// One attempt for each answer to whether accessibility is on, shared with
// the keys' connection.
void attempt_connection(LINK_STATE& s) {
  const ACCESSIBILITY_ANSWER answer = accessibility_answer(CALL_WAIT_MS);
  if (answer.round == s.round) return;
  s.round = answer.round;
  if (answer.address.empty()) return;
  s.connection = open_bus(answer.address.c_str(), CALL_WAIT_MS, &s.bus_name);
  if (s.connection && !embed(s)) drop_connection(s.connection);
}

// ---- Dispatch ----

void send_error(DBusMessage* call, const char* name, const char* text) {
  DBusMessage* error = d().dbus_message_new_error(call, name, text);
  if (!error) return;
  d().dbus_connection_send(link_state().connection, error, nullptr);
  d().dbus_message_unref(error);
}

void unknown_method(DBusMessage* call) {
  send_error(call, "org.freedesktop.DBus.Error.UnknownMethod", "No such method");
}

void dispatch(DBusMessage* message) {
  if (d().dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
  const char* interface = d().dbus_message_get_interface(message);
  const char* member = d().dbus_message_get_member(message);
  if (!interface || !member) return unknown_method(message);
  const LINK_STATE& s = link_state();
  const A11Y_TREE& tree = *s.tree;
  uint32_t object = 0;
  const bool known = a11y_object_of_path(*tree.list, d().dbus_message_get_path(message), &object);
  DBusConnection* connection = s.connection;
  const bool wants_reply = !d().dbus_message_get_no_reply(message);
  if (std::strcmp(interface, "org.freedesktop.DBus.Introspectable") == 0 && std::strcmp(member, "Introspect") == 0) {
    DBusMessage* reply = d().dbus_message_new_method_return(message);
    if (!reply) return;
    DBusMessageIter out;
    d().dbus_message_iter_init_append(reply, &out);
    append_string(&out, "<node/>");
    if (wants_reply) d().dbus_connection_send(connection, reply, nullptr);
    d().dbus_message_unref(reply);
    return;
  }
  // An empty cache: readers ask object by object.
  if (std::strcmp(interface, "org.a11y.atspi.Cache") == 0 && std::strcmp(member, "GetItems") == 0) {
    const char* path = d().dbus_message_get_path(message);
    if (path && std::strcmp(path, "/org/a11y/atspi/cache") == 0) {
      DBusMessage* reply = d().dbus_message_new_method_return(message);
      if (!reply) return;
      DBusMessageIter out;
      d().dbus_message_iter_init_append(reply, &out);
      append_empty_dict(&out, "((so)(so)(so)iiassusau)");
      if (wants_reply) d().dbus_connection_send(connection, reply, nullptr);
      d().dbus_message_unref(reply);
      return;
    }
  }
  if (!known)
    return send_error(message, "org.freedesktop.DBus.Error.UnknownObject", "That is no longer on the screen");
  DBusMessage* reply = d().dbus_message_new_method_return(message);
  if (!reply) return;
  A11Y_CALL call;
  call.message = message;
  call.tree = &tree;
  call.object = object;
  call.index = item_of(*tree.list, object);
  begin_args(message, call.args);
  DBusMessageIter out;
  d().dbus_message_iter_init_append(reply, &out);
  if (!handle_interface_call(interface, member, call, &out)) {
    d().dbus_message_unref(reply);
    return unknown_method(message);
  }
  if (wants_reply) d().dbus_connection_send(connection, reply, nullptr);
  d().dbus_message_unref(reply);
}

// ---- The loop ----

void lose_connection(LINK_STATE& s) {
  drop_connection(s.connection);
  BRIDGE_SHARED& shared = bridge_shared();
  shared.connected = false;
  std::lock_guard<std::mutex> hold(shared.lock);
  shared.bus_name.clear();
}

void upkeep(LINK_STATE& s) {
  if (s.connection && !d().dbus_connection_get_is_connected(s.connection)) lose_connection(s);
  if (s.connection) return;
  attempt_connection(s);
  if (s.connection && !d().dbus_connection_get_is_connected(s.connection)) drop_connection(s.connection);
  if (!s.connection) return;
  BRIDGE_SHARED& shared = bridge_shared();
  {
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.bus_name = s.bus_name;
  }
  shared.connected = true;
  // The frame tells window and focus afresh on every new connection.
  shared.embeds.fetch_add(1);
}

// One read takes a few kilobytes off the socket; reading goes on while
// calls keep coming, within a bound, so that a flood still lets the thread
// take a new tree in between. What is left stays on the socket for poll.
constexpr int READS_PER_ROUND = 64;

// A frame that renames a whole page sends hundreds of events; a call that
// comes meanwhile is answered between them, not after the last.
constexpr size_t EVENTS_BETWEEN_CALLS = 16;

void take_calls(LINK_STATE& s, int reads = READS_PER_ROUND) {
  for (int read = 0; read < reads; read++) {
    d().dbus_connection_read_write(s.connection, 0);
    bool any = false;
    while (DBusMessage* message = d().dbus_connection_pop_message(s.connection)) {
      any = true;
      dispatch(message);
      d().dbus_message_unref(message);
    }
    if (!any) break;
  }
  d().dbus_connection_flush(s.connection);
}

// Waits for the bus, the frame, or the next connection attempt.
void wait_for_work(const LINK_STATE& s, int wake_fd) {
  pollfd fds[2] = {{wake_fd, POLLIN, 0}, {-1, POLLIN, 0}};
  int timeout = -1;
  int bus_fd = -1;
  if (s.connection && d().dbus_connection_get_unix_fd(s.connection, &bus_fd)) fds[1].fd = bus_fd;
  if (!s.connection) {
    timeout = accessibility_wait_ms(s.round);
  } else if (d().dbus_connection_get_dispatch_status(s.connection) == DBUS_DISPATCH_DATA_REMAINS) {
    // A flush reads too: calls it took off the socket wait in libdbus.
    timeout = 0;
  }
  poll(fds, 2, timeout);
  if (fds[0].revents & POLLIN) {
    uint64_t count;
    if (read(wake_fd, &count, sizeof count) < 0) {
      // Nothing waited; the next poll tells again.
    }
  }
}

}  // namespace

LINK_STATE& link_state() {
  static LINK_STATE* state = new LINK_STATE;
  return *state;
}

void request_from_reader(REQUEST_KIND kind, uint32_t id, int direction) {
  BRIDGE_SHARED& shared = bridge_shared();
  std::lock_guard<std::mutex> hold(shared.lock);
  // A reader that floods the frame with requests is held to a bound.
  if (shared.requests.size() >= 256) shared.requests.erase(shared.requests.begin());
  shared.requests.push_back(A11Y_REQUEST{kind, id, direction});
}

void run_bridge_thread() {
  BRIDGE_SHARED& shared = bridge_shared();
  LINK_STATE& s = link_state();
  s.round = 0;
  std::vector<OUT_EVENT> events;
  std::shared_ptr<const A11Y_TREE> old;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(shared.lock);
      if (shared.stop) break;
      if (shared.tree != s.tree) {
        old = std::move(s.tree);
        s.tree = shared.tree;
      }
      events.swap(shared.events);
    }
    upkeep(s);
    if (s.connection) {
      // A reader waiting on an answer is not kept behind the frame's events;
      // the events go once their tree is the one calls are answered from,
      // and the second round sends them and answers what came meanwhile.
      take_calls(s);
      for (size_t i = 0; i < events.size(); i++) {
        emit_event(events[i]);
        if (i % EVENTS_BETWEEN_CALLS == EVENTS_BETWEEN_CALLS - 1) take_calls(s, 1);
      }
      if (!events.empty()) take_calls(s);
    }
    events.clear();
    old.reset();
    wait_for_work(s, shared.wake_fd);
  }
  drop_connection(s.connection);
  s.tree.reset();
  shared.connected = false;
  std::lock_guard<std::mutex> hold(shared.lock);
  shared.bus_name.clear();
  shared.running = false;
  shared.ended.notify_all();
}

}  // namespace y3d
