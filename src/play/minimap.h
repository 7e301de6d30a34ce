// The minimaps: the picture view's round map at the top right, which a
// click enlarges, and the text view's beside the story with its clock card.
// Both show the 23 x 23 cells around the player with the zone's walls,
// marks, quest givers and the people in view; a click on a cell asks the
// world to walk there. Sizes are UI units; drawing callbacks are pixels.
#pragma once
#include <cstdint>

#include "render/render_records.h"
#include "ui/ui_frame.h"

namespace y3d {

// Cells from the player's to each edge of a map.
constexpr int MINIMAP_RADIUS = 11;

// Forgets the enlargement (before a new land file is loaded).
void shrink_picture_minimap();
// At x, y units of the usable view.
void draw_text_minimap(float x, float y);
// w: the right edge in use, the usable width less the side column.
void draw_picture_minimap(float w);

// One S x S map face with its rings, markers and zone plate, floating at
// x, y in its parent.
void draw_minimap(UI_ID id, float x, float y, float S);
// The face's custom leaf: cells, edges, marks, persons and the player.
void draw_minimap_cells(const float* rect, void* user);
// One cell clipped to the disc (cx, cy, radius); uv is left, top, right,
// bottom of the picture, unused without one (picture -1).
void draw_clipped_cell(PICTURE_ID picture, uint32_t colour, float x0, float y0, float x1, float y1, float cx,
                       float cy, float radius, const float* uv, float alpha);
// Filled when thickness is 0 or less, else a ring that thick.
void fill_ellipse(uint32_t colour, float cx, float cy, float rx, float ry, float thickness, float alpha);
// A round 30-unit icon button at x, y in its parent; true when clicked.
bool map_tool_button(UI_ID id, int icon_kind, const char* name, bool primary, bool dimmed, float icon_angle, float x,
                     float y);

}  // namespace y3d
