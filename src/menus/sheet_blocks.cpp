/*
 * Builds each block by filling a STYLE, opening an element, adding text and closing it again, so
 * opens and closes must balance or later elements land inside the wrong parent. Nothing is
 * remembered between calls: highlights and clicks are looked up by the UI id the caller passes,
 * which therefore has to stay the same from frame to frame. Plain boxes use id 0, since nobody
 * asks after them. The panel pair is the exception to the balance, leaving its element open for
 * the caller's content.
 */
#include "menus/sheet_blocks.h"

#include <string>

#include "ui/chrome.h"
#include "ui/lists.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"

namespace y3d {

namespace {

// Turns a null text into an empty one, which matters most in gain_chip, where building a
// std::string from null is undefined.
inline const char* or_empty(const char* text) { return text ? text : ""; }

// Focus counts as well as the pointer, so a control reached by keyboard or pad is highlighted like
// a hovered one.
bool lit(UI_ID id) { return ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED); }

// A wrapping text in a growing box with the given padding.
void wrapped_box(const char* text, const TEXT_STYLE& look, float top, float bottom) {
  STYLE box;
  box.width = size_grow();
  // Padding runs left, top, right, bottom, so 1 and 3 are the vertical sides.
  box.padding[1] = top;
  box.padding[3] = bottom;
  ui_open(0, &box);
  TEXT_STYLE t = look;
  t.wrap = 1;
  ui_text(or_empty(text), &t);
  ui_close();
}

}  // namespace

void sheet_heading(const char* text) {
  STYLE s;
  s.width = size_grow();
  s.padding[1] = 16;
  s.padding[3] = 8;
  s.role = ROLE_HEADING;
  // The name keeps the text's own case; the capitals are only for the eye.
  s.name = or_empty(text);
  ui_open(0, &s);
  TEXT_STYLE t = text_look("body_bold", 11, SHEET_GREEN);
  t.letter_spacing = 1.76f;
  ui_text(upper_ascii(text), &t);
  ui_close();
}

void draw_note(const char* text) { wrapped_box(text, text_look("body", 13, HUE_MUTED), 6, 8); }

void empty_note_box(const char* text) {
  STYLE s;
  s.width = size_grow();
  pad(s, 14, 14, 14, 14);
  s.align_main = 1;
  outline(s, SHEET_LINE, 1, 1);
  s.radius = 12;
  ui_open(0, &s);
  TEXT_STYLE t = text_look("body", 14, HUE_MUTED);
  t.wrap = 1;
  t.align = 1;
  ui_text(or_empty(text), &t);
  ui_close();
}

void points_note(const char* text) {
  // The outer box supplies the space around the note. Padding on the inner box falls inside its
  // outline and could not separate it from its neighbours.
  STYLE outer;
  outer.width = size_grow();
  outer.padding[1] = 2;
  outer.padding[3] = 8;
  ui_open(0, &outer);
  STYLE s;
  s.width = size_grow();
  pad(s, 10, 6, 10, 6);
  outline(s, 0xD08A3C, 1, 1);
  s.radius = 8;
  ui_open(0, &s);
  TEXT_STYLE t = text_look("body", 13, SHEET_WARM);
  t.wrap = 1;
  ui_text(or_empty(text), &t);
  ui_close();
  ui_close();
}

// Only declares the button. The two wrappers below add the click test and fix the sizes.
void pill_button(UI_ID id, const char* label, bool whole_width, float size, float pad_x, float pad_y) {
  STYLE s;
  s.width = whole_width ? size_grow() : size_fit();
  pad(s, pad_x, pad_y, pad_x, pad_y);
  s.direction = 0;
  s.align_main = s.align_cross = 1;
  outline(s, HUE_GOLD, 1, 1);
  if (lit(id)) fill(s, HUE_GOLD, 0.12f);
  s.radius = 4;
  s.role = ROLE_BUTTON;
  s.name = or_empty(label);
  ui_open(id, &s);
  TEXT_STYLE t = text_look("body", size, HUE_INK);
  // Spacing follows the letter size: 1.2 units at size 12, 1.3 at 13.
  t.letter_spacing = 0.1f * size;
  ui_text(upper_ascii(label), &t);
  ui_close();
}

bool small_pill_button(UI_ID id, const char* label) {
  pill_button(id, label, true, 12, 10, 6);
  return ui_clicked(id);
}

bool large_pill_button(UI_ID id, const char* label) {
  pill_button(id, label, false, 13, 18, 10);
  return ui_clicked(id);
}

void gain_chip(const char* text) {
  const std::string value = or_empty(text);
  // The first character alone decides. "-2" becomes a red "▾ -2" with its sign kept, while "+3",
  // "3" and an empty text all take the green arrow.
  const bool down = !value.empty() && value[0] == '-';
  STYLE s;
  pad(s, 6, 1, 6, 1);
  outline(s, down ? 0x7A3A3A : SHEET_GREEN_DEEP, 1, 1);
  s.radius = 4;
  ui_open(0, &s);
  const TEXT_STYLE t = text_look("mono", 12, down ? SHEET_RED : SHEET_GREEN_MID);
  ui_text(((down ? "\xE2\x96\xBE " : "\xE2\x96\xB4 ") + value).c_str(), &t);
  ui_close();
}

void ability_card(const char* name, const char* description, const char* tag, bool dimmed) {
  const float a = dimmed ? 0.5f : 1;
  STYLE outer;
  outer.width = size_grow();
  // Space below the card, outside its outline, so that cards in a list do not touch.
  outer.padding[3] = 6;
  ui_open(0, &outer);
  STYLE card;
  card.width = size_grow();
  pad(card, 12, 9, 12, 9);
  card.gap = 10;
  card.direction = 0;
  card.align_cross = 1;
  fill(card, HUE_CARD, a);
  outline(card, SHEET_LINE, a, 1);
  card.radius = 12;
  card.role = ROLE_ITEM;
  card.name = or_empty(name);
  ui_open(0, &card);
  STYLE column;
  // The column takes the width left over, which pushes the tag to the card's right edge and gives
  // the description a width to wrap in.
  column.width = size_grow();
  column.gap = 2;
  ui_open(0, &column);
  const TEXT_STYLE title = text_look("body", 14, HUE_INK, a);
  ui_text(or_empty(name), &title);
  if (description && *description) {
    TEXT_STYLE d = text_look("body", 12, HUE_MUTED, a);
    d.wrap = 1;
    d.line_gap = 2;
    ui_text(description, &d);
  }
  ui_close();
  // A null or empty tag adds no element, so the column gets its space and the gap.
  if (tag && *tag) {
    TEXT_STYLE t = text_look("body", 11, SHEET_GREEN, a);
    t.letter_spacing = 0.88f;
    ui_text(upper_ascii(tag), &t);
  }
  ui_close();
  ui_close();
}

void stat_button(UI_ID part, const char* label, const char* hint, bool square) {
  STYLE s;
  s.height = size_fixed(26);
  if (square) {
    s.width = size_fixed(26);
    // Half of the fixed 26, which makes the square a circle.
    s.radius = 13;
  } else {
    s.width = size_fit();
    s.padding[0] = s.padding[2] = 8;
    s.radius = 6;
  }
  s.direction = 0;
  s.align_main = s.align_cross = 1;
  outline(s, 0xCDBF94, 1, 1);
  fill(s, lit(part) ? 0x3B8A76 : 0x2D6B5C, 1);
  s.role = ROLE_BUTTON;
  s.name = or_empty(label);
  s.description = hint;
  ui_open(part, &s);
  const TEXT_STYLE t = text_look("body", square ? 16 : 12, 0xFFFFFF);
  ui_text(or_empty(label), &t);
  ui_close();
}

// Lays out label, optional buttons and value from left to right. It reports no clicks, so a caller
// that asks for buttons must test the parts of the same id afterwards.
void stat_row(UI_ID id, const char* label, const char* value, const char* detail, bool buttons) {
  STYLE row;
  row.width = size_grow();
  row.padding[1] = row.padding[3] = 7;
  row.gap = 8;
  row.direction = 0;
  row.align_cross = 1;
  if (ui_state(id) & (UI_HOVERED | UI_FOCUSED)) {
    fill(row, SHEET_GREEN, 0.1f);
    row.radius = 8;
  }
  row.role = ROLE_ITEM;
  row.name = or_empty(label);
  ui_open(id, &row);
  STYLE label_box;
  label_box.width = size_grow();
  // A label too long for its share is cut off instead of pushing the buttons and the value out of
  // the row.
  label_box.clip = 1;
  ui_open(0, &label_box);
  const TEXT_STYLE lt = text_look("body", 14, HUE_TEXT);
  ui_text(or_empty(label), &lt);
  ui_close();
  if (buttons) {
    stat_button(ui_part_id(id, PART_SALT_A), "+", "Add a point", true);
    stat_button(ui_part_id(id, PART_SALT_B), "All", "Put all your points here", false);
  }
  STYLE values;
  // Aligns value and detail to the right, so the numbers line up from row to row.
  values.align_cross = 2;
  ui_open(0, &values);
  const TEXT_STYLE vt = text_look("body_bold", 14, HUE_INK);
  ui_text(or_empty(value), &vt);
  if (detail && *detail) {
    const TEXT_STYLE dt = text_look("body_bold", 12, SHEET_GREEN);
    ui_text(detail, &dt);
  }
  ui_close();
  ui_close();
  // Declared after the row is closed, so the line lies beneath it and stays outside its highlight.
  STYLE hairline;
  hairline.width = size_grow();
  hairline.height = size_fixed(1);
  fill(hairline, 0xFFFFFF, 0.05f);
  ui_open(0, &hairline);
  ui_close();
}

// Leaves the element open: what is declared next goes inside, until sheet_panel_close. Each open
// needs exactly one close.
void sheet_panel_open(UI_ID id) {
  STYLE s;
  s.width = size_grow();
  pad(s, 12, 10, 12, 12);
  s.gap = 6;
  fill(s, HUE_FIELD, 0.6f);
  outline(s, SHEET_LINE, 1, 1);
  s.radius = 12;
  ui_open(id, &s);
}

void sheet_panel_close() { ui_close(); }

}  // namespace y3d
