/*
 * Works out what a screen reader must be told when the item list, the focus or the window changes.
 * diff_bridge_lists compares two lists and writes neutral records, which item_events turns into
 * AT-SPI bus events and live_additions reads again for the new lines of live lists. Some records
 * point at names inside the fresh list, so that list must stay alive and unchanged until
 * item_events has copied them. Focus, window and dialog changes go another way: they are found by
 * comparing the tree with what BRIDGE_STATE says was last told.
 */
#include "a11y/a11y_events.h"

#include <cstdint>

#include "a11y/a11y_bus.h"
#include "ui/ui_access.h"

namespace y3d {

namespace {

const char OBJECT_EVENT[] = "org.a11y.atspi.Event.Object";
constexpr int32_t UI_SWITCH = 5, UI_SLIDER = 6, UI_METER = 10, UI_TEXT_BOX = 13, UI_OPTION = 14;
constexpr uint32_t STATE_LIVE = 0x40;

// child and text have no default in the struct, so they are set here for every kind. The returned
// reference goes stale with the next add, since the vector may move its elements. detail is kept
// as a bare pointer, so pass literals.
A11Y_EVENT& add(std::vector<A11Y_EVENT>& out, uint32_t object, A11Y_EVENT_KIND kind, const char* detail,
                int32_t detail1) {
  A11Y_EVENT& e = out.emplace_back();
  e.object = object;
  e.kind = kind;
  e.detail = detail;
  e.detail1 = detail1;
  e.child = 0;
  e.text = nullptr;
  return e;
}

// Tells whether the name a reader hears is built from the item or is simply item.name. compare
// relies on it to choose between an owned copy and a pointer into the list.
bool composes_name(const BRIDGE_ITEM& item) {
  return item.role == UI_SWITCH && !item.description.empty() && !checkable_switch(item) && !radio_group(item);
}

// The built names are compared as soon as either side composes, so an item that starts or stops
// composing is judged by what is heard, not by its raw name.
bool same_display_name(const BRIDGE_ITEM& a, const BRIDGE_ITEM& b) {
  if (!composes_name(a) && !composes_name(b)) return a.name == b.name;
  return a11y_display_name(a) == a11y_display_name(b);
}

// Event fields are 32 bits wide, so a longer count stops at INT32_MAX instead of wrapping
// negative.
int32_t count32(const std::string& text) {
  const int64_t n = utf8_count(text);
  return n > INT32_MAX ? INT32_MAX : (int32_t)n;
}

// A box's text told as readers follow typing: what went, what came, where
// the caret is. A secret box's text is its dots, so only dots are told.
void text_events(uint32_t id, const std::string& was, const std::string& now, std::vector<A11Y_EVENT>& out) {
  // The shared start is found in bytes, then moved back to the start of a character. From "é" (C3
  // A9) to "è" (C3 A8) one byte matches, but head returns to 0, so whole characters are told.
  size_t head = 0;
  while (head < was.size() && head < now.size() && was[head] == now[head]) head++;
  while (head > 0 && (now[head] & 0xC0) == 0x80) head--;
  // The tail may only use bytes the head left over in both strings, or a repeated letter would
  // count twice: "aa" to "aaa" has head 2 and tail 0, which gives one "a" inserted at 2.
  size_t tail = 0;
  while (tail < was.size() - head && tail < now.size() - head &&
         was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
    tail++;
  while (tail > 0 && (now[now.size() - tail] & 0xC0) == 0x80) tail--;
  // Offsets and counts are in characters. "cat" to "cart" has head 2 and tail 1, so "r" is
  // inserted at 2 with count 1 and the caret is told at 4.
  const int32_t at = count32(now.substr(0, head));
  const std::string gone = was.substr(head, was.size() - head - tail);
  const std::string came = now.substr(head, now.size() - head - tail);
  // The deletion is told before the insertion because both use the same offset, which fits the
  // text only in that order.
  if (!gone.empty()) {
    A11Y_EVENT& e = add(out, id, EVENT_TEXT, "delete", at);
    e.detail2 = count32(gone);
    e.owned = gone;
  }
  if (!came.empty()) {
    A11Y_EVENT& e = add(out, id, EVENT_TEXT, "insert", at);
    e.detail2 = count32(came);
    e.owned = came;
  }
  // The caret is told at the end of the new text, the same place the CaretOffset property answers.
  add(out, id, EVENT_CARET, "", count32(now));
}

// Both items carry the same id. Plain names and values are passed as pointers into now, so now
// must be the element in the fresh list and not a copy.
void compare(const BRIDGE_ITEM& was, const BRIDGE_ITEM& now, std::vector<A11Y_EVENT>& out) {
  const uint32_t id = now.id;
  if (!same_display_name(was, now)) {
    A11Y_EVENT& e = add(out, id, EVENT_PROPERTY, "accessible-name", 0);
    if (composes_name(now))
      e.owned = a11y_display_name(now);
    else
      e.text = &now.name;
  }
  // The spoken description is built only when one of these two fields changed, and it is told only
  // when the built words differ.
  if (was.text != now.text || was.description != now.description) {
    std::string told = a11y_description(now);
    if (told != a11y_description(was)) add(out, id, EVENT_PROPERTY, "accessible-description", 0).owned = std::move(told);
  }
  // Both roles must be text boxes: an id that was something else before had no typed text that
  // could be told as deleted.
  if (was.description != now.description && now.role == UI_TEXT_BOX && was.role == UI_TEXT_BOX)
    text_events(id, was.description, now.description, out);
  if (was.description != now.description && (now.role == UI_METER || now.role == UI_SLIDER))
    add(out, id, EVENT_PROPERTY, "accessible-value", 0).text = &now.description;
  // The exclusive or leaves only bits that flipped. Bit 8 means disabled, so the told value is its
  // opposite: state 8 going to 0 sends enabled 1 and sensitive 1.
  if ((was.state ^ now.state) & 8) {
    const int32_t enabled = (now.state & 8) ? 0 : 1;
    add(out, id, EVENT_STATE, "enabled", enabled);
    add(out, id, EVENT_STATE, "sensitive", enabled);
  }
  if (((was.state ^ now.state) & 0x10) && !radio_group(now))
    add(out, id, EVENT_STATE, "selected", (now.state & 0x10) ? 1 : 0);
  // An option is checked while chosen, as a radio button is.
  if (now.role == UI_OPTION && was.role == UI_OPTION && ((was.state ^ now.state) & 0x10))
    add(out, id, EVENT_STATE, "checked", (now.state & 0x10) ? 1 : 0);
  // A checkable switch keeps its setting in the description, and exactly "On" counts as checked.
  if (checkable_switch(now) && was.description != now.description)
    add(out, id, EVENT_STATE, "checked", now.description == "On" ? 1 : 0);
}

}  // namespace

void diff_bridge_lists(const BRIDGE_LIST& old, const BRIDGE_LIST& fresh, std::vector<A11Y_EVENT>& out) {
  for (size_t i = 0; i < old.items.size(); i++) {
    const BRIDGE_ITEM& was = old.items[i];
    const int j = find_bridge_item(fresh, was.id);
    if (j >= 0) {
      compare(was, fresh.items[(size_t)j], out);
      continue;
    }
    // The parent is looked up in the old list, as the fresh one no longer has the item. The index
    // -1 also marks a removal for added_in and live_additions, which take 0 and up as additions.
    add(out, was.id, EVENT_STATE, "defunct", 1);
    const int p = valid_parent(old, (int)i);
    add(out, p < 0 ? A11Y_WINDOW : old.items[(size_t)p].id, EVENT_CHILDREN, "remove", -1).child = was.id;
  }
  // Additions follow after the whole old list is done, with their index taken from the fresh list,
  // where they now stand.
  for (size_t j = 0; j < fresh.items.size(); j++) {
    const BRIDGE_ITEM& now = fresh.items[j];
    if (find_bridge_item(old, now.id) >= 0) continue;
    const int p = valid_parent(fresh, (int)j);
    add(out, p < 0 ? A11Y_WINDOW : fresh.items[(size_t)p].id, EVENT_CHILDREN, "add",
        a11y_index_in_parent(fresh, now.id))
        .child = now.id;
  }
}

namespace {

// The nearest item at or above i marked live; -1 outside live lists.
int live_container(const BRIDGE_LIST& list, int i) {
  // The step limit ends the climb even if parent links form a loop.
  for (int steps = 0; i >= 0 && steps <= (int)list.items.size(); i = valid_parent(list, i), steps++)
    if (list.items[(size_t)i].state & STATE_LIVE) return i;
  return -1;
}

bool added_in(const std::vector<A11Y_EVENT>& diff, uint32_t id) {
  for (const A11Y_EVENT& e : diff)
    if (e.kind == EVENT_CHILDREN && e.detail1 >= 0 && e.child == id) return true;
  return false;
}

}  // namespace

std::string live_additions(const BRIDGE_LIST& old, const BRIDGE_LIST& fresh, const std::vector<A11Y_EVENT>& diff) {
  std::string said;
  for (const A11Y_EVENT& e : diff) {
    // Additions only: a text changing in place is a countdown or a value,
    // which a reader would otherwise hear every second.
    if (e.kind != EVENT_CHILDREN || e.detail1 < 0) continue;
    const int i = find_bridge_item(fresh, e.child);
    const int live = i < 0 ? -1 : live_container(fresh, i);
    // The live container must have been in the old list as well. A new item that is itself live is
    // its own container, so it is left out here.
    if (live < 0 || find_bridge_item(old, fresh.items[(size_t)live].id) < 0) continue;
    const std::string name = a11y_display_name(fresh.items[(size_t)i]);
    if (name.empty()) continue;
    // A line's words are told once: by the topmost new item that names them.
    bool covered = false;
    // Looks at the ancestors below the live container. If a new row "Ana: hi" holds a new label
    // "hi", the row is read and the label is skipped.
    for (int p = valid_parent(fresh, i); p >= 0 && p != live && !covered; p = valid_parent(fresh, p))
      covered = added_in(diff, fresh.items[(size_t)p].id) && !fresh.items[(size_t)p].name.empty();
    if (covered) continue;
    if (!said.empty()) said += '\n';
    said += name;
  }
  return said;
}

namespace {

// Callers add kind and payload through the returned reference, which must not be used once another
// event has been appended.
OUT_EVENT& out_event(std::vector<OUT_EVENT>& out, uint32_t object, const char* interface, const char* member,
                     const char* detail, int32_t detail1) {
  OUT_EVENT& e = out.emplace_back();
  e.object = object;
  e.interface = interface;
  e.member = member;
  e.detail = detail;
  e.detail1 = detail1;
  return e;
}

void state_event(std::vector<OUT_EVENT>& out, uint32_t object, const char* detail, int32_t detail1) {
  out_event(out, object, OBJECT_EVENT, "StateChanged", detail, detail1);
}

}  // namespace

void item_events(const std::vector<A11Y_EVENT>& diff, std::vector<OUT_EVENT>& out) {
  for (const A11Y_EVENT& e : diff) {
    switch (e.kind) {
      case EVENT_STATE:
        state_event(out, e.object, e.detail, e.detail1);
        break;
      case EVENT_CHILDREN: {
        OUT_EVENT& o = out_event(out, e.object, OBJECT_EVENT, "ChildrenChanged", e.detail, e.detail1);
        o.kind = VARIANT_REF;
        o.child = e.child;
        break;
      }
      case EVENT_PROPERTY: {
        OUT_EVENT& o = out_event(out, e.object, OBJECT_EVENT, "PropertyChange", e.detail, 0);
        o.kind = VARIANT_TEXT;
        // The words are copied here, so the bus event no longer depends on the fresh list.
        o.text = e.text ? *e.text : e.owned;
        break;
      }
      case EVENT_TEXT: {
        OUT_EVENT& o = out_event(out, e.object, OBJECT_EVENT, "TextChanged", e.detail, e.detail1);
        o.detail2 = e.detail2;
        o.kind = VARIANT_TEXT;
        o.text = e.owned;
        break;
      }
      case EVENT_CARET:
        out_event(out, e.object, OBJECT_EVENT, "TextCaretMoved", "", e.detail1);
        break;
    }
  }
}

void window_and_focus_events(BRIDGE_STATE& s, const A11Y_TREE& tree, std::vector<OUT_EVENT>& out) {
  const bool active = tree.window.focused;
  if (active != s.window_active) {
    s.window_active = active;
    OUT_EVENT& e = out_event(out, A11Y_WINDOW, "org.a11y.atspi.Event.Window", active ? "Activate" : "Deactivate",
                             "", 0);
    e.kind = VARIANT_TEXT;
    e.text = "Yorvane";
    state_event(out, A11Y_WINDOW, "active", active ? 1 : 0);
    // Activation tells the focus again.
    if (active) s.last_focus = 0;
  }
  const BRIDGE_LIST& list = *tree.list;
  const uint32_t f = tree.focused;
  // Activation has set last_focus to 0, so an unchanged focus enters here too and is told again,
  // without a "focused" 0 first.
  if (f != s.last_focus) {
    if (s.last_focus != 0 && find_bridge_item(list, s.last_focus) >= 0) state_event(out, s.last_focus, "focused", 0);
    s.last_focus = f;
    // Stays false while the window is inactive or the item is missing, so a later call tries
    // again.
    s.focus_told = false;
  }
  // A focus on an element that is not in the list yet (one scrolled into
  // view this frame) is told once it is: a player's focus is always told.
  if (!s.focus_told && active && f != 0 && find_bridge_item(list, f) >= 0) {
    out_event(out, f, "org.a11y.atspi.Event.Focus", "Focus", "", 0);
    state_event(out, f, "focused", 1);
    s.focus_told = true;
  }
  // The window item around the focus is the active dialog while the window
  // has the input focus; readers call any other one unfocused.
  const int d = active ? a11y_active_dialog(list, f) : -1;
  const uint32_t dialog = d < 0 ? 0 : list.items[(size_t)d].id;
  // The old dialog is ended before the new one starts: from 7 to 9 sends active 0 for 7, then
  // active 1 for 9, and nothing more until it changes.
  if (dialog != s.active_dialog) {
    if (s.active_dialog != 0 && find_bridge_item(list, s.active_dialog) >= 0)
      state_event(out, s.active_dialog, "active", 0);
    if (dialog != 0) state_event(out, dialog, "active", 1);
    s.active_dialog = dialog;
  }
}

// The name goes out before "showing", so a reader already has the words when the notice appears.
void notice_events(uint32_t notice, const std::string& text, std::vector<OUT_EVENT>& out) {
  OUT_EVENT& named = out_event(out, notice, OBJECT_EVENT, "PropertyChange", "accessible-name", 0);
  named.kind = VARIANT_TEXT;
  named.text = text;
  // Readers speak a notification as it shows.
  state_event(out, notice, "showing", 1);
}

// The queue is emptied even when keep is false, or old announcements would be spoken later. The
// result joins the kept texts with newlines: "Saved" and "Done" give two lines.
std::string announcement_events(bool keep, const A11Y_TREE& tree, std::vector<OUT_EVENT>& out) {
  const BRIDGE_LIST& list = *tree.list;
  // The window around the focus: its name is heard with the focus.
  const int f = tree.window.focused ? find_bridge_item(list, tree.focused) : -1;
  // Climbs from the focus to the nearest item of role 1. A result of -1 means there is none, and
  // then no text is held back from the notice.
  int around = f;
  for (int steps = 0; around >= 0 && list.items[(size_t)around].role != 1 && steps <= (int)list.items.size(); steps++)
    around = valid_parent(list, around);
  std::string queued, notice;
  while (ui_take_announcement(&queued)) {
    if (!keep) continue;
    OUT_EVENT& e = out_event(out, A11Y_WINDOW, OBJECT_EVENT, "Announcement", "", 1);
    e.kind = VARIANT_TEXT;
    // D-Bus strings must be valid UTF-8 without a zero byte, so the text is cut at the first zero
    // and then mended before it is compared or sent.
    e.text.assign(queued.c_str());
    mend_utf8(e.text);
    // The Announcement event is already queued at this point; only the notice leaves out words
    // equal to the name of the window around the focus.
    if (around >= 0 && list.items[(size_t)around].name == e.text) continue;
    if (!notice.empty()) notice += '\n';
    notice += e.text;
  }
  return notice;
}

}  // namespace y3d
