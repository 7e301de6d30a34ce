// Inside the bridge: its one state, and the message pieces its files share.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "a11y/a11y_events.h"
#include "a11y/a11y_tree.h"
#include "a11y/dbus_calls.h"

namespace sdl3 {
struct SDL_Window;
}

namespace y3d {

struct BRIDGE_STATE {
  bool active = false;
  sdl3::SDL_Window* window = nullptr;
  DBusConnection* connection = nullptr;
  bool attempted = false;
  uint64_t last_attempt = 0;  // SDL milliseconds when the last attempt began
  std::string bus_name;       // ours on the accessibility bus
  std::string registry_name, registry_path = "/org/a11y/atspi/null";
  int32_t app_id = 0;
  bool window_active = false;
  uint32_t last_focus = 0;
  uint32_t last_signature = 0;
  bool synced = false;
  // The current list and the one before it, whose storage the next sync reuses.
  BRIDGE_LIST lists[2];
  int current = 0;
  std::vector<A11Y_EVENT> events;
};

BRIDGE_STATE& bridge_state();
inline const BRIDGE_LIST& bridge_items() { return bridge_state().lists[bridge_state().current]; }
WINDOW_FACTS window_facts();

// ---- Arguments of a call ----

struct ARG_READER {
  DBusMessageIter iter;
  bool left;  // an argument is under the iterator
};
void begin_args(DBusMessage* message, ARG_READER& args);
// b, i or u; anything else, or none, reads as 0. Moves on either way.
int64_t read_number_arg(ARG_READER& args);
std::string read_string_arg(ARG_READER& args);
// The number in a variant argument (d, i or u; anything else 0).
double read_variant_number(ARG_READER& args);

// ---- Writing ----

void append_string(DBusMessageIter* iter, const char* text);
void append_int(DBusMessageIter* iter, int32_t value);
void append_uint(DBusMessageIter* iter, uint32_t value);
void append_bool(DBusMessageIter* iter, bool value);
void append_double(DBusMessageIter* iter, double value);
// The struct (so) of a bus name and a path.
void append_reference(DBusMessageIter* iter, const char* name, const char* path);
// Of an object of ours; the null reference.
void append_object_ref(DBusMessageIter* iter, uint32_t object);
void append_null_ref(DBusMessageIter* iter);
// A variant holding a string, an int 0, or a reference.
void append_variant_string(DBusMessageIter* iter, const char* text);
void append_variant_int(DBusMessageIter* iter, int32_t value);
void append_variant_ref(DBusMessageIter* iter, uint32_t object);
// An empty a{ss} or a{sv}.
void append_empty_dict(DBusMessageIter* iter, const char* entry_signature);

// ---- Calls and events ----

// What a handled call knows of itself.
struct A11Y_CALL {
  DBusMessage* message;
  uint32_t object;
  int index;  // the item's index, -1 for the application and the window
  ARG_READER args;
};
// Writes the answer of interface.member into out; false when the object or
// its handler does not know the member.
bool handle_interface_call(const char* interface, const char* member, A11Y_CALL& call, DBusMessageIter* out);

// One event signal: s detail, i detail1, i 0, the variant, an empty a{sv}.
enum VARIANT_KIND : uint8_t { VARIANT_INT, VARIANT_TEXT, VARIANT_REF };
void send_a11y_event(uint32_t object, const char* interface, const char* member, const char* detail,
                     int32_t detail1, VARIANT_KIND kind, const char* text, uint32_t child);
// The events of a diff, in order.
void send_item_events(const std::vector<A11Y_EVENT>& events);
// Window activation, then focus moves; connected only.
void send_window_and_focus_events();
// Every queued announcement is taken; sent only while connected.
void send_announcements();

}  // namespace y3d
