/*
 * Draws a golden ring as three elliptic bands: a glow fading outwards, a glow fading inwards and
 * an even band between them. Each band is a loop of quads whose corner colours carry the fade.
 */
#include "play/target_ring.h"

#include <algorithm>
#include <cmath>

#include "ui/draw_list.h"
#include "ui/ui_frame.h"

namespace y3d {
namespace {

constexpr int SEGMENTS = 48;
constexpr uint32_t RING_GOLD = 0xF2D878;

// One elliptic band about (cx, cy), from the inner ellipse to the outer one.
void band(float cx, float cy, float ia, float ib, float oa, float ob, float inner_alpha, float outer_alpha) {
  const COLOUR inner = colour_hex(RING_GOLD, inner_alpha), outer = colour_hex(RING_GOLD, outer_alpha);
  // The order must match the corners in points: inner and outer at the start angle, then outer and
  // inner at the end angle.
  const COLOUR colours[4] = {inner, outer, outer, inner};
  const float step = 2 * 3.14159265358979f / SEGMENTS;
  for (int i = 1; i <= SEGMENTS; i++) {
    const float t0 = step * (float)(i - 1), t1 = step * (float)i;
    const float c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
    const float points[8] = {cx + ia * c0, cy + ib * s0, cx + oa * c0, cy + ob * s0,
                             cx + oa * c1, cy + ob * s1, cx + ia * c1, cy + ib * s1};
    draw_quad_points(-1, points, nullptr, colours);
  }
}

}  // namespace

void draw_target_ring(const float* rect, void* user) {
  if (!rect || !user) return;
  const float alpha = *(const float*)user;
  const float s = ui_scale();
  const float rx = rect[2] / 2, ry = rect[3] / 2;
  const float cx = rect[0] + rx, cy = rect[1] + ry;
  const float a = rx - 2 * s, b = ry - 2 * s;
  // Written as a negated test so that NaN is refused along with rings too small for the band.
  if (!(a > 0) || !(b > 0)) return;
  band(cx, cy, rx, ry, rx + 6 * s, ry + 6 * s, 0.8f * alpha, 0);
  // Capped by both radii so the inner ellipse cannot turn negative: a 10, b 1 and s 1 give 1.
  const float g = std::min({a, b, 6 * s});
  band(cx, cy, a - g, b - g, a, b, 0, 0.5f * alpha);
  band(cx, cy, a, b, rx, ry, alpha, alpha);
}

}  // namespace y3d
