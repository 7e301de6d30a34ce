/*
 * Turns a pointer click into a caret position and draws a one-line field's text around that caret.
 * The two halves meet in the element with id ui_id_mix(field, 1): draw_field_text opens it, and
 * place_caret_at_pointer reads its rectangle to learn where the text starts. Carets are byte
 * offsets into the text, not character counts.
 */
#include "ui/field_text.h"

#include <cmath>

#include "ui/font_pack.h"
#include "ui/ui_edit.h"
#include "ui/widget_look.h"

namespace y3d {

void place_caret_at_pointer(UI_ID field, const std::string& text, const char* mask) {
  float px, py, part[4];
  if (text.empty() || !ui_click_point(field, &px, &py) || !ui_rect_of(ui_id_mix(field, 1), part)) return;
  const float d = (px - part[0]) / ui_scale();
  const int font = font_index("body");
  // Measured whole, widths only grow, so a repeated mask is k mask widths.
  const float mask_width = mask ? measure_text(font, mask, 14) : 0;
  // Offset 0 competes too. With a mask 8 wide and d = 13, three characters give distances 13, 5, 3
  // and 11, so the caret goes after the second: byte 2 in ASCII. A tie keeps the earlier boundary.
  size_t best = 0;
  float best_distance = std::fabs(d);
  size_t k = 0;
  for (size_t i = 0; i < text.size(); i++) {
    const bool boundary = i + 1 == text.size() || ((unsigned char)text[i + 1] & 0xC0) != 0x80;
    if (!boundary) continue;
    k++;
    const size_t b = i + 1;
    const float width = mask ? mask_width * (float)k : measure_text_n(font, text.data(), b, 14, 0);
    const float distance = std::fabs(d - width);
    if (distance < best_distance) {
      best_distance = distance;
      best = b;
    }
  }
  ui_set_caret(field, best);
}

void draw_field_text(UI_ID field, const std::string& text, size_t caret, const char* placeholder, float alpha) {
  const bool editing = ui_editing(field);
  if (!editing && text.empty()) {
    TEXT_STYLE t = text_look("body", 14, HUE_MUTED, alpha);
    ui_text(placeholder ? placeholder : "", &t);
    return;
  }
  STYLE part;
  part.direction = 0;
  part.align_cross = 1;
  ui_open(ui_id_mix(field, 1), &part);
  // One line: a field never wraps, it scrolls to its end instead.
  const TEXT_STYLE t = text_look("body", 14, HUE_TEXT);
  if (!editing) {
    ui_text(text.c_str(), &t);
  } else {
    static std::string* piece = new std::string;
    // A caret past the end counts as the end.
    const size_t at = caret < text.size() ? caret : text.size();
    if (at > 0) {
      piece->assign(text, 0, at);
      ui_text(piece->c_str(), &t);
    }
    STYLE bar;
    bar.width = size_fixed(1.5f);
    bar.height = size_fixed(16.8f);
    // The bar keeps its width while hidden, so blinking does not shift the text after it.
    fill(bar, HUE_GOLD, ui_caret_visible() ? 1 : 0);
    ui_open(0, &bar);
    ui_close();
    if (at < text.size()) {
      piece->assign(text, at, std::string::npos);
      ui_text(piece->c_str(), &t);
    }
  }
  ui_close();
}

}  // namespace y3d
