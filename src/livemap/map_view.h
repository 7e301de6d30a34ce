// The world canvas's view: one rotated isometric projection from world units
// (zone sizes, placements, live positions) to canvas units (UI units from the
// canvas's top-left corner), and back. Main thread only.
#pragma once

#include <cmath>
#include <cstddef>

#include "render/render_records.h"
#include "ui/draw_list.h"

namespace y3d {

struct MAP_VIEW {
  // Set by the canvas first thing on every draw: its rectangle in pixels
  // (x, y, w, h) and the pixels per UI unit (1 when the UI has none yet).
  float canvas[4] = {0, 0, 0, 0};
  float ui_scale = 1;
  // The canvas size in UI units, set by the window each frame.
  float width = 1, height = 1;
  // Rotation of the world about the centre; -pi/2 puts +x to the upper
  // right and +y to the upper left.
  float angle = -1.5707964f;
  // UI units per world unit before the isometric factors; 0 or less means:
  // fit the view to the world again.
  float zoom = 0;
  float centre_x = 0, centre_y = 0;  // the world point at the canvas centre
  float world_width = 0, world_height = 0;
};

struct MAP_POINT {
  float x, y;
};

// One vertex of a canvas polygon: canvas units, texture coordinates (0 when
// untextured) and a colour.
struct MAP_VERTEX {
  float x, y;
  float u, v;
  COLOUR colour;
};

// The one view of the live map (constant-initialised, so no guard on use).
inline MAP_VIEW& map_view() {
  static MAP_VIEW view;
  return view;
}

// Level z is a placement's z, 0 for the ground of the world disc. All in
// f32, in this order, so the canvas and the hit tests agree to the bit.
inline MAP_POINT project(const MAP_VIEW& v, float wx, float wy, float z) {
  float dx = wx - v.centre_x, dy = wy - v.centre_y;
  float c = std::cos(v.angle), s = std::sin(v.angle);
  float u = dx * c + dy * s;
  float w = dx * s - dy * c;
  return {(u - w) * v.zoom * 0.7f + v.width * 0.5f,
          (u + w) * v.zoom * 0.35f + v.height * 0.5f + z * -13500.0f * v.zoom * 0.5f};
}

// The inverse of project at level z; meaningless at zoom 0.
inline MAP_POINT unproject(const MAP_VIEW& v, float px, float py, float z) {
  float a = (px - v.width * 0.5f) / (v.zoom * 0.7f);
  float b = (py - v.height * 0.5f + z * 13500.0f * v.zoom * 0.5f) / (v.zoom * 0.35f);
  float u = (a + b) * 0.5f, w = (b - a) * 0.5f;
  float c = std::cos(v.angle), s = std::sin(v.angle);
  return {u * c + w * s + v.centre_x, u * s - w * c + v.centre_y};
}

inline MAP_POINT project(float wx, float wy, float z) { return project(map_view(), wx, wy, z); }
inline MAP_POINT unproject(float px, float py, float z) { return unproject(map_view(), px, py, z); }

// The canvas stores its pixel rectangle and scale first on every draw; the
// emitters below turn canvas units into pixels with them. Both emit only
// from inside that draw.

// A convex polygon; picture -1 draws it in the vertex colours, any other
// picture is sampled at u, v and tinted. Fewer than three vertices, or a
// polygon wholly outside the canvas, add nothing.
void add_polygon(PICTURE_ID picture, const MAP_VERTEX* vertices, size_t count);
// A straight band of the width with square ends, its colour running from
// start to end; nothing for a line shorter than 0.01.
void add_line(float x0, float y0, float x1, float y1, float width, const COLOUR& start, const COLOUR& end);

}  // namespace y3d
