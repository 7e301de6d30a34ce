/*
 * Keeps one process-wide table of the key bound to each action and the slot each gamepad button
 * maps to, with edits, lookups, and exchange as JSON or plain text. The functions reach it through
 * store(), which fills in the defaults on first use. Changes raise a version number for callers to
 * compare. Edits also set a dirty flag, which take_bindings_dirty hands over once so that
 * write_bindings' message can be sent. Nothing here locks, so callers must not use it from several
 * threads at once.
 */
#include "base/bindings.h"

#include "base/actions.h"

#include <cstdlib>
#include <cstring>

namespace y3d {
namespace {

// These size the arrays indexed by action_index and the table rows, so they must match the tables:
// a 43rd action would index past keys.
constexpr int n_actions = 42;
constexpr int n_buttons = 16;

struct BINDINGS {
  bool filled = false;
  std::string keys[n_actions];
  int map[n_buttons];
  uint32_t version = 0;
  bool dirty = false;
};

BINDINGS& store() {
  // Never destroyed: screens may ask for a key while the program ends.
  static BINDINGS* b = new BINDINGS();
  if (!b->filled) {
    b->filled = true;
    for (int i = 0; i < n_actions; i++) b->keys[i] = action_row(i).default_key;
    for (int i = 0; i < n_buttons; i++) b->map[i] = i;
  }
  return *b;
}

// Both readers call this before applying their input, so whatever the input leaves out falls back
// to its default instead of keeping an earlier binding.
void defaults_into(BINDINGS& b) {
  for (int i = 0; i < n_actions; i++) b.keys[i] = action_row(i).default_key;
  for (int i = 0; i < n_buttons; i++) b.map[i] = i;
}

bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

void quoted(std::string& out, const char* text) {
  out += '"';
  for (const char* p = text; *p; p++) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  out += '"';
}

// A permutation of 0..15 or nothing: a map that sends two buttons to one
// slot would leave a button the player can never press.
bool is_permutation(const int* values) {
  // Sixteen values, all in range and none repeated, must cover every slot, so no separate check
  // for a missing one is needed.
  bool seen[n_buttons] = {};
  for (int i = 0; i < n_buttons; i++) {
    if (values[i] < 0 || values[i] >= n_buttons || seen[values[i]]) return false;
    seen[values[i]] = true;
  }
  return true;
}

}  // namespace

// The empty name is valid because it means unbound. "F5" and "ArrowUp" pass; "5F" does not, as a
// longer name must start with a letter.
bool key_name_valid(const char* key) {
  if (!key) return false;
  size_t length = std::strlen(key);
  if (length > 16) return false;
  if (length == 0) return true;
  if (length == 1) return (unsigned char)key[0] >= 0x20;
  if (!is_letter((unsigned char)key[0])) return false;
  for (size_t i = 1; i < length; i++)
    if (!is_letter((unsigned char)key[i]) && !is_digit((unsigned char)key[i])) return false;
  return true;
}

// The reference is to the live slot, so a later bind_key or reset changes what it reads.
const std::string& key_of_action(const char* name) {
  static const std::string* none = new std::string();
  int i = action_index(name);
  if (i < 0) return *none;
  return store().keys[i];
}

const char* action_for_key(const char* key, const char* mode) {
  if (!key || !*key) return "";
  if (!mode || !*mode) mode = "play";
  // bind_key stores keys normalised, so the pressed key must be too: "W" finds an action bound to
  // "w".
  std::string k = normalise_key(key);
  BINDINGS& b = store();
  for (int i = 0; i < n_actions; i++)
    if (!std::strcmp(action_row(i).mode, mode) && b.keys[i] == k) return action_row(i).name;
  return "";
}

std::string normalise_key(const char* key) {
  if (!key) return "";
  if (!std::strcmp(key, "+")) return "=";
  if (!std::strcmp(key, "_")) return "-";
  if (key[0] >= 'A' && key[0] <= 'Z' && key[1] == 0) return std::string(1, (char)(key[0] - 'A' + 'a'));
  return key;
}

std::string key_caption(const char* key) {
  if (!key) return "";
  if (!std::strcmp(key, " ")) return "Space";
  if (!std::strcmp(key, "Escape")) return "Esc";
  if (!std::strcmp(key, "ArrowUp")) return "\xE2\x86\x91";
  if (!std::strcmp(key, "ArrowDown")) return "\xE2\x86\x93";
  if (!std::strcmp(key, "ArrowLeft")) return "\xE2\x86\x90";
  if (!std::strcmp(key, "ArrowRight")) return "\xE2\x86\x92";
  size_t length = std::strlen(key);
  // "Digit5" shows as "5" and "Numpad7" as "Num 7"; the exact lengths let longer names such as
  // "NumpadEnter" fall through unchanged.
  if (length == 6 && !std::strncmp(key, "Digit", 5)) return std::string(1, key[5]);
  if (length == 7 && !std::strncmp(key, "Numpad", 6)) return std::string("Num ") + key[6];
  if (length == 1 && key[0] >= 'a' && key[0] <= 'z') return std::string(1, (char)(key[0] - 'a' + 'A'));
  return key;
}

void bind_key(const char* action, const char* key) {
  int i = action_index(action);
  if (i < 0) return;
  std::string k = normalise_key(key);
  // A null key normalises to the empty name, which is valid, so it is refused separately; an empty
  // string passes and unbinds the action.
  if (!key || !key_name_valid(k.c_str())) return;
  BINDINGS& b = store();
  const char* mode = action_row(i).mode;
  // Only actions of the same mode lose the key, so one key can serve in two modes. Unbinding skips
  // this, as any number of actions may be empty.
  if (!k.empty())
    for (int j = 0; j < n_actions; j++)
      if (j != i && !std::strcmp(action_row(j).mode, mode) && b.keys[j] == k) b.keys[j].clear();
  b.keys[i] = k;
  b.version++;
  b.dirty = true;
}

void reset_keys() {
  BINDINGS& b = store();
  for (int i = 0; i < n_actions; i++) b.keys[i] = action_row(i).default_key;
  b.version++;
  b.dirty = true;
}

int pad_button_mapping(int logical) {
  if (logical < 0 || logical >= n_buttons) return -1;
  return store().map[logical];
}

int pad_button_reverse(int physical) {
  BINDINGS& b = store();
  for (int i = 0; i < n_buttons; i++)
    if (b.map[i] == physical) return i;
  return -1;
}

void swap_pad_button(int logical, int physical) {
  // Negative numbers are as far out of range as those above 15.
  if (logical < 0 || physical < 0 || logical >= n_buttons || physical >= n_buttons) return;
  BINDINGS& b = store();
  int holder = pad_button_reverse(physical);
  // The button that held the slot takes the one given up. From the defaults, logical 0 with
  // physical 3 gives map[3] = 0 and map[0] = 3.
  if (holder >= 0) b.map[holder] = b.map[logical];
  b.map[logical] = physical;
  b.version++;
  b.dirty = true;
}

void reset_pad_buttons() {
  BINDINGS& b = store();
  for (int i = 0; i < n_buttons; i++) b.map[i] = i;
  b.version++;
  b.dirty = true;
}

std::string write_bindings() {
  BINDINGS& b = store();
  std::string out = "{\"t\":\"keys\",\"keys\":{";
  for (int i = 0; i < n_actions; i++) {
    if (i) out += ',';
    quoted(out, action_row(i).name);
    out += ':';
    quoted(out, b.keys[i].c_str());
  }
  out += "},\"buttons\":{";
  for (int i = 0; i < n_buttons; i++) {
    if (i) out += ',';
    quoted(out, pad_button_row(i).name);
    out += ':';
    out += std::to_string(b.map[i]);
  }
  out += "}}";
  return out;
}

bool read_bindings_message(const json::VALUE& message) {
  if (std::strcmp(message.text("t", ""), "keys")) return false;
  BINDINGS& b = store();
  const json::VALUE& keys = message.get("keys");
  const json::VALUE& buttons = message.get("buttons");
  // Kind 5 is a JSON object. One of the two is enough to apply the message; the other part then
  // gets its defaults.
  if (keys.kind != 5 && buttons.kind != 5) {
    // The world holds nothing for this character yet: send ours.
    b.dirty = true;
    return true;
  }
  defaults_into(b);
  if (keys.kind == 5) {
    for (size_t m = 0; m < keys.items.size() && m < keys.names.size(); m++) {
      int i = action_index(keys.names[m].c_str());
      const json::VALUE& v = keys.items[m];
      if (i < 0 || v.kind != 3) continue;
      // The text may hold a NUL; such a name is not one a key can have.
      if (v.text_value.size() != std::strlen(v.text_value.c_str())) continue;
      if (key_name_valid(v.text_value.c_str())) b.keys[i] = v.text_value;
    }
  }
  int values[n_buttons];
  for (int i = 0; i < n_buttons; i++) {
    // A missing or non-numeric button gives -1, which fails is_permutation, so the map is taken
    // whole or stays at the defaults.
    double x = buttons.number(pad_button_row(i).name, -1);
    // Out-of-range doubles cannot be cast to int safely.
    values[i] = (x > -2 && x < n_buttons) ? (int)x : -1;
  }
  if (is_permutation(values))
    for (int i = 0; i < n_buttons; i++) b.map[i] = values[i];
  b.version++;
  // What the world just sent need not go back to it, so an unsent local change is dropped too.
  b.dirty = false;
  return true;
}

bool take_bindings_dirty() {
  BINDINGS& b = store();
  bool was = b.dirty;
  b.dirty = false;
  return was;
}

uint32_t bindings_version() { return store().version; }

std::string write_bindings_text() {
  BINDINGS& b = store();
  std::string out;
  for (int i = 0; i < n_actions; i++)
    if (b.keys[i] != action_row(i).default_key) out += std::string(action_row(i).name) + "=" + b.keys[i] + "\n";
  for (int i = 0; i < n_buttons; i++)
    if (b.map[i] != i) out += std::string("button.") + pad_button_row(i).name + "=" + std::to_string(b.map[i]) + "\n";
  return out;
}

void read_bindings_text(const std::string& text) {
  BINDINGS& b = store();
  defaults_into(b);
  int values[n_buttons];
  // The text lists only buttons that differ, so the rest must start at their own slot for the
  // permutation check to pass.
  for (int i = 0; i < n_buttons; i++) values[i] = i;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Splitting at the first '=' keeps a key that is itself '=': "name==" gives the value "=", and
    // "name=" leaves the action unbound.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    if (name.compare(0, 7, "button.") == 0) {
      for (int i = 0; i < n_buttons; i++) {
        if (name.compare(7, std::string::npos, pad_button_row(i).name)) continue;
        long slot = std::strtol(value.c_str(), nullptr, 10);
        // One slot out of range spoils the permutation, so the whole button map stays at its
        // defaults while the keys still apply.
        values[i] = (slot >= 0 && slot < n_buttons) ? (int)slot : -1;
      }
    } else {
      int i = action_index(name.c_str());
      if (i >= 0 && key_name_valid(value.c_str())) b.keys[i] = value;
    }
  }
  if (is_permutation(values))
    for (int i = 0; i < n_buttons; i++) b.map[i] = values[i];
  b.version++;
}

}  // namespace y3d
