#include "a11y/a11y_keys.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "a11y/dbus_calls.h"

namespace y3d {

namespace {

const DBUS_FUNCTIONS& d() { return dbus_calls(); }

// A reader answers a key in a few milliseconds; one that does not answer in
// this time leaves the key to the game rather than hold the frame.
constexpr int KEY_WAIT_MS = 250;

const char REGISTRY[] = "org.a11y.atspi.Registry";
const char CONTROLLER_PATH[] = "/org/a11y/atspi/registry/deviceeventcontroller";
const char CONTROLLER[] = "org.a11y.atspi.DeviceEventController";
const char LISTENER[] = "org.a11y.atspi.DeviceEventListener";

// ---- What a key is called on X ----

// SDL (USB) scancodes 4 to 101 and 224 to 231 as Linux input codes; X
// keycodes are these plus 8.
const uint8_t evdev_codes[102] = {
    0,   0,   0,   0,   30,  48,  46,  32,  18,  33,  34,  35,  23,  36,  37,  38,  50,  49,  24,  25,  16,
    19,  31,  20,  22,  47,  17,  45,  21,  44,  2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  28,  1,
    14,  15,  57,  12,  13,  26,  27,  43,  43,  39,  40,  41,  51,  52,  53,  58,  59,  60,  61,  62,  63,
    64,  65,  66,  67,  68,  87,  88,  99,  70,  119, 110, 102, 104, 111, 107, 109, 106, 105, 108, 103, 69,
    98,  55,  74,  78,  96,  79,  80,  81,  75,  76,  77,  71,  72,  73,  82,  83,  86,  127};
const uint8_t modifier_codes[8] = {29, 42, 56, 125, 97, 54, 100, 126};

uint32_t x_keycode(sdl3::SDL_Scancode scancode) {
  if (scancode >= 4 && scancode < 102) return evdev_codes[scancode] + 8u;
  if (scancode >= 224 && scancode < 232) return modifier_codes[scancode - 224] + 8u;
  return 0;
}

struct NAMED_KEY {
  sdl3::SDL_Scancode scancode;
  uint32_t keysym;
  const char* name;
};
// Keys that type nothing, by scancode. The keypad's digits are here in
// their Num Lock off meaning; with Num Lock on they type.
const NAMED_KEY named_keys[] = {
    {40, 0xff0d, "Return"},     {41, 0xff1b, "Escape"},     {42, 0xff08, "BackSpace"},  {43, 0xff09, "Tab"},
    {57, 0xffe5, "Caps_Lock"},  {58, 0xffbe, "F1"},         {59, 0xffbf, "F2"},         {60, 0xffc0, "F3"},
    {61, 0xffc1, "F4"},         {62, 0xffc2, "F5"},         {63, 0xffc3, "F6"},         {64, 0xffc4, "F7"},
    {65, 0xffc5, "F8"},         {66, 0xffc6, "F9"},         {67, 0xffc7, "F10"},        {68, 0xffc8, "F11"},
    {69, 0xffc9, "F12"},        {70, 0xff61, "Print"},      {71, 0xff14, "Scroll_Lock"}, {72, 0xff13, "Pause"},
    {73, 0xff63, "Insert"},     {74, 0xff50, "Home"},       {75, 0xff55, "Prior"},      {76, 0xffff, "Delete"},
    {77, 0xff57, "End"},        {78, 0xff56, "Next"},       {79, 0xff53, "Right"},      {80, 0xff51, "Left"},
    {81, 0xff54, "Down"},       {82, 0xff52, "Up"},         {83, 0xff7f, "Num_Lock"},   {88, 0xff8d, "KP_Enter"},
    {89, 0xff9c, "KP_End"},     {90, 0xff99, "KP_Down"},    {91, 0xff9b, "KP_Next"},    {92, 0xff96, "KP_Left"},
    {93, 0xff9d, "KP_Begin"},   {94, 0xff98, "KP_Right"},   {95, 0xff95, "KP_Home"},    {96, 0xff97, "KP_Up"},
    {97, 0xff9a, "KP_Prior"},   {98, 0xff9e, "KP_Insert"},  {99, 0xff9f, "KP_Delete"},  {101, 0xff67, "Menu"},
    {224, 0xffe3, "Control_L"}, {225, 0xffe1, "Shift_L"},   {226, 0xffe9, "Alt_L"},     {227, 0xffeb, "Super_L"},
    {228, 0xffe4, "Control_R"}, {229, 0xffe2, "Shift_R"},   {230, 0xffea, "Alt_R"},     {231, 0xffec, "Super_R"},
};

// The keypad's keys that type, with Num Lock on: / * - + 1..9 0 .
struct KEYPAD_KEY {
  sdl3::SDL_Scancode scancode;
  uint32_t keysym;
  char text;
  const char* name;
};
const KEYPAD_KEY keypad_keys[] = {
    {84, 0xffaf, '/', "KP_Divide"}, {85, 0xffaa, '*', "KP_Multiply"}, {86, 0xffad, '-', "KP_Subtract"},
    {87, 0xffab, '+', "KP_Add"},    {89, 0xffb1, '1', "KP_1"},        {90, 0xffb2, '2', "KP_2"},
    {91, 0xffb3, '3', "KP_3"},      {92, 0xffb4, '4', "KP_4"},        {93, 0xffb5, '5', "KP_5"},
    {94, 0xffb6, '6', "KP_6"},      {95, 0xffb7, '7', "KP_7"},        {96, 0xffb8, '8', "KP_8"},
    {97, 0xffb9, '9', "KP_9"},      {98, 0xffb0, '0', "KP_0"},        {99, 0xffae, '.', "KP_Decimal"},
};

// SDL's modifier bits.
constexpr unsigned KMOD_SHIFT = 0x0003, KMOD_CTRL = 0x00c0, KMOD_ALT = 0x0300, KMOD_GUI = 0x0c00,
                   KMOD_NUM = 0x1000, KMOD_CAPS = 0x2000;

// X's modifier mask, as the registry matches its listeners' masks; Num Lock
// also as AT-SPI's own bit, which readers read on keypad keys.
uint32_t x_modifiers(unsigned mod) {
  uint32_t m = 0;
  if (mod & KMOD_SHIFT) m |= 1;
  if (mod & KMOD_CAPS) m |= 2;
  if (mod & KMOD_CTRL) m |= 4;
  if (mod & KMOD_ALT) m |= 8;
  if (mod & KMOD_NUM) m |= 0x10 | (1u << 14);
  if (mod & KMOD_GUI) m |= 0x40;
  return m;
}

void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += (char)c;
  } else if (c < 0x800) {
    out += (char)(0xC0 | (c >> 6));
    out += (char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += (char)(0xE0 | (c >> 12));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  } else {
    out += (char)(0xF0 | (c >> 18));
    out += (char)(0x80 | ((c >> 12) & 0x3F));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  }
}

// ---- The connection ----

// After a key the registry left unanswered, keys are told for this long
// without waiting for its word: a reader that stops answering would
// otherwise cost the frame the whole wait on every key. An answer that was
// only late, there within KEY_LATE_MS, ends the while at once.
constexpr uint64_t KEY_HOLD_MS = 10000;
constexpr uint64_t KEY_LATE_MS = 1000;
// A count the registry or the bus leaves unanswered this long is given up.
constexpr uint64_t COUNT_WAIT_MS = 2000;

const char BUS[] = "org.freedesktop.DBus";

struct KEYS_STATE {
  DBusConnection* connection = nullptr;
  uint32_t round = 0;  // of the accessibility answer the last attempt took
  // -1 while the registry has not told; readers are then assumed.
  int listeners = -1;
  // The bus names of the readers counted.
  std::vector<std::string> names;
  // The registry's unique name, which alone may say that listeners changed;
  // empty while the bus has not told.
  std::string registry;
  // A count runs as two calls whose answers later passes take, so that the
  // frame never waits for them: the registry's listeners, then the bus's
  // names, of which only the listeners' still there count.
  dbus_uint32_t owner_call = 0, listeners_call = 0, names_call = 0;
  uint64_t count_began = 0;
  std::vector<std::string> heard;  // the listeners' names, while the bus's are asked
  bool recount = false;  // a listener came or went since the count began
  // A signal of the registry's kind came before the bus named the registry.
  bool unplaced = false;
  uint64_t hold_until = 0;  // keys are not waited for before this (SDL ticks)
  // The key left unanswered, while its answer may yet come.
  dbus_uint32_t late_call = 0;
  uint64_t late_sent = 0;
};
KEYS_STATE keys;

dbus_uint32_t send_call(const char* destination, const char* path, const char* interface, const char* member,
                        const char* argument) {
  DBusMessage* call = d().dbus_message_new_method_call(destination, path, interface, member);
  if (!call) return 0;
  if (argument) {
    DBusMessageIter args;
    d().dbus_message_iter_init_append(call, &args);
    d().dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &argument);
  }
  dbus_uint32_t serial = 0;
  if (!d().dbus_connection_send(keys.connection, call, &serial)) serial = 0;
  d().dbus_message_unref(call);
  return serial;
}

void begin_count() {
  keys.recount = false;
  keys.names_call = 0;
  keys.listeners_call = send_call(REGISTRY, CONTROLLER_PATH, CONTROLLER, "GetKeystrokeListeners", nullptr);
  keys.count_began = sdl3::SDL_GetTicks();
}

bool counting() { return keys.listeners_call != 0 || keys.names_call != 0; }

// The registry's answer: the bus names of its key listeners, each once;
// then the bus is asked which names it has. It may hold thousands (it keeps
// the listeners of readers long gone), so names are sorted, not hashed.
void take_listeners(DBusMessage* reply) {
  keys.listeners_call = 0;
  DBusMessageIter iter, entries, fields;
  if (!first_arg(reply, DBUS_TYPE_ARRAY, &iter)) {
    keys.listeners = -1;
    return;
  }
  keys.heard.clear();
  d().dbus_message_iter_recurse(&iter, &entries);
  while (d().dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_STRUCT) {
    d().dbus_message_iter_recurse(&entries, &fields);
    const char* name = nullptr;
    if (d().dbus_message_iter_get_arg_type(&fields) == DBUS_TYPE_STRING) d().dbus_message_iter_get_basic(&fields, &name);
    if (name) keys.heard.emplace_back(name);
    d().dbus_message_iter_next(&entries);
  }
  std::sort(keys.heard.begin(), keys.heard.end());
  keys.heard.erase(std::unique(keys.heard.begin(), keys.heard.end()), keys.heard.end());
  if (keys.heard.empty()) {
    keys.names.clear();
    keys.listeners = 0;
    return;
  }
  keys.names_call = send_call(BUS, "/org/freedesktop/DBus", BUS, "ListNames", nullptr);
}

// The bus's answer: the listeners whose names it still has are the readers.
void take_names(DBusMessage* reply) {
  keys.names_call = 0;
  DBusMessageIter iter, names;
  keys.names.clear();
  if (first_arg(reply, DBUS_TYPE_ARRAY, &iter)) {
    std::vector<std::string_view> on_bus;
    d().dbus_message_iter_recurse(&iter, &names);
    while (d().dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING) {
      const char* name = nullptr;
      d().dbus_message_iter_get_basic(&names, &name);
      if (name) on_bus.emplace_back(name);
      d().dbus_message_iter_next(&names);
    }
    std::sort(on_bus.begin(), on_bus.end());
    for (std::string& name : keys.heard)
      if (std::binary_search(on_bus.begin(), on_bus.end(), std::string_view(name))) keys.names.push_back(std::move(name));
  } else {
    // When the bus does not say, a call costs little.
    keys.names = std::move(keys.heard);
  }
  keys.heard.clear();
  keys.listeners = (int)keys.names.size();
}

bool is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

void take_message(DBusMessage* message) {
  const int type = d().dbus_message_get_type(message);
  if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
    const dbus_uint32_t serial = d().dbus_message_get_reply_serial(message);
    if (serial == 0) return;
    if (serial == keys.late_call) {
      // A slow registry, not a stuck one: keys are waited for again.
      if (sdl3::SDL_GetTicks() - keys.late_sent <= KEY_LATE_MS) keys.hold_until = 0;
      keys.late_call = 0;
    } else if (serial == keys.owner_call) {
      keys.owner_call = 0;
      const std::string owner = first_string(message);
      if (!owner.empty() && owner != keys.registry) {
        keys.registry = owner;
        // It may have told of listeners before it was known.
        keys.recount = keys.recount || keys.unplaced;
        keys.unplaced = false;
      }
    } else if (serial == keys.listeners_call) {
      take_listeners(message);
    } else if (serial == keys.names_call) {
      take_names(message);
    }
    return;
  }
  if (type != DBUS_MESSAGE_TYPE_SIGNAL) return;
  const char* interface = d().dbus_message_get_interface(message);
  const char* sender = d().dbus_message_get_sender(message);
  // Anyone may send a signal of the registry's interface, to everyone or
  // to us by name: only the registry's own say that listeners changed.
  if (is(interface, LISTENER)) {
    if (keys.registry.empty())
      keys.unplaced = true;
    else if (is(sender, keys.registry.c_str()))
      keys.recount = true;
    return;
  }
  if (!is(interface, BUS) || !is(sender, BUS) || !is(d().dbus_message_get_member(message), "NameOwnerChanged")) return;

  DBusMessageIter args;
  const char* name = nullptr;
  const char* owner = nullptr;
  if (!d().dbus_message_iter_init(message, &args) || d().dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
    return;
  d().dbus_message_iter_get_basic(&args, &name);
  d().dbus_message_iter_next(&args);
  d().dbus_message_iter_next(&args);
  if (d().dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) return;
  d().dbus_message_iter_get_basic(&args, &owner);
  if (is(name, REGISTRY)) {
    // A registry started again knows other listeners.
    keys.registry = owner ? owner : "";
    keys.recount = true;
    return;
  }
  // A counted reader that leaves the bus is counted out at once.
  if (!name || (owner && *owner)) return;
  auto gone = std::find(keys.names.begin(), keys.names.end(), name);
  if (gone == keys.names.end()) return;
  keys.names.erase(gone);
  if (keys.listeners > 0) keys.listeners = (int)keys.names.size();
}

void add_match(const char* rule) {
  DBusMessage* match = d().dbus_message_new_method_call(BUS, "/org/freedesktop/DBus", BUS, "AddMatch");
  if (!match) return;
  DBusMessageIter args;
  d().dbus_message_iter_init_append(match, &args);
  d().dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &rule);
  d().dbus_connection_send(keys.connection, match, nullptr);
  d().dbus_message_unref(match);
}

void connect(const std::string& address) {
  std::string name;
  keys.connection = open_bus(address.c_str(), KEY_WAIT_MS, &name);
  if (!keys.connection) return;
  // The registry says when a reader starts or stops listening for keys;
  // the bus, when a reader leaves or the registry changes hands.
  add_match("type='signal',sender='org.a11y.atspi.Registry',interface='org.a11y.atspi.DeviceEventListener'");
  add_match("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged'");
  keys.owner_call = send_call(BUS, "/org/freedesktop/DBus", BUS, "GetNameOwner", REGISTRY);
  begin_count();
}

}  // namespace

A11Y_KEY a11y_key_of(sdl3::SDL_Keycode key, sdl3::SDL_Scancode scancode, sdl3::SDL_Keymod mod, bool pressed) {
  A11Y_KEY k;
  k.pressed = pressed;
  k.keycode = x_keycode(scancode);
  k.modifiers = x_modifiers(mod);
  const bool control = (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
  if ((mod & KMOD_NUM) != 0)
    for (const KEYPAD_KEY& p : keypad_keys)
      if (p.scancode == scancode) {
        k.keysym = p.keysym;
        k.text = std::string(1, p.text);
        k.is_text = !control;
        return k;
      }
  for (const NAMED_KEY& n : named_keys)
    if (n.scancode == scancode) {
      // Shift+Tab is a key of its own on X.
      const bool back_tab = n.keysym == 0xff09 && (mod & KMOD_SHIFT);
      k.keysym = back_tab ? 0xfe20 : n.keysym;
      k.text = back_tab ? "ISO_Left_Tab" : n.name;
      return k;
    }
  for (const KEYPAD_KEY& p : keypad_keys)
    if (p.scancode == scancode && p.scancode <= 87) {
      k.keysym = p.keysym;
      k.text = std::string(1, p.text);
      k.is_text = !control;
      return k;
    }
  if (key & sdl3::SDLK_SCANCODE_MASK || key < 0x20 || key == 0x7f || key > 0x10FFFF || (key >= 0xD800 && key < 0xE000))
    return k;
  uint32_t c = key;
  // SDL names a letter by its small form whatever the shift.
  const bool upper = ((mod & KMOD_SHIFT) != 0) != ((mod & KMOD_CAPS) != 0);
  if (upper && c >= 'a' && c <= 'z') c -= 0x20;
  k.keysym = c < 0x100 ? c : 0x01000000u | c;
  if (c == ' ') {
    k.text = "space";
  } else {
    append_utf8(k.text, c);
  }
  k.is_text = !control;
  return k;
}

void pump_a11y_keys() {
  if (!load_dbus_functions()) return;
  if (keys.connection && !d().dbus_connection_get_is_connected(keys.connection)) {
    const uint32_t round = keys.round;
    stop_a11y_keys();
    keys.round = round;
  }
  if (!keys.connection) {
    // One attempt for each answer to whether accessibility is on, shared
    // with the bridge's thread.
    const ACCESSIBILITY_ANSWER answer = accessibility_answer(KEY_WAIT_MS);
    if (answer.round == keys.round) return;
    keys.round = answer.round;
    if (!answer.address.empty()) connect(answer.address);
    return;
  }
  d().dbus_connection_read_write(keys.connection, 0);
  while (DBusMessage* message = d().dbus_connection_pop_message(keys.connection)) {
    take_message(message);
    d().dbus_message_unref(message);
  }
  if (counting() && sdl3::SDL_GetTicks() - keys.count_began > COUNT_WAIT_MS) {
    // Its late answers are let go by their serials.
    keys.listeners_call = keys.names_call = 0;
    keys.listeners = -1;
  }
  // Listeners that change during a count are counted once more after it.
  if (keys.recount && !counting()) {
    begin_count();
    d().dbus_connection_read_write(keys.connection, 0);
  }
}

bool a11y_key_consumed(const A11Y_KEY& key) {
  if (!keys.connection || keys.listeners == 0 || key.keysym == 0) return false;
  // While the keys are not waited for, they go as the registry's calls
  // that want no answer.
  const bool wait = sdl3::SDL_GetTicks() >= keys.hold_until;
  DBusMessage* call = d().dbus_message_new_method_call(REGISTRY, CONTROLLER_PATH, CONTROLLER,
                                                       wait ? "NotifyListenersSync" : "NotifyListenersAsync");
  if (!call) return false;
  // The device event as toolkits send it: (uinnisb).
  DBusMessageIter args, event;
  d().dbus_message_iter_init_append(call, &args);
  d().dbus_message_iter_open_container(&args, DBUS_TYPE_STRUCT, nullptr, &event);
  const dbus_uint32_t type = key.pressed ? 0 : 1;
  const dbus_int32_t id = (dbus_int32_t)key.keysym;
  const dbus_int16_t code = (dbus_int16_t)key.keycode;
  const dbus_int16_t modifiers = (dbus_int16_t)(uint16_t)key.modifiers;
  // Milliseconds, wrapping as X's server time does.
  const dbus_int32_t timestamp = (dbus_int32_t)(uint32_t)sdl3::SDL_GetTicks();
  const char* text = key.text.c_str();
  const dbus_bool_t is_text = key.is_text;
  d().dbus_message_iter_append_basic(&event, DBUS_TYPE_UINT32, &type);
  d().dbus_message_iter_append_basic(&event, DBUS_TYPE_INT32, &id);
  d().dbus_message_iter_append_basic(&event, DBUS_TYPE_INT16, &code);
  d().dbus_message_iter_append_basic(&event, DBUS_TYPE_INT16, &modifiers);
  d().dbus_message_iter_append_basic(&event, DBUS_TYPE_INT32, &timestamp);
  d().dbus_message_iter_append_basic(&event, DBUS_TYPE_STRING, &text);
  d().dbus_message_iter_append_basic(&event, DBUS_TYPE_BOOLEAN, &is_text);
  d().dbus_message_iter_close_container(&args, &event);
  if (!wait) {
    // Readers still hear it, but it is the game's.
    d().dbus_connection_send(keys.connection, call, nullptr);
    d().dbus_message_unref(call);
    d().dbus_connection_read_write(keys.connection, 0);
    return false;
  }
  const uint64_t sent = sdl3::SDL_GetTicks();
  DBusError error;
  d().dbus_error_init(&error);
  DBusMessage* reply = d().dbus_connection_send_with_reply_and_block(keys.connection, call, KEY_WAIT_MS, &error);
  d().dbus_error_free(&error);
  const dbus_uint32_t serial = d().dbus_message_get_serial(call);
  d().dbus_message_unref(call);
  DBusMessageIter iter;
  dbus_bool_t consumed = 0;
  if (first_arg(reply, DBUS_TYPE_BOOLEAN, &iter)) {
    d().dbus_message_iter_get_basic(&iter, &consumed);
  } else {
    keys.hold_until = sdl3::SDL_GetTicks() + KEY_HOLD_MS;
    keys.late_call = reply ? 0 : serial;
    keys.late_sent = sent;
  }
  if (reply) d().dbus_message_unref(reply);
  return consumed != 0;
}

bool a11y_keys_connected() { return keys.connection != nullptr; }

int a11y_key_listeners() { return keys.listeners; }

void stop_a11y_keys() {
  if (keys.connection) drop_connection(keys.connection);
  keys = KEYS_STATE{};
}

}  // namespace y3d
