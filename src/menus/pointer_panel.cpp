#include "menus/pointer_panel.h"

#include "fight/fight_blocks.h"
#include "ui/chrome.h"
#include "ui/widget_look.h"

namespace y3d {

void open_vine_panel(UI_ID id, const char* title, bool to_right, float x, float y, float width) {
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  const float px = (x - ox) / ui_scale(), py = (y - oy) / ui_scale();
  STYLE s;
  s.width = size_fixed(width);
  s.gap = 2;
  card_look(s);
  // A window hides what lies under it: the board's marks showed through
  // the card's see-through fill.
  s.background.a = s.background_bottom.a = 1;
  s.radius = 12;
  // The frame's corners reach this far in: the title would begin under one.
  const float corner = s.frame_corner - s.frame_outset;
  pad(s, corner, corner, corner, corner);
  s.role = 1;
  s.name = title;
  s.floating = 1;
  s.float_in_view = 1;
  s.anchor_x = s.anchor_y = 0;
  s.pivot_x = to_right ? 0 : 2;
  s.pivot_y = 1;
  s.offset_x = to_right ? px + 14 : px - 14;
  s.offset_y = py;
  ui_open(id, &s);

  panel_pointer_glyph(to_right);

  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  ui_open(0, &row);
  TEXT_STYLE tt = text_look("title", 12, HUE_HEADING);
  tt.letter_spacing = 1.7f;
  tt.wrap = 1;
  ui_text(upper_ascii(title), &tt);
  ui_close();

  STYLE line;
  line.width = size_grow();
  line.height = size_fixed(1);
  fill(line, HUE_HEADING, 0.25f);
  ui_open(0, &line);
  ui_close();
}

void close_vine_panel() { ui_close(); }

UI_ID ui_id_child(UI_ID id) { return ui_part_id(id, 0x85EBCA6Bu); }

}  // namespace y3d
