/*
 * Draws a full-view ground and two round buttons as immediate-mode elements: each call fills a
 * STYLE, opens an element with it and closes it again, keeping nothing between frames. Both
 * buttons take their shape from round_box and nest their image through picture_inside, which must
 * run while the button is still open.
 */
#include "play/backdrop.h"

#include <cmath>

#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

constexpr uint32_t SCREEN_GROUND = 0x06120C;

void round_box(STYLE& s, float size) {
  s.width = size_fixed(size);
  s.height = size_fixed(size);
  s.direction = 1;
  s.align_main = s.align_cross = 1;
  // Half the side turns the square into a circle.
  s.radius = size / 2;
  s.role = ROLE_BUTTON;
}

void picture_inside(const char* picture, float side, uint32_t tint) {
  STYLE s;
  s.width = size_fixed(side);
  s.height = size_fixed(side);
  s.image = image_index(picture);
  s.image_tint = colour_hex(tint, 1);
  ui_open(0, &s);
  ui_close();
}

}  // namespace

void draw_dark_backdrop() {
  STYLE s;
  s.width = size_fixed(ui_view_width() + 400);
  // The 400 is the -200 offset twice: a view 1000 high gets a box from -200 to 1200, so change
  // both together.
  s.height = size_fixed(ui_view_height() + 400);
  s.floating = 1;
  s.float_in_view = 1;
  s.over_bars = 1;
  s.offset_x = s.offset_y = -200;
  s.layer = 0;
  fill(s, SCREEN_GROUND, 1);
  ui_open(0, &s);
  ui_close();
}

bool icon_button(UI_ID id, const char* picture, const char* label, bool highlighted, float size) {
  // Read before ui_open, since the look must be settled in the style by then.
  const bool lit = ui_state(id) & (UI_HOVERED | UI_FOCUSED);
  STYLE s;
  round_box(s, size);
  s.border_width = 1;
  s.name = label;
  if (highlighted) {
    fill(s, 0xD4AA55, lit ? 0.3f : 0.1f);
    s.border_colour = colour_hex(0xD4AA55, 0.4f);
  } else {
    fill(s, 0x0D2419, 0.9f);
    s.border_colour = colour_hex(0x6FCF9C, lit ? 0.4f : 0.28f);
    s.shadow_colour = colour_hex(0x6FCF9C, 0.2f);
    s.shadow_size = 9;
  }
  ui_open(id, &s);
  // Rounded to whole units: a size of 44 gives 18.48, so 18.
  picture_inside(picture, std::round(size * 0.42f), highlighted || lit ? 0xE6C675 : 0xE9E5D8);
  ui_close();
  return ui_clicked(id);
}

void draw_mic_button(UI_ID id, bool listening, const char* label, float size) {
  const bool lit = ui_state(id) & (UI_HOVERED | UI_FOCUSED);
  STYLE s;
  round_box(s, size);
  s.name = label;
  if (lit) {
    s.border_colour = colour_hex(0xE6C675, 1);
    s.border_width = 3;
  }
  // Below a size of 60 the floor of 6 holds: 40 would give only 4, while 80 gives 8.
  s.shadow_size = std::fmax(0.1f * size, 6.0f);
  if (listening) {
    s.background = colour_hex(0xFFF1C2, 1);
    s.background_bottom = colour_hex(0xC9962F, 1);
    s.shadow_colour = colour_hex(0xE6C675, 0.192f);
  } else {
    s.background = colour_hex(0x7FE0AC, 1);
    s.background_bottom = colour_hex(0x23704E, 1);
    s.shadow_colour = colour_hex(0x6FCF9C, 0.12f);
  }
  ui_open(id, &s);
  picture_inside("voice_mic", std::round(size * 0.34f), 0x04140C);
  ui_close();
}

}  // namespace y3d
