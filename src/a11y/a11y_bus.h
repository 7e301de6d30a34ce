// Inside the bridge: the tree the frame publishes, what passes between the
// frame and the bridge's thread, and the message pieces its files share.
//
// The frame (main thread) copies the UI's list when it changed, works out
// the events, and publishes the tree whole with them. The bridge's thread
// owns the bus connection: it answers every call as it comes from the last
// published tree, sends the events once their tree is the one it answers
// from, and hands the requests that change the interface (focus, click,
// value steps) back to the frame, which carries them out.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "a11y/a11y_events.h"
#include "a11y/a11y_tree.h"
#include "a11y/dbus_calls.h"

namespace sdl3 {
struct SDL_Window;
}

namespace y3d {

// One frame's tree as readers see it; never changed once published.
struct A11Y_TREE {
  std::shared_ptr<const BRIDGE_LIST> list;
  WINDOW_FACTS window;
  uint32_t focused = 0;  // the UI's focused element, 0 for none
};

// An event signal, made by the frame and sent by the thread.
enum VARIANT_KIND : uint8_t { VARIANT_INT, VARIANT_TEXT, VARIANT_REF };
struct OUT_EVENT {
  uint32_t object = 0;
  const char* interface = "";
  const char* member = "";
  const char* detail = "";
  int32_t detail1 = 0;
  int32_t detail2 = 0;
  VARIANT_KIND kind = VARIANT_INT;
  std::string text;    // VARIANT_TEXT
  uint32_t child = 0;  // VARIANT_REF
};

// What a reader asked of the interface, carried out by the frame.
enum REQUEST_KIND : uint8_t { REQUEST_FOCUS, REQUEST_ACTIVATE, REQUEST_STEP };
struct A11Y_REQUEST {
  REQUEST_KIND kind;
  uint32_t id;
  int direction;  // REQUEST_STEP
};

// Between the frame and the thread; allocated once and never freed, as the
// detached thread may outlive every other interest in it.
struct BRIDGE_SHARED {
  std::mutex lock;
  std::condition_variable ended;
  // Under lock.
  std::shared_ptr<const A11Y_TREE> tree;
  std::vector<OUT_EVENT> events;
  std::vector<A11Y_REQUEST> requests;
  bool stop = false;
  bool running = false;
  std::string bus_name;  // ours on the accessibility bus while connected
  // Read without the lock.
  std::atomic<bool> connected{false};
  std::atomic<uint32_t> embeds{0};  // connections embedded so far
  int wake_fd = -1;                 // an event descriptor the thread polls
};
BRIDGE_SHARED& bridge_shared();
// Wakes the thread to take what was published.
void wake_bridge_thread();

// The frame's own state (main thread only).
struct BRIDGE_STATE {
  bool active = false;
  sdl3::SDL_Window* window = nullptr;
  bool window_active = false;
  uint32_t last_focus = 0;
  bool focus_told = false;  // the Focus of last_focus went out
  uint32_t active_dialog = 0;  // the window item last told active
  uint32_t last_signature = 0;
  bool synced = false;
  bool stale = false;  // the list is not the UI's since a start
  bool thread_due = false;  // started: the thread follows the first pass
  uint32_t embeds_seen = 0;
  std::shared_ptr<BRIDGE_LIST> list;  // of the last sync; unchanged once published
  std::string additions;              // what this pass's sync added to live lists
  uint32_t next_notice = 0;           // the notification the next words take, after A11Y_NOTICE
  std::shared_ptr<const A11Y_TREE> published;    // the last published
  std::vector<A11Y_EVENT> diff;
  std::vector<OUT_EVENT> out;                    // waiting to be published
};
BRIDGE_STATE& bridge_state();
WINDOW_FACTS window_facts();

// The thread's own state (the bridge's thread only).
struct LINK_STATE {
  DBusConnection* connection = nullptr;
  std::string bus_name;
  std::string registry_name, registry_path = "/org/a11y/atspi/null";
  int32_t app_id = 0;
  std::shared_ptr<const A11Y_TREE> tree;  // the tree calls are answered from
  uint32_t round = 0;  // of the accessibility answer the last attempt took
};
LINK_STATE& link_state();
// Runs the thread's loop until stopped; started by start_a11y.
void run_bridge_thread();

// Whether the bridge is connected and embedded, and its name on the bus;
// for tests and benchmarks.
bool a11y_connected();
std::string a11y_bus_name();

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
  const A11Y_TREE* tree;
  uint32_t object;
  int index;  // the item's index, -1 for the application and the window
  ARG_READER args;
};
// Writes the answer of interface.member into out; false when the object or
// its handler does not know the member.
bool handle_interface_call(const char* interface, const char* member, A11Y_CALL& call, DBusMessageIter* out);
// Queues a request for the frame.
void request_from_reader(REQUEST_KIND kind, uint32_t id, int direction);

// One event signal on the thread's connection: s detail, i detail1, i 0,
// the variant, an empty a{sv}.
void emit_event(const OUT_EVENT& event);

// The frame's side of the events, each appended to out in order:
// the item events of a diff,
void item_events(const std::vector<A11Y_EVENT>& diff, std::vector<OUT_EVENT>& out);
// window activation, then focus moves, told against the list published with them,
void window_and_focus_events(BRIDGE_STATE& s, const A11Y_TREE& tree, std::vector<OUT_EVENT>& out);
// a notification taking new words,
void notice_events(uint32_t notice, const std::string& text, std::vector<OUT_EVENT>& out);
// and every queued announcement (taken even when not kept). Answers what
// the notification takes of them: all but the name of the window that holds
// the focus, which readers tell as the focus moves in.
std::string announcement_events(bool keep, const A11Y_TREE& tree, std::vector<OUT_EVENT>& out);

}  // namespace y3d
