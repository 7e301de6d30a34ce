#include "ui/ui_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/ui_context.h"
#include "ui/ui_frame.h"

namespace y3d {

namespace {

inline bool focusable_role(int role) {
  return role == 4 || role == 5 || role == 6 || role == 7 || role == 9 || role == 13;
}

inline bool contains(const HIT_ITEM& h, float x, float y) {
  return !h.hidden && h.clipped[0] <= x && x < h.clipped[0] + h.clipped[2] && h.clipped[1] <= y &&
         y < h.clipped[1] + h.clipped[3];
}

inline bool disabled(UI_ID id) {
  const ELEMENT_STATE* st = id ? ui_find_state(id) : nullptr;
  return st && (st->flags & UI_DISABLED);
}

void judge_queued(UI_CONTEXT& c, const INPUT_EVENT& e);

void push(const INPUT_EVENT& e) {
  UI_CONTEXT& c = ui_context();
  c.input_arrived = true;
  judge_queued(c, e);
  c.queue.push_back(e);
}

INPUT_EVENT pointer_event(int kind, bool touch, float x, float y) {
  INPUT_EVENT e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.touch = touch;
  return e;
}

// ---- Scrolling ----

void scroll_by(UI_ID id, float units) {
  ELEMENT_STATE* st = ui_find_state(id);
  if (!st) return;
  st->scroll = std::min(std::max(st->scroll + units, 0.0f), st->scroll_max);
}

float scroll_max_of(UI_ID id) {
  const ELEMENT_STATE* st = ui_find_state(id);
  return st ? st->scroll_max : 0;
}

int scroll_area_at(const UI_CONTEXT& c, float x, float y) {
  const int region = ui_region_at(x, y);
  for (int i = (int)c.hits.size() - 1; i >= 0; i--) {
    const HIT_ITEM& h = c.hits[(size_t)i];
    if (h.scroll_area && !h.hidden && h.region == region && contains(h, x, y) && scroll_max_of(h.id) > 0.5f)
      return i;
  }
  return -1;
}

int fallback_scroll_area(const UI_CONTEXT& c) {
  for (int i = (int)c.hits.size() - 1; i >= 0; i--) {
    const HIT_ITEM& h = c.hits[(size_t)i];
    if (h.scroll_area && !h.hidden && scroll_max_of(h.id) > 0.5f) return i;
  }
  return -1;
}

void scroll_fallback(const UI_CONTEXT& c, float units) {
  int i = fallback_scroll_area(c);
  if (i >= 0) scroll_by(c.hits[(size_t)i].id, units);
}

// Into each scroll area it lies in, from the innermost out: an area inside
// another (a list in a window's body) may itself lie out of its outer
// one's sight, and the item only shows once that one scrolls to it too.
void scroll_into_view(const UI_CONTEXT& c, int index) {
  const HIT_ITEM& item = c.hits[(size_t)index];
  float top = item.rect[1], bottom = item.rect[1] + item.rect[3];
  for (int k = item.scroll_parent; k >= 0; k = c.hits[(size_t)k].scroll_parent) {
    const HIT_ITEM& p = c.hits[(size_t)k];
    ELEMENT_STATE* st = ui_find_state(p.id);
    if (!st) return;
    // An inner area shows its whole box once its outer one shows it.
    const float* view = p.scroll_parent >= 0 ? p.rect : p.clipped;
    const float above = view[1] - top, below = bottom - (view[1] + view[3]);
    const float before = st->scroll;
    if (above > 0)
      st->scroll -= above / c.scale;
    else if (below > 0)
      st->scroll += below / c.scale;
    st->scroll = std::min(std::max(st->scroll, 0.0f), st->scroll_max);
    const float moved = (st->scroll - before) * c.scale;
    top -= moved;
    bottom -= moved;
  }
}

// ---- Focus ----

void focus_item(UI_CONTEXT& c, int index, bool by_key = false) {
  const HIT_ITEM& h = c.hits[(size_t)index];
  c.focused = h.id;
  c.focus_placed = false;
  scroll_into_view(c, index);
  // A box to type in that the keyboard moved onto edits at once: the first
  // key after Tab types or deletes, and Enter submits. The gamepad's walk
  // only passes over it, until its press opens the screen keyboard.
  if (by_key && h.role == 13 && !c.applying_virtual && c.edited != h.id) ui_begin_editing(c, h.id, false);
}

int first_focusable_in(const UI_CONTEXT& c, int region) {
  for (int i = 0; i < (int)c.hits.size(); i++)
    if (c.hits[(size_t)i].region == region && ui_focusable(i)) return i;
  return -1;
}

// Regions follow one another in the hit list, so the last focusable item
// lies in the highest region that has one.
int top_region(const UI_CONTEXT& c) {
  for (int i = (int)c.hits.size() - 1; i >= 0; i--)
    if (ui_focusable(i)) return c.hits[(size_t)i].region;
  return -1;
}

// The hit index a key's move by direction, by order or round a ring finds
// from the hit item at `from`; -1 for none.
int direction_target(const UI_CONTEXT& c, int from, float dx, float dy) {
  const HIT_ITEM& o = c.hits[(size_t)from];
  const float ox = o.rect[0] + o.rect[2] / 2, oy = o.rect[1] + o.rect[3] / 2;
  for (int pass = 0; pass < 2; pass++) {
    int best = -1;
    float best_score = 0;
    for (int i = 0; i < (int)c.hits.size(); i++) {
      const HIT_ITEM& h = c.hits[(size_t)i];
      if (i == from || (h.region == o.region) != (pass == 0) || !ui_focusable(i)) continue;
      float ex = h.rect[0] + h.rect[2] / 2 - ox, ey = h.rect[1] + h.rect[3] / 2 - oy;
      float along = ex * dx + ey * dy;
      if (along < 1) continue;
      float score = along + 3 * (std::fabs(ex * dy) + std::fabs(ey * dx));
      if (best < 0 || score < best_score) best = i, best_score = score;
    }
    if (best >= 0) return best;
  }
  return -1;
}

// Within the item's region; a region holding nothing else (a lone button
// floating over the rest) is no dead end: the walk goes on past it.
int order_target(const UI_CONTEXT& c, int from, int step) {
  const int n = (int)c.hits.size();
  if (n < 2) return -1;
  const int region = c.hits[(size_t)from].region;
  for (int pass = 0; pass < 2; pass++)
    for (int k = 1; k < n; k++) {
      int j = ((from + k * step) % n + n) % n;
      if ((pass == 1 || c.hits[(size_t)j].region == region) && ui_focusable(j)) return j;
    }
  return -1;
}

// Round a ring of choices: the next or the one before of what the ring
// holds, in drawing order, past its end back to its start.
int round_target(const UI_CONTEXT& c, int from, int step) {
  const int ring = c.hits[(size_t)from].ring, n = (int)c.hits.size();
  for (int k = 1; k < n; k++) {
    const int j = ((from + k * step) % n + n) % n;
    if (c.hits[(size_t)j].ring == ring && ui_focusable(j)) return j;
  }
  return -1;
}

bool focus_at(UI_CONTEXT& c, int target) {
  if (target < 0) return false;
  focus_item(c, target, true);
  return true;
}

bool focus_by_direction(UI_CONTEXT& c, int from, float dx, float dy) {
  return focus_at(c, direction_target(c, from, dx, dy));
}
bool focus_by_order(UI_CONTEXT& c, int from, int step) { return focus_at(c, order_target(c, from, step)); }
void focus_round(UI_CONTEXT& c, int from, int step) { focus_at(c, round_target(c, from, step)); }

// Whether the key, applied with the focus shown on hit item f (-1 for
// none), only moves the focus among the controls on screen, as the keys'
// branch of ui_key would; f becomes where it leaves the focus. A key that
// starts editing the box it lands on, steps a switch or slider, or meets a
// focus not shown by the player's keys, or placed for them, does more.
bool moves_focus_only(const UI_CONTEXT& c, int key, int& f) {
  if (key == UI_KEY_HOME || key == UI_KEY_END) return !c.edited;  // nothing outside a box to type in
  if (key < 0 || key > UI_KEY_BACK_TAB || key == UI_KEY_ENTER || key == UI_KEY_ESCAPE) return false;
  if (c.edited || !c.focus_shown || !c.focus_by_keys || c.focus_placed) return false;
  if (top_region(c) < 0) return true;  // Up and Down scroll
  if (f < 0) return false;
  const HIT_ITEM& h = c.hits[(size_t)f];
  const bool sideways = key == UI_KEY_LEFT || key == UI_KEY_RIGHT;
  if (sideways && (h.role == 5 || h.role == 6)) return false;
  const int forward = key == UI_KEY_RIGHT || key == UI_KEY_DOWN || key == UI_KEY_TAB ? 1 : -1;
  int to = -1;
  if (h.ring >= 0)
    to = round_target(c, f, forward);
  else if (key == UI_KEY_TAB || key == UI_KEY_BACK_TAB)
    to = order_target(c, f, forward);
  else
    to = direction_target(c, f, sideways ? (float)forward : 0, sideways ? 0 : (float)forward);
  if (to < 0) return true;  // Up and Down scroll
  if (c.hits[(size_t)to].role == 13) return false;
  f = to;
  return true;
}

// A key or character as it is queued, after those before it: whether the
// screens have to answer it before the next key is judged.
void judge_queued(UI_CONTEXT& c, const INPUT_EVENT& e) {
  if (c.queue_waits || (e.kind != 5 && e.kind != 6)) return;
  int f = c.queue_focus >= 0 ? c.queue_focus : ui_find_hit(c, c.focused);
  if (e.kind == 6) {
    // A character outside any box to type in is only handed to the
    // screens, unless it is a space, which presses, or the focus shows on
    // a box, which it starts to edit.
    if (c.edited || e.code_point <= 31 || e.code_point == 127) return;
    if (e.code_point == 32 || (c.focus_shown && f >= 0 && c.hits[(size_t)f].role == 13)) c.queue_waits = true;
    return;
  }
  const bool edit = e.key == UI_KEY_LEFT || e.key == UI_KEY_RIGHT || e.key >= 8;
  if (c.edited && edit) return;
  if (moves_focus_only(c, e.key, f))
    c.queue_focus = f;
  else
    c.queue_waits = true;
}

void click_by_key(UI_CONTEXT& c, const HIT_ITEM& h) {
  if (disabled(h.id)) return;
  if (h.role == 13) {
    ui_begin_editing(c, h.id, c.applying_virtual);
    return;
  }
  c.clicked = h.id;
  c.click_pointer = false;
}

bool trail_has_room(const UI_CONTEXT& c) { return c.trail_count < 8; }

// ---- The queue ----

void apply_move(UI_CONTEXT& c, const INPUT_EVENT& e) {
  c.pointer_x = e.x;
  c.pointer_y = e.y;
  c.pointer_inside = true;
  if (!(e.touch && c.pointer_down && c.touch_press && c.drag_target)) return;
  if (!c.dragging) {
    if (!(std::fabs(e.y - c.press_y) > 8 * c.scale)) return;
    c.dragging = true;
    c.pressed = 0;
  }
  if (ui_find_hit(c, c.drag_target) >= 0) scroll_by(c.drag_target, (c.last_drag_y - e.y) / c.scale);
  c.last_drag_y = e.y;
}

void apply_press(UI_CONTEXT& c, const INPUT_EVENT& e) {
  c.pointer_x = e.x;
  c.pointer_y = e.y;
  c.pointer_inside = true;
  c.pointer_down = true;
  c.touch_press = e.touch;
  c.keys_last = false;
  c.pointer_last = true;
  c.focus_shown = false;
  c.focus_by_keys = false;
  c.focus_placed = false;
  c.trail_count = 0;
  c.dragging = false;
  c.drag_target = 0;
  int i = ui_hit_index(e.x, e.y);
  c.pressed = i >= 0 ? c.hits[(size_t)i].id : 0;
  if (c.edited && c.pressed != c.edited && !(i >= 0 && c.hits[(size_t)i].keeps_focus)) ui_stop_editing();
  if (e.touch) {
    int area = scroll_area_at(c, e.x, e.y);
    c.drag_target = area >= 0 ? c.hits[(size_t)area].id : 0;
    c.press_y = c.last_drag_y = e.y;
  }
}

void apply_release(UI_CONTEXT& c, const INPUT_EVENT& e) {
  c.pointer_x = e.x;
  c.pointer_y = e.y;
  int i = ui_hit_index(e.x, e.y);
  if (i >= 0 && !c.dragging && c.pressed && c.hits[(size_t)i].id == c.pressed) {
    const HIT_ITEM& h = c.hits[(size_t)i];
    c.clicked = h.id;
    c.click_pointer = true;
    c.click_x = e.x;
    c.click_y = e.y;
    if (!h.keeps_focus) {
      c.focused = h.id;
      c.focus_placed = false;
    }
    if (h.role == 13 && c.edited != h.id) ui_begin_editing(c, h.id, false);
  }
  c.pressed = 0;
  c.pointer_down = false;
  c.dragging = false;
  c.drag_target = 0;
  if (e.touch) c.pointer_inside = false;
}

void apply_char(UI_CONTEXT& c, const INPUT_EVENT& e) {
  const int cp = e.code_point;
  if (!e.virtual_input) {
    c.select_pending = false;
    if (!c.edited) c.chars.push_back((uint32_t)cp);
  }
  if (cp <= 31 || cp == 127) return;
  if (c.edited) {
    ui_queue_edit(c, 0, cp);
    return;
  }
  int f = c.focus_shown ? ui_find_hit(c, c.focused) : -1;
  if (f >= 0 && c.hits[(size_t)f].role == 13) {
    ui_begin_editing(c, c.hits[(size_t)f].id, false);
    ui_queue_edit(c, 0, cp);
  } else if (cp == 32) {
    ui_key(UI_KEY_ENTER);
  }
}

void apply_pad_scroll(UI_CONTEXT& c, const INPUT_EVENT& e) {
  int f = ui_find_hit(c, c.focused);
  if (f >= 0) {
    for (int p = c.hits[(size_t)f].scroll_parent; p >= 0; p = c.hits[(size_t)p].scroll_parent) {
      if (scroll_max_of(c.hits[(size_t)p].id) > 0.5f) {
        scroll_by(c.hits[(size_t)p].id, e.amount);
        return;
      }
    }
  }
  scroll_fallback(c, e.amount);
}

bool in_list(const std::vector<UI_ID>& list, UI_ID id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Whether the region holds focusable items in this frame and held none in
// the last, by its id as the upkeep collects it (a layer's element's, or
// its first focusable item's where the element has none).
bool opens_now(const UI_CONTEXT& c, int region) {
  UI_ID id = c.regions[(size_t)region];
  const int first = region > 0 && id == 0 ? first_focusable_in(c, region) : -1;
  if (first >= 0) id = c.hits[(size_t)first].id;
  return in_list(c.focus_regions, id) && !in_list(c.focus_regions_last, id);
}

void focus_upkeep(UI_CONTEXT& c) {
  if (c.edited && ui_find_hit(c, c.edited) < 0) ui_stop_editing();
  const bool lost = c.focused && ui_find_hit(c, c.focused) < 0;
  if (lost) {
    c.focused = 0;
    c.focus_placed = false;
    while (c.trail_count > 0) {
      UI_ID id = c.trail[--c.trail_count];
      if (ui_find_hit(c, id) >= 0) {
        c.focused = id;
        break;
      }
    }
  }
  c.focus_regions.clear();
  int top = -1;
  UI_ID top_id = 0;
  int r_seen = -1;
  for (int i = 0; i < (int)c.hits.size(); i++) {
    const HIT_ITEM& h = c.hits[(size_t)i];
    // Items of one region are contiguous in drawing order.
    if (h.region == r_seen || !ui_focusable(i)) continue;
    r_seen = h.region;
    UI_ID region_id = c.regions[(size_t)h.region];
    if (h.region > 0 && region_id == 0) region_id = h.id;
    if (!in_list(c.focus_regions, region_id)) c.focus_regions.push_back(region_id);
    if (h.region > top) top = h.region, top_id = region_id;
  }
  // A placed focus stays where it was put for the player, whatever layer
  // opens before their next key.
  const bool placed = c.focus_placed || c.focus_placed_now;
  // With nowhere on the trail to go back to, only a window that opens now
  // (its buttons may float over it, as a map's do) takes the focus: a panel
  // of the screen the closed window stood over (the HUD's, drawn again)
  // does not, or the next key would show and tell a control the player
  // never went to.
  bool window = true;
  if (lost && c.focused == 0) {
    window = false;
    for (size_t i = 0; i < c.hits.size() && !window; i++)
      if (c.hits[i].role == ROLE_WINDOW) window = opens_now(c, c.hits[i].region);
  }
  if (top > 0 && !in_list(c.focus_regions_last, top_id) && c.focus_shown && !placed && window) {
    int f = ui_find_hit(c, c.focused);
    if (f < 0 || c.hits[(size_t)f].region != top) {
      if (c.focused && trail_has_room(c)) c.trail[c.trail_count++] = c.focused;
      int first = first_focusable_in(c, top);
      if (first >= 0) focus_item(c, first);
    }
  }
  // A focus whose control went, with nowhere on the trail to go back to,
  // shows no more: a window or panel that comes in a later frame gets it
  // from the player's next key, not of itself.
  if (lost && c.focused == 0) {
    c.focus_shown = false;
    c.focus_by_keys = false;
  }
  std::swap(c.focus_regions, c.focus_regions_last);
  if (c.focus_placed_now) {
    c.focus_placed_now = false;
    const int f = ui_find_hit(c, c.focused);
    if (f >= 0) scroll_into_view(c, f);
  }
}

void update_hover(UI_CONTEXT& c) {
  c.hovered = 0;
  c.pointer_over = false;
  if (c.pointer_inside && !c.dragging) {
    int i = ui_hit_index(c.pointer_x, c.pointer_y);
    c.hovered = i >= 0 ? c.hits[(size_t)i].id : 0;
    c.pointer_over = ui_region_at(c.pointer_x, c.pointer_y) != -1;
  }
  if (c.pressed && c.pressed != c.hovered) c.hovered = 0;
  UI_ID target = c.hovered ? c.hovered : (c.focus_shown ? c.focused : 0);
  if (target != c.hover_target) {
    c.hover_target = target;
    c.hover_start = ui_now();
  }
}

}  // namespace

int ui_find_hit(const UI_CONTEXT& c, UI_ID id) {
  if (!id) return -1;
  for (int i = (int)c.hits.size() - 1; i >= 0; i--)
    if (c.hits[(size_t)i].id == id) return i;
  return -1;
}

void ui_scroll_into_view(const UI_CONTEXT& c, int hit_index) {
  if (hit_index >= 0 && hit_index < (int)c.hits.size()) scroll_into_view(c, hit_index);
}

void ui_apply_input(UI_CONTEXT& c) {
  focus_upkeep(c);
  // Events may be queued while applying (Space acting as Enter does not
  // queue), so walk by index.
  for (size_t i = 0; i < c.queue.size(); i++) {
    const INPUT_EVENT e = c.queue[i];
    switch (e.kind) {
      case 0: apply_move(c, e); break;
      case 1: apply_press(c, e); break;
      case 2: apply_release(c, e); break;
      case 3: c.pointer_inside = false; break;
      case 4: {
        int area = c.pointer_inside ? scroll_area_at(c, c.pointer_x, c.pointer_y) : fallback_scroll_area(c);
        if (area >= 0) scroll_by(c.hits[(size_t)area].id, e.amount * -48);
        break;
      }
      case 5:
        c.keys_last = true;
        c.pointer_last = false;
        if (e.virtual_input && c.edited && c.passthrough) {
          c.keyboard_keys.push_back(e.key);
        } else {
          c.applying_virtual = e.virtual_input;
          ui_key(e.key);
          c.applying_virtual = false;
        }
        break;
      case 6:
        c.keys_last = true;
        c.pointer_last = false;
        apply_char(c, e);
        break;
      case 7: apply_pad_scroll(c, e); break;
      default: break;
    }
  }
  c.queue.clear();
  c.focus_placed_unseen = false;
  c.queue_waits = false;
  c.queue_focus = -1;
  update_hover(c);
  std::swap(c.chars, c.chars_last);
  c.chars.clear();
  std::swap(c.keyboard_keys, c.keyboard_keys_last);
  c.keyboard_keys.clear();
  c.keyboard_taken = 0;
  c.next_region_last = c.next_region;
  c.pad_action_last = c.pad_action;
  c.next_region = c.pad_action = 0;
}

// ---- Queueing ----

void ui_push_event(const INPUT_EVENT& event) { push(event); }

void ui_push_pointer(bool touch, float x, float y) {
  UI_CONTEXT& c = ui_context();
  if (!touch && !c.queue.empty() && c.queue.back().kind == 0) {
    c.input_arrived = true;
    c.queue.back().x = x;
    c.queue.back().y = y;
    return;
  }
  push(pointer_event(0, touch, x, y));
}

void ui_push_button_down(bool touch, float x, float y) { push(pointer_event(1, touch, x, y)); }
void ui_push_button_up(bool touch, float x, float y) { push(pointer_event(2, touch, x, y)); }
void ui_push_leave() { push(pointer_event(3, false, 0, 0)); }

void ui_push_wheel(float steps) {
  INPUT_EVENT e;
  e.kind = 4;
  e.amount = steps;
  push(e);
}

void ui_push_key(int key) {
  INPUT_EVENT e;
  e.kind = 5;
  e.key = key;
  push(e);
}

void ui_push_char(uint32_t code_point) {
  INPUT_EVENT e;
  e.kind = 6;
  e.code_point = (int32_t)code_point;
  push(e);
}

void ui_drop_keys() {
  UI_CONTEXT& c = ui_context();
  auto key_or_char = [](const INPUT_EVENT& e) { return e.kind == 5 || e.kind == 6; };
  c.queue.erase(std::remove_if(c.queue.begin(), c.queue.end(), key_or_char), c.queue.end());
  c.queue_waits = false;
  c.queue_focus = -1;
}

bool ui_keys_unanswered() {
  const UI_CONTEXT& c = ui_context();
  return c.clicked || c.escape || c.submitted || c.step_id || c.queue_waits;
}

bool ui_focus_moves_queued() { return ui_context().queue_focus >= 0; }

void ui_push_char_from_keyboard(uint32_t code_point) {
  INPUT_EVENT e;
  e.kind = 6;
  e.code_point = (int32_t)code_point;
  e.virtual_input = 1;
  push(e);
}

void ui_push_gamepad(uint32_t mask, float stick_x, float stick_y, float scroll_axis) {
  UI_CONTEXT& c = ui_context();
  const double now = ui_now();
  const double dt = c.pad_last_call < 0 ? 0 : std::min(now - c.pad_last_call, 0.1);
  c.pad_last_call = now;
  uint32_t held = mask;
  if (stick_x < -0.5f) held |= 4;
  if (stick_x > 0.5f) held |= 8;
  if (stick_y < -0.5f) held |= 1;
  if (stick_y > 0.5f) held |= 2;
  const uint32_t fresh = held & ~c.pad_held;
  c.pad_held = held;
  auto key = [&](int k) {
    INPUT_EVENT e;
    e.kind = 5;
    e.key = k;
    e.virtual_input = 1;
    push(e);
  };
  if (c.edited && c.passthrough) {
    static const uint32_t bits[4] = {0x100, 0x200, 0x800, 0x400};
    for (int i = 0; i < 4; i++)
      if (fresh & bits[i]) c.keyboard_keys.push_back(100 + i);
  } else {
    if (fresh & 0x800) c.pad_action++;
    if (fresh & 0x400) c.next_region++;
  }
  if (c.repeat_bit && !(held & c.repeat_bit)) c.repeat_bit = 0;
  for (int i = 0; i < 8; i++) {
    const uint32_t bit = 1u << i;
    if (!(fresh & bit)) continue;
    key(i);
    if (i < 4) {
      c.repeat_bit = bit;
      c.repeat_at = now + 0.4;
    }
  }
  if (c.repeat_bit && !(fresh & c.repeat_bit) && now >= c.repeat_at) {
    int k = 0;
    while ((1u << k) != c.repeat_bit) k++;
    key(k);
    c.repeat_at = now + 0.12;
  }
  if (std::fabs(scroll_axis) > 0.2f) {
    INPUT_EVENT e;
    e.kind = 7;
    e.amount = (float)(scroll_axis * 900 * dt);
    e.virtual_input = 1;
    push(e);
  }
}

// ---- Reading ----

bool ui_pointer(float* x, float* y) {
  const UI_CONTEXT& c = ui_context();
  if (x) *x = c.pointer_x;
  if (y) *y = c.pointer_y;
  return c.pointer_inside;
}

int ui_hit_index(float x, float y) {
  const UI_CONTEXT& c = ui_context();
  for (int i = (int)c.hits.size() - 1; i >= 0; i--) {
    const HIT_ITEM& h = c.hits[(size_t)i];
    if (!contains(h, x, y)) continue;
    if (h.id && focusable_role(h.role) && !disabled(h.id)) return i;
    if (h.role == 1) return -1;
  }
  return -1;
}

int ui_region_at(float x, float y) {
  const UI_CONTEXT& c = ui_context();
  for (int i = (int)c.hits.size() - 1; i >= 0; i--) {
    const HIT_ITEM& h = c.hits[(size_t)i];
    if (!contains(h, x, y)) continue;
    if (h.role == 1 || (focusable_role(h.role) && !disabled(h.id))) return h.region;
  }
  return -1;
}

bool ui_hit_at(float x, float y) { return ui_region_at(x, y) != -1; }
bool ui_pointer_over() { return ui_context().pointer_over; }

bool ui_text_field_at(float x, float y) {
  int i = ui_hit_index(x, y);
  return i >= 0 && ui_context().hits[(size_t)i].role == 13;
}

int ui_window_rects(float* out, int n) {
  const UI_CONTEXT& c = ui_context();
  int count = 0;
  for (const HIT_ITEM& h : c.hits) {
    if (count >= n) break;
    if (h.role != 1 || h.hidden) continue;
    if (out) std::memcpy(out + count * 4, h.clipped, sizeof h.clipped);
    count++;
  }
  return count;
}

bool ui_escape_pressed() { return ui_context().escape_last; }
bool ui_escape_from_focus() { return ui_context().escape_last && ui_context().escape_from_focus_last; }

bool ui_take_char(uint32_t* out_code_point) {
  UI_CONTEXT& c = ui_context();
  if (c.chars_last.empty()) return false;
  if (out_code_point) *out_code_point = c.chars_last.front();
  c.chars_last.erase(c.chars_last.begin());
  return true;
}

bool ui_take_char_of(uint32_t a, uint32_t b) {
  UI_CONTEXT& c = ui_context();
  for (auto it = c.chars_last.begin(); it != c.chars_last.end(); ++it)
    if (*it == a || *it == b) {
      c.chars_last.erase(it);
      return true;
    }
  return false;
}

bool ui_input_arrived() { return ui_context().input_arrived; }
bool ui_keys_in_use() { return ui_context().keys_last; }

UI_ID ui_focused_id() {
  const UI_CONTEXT& c = ui_context();
  return c.focus_shown ? c.focused : 0;
}

UI_ID ui_focus_holder() { return ui_context().focused; }

void ui_set_focus(UI_ID id) {
  UI_CONTEXT& c = ui_context();
  c.focused = id;
  c.focus_placed = false;
}

void ui_place_focus(UI_ID id, bool lands) {
  UI_CONTEXT& c = ui_context();
  c.focused = id;
  // The pointer's player would not want to see it; anyone else hears it.
  if (!c.pointer_last) c.focus_shown = true;
  c.focus_placed = lands;
  c.focus_placed_unseen = true;
  c.focus_placed_now = true;
}

void ui_focus_returns_to(UI_ID id) {
  UI_CONTEXT& c = ui_context();
  if (id && trail_has_room(c)) c.trail[c.trail_count++] = id;
}

bool ui_focus_returns() { return ui_context().trail_count > 0; }

bool ui_focus_placed() { return ui_context().focus_placed; }

bool ui_focus_by_keys() {
  const UI_CONTEXT& c = ui_context();
  return c.focus_shown && c.focus_by_keys && ui_find_hit(c, c.focused) >= 0;
}

void ui_hide_focus() {
  UI_CONTEXT& c = ui_context();
  c.focus_shown = false;
  c.focus_by_keys = false;
  c.focus_placed = false;
  c.trail_count = 0;
}

UI_ID ui_focused_region() {
  const UI_CONTEXT& c = ui_context();
  if (!c.focus_shown) return 0;
  int f = ui_find_hit(c, c.focused);
  if (f < 0) return 0;
  return c.regions[(size_t)c.hits[(size_t)f].region];
}

bool ui_focus_region(UI_ID region_id) {
  UI_CONTEXT& c = ui_context();
  int first = -1;
  for (int r = 0; r < (int)c.regions.size() && first < 0; r++)
    if (c.regions[(size_t)r] == region_id) first = first_focusable_in(c, r);
  // Several HUD pieces are containers of the main tree, sit in a layer
  // without an id, or hold their buttons in floating children: such a
  // container counts as a region of what it holds.
  for (int i = 0; first < 0 && region_id != 0 && i < (int)c.hits.size(); i++)
    if (ui_focusable(i) && ui_container_holds(region_id, i)) first = i;
  if (first < 0) return false;
  c.focus_shown = true;
  c.trail_count = 0;
  focus_item(c, first);
  return true;
}

bool ui_container_holds(UI_ID container, int index) {
  const UI_CONTEXT& c = ui_context();
  if (container == 0 || index < 0 || index >= (int)c.hits.size()) return false;
  int layer = -1;
  for (int r = 0; r < (int)c.regions.size() && layer < 0; r++)
    if (c.regions[(size_t)r] == container) layer = r;
  if (layer < 0) {
    const int k = ui_find_hit(c, container);
    if (k < 0) return false;
    layer = c.hits[(size_t)k].region;
  }
  float box[4];
  const HIT_ITEM& h = c.hits[(size_t)index];
  if (h.region < layer || !ui_rect_of(container, box)) return false;
  const float x = h.rect[0] + h.rect[2] / 2, y = h.rect[1] + h.rect[3] / 2;
  return x >= box[0] && x < box[0] + box[2] && y >= box[1] && y < box[1] + box[3];
}

bool ui_take_next_region() {
  UI_CONTEXT& c = ui_context();
  if (c.next_region_last <= 0) return false;
  c.next_region_last--;
  return true;
}

bool ui_take_pad_action() {
  UI_CONTEXT& c = ui_context();
  if (c.pad_action_last <= 0) return false;
  c.pad_action_last--;
  return true;
}

bool ui_focusable(int index) {
  const UI_CONTEXT& c = ui_context();
  if (index < 0 || index >= (int)c.hits.size()) return false;
  const HIT_ITEM& h = c.hits[(size_t)index];
  const bool off = disabled(h.id);
  if (!h.id || !focusable_role(h.role) || h.no_key_focus || (off && !h.focus_when_disabled)) return false;
  if (h.hidden) return h.scroll_parent >= 0;
  // The point finds no disabled item: one that stays reachable is covered
  // only when a later region answers there.
  const int region = ui_region_at(h.clipped[0] + h.clipped[2] / 2, h.clipped[1] + h.clipped[3] / 2);
  return region == h.region || (off && region < h.region);
}

void ui_key(int key) {
  UI_CONTEXT& c = ui_context();
  if (c.edited) {
    switch (key) {
      case UI_KEY_LEFT: ui_queue_edit(c, 3, 0); return;
      case UI_KEY_RIGHT: ui_queue_edit(c, 4, 0); return;
      case UI_KEY_BACKSPACE: ui_queue_edit(c, 1, 0); return;
      case UI_KEY_DELETE: ui_queue_edit(c, 2, 0); return;
      case UI_KEY_HOME: ui_queue_edit(c, 5, 0); return;
      case UI_KEY_END: ui_queue_edit(c, 6, 0); return;
      default: break;
    }
    UI_ID field = c.edited;
    ui_stop_editing();
    if (key == UI_KEY_ENTER) {
      c.submitted = field;
      return;
    }
    if (key == UI_KEY_ESCAPE) c.escaped = field;
    if (key == UI_KEY_ESCAPE || key > 7) return;
    // The caret showed where the focus was, clicked into or not: the key
    // that leaves the field moves on from it at once, so what is typed next
    // never lands in the field just left (a password in the name).
    if (field == c.focused) c.focus_shown = true;
  } else if (key > 7 || key < 0) {
    return;
  }
  const bool was_shown = c.focus_shown;
  // A placed focus is where the keys begin: a key pressed before it was
  // drawn and told lands on it. Once it was, the player heard where the
  // keys are, and the first one moves on from there.
  const bool placed = c.focus_placed && (!was_shown || c.focus_placed_unseen);
  c.focus_placed = false;
  c.focus_shown = true;
  c.focus_by_keys = true;
  if (key == UI_KEY_ESCAPE) {
    c.escape = true;
    c.escape_from_focus = was_shown && ui_find_hit(c, c.focused) >= 0;
    return;
  }
  const int top = top_region(c);
  if (top < 0) {
    if (key == UI_KEY_UP) scroll_fallback(c, -48);
    if (key == UI_KEY_DOWN) scroll_fallback(c, 48);
    return;
  }
  const int f = ui_find_hit(c, c.focused);
  if (f >= 0 && was_shown && !placed) {
    const HIT_ITEM h = c.hits[(size_t)f];
    if (key == UI_KEY_ENTER) {
      click_by_key(c, h);
      return;
    }
    // A switch or slider takes its arrows as steps, not as focus moves.
    if ((key == UI_KEY_LEFT || key == UI_KEY_RIGHT) && (h.role == 5 || h.role == 6)) {
      c.step_id = h.id;
      c.step_value = key == UI_KEY_LEFT ? -1 : 1;
      return;
    }
    if (h.ring >= 0) {
      focus_round(c, f, key == UI_KEY_RIGHT || key == UI_KEY_DOWN || key == UI_KEY_TAB ? 1 : -1);
      return;
    }
    bool moved = false;
    switch (key) {
      case UI_KEY_LEFT:
      case UI_KEY_RIGHT: moved = focus_by_direction(c, f, key == UI_KEY_LEFT ? -1.0f : 1.0f, 0); break;
      case UI_KEY_UP: moved = focus_by_direction(c, f, 0, -1); break;
      case UI_KEY_DOWN: moved = focus_by_direction(c, f, 0, 1); break;
      case UI_KEY_TAB: moved = focus_by_order(c, f, 1); break;
      case UI_KEY_BACK_TAB: moved = focus_by_order(c, f, -1); break;
      default: break;
    }
    if (!moved && key == UI_KEY_UP) scroll_fallback(c, -48);
    if (!moved && key == UI_KEY_DOWN) scroll_fallback(c, 48);
    return;
  }
  // A ring asks its question wherever it lies, and a placed focus was put
  // where it is for the player: the unseen focus they hold is where the
  // keys begin.
  if (f >= 0 && (c.hits[(size_t)f].region == top || c.hits[(size_t)f].ring >= 0 || placed)) {
    if (key == UI_KEY_ENTER)
      click_by_key(c, c.hits[(size_t)f]);
    else
      scroll_into_view(c, f);
    return;
  }
  int first = first_focusable_in(c, top);
  if (first >= 0) focus_item(c, first);
}

int ui_hit_count() { return (int)ui_context().hits.size(); }

int ui_hit_index(UI_ID id) { return ui_find_hit(ui_context(), id); }

const HIT_ITEM* ui_hit_item(int index) {
  const UI_CONTEXT& c = ui_context();
  if (index < 0 || index >= (int)c.hits.size()) return nullptr;
  return &c.hits[(size_t)index];
}

}  // namespace y3d
