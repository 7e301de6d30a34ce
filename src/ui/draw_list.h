// The 2D draw list: the interface's triangles of one frame, in batches,
// handed to the renderer over the finished world. Coordinates are pixels
// with the origin at the target's top-left; the list converts to clip space.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/render_records.h"

namespace y3d {

// Not premultiplied, each 0..1.
struct COLOUR {
  float r, g, b, a;
};

// A packed 0xRRGGBB with a separate alpha.
COLOUR colour_hex(uint32_t rgb, float alpha);

// Vertex kinds; the round and shade kinds carry a parameter in their
// fraction (3 + r/2, 4 + r/2).
constexpr float FLAT_PICTURE = 0;
constexpr float FLAT_LETTER = 1;
constexpr float FLAT_PLAIN = 2;
constexpr float FLAT_ROUND = 3;
constexpr float FLAT_SHADE = 4;

struct DRAW_BATCH {
  int32_t picture;
  int32_t first;  // index of the first vertex (of draw_vertices)
  int32_t count;  // a multiple of 3
  uint8_t blend;  // 0 normal, 1 additive
};

// ---- Frame ----
void draw_begin(int width, int height);
// Hands the batches to the renderer, colour-filtered like the world, then
// empties the list.
void draw_flush();
// Forgets the lazily made pictures (the renderer lost them).
void draw_reset_textures();
void draw_set_blend(int mode);

// ---- Clipping ----
void draw_push_clip(float x, float y, float w, float h);
void draw_pop_clip();
// The clip in force (x, y, w, h); false when there is none.
bool draw_clip_rect(float out[4]);

// ---- Batching ----
// -1 asks for no particular picture: it joins the last batch when it can.
void draw_set_texture(PICTURE_ID picture);
// The atlas pictures, made on first use; -1 without pixels or a renderer.
PICTURE_ID draw_letter_picture();
PICTURE_ID draw_image_picture();
// After the font pack was replaced: new pixels into pictures that exist.
void draw_atlases_changed();

// What the frame holds so far (for the toolkit's own checks and tests):
// letters as the triangles they stand for, made on each call.
const std::vector<FLAT_VERTEX>& draw_vertices();
const std::vector<DRAW_BATCH>& draw_batches();
// The number of vertices draw_vertices would give, without making them.
size_t draw_vertex_count();

// ---- Primitives (pixels) ----
void draw_quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, float kind,
               const COLOUR& top, const COLOUR& bottom);
void draw_rect(float x, float y, float w, float h, const COLOUR& colour);
void draw_rect_gradient(float x, float y, float w, float h, const COLOUR& top, const COLOUR& bottom);
void draw_rect_outline(float x, float y, float w, float h, float thickness, const COLOUR& colour);
void draw_round_rect(float x, float y, float w, float h, float radius, const COLOUR& top, const COLOUR& bottom);
void draw_round_rect_outline(float x, float y, float w, float h, float radius, float thickness,
                             const COLOUR& colour);
// A shadow or glow: the rectangle grown by fade on every side, fading out.
void draw_soft_rect(float x, float y, float w, float h, float radius, float fade, const COLOUR& colour);
void draw_texture(PICTURE_ID picture, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                  const COLOUR& tint);
// Letter quads of one colour, as draw_quad draws each (FLAT_LETTER), in
// one go.
struct LETTER_QUAD {
  float x0, y0, x1, y1, u0, v0, u1, v1;
};
void draw_letter_quads(const LETTER_QUAD* quads, size_t count, const COLOUR& colour);

// ---- Drawing kept from frame to frame ----
// How much the list holds, to tell what drawing calls added.
struct DRAW_MARK {
  size_t vertices, letters, batches, runs;
  int32_t open_run;  // the count of the run that may still grow; -1 none
};
DRAW_MARK draw_mark();
// What drawing calls added to one batch: letters, triangles, and the
// stretches they make in order.
struct DRAW_KEPT {
  std::vector<LETTER_INSTANCE> letters;
  std::vector<FLAT_VERTEX> vertices;
  std::vector<FLAT_RUN> runs;
};
// Copies into out what was added since the mark; false (out emptied)
// when a batch was begun since.
bool draw_take_since(const DRAW_MARK& mark, DRAW_KEPT& out);
// Adds what draw_take_since took to the batch in force: it draws what it
// drew then.
void draw_add_kept(const DRAW_KEPT& kept);
// The target's size in pixels as draw_begin set it.
void draw_target_size(float* width, float* height);
// points: four x, y pairs; uvs: four u, v pairs or null; colours: four.
// Not clipped.
void draw_quad_points(PICTURE_ID picture, const float* points, const float* uvs, const COLOUR* colours);
// A convex polygon of n points as a fan from point 0, cut to the clip.
void draw_polygon(PICTURE_ID picture, int n, const float* points, const float* uvs, const COLOUR* colours);
void draw_ellipse(PICTURE_ID picture, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                  const COLOUR& colour);

// ---- Atlas images (indices of the font pack's images) ----
void draw_image(int image, float x, float y, float w, float h, float fu0, float fv0, float fu1, float fv1,
                const COLOUR& tint);
void draw_image_caps(int image, float x, float y, float w, float h, const COLOUR& tint);
void draw_image_frame(int image, float x, float y, float w, float h, float corner, float outset,
                      const COLOUR& tint);
void draw_image_nine(int image, int overlay, float left, float top, float right, float bottom, float x, float y,
                     float w, float h, float scale, const COLOUR& tint);
// The image's size in atlas pixels; false for a bad index.
bool image_size(int image, float* w, float* h);

}  // namespace y3d
