#include "ui/ui_access.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

#include "ui/ui_context.h"
#include "ui/ui_marks.h"

namespace y3d {

namespace {

constexpr uint32_t FNV_BASIS = 0x811C9DC5u, FNV_PRIME = 0x01000193u;

inline uint32_t fnv(uint32_t h, uint32_t v) { return (h ^ v) * FNV_PRIME; }

uint32_t fnv_bytes(uint32_t h, std::string_view s) {
  for (unsigned char b : s) h = fnv(h, b);
  return fnv(h, 0xFF);
}

// What is heard of a text: all of it, but of a line laid out only as far
// as it can show, that part.
std::string_view heard_words(const UI_CONTEXT& c, int element) {
  const std::string& text = c.elements[(size_t)element].text;
  const uint64_t shown = (size_t)element < c.text_measures.size() ? c.text_measures[(size_t)element].shown : UINT64_MAX;
  return std::string_view(text).substr(0, (size_t)std::min<uint64_t>(shown, text.size()));
}

inline bool focusable_role(int role) {
  return role == ROLE_BUTTON || role == ROLE_SWITCH || role == ROLE_SLIDER || role == ROLE_TAB || role == ROLE_ITEM ||
         role == ROLE_TEXT_BOX;
}

// Truncated toward zero, saturating, so no rectangle can overflow the cast.
inline uint32_t trunc_px(float v) {
  if (!(v > -2e9f)) v = v != v ? 0 : -2e9f;
  if (v > 2e9f) v = 2e9f;
  return (uint32_t)(int32_t)v;
}

void intersect(const float* a, const float* b, float* out) {
  float x0 = std::max(a[0], b[0]), y0 = std::max(a[1], b[1]);
  float x1 = std::min(a[0] + a[2], b[0] + b[2]), y1 = std::min(a[1] + a[3], b[1] + b[3]);
  out[0] = x0, out[1] = y0, out[2] = x1 - x0, out[3] = y1 - y0;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 'A' && x <= 'Z') x = (unsigned char)(x + 32);
    if (y >= 'A' && y <= 'Z') y = (unsigned char)(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Whether a text inside an item says anything: a letter or digit, or a
// character beyond ASCII other than the marks (arrows, bullets, crosses)
// whose UTF-8 starts with 0xE2.
bool says_something(std::string_view t) {
  for (size_t i = 0; i < t.size(); i++) {
    unsigned char b = (unsigned char)t[i];
    if (b < 0x80) {
      if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
      continue;
    }
    if (b != 0xE2) return true;
    for (int k = 0; k < 2 && i + 1 < t.size() && ((unsigned char)t[i + 1] & 0xC0) == 0x80; k++) i++;
  }
  return false;
}

ACCESS_ITEM& append_item(UI_CONTEXT& c, int* out_index) {
  if (c.access_count == (int)c.access.size()) c.access.emplace_back();
  *out_index = c.access_count++;
  return c.access[(size_t)*out_index];
}

uint32_t parent_id(const UI_CONTEXT& c, int parent) { return parent < 0 ? 0 : c.access[(size_t)parent].id; }

// A text's id, kept with its words while they and its parent's id hold.
uint32_t text_id(UI_CONTEXT& c, int element, uint32_t parent) {
  TEXT_MEASURE* tm = (size_t)element < c.text_measures.size() ? &c.text_measures[(size_t)element] : nullptr;
  if (tm && tm->access_kept && tm->access_parent == parent) return tm->access_id;
  const uint32_t id = fnv_bytes(fnv(fnv(FNV_BASIS, parent), ROLE_TEXT), heard_words(c, element));
  if (tm) {
    tm->access_kept = true;
    tm->access_parent = parent;
    tm->access_id = id;
  }
  return id;
}

// An id not given yet this frame: the base, or the base mixed with the
// first count that is free.
uint32_t free_id(UI_CONTEXT& c, uint32_t base) {
  uint32_t id = base;
  for (uint32_t k = 1; c.access_used.count(id); k++) id = fnv(base, k);
  c.access_used.insert(id);
  return id;
}

// A text's id: its words' while they were on screen the frame before (a
// line that moves keeps it); outside lists, whose lines come and go, new
// words in the place of other words under the same parent take the id
// those had (a countdown keeps its object).
uint32_t stable_text_id(UI_CONTEXT& c, uint32_t words_id, uint32_t parent, bool in_list) {
  const uint32_t place = c.access_text_count[parent]++;
  const uint64_t key = (uint64_t)parent << 32 | place;
  uint32_t base = words_id;
  if (!in_list && !c.access_used_last.count(words_id)) {
    const auto was = c.access_slots_last.find(key);
    if (was != c.access_slots_last.end() && !c.access_used.count(was->second)) base = was->second;
  }
  const uint32_t id = free_id(c, base);
  c.access_slots[key] = id;
  return id;
}

// holder: the id of the element nearest above the text inside its parent
// item, 0 for none. In a list it tells equal lines apart, each by its own
// row, so that a line scrolled away leaves no id for an equal newer one
// to take (a reader would not hear the newer one come).
void add_text(UI_CONTEXT& c, int element, const float* cut, int parent, int owner, uint32_t holder) {
  const std::string_view words = heard_words(c, element);
  if (owner < 0) {
    int index;
    const bool in_list = parent >= 0 && c.access[(size_t)parent].role == ROLE_LIST;
    const uint32_t words_parent = in_list && holder ? fnv(parent_id(c, parent), holder) : parent_id(c, parent);
    const uint32_t id = stable_text_id(c, text_id(c, element, words_parent), parent_id(c, parent), in_list);
    ACCESS_ITEM& item = append_item(c, &index);
    item.id = id;
    item.role = ROLE_TEXT;
    item.state = 0;
    item.parent = parent;
    std::copy(cut, cut + 4, item.rect);
    item.focusable = 0;
    item.name.assign(words);
    item.description.clear();
    item.text.clear();
    return;
  }
  ACCESS_ITEM& o = c.access[(size_t)owner];
  if (o.role == ROLE_SWITCH || equal_ignoring_case(words, o.name) || equal_ignoring_case(words, o.description) ||
      !says_something(words))
    return;
  if (!o.text.empty()) o.text += ' ';
  o.text += words;
}

int add_container(UI_CONTEXT& c, int element, const float* cut, int parent) {
  const ELEMENT& e = c.elements[(size_t)element];
  const STYLE& st = e.style;
  int index;
  ACCESS_ITEM& item = append_item(c, &index);
  item.role = st.role;
  item.parent = parent;
  std::copy(cut, cut + 4, item.rect);
  item.name = e.name;
  item.description = e.description;
  item.text.clear();
  item.state = 0;
  item.focusable = 0;
  if (e.id) {
    item.id = e.id;
    c.access_used.insert(e.id);
    const ELEMENT_STATE* kept =
        (size_t)element < c.drawn_state.size() ? c.drawn_state[(size_t)element] : ui_find_state(e.id);
    const uint32_t flags = kept ? kept->flags : 0;
    item.state = flags & (UI_DISABLED | UI_CHOSEN);
    const bool unreached = (flags & UI_DISABLED) && !st.focus_when_disabled;
    if (!unreached && ((c.focused == e.id && c.focus_shown) || c.edited == e.id)) item.state |= UI_FOCUSED;
    // Every drawn container with a role is in the hit list. An element
    // that never takes focus from assistive technology is not offered.
    item.focusable = focusable_role(st.role) && !unreached && !st.no_key_focus;
  } else {
    const uint32_t h = fnv_bytes(fnv(fnv(FNV_BASIS, parent_id(c, parent)), (uint32_t)st.role), e.name);
    item.id = free_id(c, fnv(h, c.access_seen[h]++));
  }
  if (st.chosen) item.state |= UI_CHOSEN;
  item.ranged = false;
  if (e.id) {
    const auto mark = c.access_marks.find(e.id);
    if (mark != c.access_marks.end()) item.state |= mark->second;
    const auto range = st.role == ROLE_SLIDER ? c.access_ranges.find(e.id) : c.access_ranges.end();
    if (range != c.access_ranges.end()) {
      item.ranged = true;
      item.range = range->second;
    }
  }
  return index;
}

// parent: the item the subtree hangs under; owner: the item that takes
// the subtree's texts (-1: they stand as items of their own); holder: the
// nearest element id below the parent item, 0 for none.
void walk(UI_CONTEXT& c, int index, int parent, int owner, const float* clip_in, uint32_t holder) {
  const ELEMENT& e = c.elements[(size_t)index];
  if (e.kind == 2) return;
  const float whole[4] = {0, 0, c.width, c.height};
  const float* clip = (e.kind == 0 && e.style.floating) ? whole : clip_in;
  const float r[4] = {e.x, e.y, round_px(e.w), round_px(e.h)};
  float cut[4];
  intersect(r, clip, cut);
  const bool visible = cut[2] > 0 && cut[3] > 0;
  if (e.kind == 1) {
    if (visible && !e.text.empty()) add_text(c, index, cut, parent, owner, holder);
    return;
  }
  if (e.style.role != ROLE_NONE) {
    if (!visible) return;
    // A bare window with no name only stops the pointer (a veil under a
    // list): a reader would find an empty, nameless window in it.
    if (e.style.role == ROLE_WINDOW && e.first_child < 0 && e.name.empty()) return;
    parent = add_container(c, index, cut, parent);
    owner = (e.style.role == ROLE_WINDOW || e.style.role == ROLE_LIST) ? -1 : parent;
    holder = 0;
  } else if (e.id) {
    holder = e.id;
  }
  const float* child_clip = e.style.clip ? cut : clip;
  for (int ch = e.first_child; ch >= 0; ch = c.elements[(size_t)ch].next_sibling)
    walk(c, ch, parent, owner, child_clip, holder);
}

bool same_range(const ACCESS_ITEM& a, const ACCESS_ITEM& b) {
  if (a.ranged != b.ranged) return false;
  return !a.ranged || (a.range.minimum == b.range.minimum && a.range.maximum == b.range.maximum &&
                       a.range.current == b.range.current && a.range.step == b.range.step);
}

bool same_item(const ACCESS_ITEM& a, const ACCESS_ITEM& b) {
  return a.id == b.id && a.role == b.role && a.state == b.state && a.parent == b.parent &&
         a.focusable == b.focusable && std::memcmp(a.rect, b.rect, sizeof a.rect) == 0 && a.name == b.name &&
         a.description == b.description && a.text == b.text && same_range(a, b);
}

uint32_t fnv_double(uint32_t h, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return fnv(fnv(h, (uint32_t)bits), (uint32_t)(bits >> 32));
}

uint32_t signature(const UI_CONTEXT& c) {
  uint32_t h = FNV_BASIS;
  for (int i = 0; i < c.access_count; i++) {
    const ACCESS_ITEM& item = c.access[(size_t)i];
    h = fnv(h, item.id);
    h = fnv(h, (uint32_t)item.role);
    h = fnv(h, item.state);
    h = fnv(h, (uint32_t)(item.parent + 1));
    h = fnv(h, item.focusable);
    for (float v : item.rect) h = fnv(h, trunc_px(v));
    h = fnv_bytes(h, item.name);
    h = fnv_bytes(h, item.description);
    h = fnv_bytes(h, item.text);
    // Only a range given changes the signature, so lists without one sign
    // as they always did.
    if (item.ranged)
      for (double v : {item.range.minimum, item.range.maximum, item.range.current, item.range.step})
        h = fnv_double(h, v);
  }
  return h;
}

}  // namespace

void ui_build_access_list(UI_CONTEXT& c) {
  // The last frame's list is kept aside: when the new one is the same item
  // for item, so is its signature, and the hashing is skipped.
  c.access.swap(c.access_last);
  c.access_last_count = c.access_count;
  c.access_count = 0;
  c.access_seen.clear();
  c.access_text_count.clear();
  c.access_slots.swap(c.access_slots_last);
  c.access_slots.clear();
  c.access_used.swap(c.access_used_last);
  c.access_used.clear();
  if (c.access_skipped) {
    c.access_signature = FNV_BASIS;
    c.access_marks.clear();
    c.access_ranges.clear();
    return;
  }
  if (c.count > 0) {
    const float whole[4] = {0, 0, c.width, c.height};
    walk(c, 0, -1, -1, whole, 0);
  }
  c.access_marks.clear();
  c.access_ranges.clear();
  int window = -1;
  bool same = c.access_count == c.access_last_count;
  for (int i = 0; i < c.access_count; i++) {
    ACCESS_ITEM& item = c.access[(size_t)i];
    if (item.name.empty() && !item.text.empty()) item.name.swap(item.text);
    if (item.role == ROLE_WINDOW) window = i;
    same = same && same_item(item, c.access_last[(size_t)i]);
  }
  if (!same) c.access_signature = signature(c);

  // The window on top is told as it opens or takes a new name, not each
  // time it comes on top again because a later one closed. A steady list
  // leaves the record of told windows alone.
  std::unordered_map<UI_ID, std::string>& told = c.told_windows;
  size_t kept = 0;
  for (int i = 0; i < c.access_count; i++) {
    const ACCESS_ITEM& item = c.access[(size_t)i];
    const auto was = item.role == ROLE_WINDOW ? told.find(item.id) : told.end();
    kept += was != told.end() && was->second == item.name;
  }
  for (auto it = told.begin(); kept != told.size() && it != told.end();) {
    bool still = false;
    for (int i = 0; i < c.access_count && !still; i++) {
      const ACCESS_ITEM& item = c.access[(size_t)i];
      still = item.role == ROLE_WINDOW && item.id == it->first && item.name == it->second;
    }
    it = still ? std::next(it) : told.erase(it);
  }
  if (window >= 0) {
    const ACCESS_ITEM& top = c.access[(size_t)window];
    const auto [at, fresh] = told.try_emplace(top.id);
    if (fresh) at->second = top.name;
    if (fresh && !top.name.empty()) ui_announce(top.name.c_str());
  }
}

int ui_access_count() { return ui_context().access_count; }

const ACCESS_ITEM& ui_access_item(int index) {
  static const ACCESS_ITEM* empty = new ACCESS_ITEM{0, 0, 0, -1, {0, 0, 0, 0}, 0, {}, {}, {}, false, {}};
  const UI_CONTEXT& c = ui_context();
  if (index < 0 || index >= c.access_count) return *empty;
  return c.access[(size_t)index];
}

void ui_access_pixel_rect(const ACCESS_ITEM& item, int32_t out[4]) {
  // Rectangles are cut to the target, so they fit an int; NaN and what lies
  // beyond count as 0.
  for (int i = 0; i < 4; i++) out[i] = item.rect[i] > -2e9f && item.rect[i] < 2e9f ? (int32_t)item.rect[i] : 0;
}

uint32_t ui_access_signature() { return ui_context().access_signature; }

std::string ui_access_speech(int index) {
  static const char* const words[] = {"",       "window", "heading", "",      "button", "switch", "slider",
                                      "tab",    "list",   "",        "meter", "picture", "",      "box to type in",
                                      "radio button"};
  const ACCESS_ITEM& item = ui_access_item(index);
  std::string line;
  auto add = [&line](const std::string& part) {
    if (part.empty()) return;
    if (!line.empty()) line += ", ";
    line += part;
  };
  add(item.name);
  if (item.role > 0 && item.role < (int)(sizeof words / sizeof words[0])) add(words[item.role]);
  add(item.description);
  if (item.state & UI_CHOSEN) add("chosen");
  if (item.state & UI_DISABLED) add("not to be used now");
  add(item.text);
  return line;
}

// ---- Requests from assistive technology ----

namespace {

// The hit index of a focusable id, focus shown on it and scrolled into
// view; -1 when the request is to be ignored.
int take_focus(UI_ID id) {
  UI_CONTEXT& c = ui_context();
  const int i = ui_find_hit(c, id);
  if (i < 0 || !ui_focusable(i)) return -1;
  c.input_arrived = true;
  c.keys_last = true;
  c.pointer_last = false;
  c.focus_shown = true;
  // A reader moves the focus for the player to hear, not to ask for the
  // interface's keys.
  c.focus_by_keys = false;
  c.focus_placed = false;
  c.focused = id;
  ui_scroll_into_view(c, i);
  return i;
}

}  // namespace

void ui_focus_id(UI_ID id) { take_focus(id); }

namespace {

// An option of the last frame's list under a choice that can take focus:
// the choice takes it and is clicked on the option, which it then picks as
// it would a pointer's click there.
void pick_option(UI_CONTEXT& c, UI_ID id) {
  for (int k = 0; k < c.access_count; k++) {
    const ACCESS_ITEM& item = c.access[(size_t)k];
    if (item.id != id || item.role != ROLE_OPTION) continue;
    if (item.parent < 0 || item.parent >= c.access_count) return;
    const UI_ID choice = c.access[(size_t)item.parent].id;
    const ELEMENT_STATE* at = ui_find_state(id);
    if (!at || take_focus(choice) < 0) return;
    c.clicked = choice;
    c.click_pointer = true;
    c.click_x = at->rect[0] + at->rect[2] / 2;
    c.click_y = at->rect[1] + at->rect[3] / 2;
    return;
  }
}

}  // namespace

void ui_activate_id(UI_ID id) {
  UI_CONTEXT& c = ui_context();
  const int i = take_focus(id);
  if (i < 0) {
    pick_option(c, id);
    return;
  }
  if (c.hits[(size_t)i].role == ROLE_TEXT_BOX) {
    ui_begin_editing(c, id, false);
    return;
  }
  // Reached while disabled: focused, never pressed.
  const ELEMENT_STATE* kept = ui_find_state(id);
  if (kept && (kept->flags & UI_DISABLED)) return;
  c.clicked = id;
  c.click_pointer = false;
}

void ui_step_id(UI_ID id, int direction) {
  if (direction == 0 || take_focus(id) < 0) return;
  UI_CONTEXT& c = ui_context();
  c.step_id = id;
  c.step_value = direction < 0 ? -1 : 1;
}

// ---- Announcements ----

void ui_announce(const char* text) {
  if (!text || !*text) return;
  std::vector<std::string>& queue = ui_context().announcements;
  if (queue.size() >= 16) queue.erase(queue.begin());
  queue.emplace_back(text);
}

bool ui_take_announcement(std::string* out_text) {
  std::vector<std::string>& queue = ui_context().announcements;
  if (queue.empty()) return false;
  if (out_text) *out_text = std::move(queue.front());
  queue.erase(queue.begin());
  return true;
}

void ui_skip_access_list(bool skip) { ui_context().access_skipped = skip; }

void ui_mark_live(UI_ID id) {
  if (id) ui_context().access_marks[id] |= ACCESS_LIVE;
}

void ui_mark_secret(UI_ID id) {
  if (id) ui_context().access_marks[id] |= ACCESS_SECRET;
}

void ui_mark_options(UI_ID id) {
  if (id) ui_context().access_marks[id] |= ACCESS_OPTIONS;
}

void ui_mark_range(UI_ID id, const ACCESS_RANGE& range) {
  const bool finite = std::isfinite(range.minimum) && std::isfinite(range.maximum) && std::isfinite(range.current) &&
                      std::isfinite(range.step);
  if (!id || !finite || range.minimum > range.maximum || range.step < 0) return;
  ui_context().access_ranges[id] = range;
}

}  // namespace y3d
