// What the world canvas draws for a level as a whole: the bridges whose deck
// lies on it, then the sky lifts and floating sky layers of its zones.
#include <algorithm>
#include <cmath>

#include "livemap/map_canvas.h"
#include "livemap/map_shapes.h"

namespace y3d {
namespace {

COLOUR rgb(int r, int g, int b, float a) { return {(float)r / 255, (float)g / 255, (float)b / 255, a}; }

// The part [lo, hi] of the segment from p along the unit direction d, of
// length len, that lies within the canvas grown by margin: repeated marks
// are placed only there, so a long deck at close zoom costs what shows.
bool visible_span(MAP_POINT p, MAP_POINT d, float len, float margin, float& lo, float& hi) {
  // Clips one axis at a time: a and b start as the whole segment, and each axis can only narrow
  // them. On the early return lo and hi stay unset, so a caller must test the result before using
  // them.
  const MAP_VIEW& v = map_view();
  double a = 0, b = len;
  const double start[2] = {p.x, p.y}, dir[2] = {d.x, d.y};
  const double low[2] = {-margin, -margin}, high[2] = {v.width + margin, v.height + margin};
  for (int k = 0; k < 2; k++) {
    // A segment parallel to this axis never crosses its bounds, and the division below would be by
    // zero; it is inside for its whole length or not at all.
    if (dir[k] == 0) {
      if (start[k] < low[k] || start[k] > high[k]) return false;
      continue;
    }
    double t0 = (low[k] - start[k]) / dir[k], t1 = (high[k] - start[k]) / dir[k];
    // A negative direction meets the high bound first, so the two crossings change places.
    if (t0 > t1) std::swap(t0, t1);
    a = std::max(a, t0), b = std::min(b, t1);
  }
  lo = (float)a, hi = (float)b;
  return a <= b;
}

// Marks of the given length every period from 0 along the segment, cut at
// its end; only those near the canvas are drawn.
void marks(MAP_POINT p, MAP_POINT d, float len, float period, float mark, float width, const COLOUR& c) {
  float lo, hi;
  if (!visible_span(p, d, len, mark + width + 2, lo, hi)) return;
  // Starting at a whole multiple of period keeps the marks fixed to the segment while the map
  // moves. With lo 23, mark 2 and period 5, floor(21 / 5) gives 4, so the first mark starts at 20;
  // below 0 it starts at 0.
  for (double s = std::max(std::floor((double)(lo - mark) / period), 0.0) * period; s < len && s <= hi; s += period) {
    const float a = (float)s, b = std::min((float)s + mark, len);
    add_line(p.x + d.x * a, p.y + d.y * a, p.x + d.x * b, p.y + d.y * b, width, c, c);
  }
}

// The deck is one straight strip from the first point to the last; the points next to them only
// give draw_bridge_end its direction. b is the deck's width in canvas units.
void draw_bridge(const MAP_BRIDGE& B, float b) {
  const MAP_VIEW& v = map_view();
  const size_t n = B.pts.size() / 2;
  if (n < 2) return;
  const float k = 0.86f * v.zoom;
  MAP_POINT p0 = project(B.pts[0], B.pts[1], B.z0), p1 = project(B.pts[2 * n - 2], B.pts[2 * n - 1], B.z1);
  // Canvas y grows downwards, so raising the ends by their heights means subtracting.
  p0.y -= B.h0 * k, p1.y -= B.h1 * k;
  const float len = std::hypot(p1.x - p0.x, p1.y - p0.y);
  // Written as a negation so that a NaN length is turned away too; it also keeps the divisions by
  // len below sound.
  if (!(len >= 1)) return;
  const COLOUR shadow = {0, 0, 0, 0.35f}, edge = colour_hex(0x2A1A0C, 1), deck = colour_hex(0xA27A45, 1);
  // Painted from the bottom up: the shadow, then an edge 2 units wider than the deck, then the
  // deck, which leaves a thin border on both sides.
  add_line(p0.x, p0.y + 1.4f * b, p1.x, p1.y + 1.4f * b, b, shadow, shadow);
  add_line(p0.x, p0.y + 0.25f * b, p1.x, p1.y + 0.25f * b, b + 2, edge, edge);
  add_line(p0.x, p0.y, p1.x, p1.y, b, deck, deck);
  const MAP_POINT d = {(p1.x - p0.x) / len, (p1.y - p0.y) / len};
  // Detail comes in as the deck widens: cross marks from 3, rails from 4, light streaks from 5. At
  // b 10 the cross marks repeat every 1 + 3.5 = 4.5 units.
  if (b >= 3) marks(p0, d, len, 1 + std::max(0.35f * b, 1.5f), 1, 0.9f * b, rgb(58, 38, 20, 0.75f));
  if (b >= 5) {
    const float streak = std::max(0.6f * b, 2.0f);
    marks(p0, d, len, b + streak, streak, 0.3f * b, rgb(255, 226, 170, 0.18f));
  }
  if (b >= 4) {
    // This counts the gaps, so there is one more post than the number. A length of 200 with b 10
    // gives 200 / 40 = 5 gaps and posts 0 to 5.
    const double posts = std::max(std::round((double)len / std::max(4.0 * b, 10.0)), 2.0);
    const COLOUR post = colour_hex(0x3A2614, 1), rail = rgb(220, 196, 150, 0.85f);
    const MAP_POINT normal = {-d.y, d.x};
    float lo, hi;
    if (!visible_span(p0, d, len, b + 2, lo, hi)) lo = 1, hi = 0;
    // Posts from the one before the visible part to the one after it.
    const double first = std::max(std::floor(lo / len * posts) - 1, 0.0), last = std::min(std::ceil(hi / len * posts) + 1, posts);
    for (float off : {-b / 2, b / 2}) {
      auto base = [&](double i) {
        const float t = (float)(i / posts) * len;
        return MAP_POINT{p0.x + d.x * t + normal.x * off, p0.y + d.y * t + normal.y * off};
      };
      for (double i = first; i <= last; i++) {
        const MAP_POINT q = base(i);
        add_line(q.x, q.y, q.x, q.y - 0.9f * b, std::max(0.18f * b, 1.0f), post, post);
      }
      // Each rail piece joins the top of a post to that of the one before, hence the start at
      // first + 1.
      for (double i = first + 1; i <= last; i++) {
        const MAP_POINT q0 = base(i - 1), q1 = base(i);
        add_line(q0.x, q0.y - 0.9f * b, q1.x, q1.y - 0.9f * b, std::max(0.08f * b, 0.7f), rail, rail);
      }
    }
  }
  draw_bridge_end(B.pts[0], B.pts[1], B.pts[2], B.pts[3], B.z0, B.h0, k);
  draw_bridge_end(B.pts[2 * n - 2], B.pts[2 * n - 1], B.pts[2 * n - 4], B.pts[2 * n - 3], B.z1, B.h1, k);
}

}  // namespace

void draw_level_bridges(float z) {
  // Zoom 0.05 gives a width of 7; the limits are met at zooms of about 0.014 and 0.086.
  const float b = std::clamp(map_view().zoom * 140, 2.0f, 12.0f);
  // The match is exact, so a bridge shows only if its z equals the level's z to the bit.
  for (const MAP_BRIDGE& B : world_map().bridges)
    if (B.z == z) draw_bridge(B, b);
}

void draw_level_sky(float z) {
  const MAP_VIEW& v = map_view();
  const float u = 0.86f * v.zoom;
  if (!(u > 0)) return;
  WORLD_MAP& m = world_map();
  // Projecting the origin and one unit along each world axis tells how much canvas width a world
  // unit takes, whichever way the map is turned.
  const MAP_POINT o = project(0, 0, z), ux = project(1, 0, z), uy = project(0, 1, z);
  const float sxx = std::fabs(ux.x - o.x), syx = std::fabs(uy.x - o.x);
  std::vector<size_t> layers;
  for (const ZONE_PLACEMENT& P : m.placements) {
    if (P.z != z) continue;
    MAP_ZONE& Z = m.zones[(size_t)P.zone];
    if (Z.sky.empty() && Z.sky_lifts.empty()) continue;
    prepare_zone_heights(Z);
    // The heights must be prepared before they are read here; a zone without them counts as 60
    // high.
    const float top = Z.hw > 0 && Z.hh > 0 && !Z.heights.empty() ? Z.highest_height : 60;
    float base = 1000000;
    // Layers are raised relative to the lowest one, which itself floats 40 above the zone's
    // highest ground. Without layers base stays huge, and the min below then puts a lift's top at
    // that same height.
    for (const SKY_LAYER& l : Z.sky) base = std::min(base, (float)l.z);
    const COLOUR cable = rgb(210, 214, 224, 0.45f);
    for (const SKY_LIFT& L : Z.sky_lifts) {
      MAP_POINT a = project(P.x + L.x, P.y + L.y, z), b = a;
      a.y -= (L.z1 - std::min(base, L.z1) + top + 40) * u;
      b.y -= L.z0 * u;
      const float len = std::hypot(b.x - a.x, b.y - a.y);
      if (!(len >= 0.01f)) continue;
      marks(a, {(b.x - a.x) / len, (b.y - a.y) / len}, len, 5, 2, 1, cable);
    }
    if (Z.sky.empty()) continue;
    ZONE_PICTURES& G = zone_pictures(Z);
    layers.resize(Z.sky.size());
    for (size_t i = 0; i < layers.size(); i++) layers[i] = i;
    // Lower layers are painted first so that higher ones cover them; equal heights keep their
    // listed order.
    std::stable_sort(layers.begin(), layers.end(), [&](size_t a, size_t b) { return Z.sky[a].z < Z.sky[b].z; });
    const float zone_width = sxx * (float)Z.w + syx * (float)Z.h;
    for (size_t i : layers) {
      if (i >= G.sky.size()) continue;
      const SKY_LAYER& L = Z.sky[i];
      const SKY_PICTURES& S = G.sky[i];
      const float lift = ((float)L.z - base + top + 40) * u;
      const float step = (float)L.step;
      const MAP_POINT c = project(P.x + (float)L.x0 + (float)S.w * step / 2, P.y + (float)L.y0 + (float)S.h * step / 2, z);
      const float e = sxx * (float)S.w * step + syx * (float)S.h * step;
      float mag = e > 0 && e < 70 ? 70 / e : 1;
      // A layer under 70 units wide is enlarged, but not past a sixth of its zone's width, and
      // never shrunk. For e 35 and a zone 300 wide, 70 / 35 = 2 is cut to 50 / 35, about 1.43.
      mag = std::min(mag, std::max(zone_width / 6 / std::max(e, 1.0f), 1.0f));
      // The sides are stacked slices 1.5 units apart, the deepest level first, so that each slice
      // covers the one beneath and the top picture closes the stack.
      for (size_t level = S.sides.size(); level >= 1; level--) {
        const float fl = (float)level;
        for (float d = -lift + fl * u; d > -lift + (fl - 1) * u; d -= 1.5f)
          draw_area_picture(P, L, S.sides[level - 1], S.w, S.h, d, mag, c.x, c.y);
      }
      draw_area_picture(P, L, S.top, S.w, S.h, -lift, mag, c.x, c.y);
      for (float f = 0; f <= 3 * u; f += 1.5f) draw_area_picture(P, L, S.underside, S.w, S.h, -lift - f, mag, c.x, c.y);
    }
    const SKY_LAYER& lowest = Z.sky[layers[0]];
    // Only the lowest layer carries a name. Its own lift is (top + 40) * u, since base cancels
    // out, so the text sits 48 units above that.
    if (!lowest.name.empty() && v.zoom >= 0.05f && layers[0] < G.sky.size()) {
      const SKY_PICTURES& S = G.sky[layers[0]];
      const float step = (float)lowest.step;
      const MAP_POINT c =
          project(P.x + (float)lowest.x0 + (float)S.w * step / 2, P.y + (float)lowest.y0 + (float)S.h * step / 2, z);
      map_outlined_text(lowest.name.c_str(), "body_bold", false, c.x, c.y - (top + 40) * u - 48, 12,
                        colour_hex(0xF4D28A, 1), 0, 3);
    }
  }
}

}  // namespace y3d
