/*
 * Paints the world map from the bottom up within one clip: the sea disc, then the zones level by
 * level, then the labels. Each frame the placements are sorted by level and depth, and that order
 * drives everything after it. The first zone of a level first paints the waterfalls that are due,
 * and the last one is followed by the level's bridges, weather and sky. The list of falls is built
 * once per world and kept, while the order and the drawn flags are renewed each frame. The time
 * has to be set beforehand, because the draw call itself is given only a rectangle.
 */
#include "livemap/map_canvas.h"

#include <algorithm>
#include <cmath>

#include "livemap/live_data.h"
#include "livemap/map_labels.h"
#include "livemap/map_shapes.h"
#include "livemap/map_weather.h"
#include "session/world_store.h"
#include "ui/ui_frame.h"

namespace y3d {
namespace {

constexpr int RIM_POINTS = 120;
constexpr int SEA_RINGS = 6;

// fall_drawn runs parallel to falls. order holds placement indices, and depth is indexed by
// placement, not by position in order.
std::vector<MAP_FALL> falls;
std::vector<uint8_t> fall_drawn;
std::vector<int32_t> order;
std::vector<float> depth;
// Rim points and one rim layer, kept between frames.
MAP_POINT rim[RIM_POINTS];
MAP_VERTEX layer[RIM_POINTS];
double canvas_time = 0;

bool begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool pantheon(const MAP_ZONE& z) { return begins(z.id, "pantheon_"); }
COLOUR rgb(int r, int g, int b, float a) { return {(float)r / 255, (float)g / 255, (float)b / 255, a}; }

// d is the distance from the centre as a share of the largest rim distance. The colour is flat up
// to 0.8 and then blends, so 0.9 is an even mix.
COLOUR sea_colour(float d) {
  const COLOUR inner = colour_hex(0x1D4A63, 1), outer = colour_hex(0x163A4F, 1);
  if (d <= 0.8f) return inner;
  if (d >= 1) return outer;
  float t = (d - 0.8f) / 0.2f;
  return {inner.r + (outer.r - inner.r) * t, inner.g + (outer.g - inner.g) * t, inner.b + (outer.b - inner.b) * t, 1};
}

void draw_world_disc(const WORLD_MAP& m, const MAP_VIEW& v) {
  const float cx = m.world_width / 2, cy = m.world_height / 2;
  // Half the diagonal, so the circle passes through the corners of the world's rectangle and holds
  // all of it.
  const float R = std::hypot(m.world_width, m.world_height) / 2;
  for (int i = 0; i < RIM_POINTS; i++) {
    float a = (float)i / RIM_POINTS * 6.2831853f;
    rim[i] = project(cx + R * std::cos(a), cy + R * std::sin(a), 0);
  }
  // The rim's thickness follows the zoom between 4 and 18: zoom 0.001 gives 7.2.
  const float T = std::max(std::min(v.zoom * 18 * 400, 18.0f), 4.0f);
  // Whole discs are stacked from the lowest up, darkest at the bottom, and the sea then covers the
  // topmost.
  for (float t = T; t > 0; t -= 1.5f) {
    const float f = t / T;
    const COLOUR c = colour_hex(f > 0.66f ? 0x6E4F16 : f > 0.33f ? 0x9A7224 : 0xC39A3A, 1);
    for (int i = 0; i < RIM_POINTS; i++) layer[i] = {rim[i].x, rim[i].y + t, 0, 0, c};
    add_polygon(-1, layer, RIM_POINTS);
  }
  const MAP_POINT C = project(cx, cy, 0);
  float rmax = 0;
  for (const MAP_POINT& p : rim) rmax = std::max(rmax, std::hypot(p.x - C.x, p.y - C.y));
  // Keeps the division in towards from being by zero when the disc shrinks to a point.
  rmax = std::max(rmax, 1.0f);
  for (int i = 0; i < RIM_POINTS; i++) {
    const MAP_POINT a = rim[i], b = rim[(i + 1) % RIM_POINTS];
    auto towards = [&](const MAP_POINT& p, float f) {
      MAP_POINT q = {C.x + (p.x - C.x) * f, C.y + (p.y - C.y) * f};
      return MAP_VERTEX{q.x, q.y, 0, 0, sea_colour(std::hypot(q.x - C.x, q.y - C.y) / rmax)};
    };
    for (int r = 0; r < SEA_RINGS; r++) {
      const float f0 = (float)r / SEA_RINGS, f1 = (float)(r + 1) / SEA_RINGS;
      const MAP_VERTEX quad[4] = {towards(a, f0), towards(a, f1), towards(b, f1), towards(b, f0)};
      add_polygon(-1, quad, 4);
    }
  }
  const float width = std::clamp(T / 5, 1.5f, 4.0f);
  const COLOUR gold = colour_hex(0xF2CF6E, 1), light = rgb(255, 240, 190, 0.55f);
  for (int k = 1; k <= RIM_POINTS; k++) {
    const MAP_POINT a = rim[k - 1], b = rim[k % RIM_POINTS];
    add_line(a.x, a.y, b.x, b.y, width, gold, gold);
    add_line(a.x, a.y, b.x, b.y, 0.8f, light, light);
  }
}

// Works in two passes, because a pool may be listed after the falls that drop into it.
void build_falls(WORLD_MAP& m) {
  falls.clear();
  m.falls_built = true;
  std::vector<MAP_FALL> pools;
  for (size_t i = 0; i < m.placements.size(); i++) {
    const ZONE_PLACEMENT& P = m.placements[i];
    const MAP_ZONE& Z = m.zones[(size_t)P.zone];
    for (const ZONE_PLACE& q : Z.places) {
      // Falls of this exact name count only in zones whose id begins with "pantheon_"; elsewhere
      // the place is passed over.
      if (q.name == "The Falls of Fire" && !pantheon(Z)) continue;
      MAP_FALL f;
      f.placement = (int32_t)i;
      f.x = (float)q.x + P.x, f.y = (float)q.y + P.y;
      if (begins(q.name, "The Falls")) {
        f.fire = q.name == "The Falls of Fire";
        f.kind = q.name.find("Falls of Acid") != std::string::npos    ? "acid"
                 : q.name.find("Falls of Blood") != std::string::npos ? "blood"
                                                                       : "";
        falls.push_back(f);
      } else if (q.name.find("Falls Pool") != std::string::npos || q.name.find("Plunge Pool") != std::string::npos ||
                 q.name.find("Fire Pool") != std::string::npos) {
        f.fire = q.name == "The Fire Pool";
        pools.push_back(f);
      }
    }
  }
  for (MAP_FALL& f : falls) {
    // A pool must be less than 300 world units away, on a strictly lower level and alike in fire.
    // The nearest wins, and on a tie the earlier one.
    float best = 300;
    for (const MAP_FALL& p : pools) {
      if (p.fire != f.fire || !(m.placements[(size_t)p.placement].z < m.placements[(size_t)f.placement].z)) continue;
      float d = std::hypot(p.x - f.x, p.y - f.y);
      if (d < best) {
        best = d;
        f.pool_placement = p.placement;
        f.pool_x = p.x, f.pool_y = p.y;
      }
    }
  }
}

void sort_levels(const WORLD_MAP& m) {
  const size_t n = m.placements.size();
  order.resize(n);
  depth.resize(n);
  for (size_t i = 0; i < n; i++) {
    const ZONE_PLACEMENT& P = m.placements[i];
    const MAP_ZONE& Z = m.zones[(size_t)P.zone];
    order[i] = (int32_t)i;
    // Depth is the canvas y of the zone's centre, so it changes as the view turns. Taking z as 0
    // does no harm, since depths are compared only within one level.
    depth[i] = project(P.x + (float)Z.w / 2, P.y + (float)Z.h / 2, 0).y;
  }
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const float za = m.placements[(size_t)a].z, zb = m.placements[(size_t)b].z;
    if (za != zb) return za < zb;
    // Zones higher up the canvas come first, so the nearer ones paint over them.
    return depth[(size_t)a] < depth[(size_t)b];
  });
}

void draw_fall(WORLD_MAP& m, const MAP_FALL& f) {
  const MAP_VIEW& v = map_view();
  const float z = m.placements[(size_t)f.placement].z;
  const MAP_POINT top = project(f.x, f.y, z);
  MAP_POINT bottom;
  if (f.pool_placement >= 0) {
    const ZONE_PLACEMENT& Q = m.placements[(size_t)f.pool_placement];
    MAP_ZONE& pz = m.zones[(size_t)Q.zone];
    prepare_zone_heights(pz);
    float lift = 0;
    if (pz.hw >= 1 && pz.hh >= 1 && pz.working_heights.size() >= (size_t)pz.hw * (size_t)pz.hh) {
      const double step = pz.step;
      double col = std::clamp(std::floor(((double)f.pool_x - Q.x) / step), 0.0, (double)pz.hw - 1);
      // Rows run from the north while world y grows northwards, hence the flip: 70 units up with
      // step 32 and 10 rows gives 9 - 2 = row 7. The clamps keep a pool outside its zone on the
      // grid.
      double row = std::clamp((double)pz.hh - 1 - std::floor(((double)f.pool_y - Q.y) / step), 0.0, (double)pz.hh - 1);
      lift = pz.working_heights[(size_t)row * (size_t)pz.hw + (size_t)col];
    }
    bottom = project(f.pool_x, f.pool_y, Q.z);
    bottom.y -= 0.86f * lift * v.zoom;
  } else {
    bottom = project(f.x, f.y, z - (f.fire ? 0.8f : 0.3f));
  }
  float factor = 1.1f;
  if (!f.fire) {
    // A hash of the position gives each falls a factor that stays the same from frame to frame;
    // the unsigned products may wrap. The factor lies in 0.3 to 0.525 for e below 0.45, else in
    // 0.6 to 1.37.
    uint32_t h = (uint32_t)trunc32(f.x) * 73856093u ^ (uint32_t)trunc32(f.y) * 19349663u;
    double e = (double)h * (1.0 / 4294967296.0);
    factor = (float)(e < 0.45 ? 0.3 + 0.5 * e : 0.6 + 1.4 * (e - 0.45));
  }
  draw_falls(f.pool_placement < 0, f.kind, f.fire, top.x, top.y, bottom.x, bottom.y, f.x, factor);
}

// The canvas height spanned by the zone's four corners at its level.
float corner_span(const MAP_ZONE& Z, const ZONE_PLACEMENT& P) {
  float lo = 1e30f, hi = -1e30f;
  for (int c = 0; c < 4; c++) {
    MAP_POINT p = project(P.x + (c & 1 ? (float)Z.w : 0), P.y + (c & 2 ? (float)Z.h : 0), P.z);
    lo = std::min(lo, p.y), hi = std::max(hi, p.y);
  }
  return hi - lo;
}

void draw_zone(WORLD_MAP& m, int32_t index, bool starts_level, float ribbon, int32_t& builds) {
  const MAP_VIEW& v = map_view();
  const ZONE_PLACEMENT P = m.placements[(size_t)index];
  MAP_ZONE& Z = m.zones[(size_t)P.zone];
  if (starts_level)
    for (size_t i = 0; i < falls.size(); i++) {
      const MAP_FALL& f = falls[i];
      if (fall_drawn[i]) continue;
      // Falls with a pool are due at the first level above the pool, so they cover the pool's zone
      // and higher zones cover them. With the pool at 0 and levels 0, 1 and 2, they are painted
      // before level 1. Falls without a pool wait for their own level.
      const bool now = f.pool_placement >= 0 ? m.placements[(size_t)f.pool_placement].z < P.z
                                              : m.placements[(size_t)f.placement].z == P.z;
      if (!now) continue;
      fall_drawn[i] = 1;
      draw_fall(m, f);
    }
  ZONE_PICTURES& G = zone_pictures(Z);
  const COLOUR white = {1, 1, 1, 1};
  if (pantheon(Z)) {
    // The first slab is read as the deepest, which is also the order the painting below relies on.
    const float F = G.slabs.empty() ? 0 : (float)G.slabs[0].level;
    const float L = std::max(corner_span(Z, P) * 0.5f / std::max(F, 1.0f), std::clamp(2 * v.zoom, 0.12f, 1.2f) * 16);
    const LIVE_SKY& sky = live_state().sky;
    if (sky.present && !sky.sun_up && !sky.threefold && !G.slabs.empty()) {
      // The glow fades as the sun sinks: a sun_height of -0.5 gives 0.1, and from about -0.67 down
      // there is none.
      const float g = std::min(sky.sun_height * 0.6f + 0.4f, 1.0f);
      const MAP_POINT o = project(P.x, P.y, P.z), far = project(P.x + (float)Z.w, P.y + (float)Z.h, P.z);
      const float radius = 0.45f * std::hypot(far.x - o.x, far.y - o.y) + F * L;
      if (g > 0 && radius >= 2) {
        const MAP_POINT c = project(P.x + (float)Z.w / 2, P.y + (float)Z.h / 2, P.z);
        const GRADIENT_STOP stops[3] = {
            {0, rgb(255, 190, 110, 0.28f * g)}, {0.5f, rgb(255, 150, 80, 0.1f * g)}, {1, rgb(255, 150, 80, 0)}};
        map_glow(stops, 3, c.x, c.y + 0.7f * F * L, radius, radius, 0);
      }
    }
    if (G.slabs.empty()) {
      // The zone's edge is the side picture repeated every 1.5 units, from the bottom up, before
      // the top goes over it.
      for (float t = ribbon; t > 0; t -= 1.5f) draw_zone_picture(Z, G.side, G.width, G.height, P.x, P.y, P.z, t, white);
    } else {
      const float s = std::max(L / 3, 1.5f);
      for (const LEVEL_SLAB& slab : G.slabs) {
        const float k = (float)slab.level;
        // At most a thousand copies however deep the world makes a level.
        int copies = 0;
        for (float d = k * L; d > (k - 1) * L && copies < 1000; d -= s, copies++)
          draw_zone_picture(Z, slab.picture, G.width, G.height, P.x, P.y, P.z, d, white);
      }
    }
  }
  draw_zone_picture(Z, G.alternative_top >= 0 ? G.alternative_top : G.top, G.width, G.height, P.x, P.y, P.z, 0, white);
  // The plain overlay is the fallback for when no area pieces were drawn. builds is one count
  // shared by all zones of the frame.
  if (!draw_area_pieces(Z, P.zone, P, builds)) draw_zone_overlay(Z, G, P.x, P.y, P.z);
  draw_block_tiles(Z, G, P);
  draw_city(Z, G, P);
}

}  // namespace

void set_map_canvas_time(double now) { canvas_time = now; }
const std::vector<MAP_FALL>& map_falls() { return falls; }
// Holds the order of the last drawn frame and is empty before the first.
const std::vector<int32_t>& map_level_order() { return order; }

void draw_map_canvas(const float* rect, void*) {
  MAP_VIEW& v = map_view();
  for (int i = 0; i < 4; i++) v.canvas[i] = rect[i];
  const float scale = ui_scale();
  v.ui_scale = scale > 0 ? scale : 1.0f;
  int32_t builds = 0;
  draw_push_clip(rect[0], rect[1], rect[2], rect[3]);
  draw_rect(rect[0], rect[1], rect[2], rect[3], colour_hex(0x03070A, 1));
  WORLD_MAP& m = world_map();
  if (m.world_width > 0 && m.world_height > 0) draw_world_disc(m, v);
  if (!m.falls_built) build_falls(m);
  sort_levels(m);
  // Sized only after build_falls, which may have changed the number of falls.
  fall_drawn.assign(falls.size(), 0);
  const float ribbon = std::clamp(v.zoom * 14 * 400, 3.0f, 14.0f);
  for (size_t k = 0; k < order.size(); k++) {
    const float z = m.placements[(size_t)order[k]].z;
    // order is sorted by z, so the zones of a level lie side by side and comparing with the
    // neighbours finds its first and last.
    const bool starts = k == 0 || m.placements[(size_t)order[k - 1]].z != z;
    const bool ends = k + 1 == order.size() || m.placements[(size_t)order[k + 1]].z != z;
    draw_zone(m, order[k], starts, ribbon, builds);
    if (!ends) continue;
    // These wait for the level's last zone, so that they lie over all of it but under the next
    // level up.
    draw_level_bridges(z);
    draw_level_weather(z, canvas_time);
    draw_level_sky(z);
  }
  // Labels come after every level so that no zone covers them, and before the pop so that they
  // stay clipped to the canvas.
  draw_map_labels();
  draw_pop_clip();
}

}  // namespace y3d
