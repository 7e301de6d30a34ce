#include "launcher/door_widgets.h"

#include "launcher/doors.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {

void door_title(const char* text) {
  const bool narrow = ui_narrow();
  STYLE s;
  s.width = size_grow();
  s.padding[1] = 6;
  s.direction = 0;
  s.align_main = s.align_cross = 1;
  s.role = ROLE_HEADING;
  s.name = text;
  ui_open(0, &s);
  TEXT_STYLE t = text_look("title", narrow ? 28 : 36, 0xF6F1E2);
  t.letter_spacing = narrow ? 4 : 8;
  // A world's long title breaks rather than running out of the window.
  t.wrap = 1;
  t.align = 1;
  ui_text(text, &t);
  ui_close();
}

void door_subtitle(const char* text) {
  STYLE s;
  s.width = size_grow();
  s.padding[3] = 8;
  ui_open(0, &s);
  TEXT_STYLE t = text_look("title", 18, 0xA9AE9C);
  t.wrap = 1;
  t.align = 1;
  t.line_gap = 3;
  ui_text(text, &t);
  ui_close();
}

void door_message(const char* text) {
  const bool shown = text && *text;
  STYLE s;
  s.width = size_grow();
  s.height = size_fit(20);
  if (shown) {
    s.role = ROLE_TEXT;
    s.name = text;
  }
  ui_open(0, &s);
  if (shown) {
    TEXT_STYLE t = text_look("body", 14, 0xE07A6A);
    t.wrap = 1;
    ui_text(text, &t);
  }
  ui_close();
}

int32_t people_picker(const char* name, int32_t chosen) {
  const std::vector<PEOPLE_ENTRY>& peoples = doors().peoples;
  const bool narrow = ui_narrow();
  const size_t per_row = narrow ? 2 : 4;
  int32_t clicked = -1;
  column_open(10);
  for (size_t first = 0; first < peoples.size(); first += per_row) {
    row_open(10);
    for (size_t i = first; i < first + per_row; i++) {
      // Equal shares, whatever the cards hold (a card gives way to its
      // share, never its height); empty cells keep the last row's cards as
      // wide as the others.
      STYLE cell;
      cell.width = size_percent(1.0f / (float)per_row);
      ui_open(0, &cell);
      if (i < peoples.size()) {
        const UI_ID id = ui_id_indexed(name, (uint32_t)i);
        const bool is_chosen = (int64_t)i == chosen;
        const bool lit = ui_state(id) & (UI_HOVERED | UI_FOCUSED);
        STYLE card;
        card.width = size_grow();
        card.height = size_fit(narrow ? 40 : 44);
        card.padding[0] = card.padding[2] = 14;
        card.direction = 0;
        card.align_cross = 1;
        if (is_chosen)
          fill(card, 0x6FCF9C, 0.12f);
        else if (lit)
          fill(card, 0xD4AA55, 0.12f);
        // The focus is outlined in gold as on every control, the chosen card
        // too: the chosen one's green outline read as the focus.
        outline(card, lit ? 0xD4AA55 : is_chosen ? 0x6FCF9C : 0x24402F, 1, 1);
        card.radius = 6;
        card.clip = 1;
        card.role = ROLE_BUTTON;
        card.name = peoples[i].name.c_str();
        card.chosen = is_chosen;
        ui_open(id, &card);
        TEXT_STYLE t = text_look("title", 17, 0xF6F1E2);
        ui_text(peoples[i].name.c_str(), &t);
        ui_close();
        if (ui_clicked(id)) clicked = (int32_t)i;
      }
      ui_close();
    }
    row_close();
  }
  column_close();
  return clicked;
}

void field_label(const char* label, const char* note) {
  row_open(6);
  TEXT_STYLE t = text_look("body", 13, 0xA9AE9C);
  t.letter_spacing = 1;
  ui_text(upper_ascii(label), &t);
  if (note) {
    TEXT_STYLE n = text_look("body", 13, 0xA9AE9C);
    ui_text(note, &n);
  }
  row_close();
}

}  // namespace y3d
