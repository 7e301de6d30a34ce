/*
 * Turns the UI's flat list of items into the tree that AT-SPI readers walk, and answers questions
 * about the objects in it. read_ui_list copies the items and mends their texts, then builds the
 * child tables and the id table. The queries rest on those tables, so a change to the number, ids
 * or parents of the items calls for link_bridge_list and index_bridge_list again. Objects go by
 * number: the application, the window, the notices, and otherwise an item's own id, which item_of
 * turns into an index or -1. Queries leave the list as it is and hand results back by value or
 * through out parameters.
 */
#include "a11y/a11y_tree.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "ui/ui_access.h"

namespace y3d {

namespace {

const char PATH_PREFIX[] = "/org/a11y/atspi/accessible/";
// sizeof counts the closing NUL, which must not take part in the prefix comparison.
constexpr size_t PREFIX_LENGTH = sizeof PATH_PREFIX - 1;

// UI roles.
enum : int32_t {
  // The values run on from 1 and index the roles table in a11y_role, so a role put in the middle
  // would shift the ones after it.
  UI_WINDOW = 1,
  UI_HEADING,
  UI_TEXT,
  UI_BUTTON,
  UI_SWITCH,
  UI_SLIDER,
  UI_TAB,
  UI_LIST,
  UI_ITEM,
  UI_METER,
  UI_PICTURE,
  UI_TOOL_TIP,
  UI_TEXT_BOX,
  UI_OPTION,
};

// AT-SPI state bits.
enum : uint32_t {
  // These are bit positions, not masks; set_state turns them into a word and a bit.
  S_ACTIVE = 1,
  S_CHECKED = 4,
  S_EDITABLE = 7,
  S_ENABLED = 8,
  S_FOCUSABLE = 11,
  S_FOCUSED = 12,
  S_RESIZABLE = 21,
  S_SELECTABLE = 22,
  S_SELECTED = 23,
  S_SENSITIVE = 24,
  S_SHOWING = 25,
  S_SINGLE_LINE = 26,
  S_VISIBLE = 30,
  S_CHECKABLE = 41,
};

// The UI's state bits beyond disabled (8) and chosen (0x10).
constexpr uint32_t STATE_SECRET = 0x20, STATE_LIVE = 0x40, STATE_OPTIONS = 0x80;

// The children of item i stand in child_index from child_first[i] up to, but not including,
// child_first[i + 1].
bool holds_tabs(const BRIDGE_LIST& list, int index) {
  for (int k = list.child_first[(size_t)index]; k < list.child_first[(size_t)index + 1]; k++)
    if (list.items[(size_t)list.child_index[(size_t)k]].role == UI_TAB) return true;
  return false;
}

// Bit 41, for example, lands in words[1] as 1 << 9.
inline void set_state(uint32_t words[2], uint32_t bit) { words[bit / 32] |= 1u << (bit % 32); }

inline int32_t saturate32(double v) {
  // Only NaN differs from itself. It and values beyond 32 bits are caught first, because
  // converting them to an integer is undefined.
  if (!(v == v)) return 0;
  return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : (int32_t)v;
}

inline bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed sequence at p, or 0.
size_t sequence_length(const unsigned char* p, size_t left) {
  // The first byte is read without a look at left, so callers must have at least one byte.
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  size_t n;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  // 0xC0 and 0xC1 could only begin overlong forms; like stray continuation bytes and bytes above
  // 0xF4, they fall through to 0.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) low = 0xA0;  // overlong
    if (b == 0xED) high = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;  // overlong
    if (b == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  // The length is tested first, which keeps p[1] and the later bytes inside the text when a
  // sequence is cut off at its end.
  if (left < n || p[1] < low || p[1] > high) return 0;
  for (size_t k = 2; k < n; k++)
    if (!continuation(p[k])) return 0;
  return n;
}

// A decimal number at p (a minus sign, digits, a point and digits); 0 and
// no advance when there is none.
double read_decimal(const char*& p, const char* end) {
  double value = 0;
  // from_chars ignores the locale, and the fixed format takes no exponent: "1e5" reads as 1 and
  // stops at the e. It also accepts "-inf", which the test for a finite value turns into 0.
  std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::fixed);
  if (r.ptr == p) return 0;
  p = r.ptr;
  // Too many digits for a double: no sensible value, but never UB.
  if (r.ec != std::errc() || !std::isfinite(value)) value = 0;
  return value;
}

}  // namespace

// ---- The list ----

void read_ui_list(BRIDGE_LIST& list) {
  const int n = ui_access_count();
  size_t count = 0;
  // The vector grows before the fill and is cut to size after it, so items that stay keep their
  // string storage from one reading to the next.
  if (n > 0 && list.items.size() < (size_t)n) list.items.resize((size_t)n);
  for (int i = 0; i < n; i++) {
    const ACCESS_ITEM& r = ui_access_item(i);
    BRIDGE_ITEM& item = list.items[count++];
    item.id = r.id;
    item.role = r.role;
    item.state = r.state;
    item.parent = r.parent;
    int32_t pixels[4];
    ui_access_pixel_rect(r, pixels);
    item.x = pixels[0], item.y = pixels[1], item.w = pixels[2], item.h = pixels[3];
    item.focusable = r.focusable == 1;
    // Up to a NUL, as a bus string ends there.
    item.name.assign(r.name.c_str());
    item.description.assign(r.description.c_str());
    item.text.assign(r.text.c_str());
    item.ranged = r.ranged;
    item.minimum = r.range.minimum;
    item.maximum = r.range.maximum;
    item.current = r.range.current;
    item.step = r.range.step;
    mend_utf8(item.name);
    mend_utf8(item.description);
    mend_utf8(item.text);
  }
  list.items.resize(count);
  // Both steps size their tables by the items, so the cut to the final count has to come first.
  link_bridge_list(list);
  index_bridge_list(list);
}

// A parent out of range, or an item naming itself, counts as none, which puts the item at the top
// level. Longer loops (two items naming each other) are not detected here, so the walks up the
// tree count their steps.
int valid_parent(const BRIDGE_LIST& list, int index) {
  const int p = list.items[(size_t)index].parent;
  return p >= 0 && (size_t)p < list.items.size() && p != index ? p : -1;
}

// With parents -1, 0, 0, 1 the counts are 2, 1, 0, 0 and the starts 0, 2, 3, 3. child_index
// becomes 1, 2, 3, child_first ends as 0, 2, 3, 3, 3, and top holds item 0. Siblings keep the
// order of the list.
void link_bridge_list(BRIDGE_LIST& list) {
  const size_t n = list.items.size();
  // The extra entry closes the range of the last item, so i + 1 can be read for each item.
  list.child_first.assign(n + 1, 0);
  list.slot.resize(n);
  list.top.clear();
  // Counted per parent, made into starts, filled; each start then stands
  // one parent on, which the shift puts back.
  for (size_t i = 0; i < n; i++) {
    const int p = valid_parent(list, (int)i);
    if (p >= 0) list.child_first[(size_t)p]++;
  }
  int start = 0;
  for (size_t i = 0; i < n; i++) {
    const int count = list.child_first[i];
    list.child_first[i] = start;
    start += count;
  }
  list.child_index.resize((size_t)start);
  for (size_t i = 0; i < n; i++) {
    const int p = valid_parent(list, (int)i);
    if (p < 0) {
      list.slot[i] = (int)list.top.size();
      list.top.push_back((int)i);
    } else {
      list.child_index[(size_t)list.child_first[(size_t)p]++] = (int)i;
    }
  }
  // Runs from the back so that each value is read before it is overwritten.
  for (size_t i = n; i > 0; i--) list.child_first[i] = list.child_first[i - 1];
  list.child_first[0] = 0;
  // A child's slot is its place among its siblings. Top items got theirs while top was filled.
  for (size_t p = 0; p < n; p++)
    for (int k = list.child_first[p]; k < list.child_first[p + 1]; k++)
      list.slot[(size_t)list.child_index[(size_t)k]] = k - list.child_first[p];
}

namespace {
// The multiplication wraps at 32 bits, which is defined for unsigned numbers. The mask must be a
// power of two less one.
inline size_t id_hash(uint32_t id, size_t mask) { return (size_t)((id * 0x9E3779B1u) ^ (id >> 16)) & mask; }
}  // namespace

// An open-addressing table at most half full, so a probe for an absent id always meets an empty
// slot and ends. A hundred items get 256 slots.
void index_bridge_list(BRIDGE_LIST& list) {
  const size_t n = list.items.size();
  size_t capacity = 16;
  while (capacity < n * 2) capacity *= 2;
  list.id_keys.assign(capacity, 0);
  list.id_slots.assign(capacity, 0);
  const size_t mask = capacity - 1;
  for (size_t i = 0; i < n; i++) {
    const uint32_t id = list.items[i].id;
    size_t h = id_hash(id, mask);
    while (list.id_slots[h] != 0 && list.id_keys[h] != id) h = (h + 1) & mask;
    if (list.id_slots[h] != 0) continue;  // the first item with an id counts
    list.id_keys[h] = id;
    // Stored one higher than the index, because 0 marks an empty slot. Emptiness is never judged
    // by the key, so an id of 0 can be stored too.
    list.id_slots[h] = (int32_t)i + 1;
  }
}

int find_bridge_item(const BRIDGE_LIST& list, uint32_t id) {
  // A list that was never indexed is searched in order, which finds the same item as the table:
  // the first with that id.
  if (list.id_slots.empty()) {
    for (size_t i = 0; i < list.items.size(); i++)
      if (list.items[i].id == id) return (int)i;
    return -1;
  }
  const size_t mask = list.id_slots.size() - 1;
  // Follows the same steps as the insertion. The loop has no bound of its own and relies on the
  // empty slots index_bridge_list leaves.
  for (size_t h = id_hash(id, mask);; h = (h + 1) & mask) {
    if (list.id_slots[h] == 0) return -1;
    if (list.id_keys[h] == id) return list.id_slots[h] - 1;
  }
}

// ---- UTF-8 ----

void mend_utf8(std::string& text) {
  const unsigned char* p = (const unsigned char*)text.data();
  const size_t n = text.size();
  size_t i = 0;
  // The first pass only looks for the end of the well-formed part, so a text with nothing to mend
  // returns without a copy.
  while (i < n) {
    const size_t k = sequence_length(p + i, n - i);
    if (k == 0) break;
    i += k;
  }
  if (i == n) return;
  std::string mended(text, 0, i);
  while (i < n) {
    const size_t k = sequence_length(p + i, n - i);
    if (k == 0) {
      // Each bad byte becomes one U+FFFD and the reading resumes at the next byte. The bytes 61 E2
      // 82 give "a" and two replacement marks.
      mended += "\xEF\xBF\xBD";
      i++;
    } else {
      mended.append(text, i, k);
      i += k;
    }
  }
  // Swapped only at the end, since p points into the old text throughout the loop.
  text.swap(mended);
}

// Counts code points, not bytes, by skipping continuation bytes; the text must be well-formed for
// the count to be right.
int64_t utf8_count(const std::string& text) {
  int64_t count = 0;
  for (unsigned char b : text)
    if (!continuation(b)) count++;
  return count;
}

// Offsets are in code points and end is exclusive. A negative end, or one past the text, means up
// to its end; a start at or beyond end gives an empty string. For "aéb", 1 to 2 gives both bytes
// of "é".
std::string utf8_substring(const std::string& text, int64_t start, int64_t end) {
  const int64_t count = utf8_count(text);
  if (start < 0) start = 0;
  if (end < 0 || end > count) end = count;
  std::string out;
  int64_t index = -1;
  for (unsigned char b : text) {
    // The index moves on at a lead byte only, so continuation bytes share its fate and no
    // character is split.
    if (!continuation(b)) index++;
    if (index >= start && index < end) out += (char)b;
  }
  return out;
}

uint32_t utf8_first(const std::string& text) {
  if (text.empty()) return 0;
  const unsigned char* p = (const unsigned char*)text.data();
  const size_t n = sequence_length(p, text.size());
  // Covers ASCII, and a malformed start (length 0), which gives the bare byte.
  if (n <= 1) return p[0];
  // The mask drops the length marker: for three bytes it is 0x0F. E2 82 AC goes 0x2, 0x82, 0x20AC.
  uint32_t code = p[0] & (0x7F >> n);
  for (size_t k = 1; k < n; k++) code = (code << 6) | (p[k] & 0x3F);
  return code;
}

// ---- Objects ----

int a11y_active_dialog(const BRIDGE_LIST& list, uint32_t focused_id) {
  const int f = focused_id ? find_bridge_item(list, focused_id) : -1;
  // The named window around the focus (one without a name is no dialog);
  // with none, the topmost named window.
  auto dialog = [&](int i) { return list.items[(size_t)i].role == UI_WINDOW && !list.items[(size_t)i].name.empty(); };
  // Starts with the focused item itself and climbs. The step count ends the walk if parents form a
  // loop.
  for (int i = f, steps = 0; i >= 0 && steps <= (int)list.items.size(); i = valid_parent(list, i), steps++)
    if (dialog(i)) return i;
  // Counts down because later items are taken to lie above earlier ones.
  for (int i = (int)list.items.size() - 1; i >= 0; i--)
    if (dialog(i)) return i;
  return -1;
}

// True when the item or one of its ancestors carries the live bit. Objects that are no items start
// at -1 and give false.
bool a11y_in_live_list(const BRIDGE_LIST& list, uint32_t object) {
  const int start = item_of(list, object);
  for (int i = start, steps = 0; i >= 0 && steps <= (int)list.items.size(); i = valid_parent(list, i), steps++)
    if (list.items[(size_t)i].state & STATE_LIVE) return true;
  return false;
}

// The numbers of the application, the window and the notices are kept apart and never looked up
// among the items.
int item_of(const BRIDGE_LIST& list, uint32_t object) {
  return object <= A11Y_WINDOW || a11y_notice(object) ? -1 : find_bridge_item(list, object);
}

int a11y_notice_count(const BRIDGE_LIST& list) { return list.notices ? (int)list.notices->size() : 0; }

// Null tells that no such notice has been given, and callers below use it as that test. The
// pointer leads into the notices vector and holds only until that changes.
const std::string* a11y_notice_text(const BRIDGE_LIST& list, uint32_t object) {
  if (!a11y_notice(object) || object - A11Y_NOTICE >= (uint32_t)a11y_notice_count(list)) return nullptr;
  return &(*list.notices)[object - A11Y_NOTICE];
}

bool radio_group(const BRIDGE_ITEM& item) { return item.role == UI_SWITCH && (item.state & STATE_OPTIONS); }

// Whether a switch has a checked state is read from its description, which must be exactly "On" or
// "Off". With other words it is told as a push button with the choice in its name.
bool checkable_switch(const BRIDGE_ITEM& item) {
  return item.role == UI_SWITCH && !radio_group(item) && (item.description == "On" || item.description == "Off");
}

// Readers are given the chosen option in place of its radio group. With no option chosen, the
// focus stays on the group.
uint32_t a11y_focus_target(const BRIDGE_LIST& list, uint32_t focused_id) {
  const int i = focused_id ? find_bridge_item(list, focused_id) : -1;
  if (i < 0 || !radio_group(list.items[(size_t)i])) return focused_id;
  for (int k = list.child_first[(size_t)i]; k < list.child_first[(size_t)i + 1]; k++) {
    const BRIDGE_ITEM& option = list.items[(size_t)list.child_index[(size_t)k]];
    if (option.role == UI_OPTION && (option.state & 0x10)) return option.id;
  }
  return focused_id;
}

// A switch "Quality" described as "High" is named "Quality: High". One described as "On" keeps its
// plain name, as the checked state tells the rest.
std::string a11y_display_name(const BRIDGE_ITEM& item) {
  // A radio group is heard by its label; the option says what is chosen.
  if (item.role == UI_SWITCH && !item.description.empty() && !checkable_switch(item) && !radio_group(item))
    return item.name + ": " + item.description;
  return item.name;
}

std::string a11y_description(const BRIDGE_ITEM& item) {
  // A switch, slider, meter or box publishes its description as its value,
  // text or state; anything else would keep it from readers altogether (a
  // skill that cannot be used now, and why).
  const bool carried = item.role == UI_SWITCH || item.role == UI_SLIDER || item.role == UI_METER ||
                       item.role == UI_TEXT_BOX || item.role == UI_OPTION;
  if (carried || item.description.empty()) return item.text;
  if (item.text.empty()) return item.description;
  const char last = item.description.back();
  // A description that already ends a sentence gets just a space: "Locked" and "Needs a key" join
  // as "Locked. Needs a key", "Locked!" and the same text as "Locked! Needs a key".
  return item.description + (last == '.' || last == '!' || last == '?' || last == ':' ? " " : ". ") + item.text;
}

int a11y_child_count(const BRIDGE_LIST& list, uint32_t object) {
  if (object == A11Y_APP) return 1;
  if (object == A11Y_WINDOW) return (int)list.top.size();
  const int i = item_of(list, object);
  return i < 0 ? 0 : list.child_first[(size_t)i + 1] - list.child_first[(size_t)i];
}

bool a11y_child_at(const BRIDGE_LIST& list, uint32_t object, int64_t index, uint32_t* out) {
  // An unknown object has no children and fails here, so item_of below cannot give -1. On failure
  // out is left untouched.
  if (index < 0 || index >= a11y_child_count(list, object)) return false;
  if (object == A11Y_APP) {
    *out = A11Y_WINDOW;
  } else if (object == A11Y_WINDOW) {
    *out = list.items[(size_t)list.top[(size_t)index]].id;
  } else {
    const int i = item_of(list, object);
    *out = list.items[(size_t)list.child_index[(size_t)(list.child_first[(size_t)i] + index)]].id;
  }
  return true;
}

int a11y_index_in_parent(const BRIDGE_LIST& list, uint32_t object) {
  if (object == A11Y_APP) return -1;
  if (object == A11Y_WINDOW) return 0;
  // The window is the application's child 0, so notices count from 1. One that was not given has
  // no place and gets -1.
  if (a11y_notice(object)) return a11y_notice_text(list, object) ? 1 + (int)(object - A11Y_NOTICE) : -1;
  const int i = item_of(list, object);
  return i < 0 ? -1 : list.slot[(size_t)i];
}

uint32_t a11y_parent(const BRIDGE_LIST& list, uint32_t object) {
  if (object == A11Y_WINDOW || a11y_notice(object)) return A11Y_APP;
  const int i = item_of(list, object);
  const int p = i < 0 ? -1 : valid_parent(list, i);
  // Items without a valid parent hang under the window, in agreement with list.top; an id that is
  // not found gives the window too.
  return p < 0 ? A11Y_WINDOW : list.items[(size_t)p].id;
}

uint32_t a11y_role(const BRIDGE_LIST& list, uint32_t object) {
  if (object == A11Y_APP) return 75;
  if (object == A11Y_WINDOW) return 23;
  if (a11y_notice(object)) return 101;
  const int i = item_of(list, object);
  if (i < 0) return 67;
  const BRIDGE_ITEM& item = list.items[(size_t)i];
  // Indexed by UI role, with an unknown role at 0. A new UI role needs an entry here and a new
  // upper bound in the range test below. The special cases that follow have to come before the
  // lookup.
  static const uint32_t roles[] = {67, 16, 83, 29, 43, 43, 51, 37, 31, 32, 42, 27, 64, 79, 44};
  if (item.role < 1 || item.role > UI_OPTION) return 67;
  if (item.role == UI_SWITCH && checkable_switch(item)) return 7;
  // The panel around radio buttons whose name readers give as the group's.
  if (radio_group(item)) return 39;
  // A window without a name only holds others (a screen's frame around its
  // cards and pages): readers tell a dialog with every text in it, which
  // told those texts once more beside the named window within.
  if (item.role == UI_WINDOW && item.name.empty()) return 39;
  if (item.role == UI_ITEM && !item.focusable) return 39;
  // Its characters are never told; readers echo a typed one as hidden.
  if (item.role == UI_TEXT_BOX && (item.state & STATE_SECRET)) return 40;
  // A list of tabs is the page tab list readers walk tab by tab.
  if (item.role == UI_LIST && holds_tabs(list, i)) return 38;
  // A text a list holds is one of its items (a line of the story or the
  // chat): readers tell the loose labels of a window as the focus comes
  // into it, which told the lines shown once more each time.
  const int p = valid_parent(list, i);
  if (item.role == UI_TEXT && p >= 0 && list.items[(size_t)p].role == UI_LIST) return 32;
  return roles[item.role];
}

// Keeps pace with the numbers a11y_role can return: one added there without a case here is told as
// "unknown".
const char* a11y_role_word(uint32_t role) {
  switch (role) {
    case 7: return "check box";
    case 16: return "dialog";
    case 23: return "frame";
    case 27: return "image";
    case 29: return "label";
    case 31: return "list";
    case 32: return "list item";
    case 37: return "page tab";
    case 39: return "panel";
    case 40: return "password text";
    case 42: return "progress bar";
    case 43: return "push button";
    case 44: return "radio button";
    case 51: return "slider";
    case 38: return "page tab list";
    case 64: return "tool tip";
    case 75: return "application";
    case 79: return "entry";
    case 83: return "heading";
    case 101: return "notification";
    default: return "unknown";
  }
}

void a11y_state_set(const BRIDGE_LIST& list, uint32_t object, uint32_t focused_id, bool window_focused,
                    uint32_t out[2]) {
  // Cleared first, so an object that is not found, such as a notice not yet given, reports no
  // states at all.
  out[0] = out[1] = 0;
  if (object <= A11Y_WINDOW || a11y_notice_text(list, object)) {
    for (uint32_t s : {S_ENABLED, S_SENSITIVE, S_SHOWING, S_VISIBLE}) set_state(out, s);
    if (object == A11Y_WINDOW) {
      set_state(out, S_RESIZABLE);
      if (window_focused) set_state(out, S_ACTIVE);
    }
    return;
  }
  const int i = item_of(list, object);
  if (i < 0) return;
  const BRIDGE_ITEM& item = list.items[(size_t)i];
  set_state(out, S_SHOWING);
  set_state(out, S_VISIBLE);
  // An option is usable and takes the focus as its choice does.
  const int group = item.role == UI_OPTION ? valid_parent(list, i) : -1;
  const uint32_t group_state = group >= 0 ? list.items[(size_t)group].state : 0;
  const bool group_focusable = group >= 0 && list.items[(size_t)group].focusable;
  // Either one being disabled is enough: an option with state 0x10 in a group with state 8 gives
  // 0x18, and neither enabled nor sensitive is set.
  if (!((item.state | group_state) & 8)) {
    set_state(out, S_ENABLED);
    set_state(out, S_SENSITIVE);
  }
  // Text boxes and sliders count as focusable whatever their flag says. A radio group never does;
  // its options take that state from it.
  if (((item.focusable || item.role == UI_TEXT_BOX || item.role == UI_SLIDER) && !radio_group(item)) ||
      group_focusable)
    set_state(out, S_FOCUSABLE);
  // Compared with the id as passed in, so an option shows as focused only if its own id is given,
  // as a11y_focus_target returns it.
  if (focused_id != 0 && item.id == focused_id && window_focused) set_state(out, S_FOCUSED);
  // a11y_active_dialog names a single index, so at most one of the UI's windows is active at a
  // time.
  if (item.role == UI_WINDOW && window_focused && a11y_active_dialog(list, focused_id) == i) set_state(out, S_ACTIVE);
  if (checkable_switch(item)) {
    set_state(out, S_CHECKABLE);
    if (item.description == "On") set_state(out, S_CHECKED);
  }
  if (item.role == UI_OPTION) {
    set_state(out, S_CHECKABLE);
    if (item.state & 0x10) set_state(out, S_CHECKED);
  }
  if (item.role == UI_ITEM || item.role == UI_TAB || item.role == UI_OPTION) set_state(out, S_SELECTABLE);
  // A choice's chosen flag (two options, the first current) is its
  // options' to tell.
  if ((item.state & 0x10) && !radio_group(item)) set_state(out, S_SELECTED);
  if (item.role == UI_TEXT_BOX) {
    set_state(out, S_EDITABLE);
    set_state(out, S_SINGLE_LINE);
  }
}

// Turns pixels into points and shifts them by the window's position. With density 2 and the window
// at 100, an x of 31 becomes 15 and then 115; an x of -31 becomes -15 and then 85.
void a11y_item_extents(const BRIDGE_ITEM& item, const WINDOW_FACTS& window, int32_t out[4]) {
  // A density of zero, below zero or NaN fails the comparison and counts as 1, so the division is
  // always defined.
  const double d = window.density > 0 ? window.density : 1;
  // Quotients cut toward zero; sums saturate rather than wrap.
  auto points = [d](int32_t v) { return std::trunc((double)v / d); };
  out[0] = saturate32(window.x + points(item.x));
  out[1] = saturate32(window.y + points(item.y));
  out[2] = saturate32(points(item.w));
  out[3] = saturate32(points(item.h));
}

void a11y_extents(const BRIDGE_LIST& list, const WINDOW_FACTS& window, uint32_t object, int32_t out[4]) {
  const int i = item_of(list, object);
  if (i >= 0) return a11y_item_extents(list.items[(size_t)i], window, out);
  if (a11y_notice(object)) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  // The application, the window and ids that are not found all get the window's own rectangle.
  out[0] = window.x, out[1] = window.y, out[2] = window.w, out[3] = window.h;
}

// The names are string literals, so they outlive the call. At most four are written, because Value
// and Text belong to different roles; another interface means checking the size of out here and in
// a11y_has_interface.
int a11y_interfaces(const BRIDGE_LIST& list, uint32_t object, const char* out[5]) {
  int n = 0;
  out[n++] = "org.a11y.atspi.Accessible";
  if (object == A11Y_APP) {
    out[n++] = "org.a11y.atspi.Application";
    return n;
  }
  out[n++] = "org.a11y.atspi.Component";
  const int i = item_of(list, object);
  if (i < 0) return n;
  const BRIDGE_ITEM& item = list.items[(size_t)i];
  const int group = item.role == UI_OPTION ? valid_parent(list, i) : -1;
  // An option is acted on if its group is focusable, whatever its own flag. A slider is changed
  // through Value instead, and a radio group through its options.
  if ((item.focusable && item.role != UI_SLIDER && !radio_group(item)) ||
      (group >= 0 && list.items[(size_t)group].focusable))
    out[n++] = "org.a11y.atspi.Action";
  if (item.role == UI_SLIDER || item.role == UI_METER) out[n++] = "org.a11y.atspi.Value";
  if (item.role == UI_TEXT_BOX) out[n++] = "org.a11y.atspi.Text";
  return n;
}

bool a11y_has_interface(const BRIDGE_LIST& list, uint32_t object, const char* name) {
  const char* names[5];
  const int n = a11y_interfaces(list, object, names);
  for (int k = 0; k < n; k++)
    if (std::strcmp(names[k], name) == 0) return true;
  return false;
}

// Reads a range out of words: "45%" gives 45 of 100, "3 of 10" gives 3 of 10, "7/20" gives 7 of
// 20. A lone "2.5" becomes its own maximum, and a text without a number gives 0 of 1.
A11Y_VALUE a11y_value_of(const std::string& description) {
  const char* p = description.data();
  const char* end = p + description.size();
  while (p < end && !(*p >= '0' && *p <= '9') && *p != '-') p++;
  A11Y_VALUE v;
  // Moves p past the number, so the search for " of " or a slash sees only what follows it.
  v.current = read_decimal(p, end);
  v.minimum = 0;
  // At least 1, so the range is never empty.
  v.maximum = v.current > 1 ? v.current : 1;
  // A percent sign anywhere settles the maximum before " of " is looked for.
  if (description.find('%') != std::string::npos) {
    v.maximum = 100;
    return v;
  }
  const std::string_view rest(p, (size_t)(end - p));
  size_t at = rest.find(" of ");
  size_t skip = 4;
  if (at == std::string_view::npos) {
    at = rest.find('/');
    skip = 1;
  }
  if (at == std::string_view::npos) return v;
  const char* q = p + at + skip;
  while (q < end && *q == ' ') q++;
  const double top = read_decimal(q, end);
  // A missing or zero top keeps the maximum set above.
  if (top > 0) v.maximum = top;
  return v;
}

A11Y_VALUE a11y_value(const BRIDGE_ITEM& item) {
  if (!item.ranged) return a11y_value_of(item.description);
  // The braces fill A11Y_VALUE in the order of its fields: current, minimum, maximum.
  return {item.current, item.minimum, item.maximum};
}

// Without a range or with a step that is not positive, readers are told a step of 1.
double a11y_value_step(const BRIDGE_ITEM& item) { return item.ranged && item.step > 0 ? item.step : 1.0; }

std::string a11y_object_path(uint32_t object) {
  std::string path(PATH_PREFIX);
  if (object == A11Y_APP) return path + "root";
  if (object == A11Y_WINDOW) return path + "window";
  // The first notice carries no number, the next is "notice1"; a11y_object_of_path reads them back
  // by the same rule.
  if (object == A11Y_NOTICE) return path + "notice";
  if (a11y_notice(object)) return path + "notice" + std::to_string(object - A11Y_NOTICE);
  // A 32-bit number has at most ten digits, so the conversion cannot run out of room.
  char digits[16];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, object);
  return path.append(digits, r.ptr);
}

// Undoes a11y_object_path, but takes only objects that exist at present: an item must be in the
// list and a notice must have been given. out is written on success alone.
bool a11y_object_of_path(const BRIDGE_LIST& list, const char* path, uint32_t* out) {
  if (!path || std::strncmp(path, PATH_PREFIX, PREFIX_LENGTH) != 0) return false;
  const char* rest = path + PREFIX_LENGTH;
  if (std::strcmp(rest, "root") == 0) {
    *out = A11Y_APP;
    return true;
  }
  if (std::strcmp(rest, "window") == 0) {
    *out = A11Y_WINDOW;
    return true;
  }
  if (std::strncmp(rest, "notice", 6) == 0) {
    // "notice", then "notice1" and on: the notifications given so far.
    const char* digits = rest + 6;
    // Notice 0 is spelled without a digit, so "notice0" and forms like "notice01" are refused and
    // each notice has one path.
    if (*digits == '0') return false;
    uint32_t k = 0;
    // Stops as soon as k reaches the limit, so a long row of digits cannot overflow. Bare "notice"
    // leaves k at 0.
    for (; *digits >= '0' && *digits <= '9' && k < A11Y_NOTICES; digits++) k = k * 10 + (uint32_t)(*digits - '0');
    if (*digits || k >= A11Y_NOTICES || !a11y_notice_text(list, A11Y_NOTICE + k)) return false;
    *out = A11Y_NOTICE + k;
    return true;
  }
  if (!(*rest >= '0' && *rest <= '9')) return false;
  // Read without overflow: a number beyond 32 bits names nothing.
  uint64_t number = 0;
  for (; *rest >= '0' && *rest <= '9'; rest++) {
    number = number * 10 + (uint64_t)(*rest - '0');
    if (number > UINT32_MAX) return false;
  }
  // Also refuses numbers set aside for the application, the window and the notices, which have
  // paths of their own.
  if (item_of(list, (uint32_t)number) < 0) return false;
  *out = (uint32_t)number;
  return true;
}

}  // namespace y3d
