// The fight's objects on the stage (rocks, stones, trees and bushes painted
// pixel by pixel and kept as pictures) and the sprite, ring, bar and glow
// drawing the figures share. Device pixels throughout. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fight/battle.h"
#include "render/render_records.h"
#include "ui/draw_list.h"

namespace y3d {

// A fighter drawn before a prop, as far as the prop's see-through test
// needs it: its feet (x, y), its drawn width and height.
struct PROP_COVER {
  float x = 0, y = 0, width = 0, height = 0;
  bool alive = false;
};

// One prop with its shadow, fire and health bar, its feet at device (x, y);
// it turns see-through when one of the fighters drawn before it stands
// mostly behind it. Its rectangle is kept for stage_prop_rect.
void make_plant_sprite(const FIGHT_OBJECT& object, float x, float y, const PROP_COVER* covers, size_t n,
                       double now);
// Forgets the prop rectangles of the last stage frame.
void clear_stage_prop_rects();
// The device rectangle (x, y, width, height) of the first prop drawn this
// frame with the object id; false when none.
bool stage_prop_rect(const std::string& id, float out[4]);

// A filled ellipse as 12 fan quads of 30 degrees.
void fill_stage_ellipse(float x, float y, float rx, float ry, const COLOUR& colour);
void draw_ellipse_ring(float x, float y, float rx, float ry, float width, const COLOUR& colour);
// A sprite, split at the water line when it sinks, or turned about the
// pivot and lifted along its turned upward axis.
void draw_stage_sprite(PICTURE_ID picture, float left, float top, float width, float height, const float uv[4],
                       const COLOUR& tint, float sink, float figure_height, float pivot_x, float pivot_y, float angle,
                       float lift);
void draw_water_ripple(float x, float y, float radius, double now);
// Width in stage units; the ratio's colour from green to red.
void draw_stage_health_bar(float x, float top, float width, float ratio);
// An additive glow, colour 0xRRGGBB.
void draw_glow_dot(uint32_t colour, float x, float y, float radius, float alpha);
// The rock, or with stone the stone, made on first use; -1 without a renderer.
PICTURE_ID rock_sprite(bool stone);

// A circle (cx, cy, r) of a plant's leaves, in the sprite's pixels.
struct PLANT_BLOB {
  float cx, cy, r;
};
struct PLANT_TRUNK {
  int32_t column = 0, width = 0, top = 0;  // width 0: no trunk
};
// leaves: 8 colours 0xRRGGBB from dark to light; bark: 4, or null.
std::vector<uint8_t> paint_plant_pixels(int32_t width, int32_t height, const std::vector<PLANT_BLOB>& blobs,
                                        const PLANT_TRUNK& trunk, const uint32_t* leaves, const uint32_t* bark);
// The painted pictures are made again on first use (a new land).
void forget_prop_pictures();

}  // namespace y3d
