/*
 * Fills in the STYLE and TEXT_STYLE values that widgets hand to the layout; nothing is opened or
 * drawn here. The STYLE helpers write just the fields they name, so several can be combined on one
 * style, and a later call overrides an earlier one.
 */
#include "ui/widget_look.h"

#include <string>

#include "ui/font_pack.h"

namespace y3d {

TEXT_STYLE text_look(const char* font, float size, uint32_t rgb, float alpha) {
  TEXT_STYLE t;
  t.font = font_index(font);
  t.size = size;
  t.colour = colour_hex(rgb, alpha);
  t.wrap = 0;
  return t;
}

void fill(STYLE& s, uint32_t rgb, float alpha) { s.background = s.background_bottom = colour_hex(rgb, alpha); }

void outline(STYLE& s, uint32_t rgb, float alpha, float width) {
  s.border_colour = colour_hex(rgb, alpha);
  s.border_width = width;
}

void pad(STYLE& s, float left, float top, float right, float bottom) {
  s.padding[0] = left, s.padding[1] = top, s.padding[2] = right, s.padding[3] = bottom;
}

void float_in_view(STYLE& s, int anchor_x, int anchor_y, int layer) {
  s.floating = 1;
  s.float_in_view = 1;
  s.anchor_x = s.pivot_x = anchor_x;
  s.anchor_y = s.pivot_y = anchor_y;
  s.layer = layer;
}

void vine_frame(STYLE& s, bool small) {
  s.frame_image = image_index("vine");
  s.frame_corner = small ? 16 : 22;
  s.frame_outset = small ? 5 : 7.5f;
}

// Sets ground, border width, radius, shadow and frame outright, so a caller's own changes to these
// belong after the call.
void card_look(STYLE& s) {
  s.background = colour_hex(0x0E2A1D, 0.92f);
  s.background_bottom = colour_hex(0x050F0A, 0.94f);
  s.border_width = 0;
  s.radius = 7;
  s.shadow_colour = colour_hex(HUE_HEADING, 0.1f);
  s.shadow_size = 14;
  s.shadow_drop = 0;
  vine_frame(s);
}

const char* upper_ascii(const char* text) {
  // Allocated once and kept; a caller that needs two results at once copies the first.
  static std::string* buffer = new std::string;
  buffer->assign(text ? text : "");
  for (char& ch : *buffer)
    if (ch >= 'a' && ch <= 'z') ch = (char)(ch - 32);
  return buffer->c_str();
}

}  // namespace y3d
