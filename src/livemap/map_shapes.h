// The shapes and figures the world canvas, its weather and its labels draw
// with, all through add_polygon and add_line in canvas units; and the zone
// heights that height-dependent drawing reads. Main thread only, inside the
// canvas's draw.
#pragma once
#include <cstdint>
#include <string>

#include "livemap/map_view.h"
#include "livemap/world_map.h"
#include "livemap/zone_pictures.h"

namespace y3d {

// One stop of a radial gradient: pos 0..1 along the radius beyond the flat
// core. A gradient is a non-empty list in increasing pos.
struct GRADIENT_STOP {
  float pos;
  COLOUR colour;
};

// ---- Primitives ----
// Nothing for a radius under 0.05.
void map_disc(float cx, float cy, float rx, float ry, const COLOUR& colour);
// The inner fraction flat of the radius has the colour at position 0.
void map_glow(const GRADIENT_STOP* stops, size_t count, float cx, float cy, float rx, float ry, float flat);
// A band of the width along the ellipse from angle a0 to a1 (radians).
void map_ring(float cx, float cy, float rx, float ry, float a0, float a1, float width, const COLOUR& colour);
void map_rect(float x, float y, float w, float h, const COLOUR& colour);
// A convex quadrilateral in the corner order given.
void map_quad(const MAP_POINT corners[4], const COLOUR& colour);
// The whole picture as a parallelogram from o, nx steps of a wide and ny
// steps of b high. Nothing for a picture below 0.
void map_picture_quad(PICTURE_ID picture, float ox, float oy, float ax, float ay, float bx, float by, float nx,
                      float ny, const COLOUR& tint);
// Dark at phase 0, lit on the right half at 0.25, full at 0.5, lit on the
// left half at 0.75.
void map_moon(uint32_t colour, float cx, float cy, float r, float phase, float alpha);
// Straight to the draw list; size in UI units. Centred on x unless left.
void map_outlined_text(const char* text, const char* font, bool left, float x, float y, float size,
                       const COLOUR& colour, float shadow_alpha, float outline_width);

// ---- Figures ----
// A zone picture of one pixel per plan cell over the zone's rectangle at
// level z, moved down the canvas by drop (negative: up).
void draw_zone_picture(const MAP_ZONE& zone, PICTURE_ID picture, int32_t width, int32_t height, float x, float y,
                       float z, float drop, const COLOUR& tint);
// The zone's terraces, each at its box, standing on darkened copies of
// itself down to the terrace below.
void draw_zone_overlay(const MAP_ZONE& zone, const ZONE_PICTURES& pictures, float x, float y, float z);
// A sky layer's picture over the layer's rectangle, magnified by scale about
// the canvas point (cx, cy), then moved down by drop.
void draw_area_picture(const ZONE_PLACEMENT& placement, const SKY_LAYER& layer, PICTURE_ID picture, int32_t width,
                       int32_t height, float drop, float scale, float cx, float cy);
// A waterfall (lava with fire; kind "acid" or "blood" picks those) from the
// top (x0, y0) to the foot (x1, y1). Without a pool it fades out at the foot
// and throws foam unless fire; with one it ends in mist.
void draw_falls(bool no_pool, const std::string& kind, bool fire, float x0, float y0, float x1, float y1,
                float variation, float width_factor);
// The landing at a bridge end (ex, ey) whose neighbour on the bridge is
// (nx, ny), world units; k is canvas units per unit of height h. Nothing
// unless the last span runs straight along x or y.
void draw_bridge_end(float ex, float ey, float nx, float ny, float z, float h, float k);

// ---- Heights ----
// The area-piece cache's key: id ":" x ":" y, signed decimals.
std::string area_key(const MAP_ZONE& zone, int32_t x, int32_t y);
// How far up the canvas the ground at the zone-local point lies; a loaded
// area piece is read first at close zoom, the zone's own grid otherwise;
// points outside take the nearest edge cell.
float ground_lift(MAP_ZONE& zone, float x, float y);

}  // namespace y3d
