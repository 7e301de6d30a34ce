#include "a11y/a11y_keys.h"

#include <algorithm>
#include <cstring>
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

struct KEYS_STATE {
  DBusConnection* connection = nullptr;
  uint32_t round = 0;  // of the accessibility answer the last attempt took
  // -1 while the registry has not told; readers are then assumed.
  int listeners = -1;
  // The bus names of the readers counted.
  std::vector<std::string> names;
  bool recount = false;  // a listener came or went since the count
};
KEYS_STATE keys;

bool name_has_owner(const char* name) {
  DBusMessage* call = d().dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "NameHasOwner");
  if (!call) return true;
  DBusMessageIter args;
  d().dbus_message_iter_init_append(call, &args);
  d().dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &name);
  DBusMessage* reply = call_and_wait(keys.connection, call, KEY_WAIT_MS);
  DBusMessageIter iter;
  dbus_bool_t owned = 1;  // when the bus does not say, a call costs little
  if (first_arg(reply, DBUS_TYPE_BOOLEAN, &iter)) d().dbus_message_iter_get_basic(&iter, &owned);
  if (reply) d().dbus_message_unref(reply);
  return owned != 0;
}

// How many key listeners the registry holds for readers still on the bus
// (it keeps those of a reader that quit); -1 when it does not say.
void count_listeners() {
  DBusMessage* reply = call_and_wait(
      keys.connection, d().dbus_message_new_method_call(REGISTRY, CONTROLLER_PATH, CONTROLLER, "GetKeystrokeListeners"),
      KEY_WAIT_MS);
  DBusMessageIter iter, entries, fields;
  std::vector<std::string> names;
  bool told = false;
  if (first_arg(reply, DBUS_TYPE_ARRAY, &iter)) {
    told = true;
    d().dbus_message_iter_recurse(&iter, &entries);
    while (d().dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_STRUCT) {
      d().dbus_message_iter_recurse(&entries, &fields);
      const char* name = nullptr;
      if (d().dbus_message_iter_get_arg_type(&fields) == DBUS_TYPE_STRING) d().dbus_message_iter_get_basic(&fields, &name);
      if (name && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      d().dbus_message_iter_next(&entries);
    }
  }
  if (reply) d().dbus_message_unref(reply);
  keys.names.clear();
  for (const std::string& name : names)
    if (name_has_owner(name.c_str())) keys.names.push_back(name);
  keys.listeners = told ? (int)keys.names.size() : -1;
}

// A signal that may change the count: a listener registered or dropped, or
// a counted reader leaving the bus.
bool changes_count(DBusMessage* message) {
  if (d().dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL) return false;
  const char* interface = d().dbus_message_get_interface(message);
  const char* member = d().dbus_message_get_member(message);
  if (!interface || !member) return false;
  if (std::strcmp(interface, LISTENER) == 0) return true;
  if (std::strcmp(member, "NameOwnerChanged") != 0) return false;
  DBusMessageIter args;
  const char* name = nullptr;
  if (d().dbus_message_iter_init(message, &args) && d().dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING)
    d().dbus_message_iter_get_basic(&args, &name);
  return name && std::find(keys.names.begin(), keys.names.end(), name) != keys.names.end();
}

void add_match(const char* rule) {
  DBusMessage* match = d().dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                        "org.freedesktop.DBus", "AddMatch");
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
  // the bus, when a reader leaves.
  add_match("type='signal',interface='org.a11y.atspi.DeviceEventListener'");
  add_match("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged'");
  count_listeners();
  keys.recount = false;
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
  if (keys.connection && !d().dbus_connection_get_is_connected(keys.connection)) drop_connection(keys.connection);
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
    if (changes_count(message)) keys.recount = true;
    d().dbus_message_unref(message);
  }
  if (keys.recount) {
    keys.recount = false;
    count_listeners();
  }
}

bool a11y_key_consumed(const A11Y_KEY& key) {
  if (!keys.connection || keys.listeners == 0 || key.keysym == 0) return false;
  DBusMessage* call = d().dbus_message_new_method_call(REGISTRY, CONTROLLER_PATH, CONTROLLER, "NotifyListenersSync");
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
  DBusMessage* reply = call_and_wait(keys.connection, call, KEY_WAIT_MS);
  DBusMessageIter iter;
  dbus_bool_t consumed = 0;
  if (first_arg(reply, DBUS_TYPE_BOOLEAN, &iter)) d().dbus_message_iter_get_basic(&iter, &consumed);
  if (reply) d().dbus_message_unref(reply);
  return consumed != 0;
}

bool a11y_keys_connected() { return keys.connection != nullptr; }

void stop_a11y_keys() {
  if (keys.connection) drop_connection(keys.connection);
  keys = KEYS_STATE{};
}

}  // namespace y3d
