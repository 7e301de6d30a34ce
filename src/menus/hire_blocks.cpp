/*
 * Draws the framed panel, cards, buttons and name field of the hire page in the immediate style:
 * each call adds boxes to the current layout and keeps nothing here between frames. The panel and
 * the cards come as open and close pairs, with the contents drawn between, so the calls must nest
 * and each open needs its close. Two measuring functions repeat the sizes used in drawing, so that
 * a caller can work out what fits in a row.
 */
#include "menus/hire_blocks.h"

#include <cstring>

#include "menus/sheet_blocks.h"
#include "ui/chrome.h"
#include "ui/field_text.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {

namespace {

// Lets callers pass null for a text they do not have.
inline const char* or_empty(const char* text) { return text ? text : ""; }

void hairline(uint32_t rgb, float alpha) {
  STYLE s;
  s.width = size_grow();
  s.height = size_fixed(1);
  fill(s, rgb, alpha);
  ui_open(0, &s);
  ui_close();
}

}  // namespace

// Leaves three boxes open for hires_panel_close: the outer margin, the panel and the body that
// takes the cards. The heading is closed again here.
void hires_panel_open(const char* title, const char* subtitle) {
  STYLE outer;
  outer.width = size_grow();
  pad(outer, 4, 14, 4, 14);
  ui_open(0, &outer);
  STYLE panel;
  panel.width = size_grow();
  panel.background = colour_hex(0x0F1A16, 1);
  panel.background_bottom = colour_hex(0x0A120F, 1);
  outline(panel, 0x6B5A38, 1, 1);
  panel.radius = 12;
  panel.shadow_colour = colour_hex(0x2C4A46, 1);
  panel.shadow_size = 4;
  panel.clip = 1;
  panel.role = ROLE_WINDOW;
  panel.name = or_empty(title);
  ui_open(0, &panel);

  STYLE head;
  head.width = size_grow();
  pad(head, 16, 12, 16, 12);
  head.gap = 14;
  head.direction = 0;
  head.align_main = head.align_cross = 1;
  fill(head, 0x23271C, 1);
  ui_open(0, &head);
  const TEXT_STYLE star = text_look("body", 14, 0xCDBF94);
  ui_text("\xE2\x9C\xA6", &star);
  STYLE titles;
  titles.gap = 2;
  titles.align_cross = 1;
  ui_open(0, &titles);
  TEXT_STYLE tt = text_look("title", 24, 0xF1E7C6);
  tt.letter_spacing = 0.96f;
  ui_text(or_empty(title), &tt);
  if (subtitle && *subtitle) {
    TEXT_STYLE st = text_look("body", 12, 0xB9B49C);
    st.letter_spacing = 0.72f;
    ui_text(subtitle, &st);
  }
  ui_close();
  ui_text("\xE2\x9C\xA6", &star);
  ui_close();
  hairline(0x6B5A38, 1);

  STYLE body;
  body.width = size_grow();
  // hire_card_room works with the same two numbers; a change here has to be made there too.
  const float side = ui_narrow() ? 8 : 16;
  pad(body, side, 12, side, 12);
  body.gap = 6;
  ui_open(0, &body);
}

void hires_panel_close(const char* note) {
  // Ends the body first, so that the line and the footer lie below the cards but inside the panel.
  // The two closes at the end belong to the panel and the outer margin.
  ui_close();
  hairline(0xFFFFFF, 0.06f);
  STYLE foot;
  foot.width = size_grow();
  pad(foot, 16, 12, 16, 12);
  foot.align_main = foot.align_cross = 1;
  fill(foot, 0x0B1511, 1);
  ui_open(0, &foot);
  TEXT_STYLE t = text_look("body", 13, 0xB9C9BF);
  t.wrap = 1;
  t.align = 1;
  ui_text(or_empty(note), &t);
  ui_close();
  ui_close();
  ui_close();
}

void hire_card_open(const char* name, const char* details, const char* status) {
  STYLE card;
  card.width = size_grow();
  pad(card, 10, 8, 10, 8);
  card.gap = 6;
  outline(card, 0x1E2E26, 1, 1);
  card.radius = 8;
  fill(card, 0x0B1511, 1);
  card.role = ROLE_ITEM;
  card.name = or_empty(name);
  // Stays open for the caller's rows until hire_card_close; the heading row inside it is finished
  // before returning.
  ui_open(0, &card);
  const bool narrow = ui_narrow();
  STYLE head;
  head.width = size_grow();
  // On a narrow screen the status goes below the name instead of beside it, with a smaller gap.
  head.direction = narrow ? 1 : 0;
  head.gap = narrow ? 4 : 12;
  if (!narrow) head.align_cross = 1;
  ui_open(0, &head);
  STYLE column;
  // The growing column takes the spare width, which pushes the status to the far end of a wide
  // row.
  column.width = size_grow();
  column.gap = 2;
  ui_open(0, &column);
  const TEXT_STYLE nt = text_look("body_bold", 14, HUE_INK);
  ui_text(or_empty(name), &nt);
  TEXT_STYLE dt = text_look("body", 11, 0x9AA89F, 0.75f);
  dt.wrap = 1;
  dt.letter_spacing = 0.88f;
  ui_text(upper_ascii(details), &dt);
  ui_close();
  if (status && *status) {
    const TEXT_STYLE st = text_look("body_bold", 14, SHEET_WARM);
    ui_text(status, &st);
  }
  ui_close();
}

void hire_card_close() { ui_close(); }

bool hire_button(UI_ID id, const char* label, bool secondary) {
  const uint32_t state = ui_state(id);
  // The flag is read from the id's state, so the caller sets it before this call. A disabled
  // button is drawn fainter and shows no highlight.
  const bool disabled = state & UI_DISABLED;
  const float alpha = disabled ? 0.45f : 1;
  STYLE s;
  pad(s, 10, 5, 10, 5);
  s.direction = 0;
  s.align_main = s.align_cross = 1;
  s.radius = 4;
  outline(s, secondary ? SHEET_LINE : HUE_GOLD, alpha, 1);
  if (!disabled && (state & (UI_HOVERED | UI_PRESSED | UI_FOCUSED))) fill(s, HUE_GOLD, 0.12f);
  s.role = ROLE_BUTTON;
  s.name = or_empty(label);
  ui_open(id, &s);
  TEXT_STYLE t = text_look("body", 11, secondary ? HUE_MUTED : HUE_INK, alpha);
  t.letter_spacing = 1.1f;
  ui_text(upper_ascii(label), &t);
  ui_close();
  return ui_clicked(id);
}

// Size 11, spacing 1.1 and the upper-case text have to match hire_button, or a row planned with
// this width comes out wrong. The 21 is the padding of 10 on both sides and the unit for rounding.
float hire_button_width(const char* label) {
  const char* upper = upper_ascii(label);
  // A unit more for the padding's rounding to whole pixels.
  return measure_text_n(font_index("body"), upper, std::strlen(upper), 11, 1.1f) + 21;
}

float hire_card_room() {
  const float side = ui_narrow() ? 8 : 16;
  // Takes off the outer margin, the body's padding and the card's padding, each on both sides. A
  // page 600 wide leaves 600 - 8 - 32 - 20 = 540, or 556 with the narrow padding.
  return back_page_width() - 2 * 4 - 2 * side - 2 * 10;
}

bool hire_name_field(UI_ID id, std::string& text, const char* placeholder, int limit) {
  // The pointer and the keys are handled before anything is drawn, so the field shows this frame's
  // text and caret.
  place_caret_at_pointer(id, text, nullptr);
  size_t caret = 0;
  ui_edit_text(id, text, limit, &caret);
  const bool editing = ui_editing(id);
  if (editing) {
    // The echo gets copies taken after the edit, and a field that is not being edited leaves it
    // untouched.
    EDIT_ECHO& echo = edit_echo();
    echo.id = id;
    echo.text = text;
    echo.caret = caret;
  }
  STYLE s;
  s.width = size_fixed(ui_narrow() ? 100 : 170);
  s.height = size_fixed(34);
  s.padding[0] = s.padding[2] = 8;
  s.direction = 0;
  s.align_cross = 1;
  fill(s, HUE_FIELD, 0.6f);
  outline(s, (ui_state(id) & UI_FOCUSED) ? HUE_ACCENT : SHEET_LINE, 1, 1);
  s.radius = 6;
  s.clip = 1;
  s.role = ROLE_TEXT_BOX;
  s.name = or_empty(placeholder);
  // The typed text is the description, while the placeholder stays the name, so the field is still
  // named once it has text.
  s.description = text.c_str();
  // Past the box's width the end, with the caret, stays in view.
  float box[4], part[4];
  // The 16 is the padding of 8 on both sides: a field of 170 turns to its end once the text is
  // wider than 154, one of 100 beyond 84. Both rectangles are asked for before the field is
  // opened, and if either is not known the text stays at the start.
  if (editing && ui_rect_of(id, box) && ui_rect_of(ui_id_mix(id, 1), part) && part[2] > box[2] - 16)
    s.align_main = 2;
  ui_open(id, &s);
  draw_field_text(id, text, caret, placeholder, 0.7f);
  ui_close();
  return ui_submitted(id);
}

}  // namespace y3d
