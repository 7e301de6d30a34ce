/*
 * Builds the rows, lists and floating panels of the interface from nested ui_open and ui_close
 * calls. A hanging panel takes its anchor's pixel rectangle, converts it to view units, corrects
 * the place with its own size from an earlier layout, and opens through float_panel_open. An
 * opener that answers false has opened nothing, so its close may be called only after true. Rows
 * close themselves and answer whether their id was clicked.
 */
#include "ui/lists.h"

#include <algorithm>

#include "ui/chrome.h"
#include "ui/ui_access.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {

namespace {

// The margin floating panels keep from the edges of the usable view.
constexpr float MARGIN = 13.5f;

// Each close hands its list's id to scroll_bar, so the matching open leaves it here. There is one
// slot per kind: a second list of the same kind must not open before the first closes.
UI_ID open_near = 0, open_side = 0, open_grid = 0;

inline const char* or_empty(const char* text) { return text ? text : ""; }

bool lit(UI_ID id) { return ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED); }

// The anchor's rectangle and the view origin in pixels; false without one.
bool anchor_rect(UI_ID anchor, float* a, float* ox, float* oy) {
  if (!ui_rect_of(anchor, a)) return false;
  ui_view_origin(ox, oy);
  return true;
}

// Side and grid lists: right of the anchor, or left of it when the list
// would pass the view's right margin; never below the view.
bool hang_beside(UI_ID id, UI_ID anchor, int layer) {
  float a[4], ox, oy, own[4];
  if (!anchor_rect(anchor, a, &ox, &oy)) return false;
  const float s = ui_scale(), vw = ui_view_width(), vh = ui_view_height();
  // Rectangles are in pixels, offsets in view units: at scale 2 with the view origin at 100, an
  // anchor edge at pixel 300 lies at 100.
  float x = (a[0] + a[2] - ox) / s + 15, y = (a[1] - oy) / s - 4;
  if (ui_rect_of(id, own)) {
    const float pw = own[2] / s, ph = own[3] / s;
    // At scale 1 and origin 0 in a view 400 wide, an anchor at 200 that is 100 wide gives x = 315.
    // A panel 170 wide would end at 485, past 386.5, so it moves to 200 - 170 - 15 = 15.
    if (x + pw > vw - MARGIN) x = (a[0] - ox) / s - pw - 15;
    y = std::min(y, vh - MARGIN - ph);
  }
  // These limits come last, so a panel too large for the view keeps its left and top edges in
  // sight.
  x = std::max(x, MARGIN);
  y = std::max(y, MARGIN);
  // 27 is the top and bottom margins together; a longer list scrolls.
  float_panel_open(id, layer, "List", x, y, 170, vh - 27);
  return true;
}

}  // namespace

// ---- Near list ----

void near_list_open(UI_ID id) {
  STYLE s;
  s.width = size_grow();
  s.height = size_fixed(180);
  if (ui_scroll_max_of(id) > 0.5f) s.padding[2] = 8;
  s.gap = 2;
  s.scroll = 1;
  s.role = ROLE_LIST;
  s.name = "Near";
  ui_open(id, &s);
  open_near = id;
}

void near_list_close() {
  // Needs the id, so it runs before the slot is cleared, and while the list is still open.
  scroll_bar(open_near);
  open_near = 0;
  ui_close();
}

bool list_row(UI_ID id, uint32_t mark, const char* name, const char* detail, bool danger) {
  STYLE s;
  s.width = size_grow();
  s.direction = 0;
  if (lit(id)) fill(s, HUE_ACCENT, 0.14f);
  s.radius = 6;
  s.role = ROLE_ITEM;
  s.name = name;
  ui_open(id, &s);
  STYLE bar;
  bar.width = size_fixed(3);
  bar.height = size_grow();
  fill(bar, mark, 1);
  bar.radius = 1.5f;
  ui_open(0, &bar);
  ui_close();
  STYLE content;
  content.width = size_grow();
  pad(content, 8, 5, 8, 5);
  content.direction = 0;
  content.gap = 10;
  content.align_cross = 1;
  ui_open(0, &content);
  // Where the row lacks room, the detail (a where from the world) gives
  // way first, cut at its box, and the name keeps NAME_KEEP of itself: a
  // long detail left nothing of the name.
  constexpr float NAME_KEEP = 120;
  const TEXT_STYLE nt = text_look("body", 14, danger ? HUE_DANGER : HUE_INK);
  STYLE name_box;
  // The minimum is the smaller of the name's own width and NAME_KEEP: a name 80 wide keeps 80 and
  // reserves no blank space, while one 300 wide may shrink to 120 and is clipped.
  name_box.width = size_grow(1, std::min(line_units(name, nt), NAME_KEEP));
  name_box.clip = 1;
  ui_open(0, &name_box);
  ui_text(or_empty(name), &nt);
  ui_close();
  if (detail && *detail) kept_line(detail, text_look("body", 12, HUE_MUTED), 0);
  ui_close();
  ui_close();
  return ui_clicked(id);
}

// ---- Floating panels ----

void float_panel_open(UI_ID id, int layer, const char* name, float x, float y, float min_width, float max_height) {
  STYLE s;
  s.width = size_fit(min_width);
  // With max_height 0 the panel takes its content's height and does not scroll, as detail_open
  // wants.
  if (max_height > 0) {
    s.height = size_fit(0, max_height);
    s.scroll = 1;
  }
  s.padding[1] = s.padding[3] = 4;
  card_look(s);
  fill(s, HUE_CARD, 1);  // the card's frame and glow over a solid ground
  float_in_view(s, 0, 0, layer);
  s.offset_x = x;
  s.offset_y = y;
  s.role = ROLE_WINDOW;
  s.name = name;
  ui_open(id, &s);
}

bool detail_open(UI_ID id, UI_ID anchor, const char* title) {
  float a[4], ox, oy, own[4];
  if (!anchor_rect(anchor, a, &ox, &oy)) return false;
  const float s = ui_scale(), vw = ui_view_width(), vh = ui_view_height();
  float x = (a[0] - ox) / s;
  float y = (a[1] + a[3] - oy) / s + 9.5f;  // 2 under the anchor, past the frame's outset
  if (ui_rect_of(id, own)) {
    const float pw = own[2] / s, ph = own[3] / s;
    // No room below the anchor: the panel moves beside it. In a view 500 high, an anchor ending at
    // 340 gives y = 349.5; a panel 200 high would end at 549.5, past 486.5, so y becomes 286.5.
    if (y + ph > vh - MARGIN) {
      x = (a[0] + a[2] - ox) / s + 15;
      if (x + pw > vw - MARGIN) x = (a[0] - ox) / s - pw - 15;
      y = std::max(vh - MARGIN - ph, MARGIN);
    }
    x = std::min(x, vw - pw - MARGIN);
  }
  x = std::max(x, MARGIN);
  y = std::max(y, MARGIN);
  float_panel_open(id, 3, title, x, y, 176, 0);

  STYLE header;
  header.width = size_grow();
  pad(header, 14, 6, 14, 6);
  ui_open(0, &header);
  TEXT_STYLE t = text_look("title", 16, HUE_INK);
  ui_text(or_empty(title), &t);
  ui_close();
  STYLE rule;
  rule.width = size_grow();
  rule.height = size_fixed(1);
  fill(rule, HUE_GREEN, 1);
  ui_open(0, &rule);
  ui_close();
  STYLE gap;
  gap.height = size_fixed(2);
  ui_open(0, &gap);
  ui_close();
  return true;
}

void detail_close() { ui_close(); }

bool action_button_active(UI_ID id, const char* label, bool active) {
  const bool on = active || lit(id);
  const bool narrow = ui_narrow();
  STYLE s;
  s.width = size_grow();
  if (narrow) {
    s.height = size_fit(40);
    s.align_main = 1;
  }
  pad(s, 14, 7, 14, 7);
  if (on) fill(s, HUE_ACCENT, 0.16f);
  s.role = ROLE_BUTTON;
  s.name = label;
  ui_open(id, &s);
  TEXT_STYLE t = text_look("body", 14, on ? HUE_INK : HUE_TEXT);
  t.letter_spacing = 0.28f;
  ui_text(or_empty(label), &t);
  ui_close();
  return ui_clicked(id);
}

bool action_button(UI_ID id, const char* label) { return action_button_active(id, label, false); }

void inline_note(const char* text) {
  STYLE s;
  // The box fits its text up to 240 wide; wrapping takes the rest onto further lines.
  s.width = size_fit(0, 240);
  pad(s, 14, 7, 14, 7);
  ui_open(0, &s);
  TEXT_STYLE t = text_look("body", 13, HUE_MUTED);
  t.wrap = 1;
  ui_text(or_empty(text), &t);
  ui_close();
}

// ---- Side and grid lists ----

bool side_list_open(UI_ID id, UI_ID anchor) {
  if (!hang_beside(id, anchor, 4)) return false;
  open_side = id;
  return true;
}

void side_list_close() {
  scroll_bar(open_side);
  open_side = 0;
  ui_close();
}

bool grid_list_open(UI_ID id, UI_ID anchor) {
  if (!hang_beside(id, anchor, 4)) return false;
  open_grid = id;
  return true;
}

void grid_list_close() {
  scroll_bar(open_grid);
  open_grid = 0;
  ui_close();
}

// ---- Parts, hints and settings rows ----

bool part_clicked_a(UI_ID id) { return ui_clicked(ui_part_id(id, PART_SALT_A)); }
bool part_clicked_b(UI_ID id) { return ui_clicked(ui_part_id(id, PART_SALT_B)); }

void hover_hint(UI_ID id, const char* hint) {
  if (!hint || !*hint) return;
  if (ui_hover_time(id) >= 0.6) tooltip(id, hint);
}

// Only the button carries the id; the row around it is opened with 0. Hover, focus and clicks
// therefore answer for the button, not for the label beside it.
bool binding_row(UI_ID id, const char* label, const char* value, bool waiting, const char* hint) {
  const uint32_t state = ui_state(id);
  STYLE row;
  row.width = size_grow();
  row.padding[1] = row.padding[3] = 8;
  row.direction = 0;
  row.gap = 10;
  row.align_cross = 1;
  ui_open(0, &row);
  STYLE label_box;
  label_box.width = size_grow();
  ui_open(0, &label_box);
  // A long label wraps beside its button rather than pushing it out.
  TEXT_STYLE lt = text_look("body", 14, HUE_TEXT);
  lt.wrap = 1;
  lt.line_gap = 3;
  ui_text(or_empty(label), &lt);
  ui_close();

  STYLE b;
  b.width = size_fit(74);
  b.height = size_fit(ui_narrow() ? 36 : 30);
  b.padding[0] = b.padding[2] = 12;
  b.align_main = b.align_cross = 1;
  b.radius = 6;
  b.role = ROLE_BUTTON;
  b.name = label;
  b.description = value;
  uint32_t value_colour;
  // Waiting is tested first, so its outline stays the same under the pointer or with focus.
  if (waiting) {
    outline(b, 0xD08A3C, 1, 1);
    value_colour = HUE_INK;
  } else if (!(state & (UI_HOVERED | UI_PRESSED | UI_FOCUSED))) {
    outline(b, HUE_GREEN, 1, 1);
    value_colour = HUE_TEXT;
  } else {
    outline(b, HUE_ACCENT, (state & UI_FOCUSED) ? 0.7f : 0.35f, 1);
    fill(b, HUE_ACCENT, 0.12f);
    value_colour = HUE_GOLD;
  }
  ui_open(id, &b);
  TEXT_STYLE vt = text_look("mono", 13, value_colour);
  ui_text(or_empty(value), &vt);
  ui_close();
  ui_close();

  STYLE hairline;
  hairline.width = size_grow();
  hairline.height = size_fixed(1);
  fill(hairline, 0xFFFFFF, 0.05f);
  ui_open(0, &hairline);
  ui_close();
  // Called once the row and hairline are closed, so the tooltip is not opened inside either.
  hover_hint(id, hint);
  return ui_clicked(id);
}

bool choice_row(UI_ID id, const char* label, const char* value, bool chosen, uint32_t flags) {
  // Flags are set before binding_row reads the id's state and opens it. A chosen value borrows the
  // waiting look.
  ui_set_flags(id, flags);
  return binding_row(id, label, value, chosen, nullptr);
}

}  // namespace y3d
