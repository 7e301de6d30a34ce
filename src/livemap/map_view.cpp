/*
 * Turns canvas-unit shapes into pixel polygons for the draw list. Lines become four-cornered bands
 * and go through the same polygon path, which scales, offsets and culls against the canvas
 * rectangle stored in map_view(). That rectangle and scale must therefore be set before anything
 * is emitted.
 */
#include "livemap/map_view.h"

#include <vector>

namespace y3d {

namespace {

// The canvas emits tens of thousands of polygons a frame, nearly all small:
// those are copied on the stack, larger ones into lists kept for reuse.
constexpr size_t SMALL_POLYGON = 64;
std::vector<float> large_points, large_uvs;
std::vector<COLOUR> large_colours;

}  // namespace

void add_polygon(PICTURE_ID picture, const MAP_VERTEX* vertices, size_t count) {
  if (count < 3 || !vertices) return;
  const MAP_VIEW& v = map_view();
  const float cx = v.canvas[0], cy = v.canvas[1], scale = v.ui_scale;
  float small_points[SMALL_POLYGON * 2], small_uvs[SMALL_POLYGON * 2];
  COLOUR small_colours[SMALL_POLYGON];
  float *points = small_points, *uvs = small_uvs;
  COLOUR* colours = small_colours;
  if (count > SMALL_POLYGON) {
    large_points.resize(count * 2);
    large_uvs.resize(count * 2);
    large_colours.resize(count);
    points = large_points.data(), uvs = large_uvs.data(), colours = large_colours.data();
  }
  float min_x = 1e30f, min_y = 1e30f, max_x = -1e30f, max_y = -1e30f;
  for (size_t i = 0; i < count; i++) {
    const MAP_VERTEX& m = vertices[i];
    float x = cx + scale * m.x, y = cy + scale * m.y;
    points[i * 2] = x;
    points[i * 2 + 1] = y;
    uvs[i * 2] = m.u;
    uvs[i * 2 + 1] = m.v;
    colours[i] = m.colour;
    min_x = x < min_x ? x : min_x;
    max_x = x > max_x ? x : max_x;
    min_y = y < min_y ? y : min_y;
    max_y = y > max_y ? y : max_y;
  }
  // Touching the rectangle's edge still counts as inside.
  if (max_x < cx || min_x > cx + v.canvas[2] || max_y < cy || min_y > cy + v.canvas[3]) return;
  // The arrays live on the stack or in lists the next large polygon overwrites, so they are valid
  // for this call only.
  draw_polygon(picture, (int)count, points, uvs, colours);
}

void add_line(float x0, float y0, float x1, float y1, float width, const COLOUR& start, const COLOUR& end) {
  float dx = x1 - x0, dy = y1 - y0;
  float length = std::hypot(dx, dy);
  // Written negated so that a NaN length is rejected too; it also keeps the division below away
  // from zero.
  if (!(length >= 0.01f)) return;
  // Half the width along the perpendicular: a line from (0, 0) to (10, 0) of width 4 gives (0, 2),
  // so the band spans y from -2 to 2.
  float nx = -dy / length * width * 0.5f, ny = dx / length * width * 0.5f;
  const MAP_VERTEX band[4] = {{x0 + nx, y0 + ny, 0, 0, start},
                              {x1 + nx, y1 + ny, 0, 0, end},
                              {x1 - nx, y1 - ny, 0, 0, end},
                              {x0 - nx, y0 - ny, 0, 0, start}};
  add_polygon(-1, band, 4);
}

}  // namespace y3d
