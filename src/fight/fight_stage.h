// The fight stage: a fight on squares drawn in the 2D pass as a small
// isometric diorama. This file owns the view: the quarter turn that puts
// the foes on the right, the window of cells around the fighters, the tile
// size that fits it into the free screen, the eased camera and the one
// transform from stage pixels to device pixels that every stage drawing
// uses. Main thread only.
#pragma once
#include <cstdint>

#include "fight/stage_effects.h"
#include "fight/stage_events.h"
#include "fight/stage_figures.h"
#include "fight/stage_props.h"
#include "fight/stage_terrain.h"

namespace y3d {

struct STAGE_VIEW {
  uint8_t built = 0;  // this frame's view is set up and the stage drawn
  int32_t centre_x = 0, centre_y = 0;
  int32_t radius = 0;
  // Column (dx) and row (v) offsets of the cells framed around the fighters.
  int32_t window_x0 = 0, window_x1 = 0, window_row0 = 0, window_row1 = 0;
  int32_t min_height = 0;  // lowest cell of the whole view area
  float tile_w = 0, row_h = 0, height_step = 0;
  float origin_x = 0, origin_y = 0;  // the centre cell at height 0
  float cos_a = 1, sin_a = 0;
  float pixel_scale = 1;  // device pixels per stage pixel
  float base_zoom = 1.8f;
  float path_zoom = 1, path_pan_x = 0, path_pan_y = 0;
  double path_until = 0;
  uint8_t focus_valid = 0;
  float focus_x = 0, focus_y = 0, focus_centre_x = 0;
  float zoom = 1.8f, pan_x = 0, pan_y = 0;
  float extent_w = 432, extent_h = 144;  // the usable area in stage pixels
  double last_frame = 0;                 // 0: no frame yet
  float device_x = 0, device_y = 0;      // the usable area's top-left corner
  float zoom_centre_x = 0, zoom_centre_y = 0;
  uint8_t path_pending = 0;
  float draw_pan_x = 0, draw_pan_y = 0;  // the pan in whole stage pixels
};

// The one view record; the stage's files read it and the reset writes it.
STAGE_VIEW& stage_view();

// Sets up the view and draws one stage frame in the usable area, the
// insets (device pixels) kept free for the fight screen's columns; false
// when nothing was drawn.
bool draw_fight_stage(double now, float left_inset, float right_inset);
bool stage_built();

// A cell's centre on top of its height, in stage pixels, with the height's
// lift (stage pixels) and its depth (larger is nearer the viewer).
struct STAGE_POINT {
  float x = 0, y = 0, lift = 0, depth = 0;
};
STAGE_POINT stage_cell_point(int32_t x, int32_t y);
// The screen direction of compass direction 0 east .. 7 south-east.
bool stage_compass_vector(uint32_t direction, float& dx, float& dy);
// +1 when the direction points right on the screen, -1 left, else 0.
int32_t stage_compass_side(uint32_t direction);

// ---- For the stage's own drawing ----
// (a, b) in column and row units at height h to stage pixels.
void stage_point(float a, float b, float h, float out[2]);
// A stage point to device pixels under this frame's pan and zoom.
void stage_to_device(float x, float y, float out[2]);
// The view area's cell at column dx, row v; cells beyond the area read the
// nearest border cell, and a short grid reads height 0 and a space.
int32_t stage_cell_height(int32_t dx, int32_t v);
uint8_t stage_cell_letter(int32_t dx, int32_t v);

}  // namespace y3d
