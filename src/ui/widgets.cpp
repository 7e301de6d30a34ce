/*
 * Declares rows, texts, buttons and fields as nested ui_open and ui_close pairs, so each open
 * needs its close in nesting order. The public functions are mostly thin fronts: the small buttons
 * share compact_button, both fields share field, and the rows share open_row. A clickable widget
 * reads its state by id first to choose its look, declares itself, and then reports the click or
 * submission. The field being edited also leaves a copy of what it shows in the one record behind
 * edit_echo.
 */
#include "ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ui/field_text.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/ui_marks.h"
#include "ui/widget_look.h"

namespace y3d {

namespace {

inline const char* or_empty(const char* text) { return text ? text : ""; }

// align_main 0 packs the children from the left and 2 at the right end, as the button row asks.
// The caller closes the row.
void open_row(float gap, int align_main) {
  STYLE s;
  s.width = size_grow();
  s.direction = 0;
  s.gap = gap;
  s.align_main = align_main;
  s.align_cross = 1;
  ui_open(0, &s);
}

// A box across the width holding one text.
void text_box(const TEXT_STYLE& look, const char* text, float left, float top, float right, float bottom) {
  STYLE s;
  s.width = size_grow();
  pad(s, left, top, right, bottom);
  ui_open(0, &s);
  ui_text(or_empty(text), &look);
  ui_close();
}

// One routine for the compact buttons: primary, muted or wide.
bool compact_button(UI_ID id, const char* label, bool primary, bool muted, bool wide) {
  const uint32_t state = ui_state(id);
  const bool disabled = state & UI_DISABLED;
  const bool pressed = state & UI_PRESSED, focused = state & UI_FOCUSED;
  // Disabled wins over primary, so a disabled primary button is drawn quiet. Lit wins over muted
  // in the text colour, so a muted button turns gold under the pointer or focus.
  const bool lit = !disabled && (primary || pressed || (state & (UI_HOVERED | UI_FOCUSED)));
  STYLE s;
  s.width = wide ? size_grow() : size_fit();
  s.height = size_fit(ui_narrow() ? 36 : 30);
  s.padding[0] = s.padding[2] = 12;
  s.direction = 0;
  s.align_main = s.align_cross = 1;
  s.role = ROLE_BUTTON;
  s.name = label;
  s.radius = 6;
  if (lit) {
    fill(s, HUE_ACCENT, pressed ? 0.22f : 0.12f);
    outline(s, HUE_ACCENT, focused ? 0.7f : 0.35f, 1);
  } else {
    outline(s, HUE_GREEN, disabled ? 0.6f : 1, 1);
  }
  ui_open(id, &s);
  TEXT_STYLE t = text_look("title", 14, lit ? HUE_GOLD : muted ? HUE_MUTED : HUE_TEXT, disabled ? 0.45f : 1);
  ui_text(or_empty(label), &t);
  ui_close();
  return ui_clicked(id);
}

// The text and password fields: text is what the caller keeps, shown what
// the field shows of it.
bool field(UI_ID id, std::string& text, const char* placeholder, int limit, bool masked) {
  static const char* const DOT = "\xE2\x80\xA2";
  place_caret_at_pointer(id, text, masked ? DOT : nullptr);
  size_t caret = 0;
  // The edit comes before the shown text is built, so the dots, the echo and the drawn caret all
  // reflect this frame's typing.
  ui_edit_text(id, text, limit, &caret);
  const bool editing = ui_editing(id);

  const std::string* shown = &text;
  size_t shown_caret = caret;
  if (masked) {
    static std::string* dots = new std::string;
    dots->clear();
    shown_caret = 0;
    for (size_t i = 0; i < text.size(); i++) {
      // UTF-8 continuation bytes are skipped, so each character gives one dot. A dot is three
      // bytes itself, hence the caret step of 3: for "a" followed by a two-byte letter with the
      // caret at byte 3, there are two dots and the shown caret is 6; with the caret at byte 1 it
      // is 3.
      if (((unsigned char)text[i] & 0xC0) == 0x80) continue;
      dots->append(DOT);
      if (i < caret) shown_caret += 3;
    }
    shown = dots;
  }
  if (editing) {
    EDIT_ECHO& echo = edit_echo();
    echo.id = id;
    // A copy, because the dots buffer is refilled by the next masked field.
    echo.text = *shown;
    echo.caret = shown_caret;
  }

  STYLE s;
  s.width = size_grow();
  s.height = size_fixed(34);
  s.padding[0] = s.padding[2] = 14;
  s.direction = 0;
  s.align_cross = 1;
  s.clip = 1;
  fill(s, HUE_FIELD, 0.6f);
  outline(s, (ui_state(id) & UI_FOCUSED) ? HUE_ACCENT : HUE_GREEN, 1, 1);
  s.radius = 6;
  s.role = ROLE_TEXT_BOX;
  s.name = placeholder;
  s.description = shown->c_str();
  if (masked) ui_mark_secret(id);
  // Typing past the width keeps the end, and the caret, in view.
  float box[4], part[4];
  // The rectangles are asked for before this field is declared, so they come from an earlier
  // layout; without both, the text stays at the left. 28 is the two side paddings of 14: at scale
  // 1 a field 200 wide switches to its right end once the text is wider than 172.
  if (editing && ui_rect_of(id, box) && ui_rect_of(ui_id_mix(id, 1), part) && part[2] > box[2] - 28 * ui_scale())
    s.align_main = 2;
  ui_open(id, &s);
  draw_field_text(id, *shown, shown_caret, placeholder, 0.8f);
  ui_close();
  return ui_submitted(id);
}

}  // namespace

EDIT_ECHO& edit_echo() {
  static EDIT_ECHO* echo = new EDIT_ECHO;
  return *echo;
}

// ---- Layout ----

void row_open(float gap) { open_row(gap, 0); }
void row_close() { ui_close(); }

void column_open(float gap) {
  STYLE s;
  s.width = size_grow();
  s.gap = gap;
  ui_open(0, &s);
}
void column_close() { ui_close(); }

void button_row_open() { open_row(10, 2); }
void button_row_close() { ui_close(); }

// ---- Texts ----

void caption(const char* text) {
  TEXT_STYLE t = text_look("mono", 12, HUE_MUTED);
  ui_text(or_empty(text), &t);
}

void group_heading(const char* text) {
  STYLE s;
  s.width = size_grow();
  s.padding[1] = 4;
  s.role = ROLE_HEADING;
  // The accessible name keeps the caller's spelling; just the drawn text is capitalised.
  s.name = text;
  ui_open(0, &s);
  TEXT_STYLE t = text_look("mono", 11, HUE_MUTED);
  t.letter_spacing = 1;
  ui_text(upper_ascii(text), &t);
  ui_close();
}

void paragraph(const char* text) {
  TEXT_STYLE t = text_look("body", 14, HUE_TEXT);
  t.wrap = 1;
  t.line_gap = 3;
  ui_text(or_empty(text), &t);
}

void note_text(const char* text) {
  TEXT_STYLE t = text_look("body", 14, HUE_MUTED);
  t.wrap = 1;
  t.line_gap = 3;
  text_box(t, text, 8, 10, 8, 10);
}

namespace {

// Past this much of a text, measuring it for a box would cost what the box
// saves: such a text counts as wider than any box.
constexpr size_t MEASURED_MOST = 1024;

// Units of a span of text at the look's size, measured at the pixel size
// the layout measures it at.
float span_units(const char* text, size_t n, const TEXT_STYLE& look) {
  const float s = ui_scale() > 0 ? ui_scale() : 1;
  // Rounded up in pixels and then turned back into units, so the answer is not smaller than the
  // measured text: 50.2 pixels at scale 2 become 51, which is 25.5 units.
  return std::ceil(measure_text_n(look.font, text, n, look.size * s, look.letter_spacing * s)) / s;
}

}  // namespace

float line_units(const char* text, const TEXT_STYLE& look) {
  const std::string_view t = or_empty(text);
  // Infinity compares as wider than any finite keep, so kept_line boxes such a text without
  // measuring it.
  if (t.size() > MEASURED_MOST) return HUGE_VALF;
  float widest = 0;
  // The bound includes the end so that an empty text, or an empty last line, is still measured
  // once. For "ab", a line break and "cd" (5 bytes) the spans start at 0 and 3; at then becomes 6
  // and the loop ends.
  for (size_t at = 0; at <= t.size();) {
    size_t end = t.find('\n', at);
    if (end == std::string_view::npos) end = t.size();
    widest = std::max(widest, span_units(t.data() + at, end - at, look));
    at = end + 1;
  }
  return widest;
}

void kept_line(const char* text, const TEXT_STYLE& look, float keep, STYLE box) {
  // A text exactly keep units wide stays plain; only a wider one gets the box.
  if (!(line_units(text, look) > keep)) {
    ui_text(or_empty(text), &look);
    return;
  }
  // Replaces the box's minimum width but keeps its maximum. The box is the function's own copy, so
  // the caller's style is unchanged.
  box.width = size_fit(keep, box.width.max);
  box.clip = 1;
  ui_open(0, &box);
  ui_text(or_empty(text), &look);
  ui_close();
}

void label_value_row(const char* label1, const char* value1, const char* label2, const char* value2,
                     bool first_gives_way) {
  const TEXT_STYLE label = text_look("mono", 12, HUE_MUTED), value = text_look("mono", 12, HUE_GOLD);
  open_row(12, 0);
  const char* pairs[2][2] = {{label1, value1}, {label2, value2}};
  for (int k = 0; k < 2; k++) {
    const char* const* pair = pairs[k];
    open_row(12, 0);
    ui_text(or_empty(pair[0]), &label);
    STYLE v;
    v.width = size_grow();
    v.align_cross = 2;
    // A value from the world (a place) is cut at its box where the row
    // lacks room, so that the other pair keeps its place whole.
    v.clip = first_gives_way && k == 0;
    ui_open(0, &v);
    ui_text(or_empty(pair[1]), &value);
    // This closes the value box and the next close ends the pair's row; the one after the loop
    // ends the whole line.
    ui_close();
    ui_close();
  }
  ui_close();
}

void divider() {
  STYLE s;
  s.width = size_grow();
  s.height = size_fixed(11);
  s.direction = 0;
  s.align_cross = 1;
  ui_open(0, &s);
  // Three touching rules make one line that is stronger in the middle: the centre takes three of
  // five shares of the width, and the ends are drawn fainter.
  const float weights[3] = {1, 3, 1}, alphas[3] = {0.112f, 0.28f, 0.112f};
  for (int i = 0; i < 3; i++) {
    STYLE rule;
    rule.width = size_grow(weights[i]);
    rule.height = size_fixed(1);
    fill(rule, HUE_HEADING, alphas[i]);
    ui_open(0, &rule);
    ui_close();
  }
  ui_close();
}

// ---- Buttons ----

bool button(UI_ID id, const char* label, bool active, const char* description, bool reachable) {
  const uint32_t state = ui_state(id);
  STYLE s;
  s.description = description;
  s.focus_when_disabled = reachable;
  s.width = size_grow();
  s.height = size_fixed(ui_narrow() ? 34 : 29);
  s.padding[0] = 9;
  s.padding[2] = 10;
  s.direction = 0;
  s.align_cross = 1;
  s.role = ROLE_BUTTON;
  s.name = label;
  s.chosen = active;
  // A label longer than the button's room (a name from the world) is cut
  // at the button's edge rather than pushing it out of its column.
  s.clip = 1;
  if (active) {
    fill(s, HUE_ACCENT, 0.12f);
    s.radius = 8;
  }
  if (state & UI_FOCUSED) {
    outline(s, HUE_ACCENT, 0.5f, 1);
    s.radius = 8;
  }
  ui_open(id, &s);
  // The marker box is declared for inactive entries too, so a label keeps its place when its entry
  // becomes active.
  STYLE marker;
  marker.width = size_fixed(17);
  ui_open(0, &marker);
  if (active) {
    TEXT_STYLE m = text_look("body", 13, HUE_GOLD);
    ui_text("\xE2\x96\xB8", &m);
  }
  ui_close();
  TEXT_STYLE t = text_look("title", 16, active ? HUE_GOLD : HUE_INK, (state & UI_DISABLED) ? 0.45f : 1);
  t.letter_spacing = 0.32f;
  ui_text(or_empty(label), &t);
  ui_close();
  return ui_clicked(id);
}

bool small_button(UI_ID id, const char* label, bool primary) { return compact_button(id, label, primary, false, false); }
bool small_button_muted(UI_ID id, const char* label) { return compact_button(id, label, false, true, false); }
bool small_button_wide(UI_ID id, const char* label) { return compact_button(id, label, false, false, true); }

// Reads no state, so it looks the same hovered, focused or disabled, and it reports no click
// itself.
void dropdown_button(UI_ID id, const char* label) {
  STYLE s;
  s.height = size_fixed(34);
  s.padding[0] = 10;
  s.padding[2] = 8;
  s.direction = 0;
  s.gap = 22;
  s.align_cross = 1;
  fill(s, HUE_ACCENT, 0.12f);
  outline(s, HUE_ACCENT, 0.35f, 1);
  s.radius = 6;
  s.role = ROLE_BUTTON;
  s.name = label;
  ui_open(id, &s);
  TEXT_STYLE t = text_look("title", 13, HUE_GOLD), mark = text_look("body", 12, HUE_GOLD);
  ui_text(or_empty(label), &t);
  ui_text("\xE2\x96\xBE", &mark);
  ui_close();
}

// ---- Fields ----

bool text_field(UI_ID id, std::string& text, const char* placeholder, int limit) {
  return field(id, text, placeholder, limit, false);
}

bool password_field(UI_ID id, std::string& text, const char* placeholder, int limit) {
  return field(id, text, placeholder, limit, true);
}

}  // namespace y3d
