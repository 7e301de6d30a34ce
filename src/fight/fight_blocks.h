// The fight screen's building blocks on the UI toolkit: the framed panels
// and choice grids its menus are drawn in, the overlays laid over the
// fighters (tags, floating numbers, markers, click zones, tint, banner),
// the order of turns and the columns of unit frames. Points are pixels of
// the whole window, sizes UI units, colours 0xRRGGBB. Main thread only.
#pragma once
#include <cstdint>

#include "ui/ui_frame.h"

namespace y3d {

// ---- Panels and choice grids ----
// Each opener leaves a scrolling body open for the content; either closer
// closes what the last opener opened, and a closer with nothing open does
// nothing.
void open_menu_panel(UI_ID id, const char* title, const char* subtitle);
void close_menu_panel();
// A card beside a point: right of it when right, else left of it.
void open_popup_card(UI_ID id, const char* title, const char* subtitle, bool right, float x, float y);
// A grid whose bottom edge is centred on the point; width in UI units.
void open_choice_grid(UI_ID id, const char* name, const char* heading, float x, float y, float width);
void close_choice_grid();
// True when clicked in the last frame and not disabled (flag 8). A reader
// hears the note, or the description when one is given; a disabled cell
// that stays reachable is still found by keys and readers.
bool choice_button(UI_ID id, const char* label, const char* note, bool chosen, const char* description = nullptr,
                   bool reachable = false);
void panel_note(const char* text);
// The small arrow beside a panel at the point it stands beside: at the
// panel's left side when the panel is right of the point.
void panel_pointer_glyph(bool right);

// ---- Overlays ----
bool draw_fight_tag(UI_ID id, const char* name, bool clickable, float x, float top, float bottom, float health);
void draw_float_number(const char* text, uint32_t colour, const char* font, float x, float y, float alpha,
                       float size);
bool stage_marker(UI_ID id, const char* label, float x, float y);
bool stage_target_zone(UI_ID id, const char* label, float x, float y, float w, float h);
void screen_tint(uint32_t colour, float alpha);
// at: the band's centre as a share of the usable height; rule: the rules'
// length as a share of the band's width.
void fight_banner(const char* title, const char* const* lines, const uint32_t* colours, int count,
                  uint32_t accent, float at, float alpha, float size, float rule);

// ---- Order of turns ----
void open_turn_order(UI_ID id);
// picture: a texture or -1; u0..v1 its rectangle.
void turn_order_entry(const char* name, int32_t picture, bool foe, bool current, bool me, float u0, float v0,
                      float u1, float v1);
void turn_order_marker();
// The round line; it closes the strip.
void bold_label(const char* text, uint32_t colour);

// ---- Unit frames ----
// The width of a plate column and of the stage's insets, in UI units.
float unit_column_width();
void open_unit_frames(UI_ID id, const char* title, const char* count, bool right);
// A plate picture and its rectangle; picture -1 for none.
struct PLATE_PICTURE {
  int32_t picture = -1;
  float uv[4] = {0, 0, 1, 1};
};
// text_box and health_box: x0, y0, x1, y1 in plate pixels; spirit and
// stamina below 0 have no bar; tag may be null.
void draw_unit_frame(const char* name, const char* sub, const PLATE_PICTURE& plate, const float text_box[4],
                     const float health_box[4], bool down, float height, float health, float spirit, float stamina,
                     bool current, bool dimmed, const char* tag);
void gradient_bar(float width, const uint32_t colours[3], float height, float alpha);
void close_unit_frames();

// The name of a turn entry: at most 8 bytes and "." when longer than 9,
// never cut inside a character.
void short_turn_name(const char* name, char out[16]);

}  // namespace y3d
