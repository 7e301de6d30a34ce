#include "play/side_column.h"

#include <string>

#include "base/settings.h"
#include "livemap/zone_view.h"
#include "play/bars.h"
#include "play/minimap.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"

// The side panel holds only its map card so far; the room, near, here and
// you cards and the column's floating windows are still to come.
namespace y3d {
namespace {

void open_hud_card(UI_ID id, const char* title) {
  STYLE s;
  s.width = size_grow(1);
  s.height = size_fit();
  s.padding[0] = 14, s.padding[1] = 14, s.padding[2] = 14, s.padding[3] = 12;
  s.direction = 1;
  s.background = s.background_bottom = colour_hex(0x0B1F15, 1);
  s.radius = 7;
  s.shadow_colour = colour_hex(0x000000, 0.25f);
  s.shadow_size = 20;
  s.shadow_drop = 8;
  s.frame_image = image_index("vine");
  s.frame_corner = 22;
  s.frame_outset = 7.5f;
  s.role = 1;
  s.name = title;
  ui_open(id, &s);
}

void hud_section_heading(const char* title) {
  STYLE row;
  row.direction = 0;
  row.width = size_grow(1);
  row.height = size_fit();
  row.padding[3] = 10;
  row.gap = 8;
  row.align_cross = 1;
  row.role = 2;
  row.name = title;
  ui_open(0, &row);
  STYLE diamond;
  diamond.width = diamond.height = size_fixed(7);
  diamond.image = image_index("diamond");
  diamond.image_tint = colour_hex(0xE6C675, 1);
  ui_open(0, &diamond);
  ui_close();
  std::string upper = title;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  TEXT_STYLE t;
  t.font = font_index("body_bold");
  t.size = 11;
  t.colour = colour_hex(0x6FCF9C, 1);
  t.letter_spacing = 1.76f;
  t.wrap = 0;
  ui_text(upper.c_str(), &t);
  STYLE rule;
  rule.direction = 0;
  rule.width = size_grow(1);
  rule.height = size_fixed(1);
  ui_open(0, &rule);
  for (float alpha : {0.48125f, 0.34375f, 0.20625f, 0.06875f}) {
    STYLE part;
    part.width = size_grow(1);
    part.height = size_fixed(1);
    part.background = part.background_bottom = colour_hex(0x6FCF9C, alpha);
    ui_open(0, &part);
    ui_close();
  }
  ui_close();
  ui_close();
}

}  // namespace

void draw_side_panel() {
  if (ui_view_width() < 760 || !setting_on("side_shown")) return;
  STYLE s;
  s.width = size_fixed(330);
  s.height = size_percent(1);
  s.padding[0] = s.padding[1] = s.padding[2] = s.padding[3] = 14;
  s.gap = 12;
  s.direction = 1;
  s.background = colour_hex(0x06120C, 1);
  s.background_bottom = colour_hex(0x020604, 1);
  s.scroll = 1;
  s.floating = 1;
  s.float_in_view = 1;
  s.over_bars = 1;
  s.anchor_x = s.pivot_x = 2;
  s.layer = 0;
  s.role = 1;
  s.name = "Around you";
  ui_open(ui_id("hud_side"), &s);
  open_hud_card(ui_id("hud_map"), "Map");
  hud_section_heading("Map");
  draw_embedded_live_map(274, 320);
  ui_close();
  ui_close();
}

void draw_side_column() {}
void place_picture_minimap() { draw_picture_minimap(ui_view_width() - side_column_width()); }

}  // namespace y3d
