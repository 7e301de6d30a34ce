#include "a11y/motion_portal.h"

#include <cstring>
#include <string>

#include "a11y/dbus_calls.h"
#include "base/settings.h"

namespace y3d {

namespace {

const char PORTAL_NAME[] = "org.freedesktop.portal.Desktop";
const char PORTAL_PATH[] = "/org/freedesktop/portal/desktop";
const char SETTINGS_INTERFACE[] = "org.freedesktop.portal.Settings";
const char NAMESPACE[] = "org.gnome.desktop.interface";
const char KEY[] = "enable-animations";

struct MOTION_PORTAL {
  DBusConnection* connection = nullptr;
  uint32_t read_serial = 0;  // the Read call, until it is answered
  std::string portal;        // the unique name that answered it
};

MOTION_PORTAL portal_state;

const DBUS_FUNCTIONS& d() { return dbus_calls(); }

void append_text(DBusMessageIter* iter, const char* text) {
  d().dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &text);
}

// Queues a call; its serial, 0 when it could not be queued.
uint32_t send_call(const char* destination, const char* path, const char* interface, const char* member,
                   const char* first, const char* second) {
  DBusMessage* call = d().dbus_message_new_method_call(destination, path, interface, member);
  if (!call) return 0;
  DBusMessageIter args;
  d().dbus_message_iter_init_append(call, &args);
  if (first) append_text(&args, first);
  if (second) append_text(&args, second);
  dbus_uint32_t serial = 0;
  if (!d().dbus_connection_send(portal_state.connection, call, &serial)) serial = 0;
  d().dbus_message_unref(call);
  return serial;
}

// The boolean inside the value, through the variants the portal wraps it
// in (Read answers a variant holding a variant); -1 for anything else.
int boolean_in(DBusMessageIter iter) {
  for (int depth = 0; depth < 4; depth++) {
    int type = d().dbus_message_iter_get_arg_type(&iter);
    if (type == DBUS_TYPE_BOOLEAN) {
      dbus_bool_t value = 0;
      d().dbus_message_iter_get_basic(&iter, &value);
      return value ? 1 : 0;
    }
    if (type != DBUS_TYPE_VARIANT) return -1;
    DBusMessageIter inner;
    d().dbus_message_iter_recurse(&iter, &inner);
    iter = inner;
  }
  return -1;
}

std::string text_arg(DBusMessageIter* iter) {
  if (d().dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_STRING) return {};
  const char* text = nullptr;
  d().dbus_message_iter_get_basic(iter, &text);
  d().dbus_message_iter_next(iter);
  return text ? text : "";
}

void follow(int animations) {
  if (animations >= 0) set_system_reduced_motion(animations == 0);
}

void take(DBusMessage* message) {
  MOTION_PORTAL& p = portal_state;
  const int type = d().dbus_message_get_type(message);
  const char* sender = d().dbus_message_get_sender(message);
  DBusMessageIter args;
  const bool has_args = d().dbus_message_iter_init(message, &args);
  if (p.read_serial && d().dbus_message_get_reply_serial(message) == p.read_serial &&
      (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR)) {
    p.read_serial = 0;
    // An error (no portal, no such key) leaves the wish as it is: none.
    if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN && sender && has_args) {
      p.portal = sender;
      follow(boolean_in(args));
    }
    return;
  }
  // Any peer on the bus may send a signal to us: only the portal that
  // answered is believed.
  if (type != DBUS_MESSAGE_TYPE_SIGNAL || !has_args || p.portal.empty() || !sender || p.portal != sender) return;
  const char* interface = d().dbus_message_get_interface(message);
  const char* member = d().dbus_message_get_member(message);
  if (!interface || !member || std::strcmp(interface, SETTINGS_INTERFACE) != 0 ||
      std::strcmp(member, "SettingChanged") != 0)
    return;
  if (text_arg(&args) != NAMESPACE || text_arg(&args) != KEY) return;
  follow(boolean_in(args));
}

}  // namespace

void start_motion_portal() {
  MOTION_PORTAL& p = portal_state;
  if (p.connection) return;
  const std::string address = session_bus_address();
  if (address.empty() || !load_dbus_functions()) return;
  DBusError error;
  d().dbus_error_init(&error);
  p.connection = d().dbus_connection_open_private(address.c_str(), &error);
  d().dbus_error_free(&error);
  if (!p.connection) return;
  d().dbus_connection_set_exit_on_disconnect(p.connection, false);
  // Queued in order and sent as the connection comes up in the pumps, so
  // a bus that accepts and stays silent holds nothing.
  const std::string rule = std::string("type='signal',sender='") + PORTAL_NAME + "',interface='" + SETTINGS_INTERFACE +
                           "',member='SettingChanged',path='" + PORTAL_PATH + "',arg0='" + NAMESPACE + "',arg1='" +
                           KEY + "'";
  const bool queued =
      send_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", nullptr, nullptr) &&
      send_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch", rule.c_str(),
                nullptr);
  p.read_serial = queued ? send_call(PORTAL_NAME, PORTAL_PATH, SETTINGS_INTERFACE, "Read", NAMESPACE, KEY) : 0;
  if (!p.read_serial) stop_motion_portal();
}

void pump_motion_portal() {
  MOTION_PORTAL& p = portal_state;
  if (!p.connection) return;
  if (!d().dbus_connection_read_write(p.connection, 0)) {
    stop_motion_portal();
    return;
  }
  while (DBusMessage* message = d().dbus_connection_pop_message(p.connection)) {
    take(message);
    d().dbus_message_unref(message);
  }
}

void stop_motion_portal() {
  MOTION_PORTAL& p = portal_state;
  if (p.connection) {
    d().dbus_connection_close(p.connection);
    d().dbus_connection_unref(p.connection);
  }
  p = MOTION_PORTAL();
}

}  // namespace y3d
