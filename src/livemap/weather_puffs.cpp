/*
 * Derives a zone's drifting cloud and fog puffs from its weather state and draws each as a cluster
 * of shaded blocks. Zone id, layer and puff index are hashed into position, size and shape seed,
 * so the same state gives the same puffs and no puff has to be remembered between frames. The seed
 * then picks a cell layout, built on first use and kept. Drawing projects the puff's centre, sorts
 * its cells from back to front and submits side faces, roof and outline for each. The layout cache
 * and the point buffer are shared and unlocked.
 */
#include "livemap/weather_puffs.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace y3d {

namespace {

struct STRENGTH {
  const char* kind;
  double count, light;
};

// The counts are numbers of puffs; the largest, 15, stays below the 18 at which make_weather_puffs
// stops.
constexpr STRENGTH STRENGTHS[] = {
    {"clear", 2, 1.0}, {"cloudy", 9, 0.93}, {"fog", 2, 0.96},      {"rain", 11, 0.74},
    {"storm", 15, 0.3}, {"snow", 11, 0.98}, {"blizzard", 15, 0.9},
};

// Kept for the run: equal seeds in a later world reuse their shapes.
std::map<int32_t, CLOUD_SHAPE> shapes;

CLOUD_SHAPE make_shape(uint32_t v) {
  CLOUD_SHAPE s;
  const uint32_t hv = v * 0x165667B1u;
  // mix32 stays below 1, so widths run from 10 to 16 and heights from 6 to 10; a hash of 0.5 gives
  // 10 + floor(3.5) = 13.
  s.width = 10 + (int32_t)std::floor(7 * mix32(hv + 0x27D4EB2Fu));
  s.height = 6 + (int32_t)std::floor(5 * mix32(hv + 0x4FA9D65Eu));
  // The seed also reads as a signed number where the noise was written so.
  const double signed_v = (double)(int32_t)v;
  for (int32_t r = 0; r < s.height; r++)
    for (int32_t c = 0; c < s.width; c++) {
      const double nx = (c + 0.5) / s.width - 0.5, ny = (r + 0.5) / s.height - 0.5;
      // An ellipse measure: 0 at the centre, 1 at the middle of each side of the box, nearly 2 in
      // the corners.
      const double d = 4 * nx * nx + 4 * ny * ny;
      // The product can be negative or exceed 32 bits; going through int64_t keeps its low 32
      // bits, where a negative double cast straight to unsigned is undefined.
      const uint32_t edge = (uint32_t)(int64_t)(c + 31 * signed_v);
      // The limit varies from 0.55 to 1 per cell, which frays the rim: cells up to 0.55 stay,
      // cells beyond 1 go.
      if (d > 1 - 0.45 * mix32(edge * 0x165667B1u + (uint32_t)r * 0xA5239E1Fu + 0x777EC18Du)) continue;
      float shade = 1;
      if (d < 0.45) {
        const uint32_t n2 = (uint32_t)(int64_t)(7 * c + signed_v);
        if (mix32(n2 * 0x165667B1u + (uint32_t)r * 0x27D4EB2Fu + 0xB6261B05u) > 0.25) shade = 2;
      }
      // Tested apart from the roll above, so a core cell can reach 3 even where it missed 2.
      if (d < 0.15) {
        const uint32_t n3 = (uint32_t)(int64_t)(5 * r + signed_v);
        if (mix32(n3 * 0x165667B1u + 0xF4CD747Du + (uint32_t)c * 0x27D4EB2Fu) > 0.35) shade = 3;
      }
      // Offsets are symmetric about the centre: a width of 10 gives -4.5 to 4.5.
      s.cells.push_back({(float)(c - s.width / 2.0 + 0.5), (float)(r - s.height / 2.0 + 0.5), shade});
    }
  return s;
}

COLOUR scaled(const float colour[3], float f, float alpha) {
  return {std::clamp(colour[0] * f / 255, 0.0f, 1.0f), std::clamp(colour[1] * f / 255, 0.0f, 1.0f),
          std::clamp(colour[2] * f / 255, 0.0f, 1.0f), alpha};
}

}  // namespace

const ZONE_WEATHER* find_zone_weather(const MAP_ZONE& zone) {
  const auto& table = live_state().weather;
  auto found = table.find(zone.id);
  return found == table.end() ? nullptr : &found->second;
}

void weather_strength(const std::string& kind, double& count, double& light) {
  // Set before the search, so an unknown word ends up with the same values as "clear".
  count = 2;
  light = 1.0;
  for (const STRENGTH& s : STRENGTHS)
    if (kind == s.kind) count = s.count, light = s.light;
}

uint32_t weather_seed(const std::string& zone_id) {
  uint32_t h = 7;
  // Wraps modulo 2^32. Reading bytes as unsigned gives non-ASCII ids the same seed whether or not
  // char is signed. "ab" gives 7 * 31 + 97 = 314, then 314 * 31 + 98 = 9832.
  for (unsigned char b : zone_id) h = h * 31 + b;
  return h;
}

std::vector<WEATHER_PUFF> make_weather_puffs(const MAP_ZONE& zone, const WEATHER_STATE& state, uint8_t layer) {
  std::vector<WEATHER_PUFF> puffs;
  const bool fog = layer == PUFF_FOG;
  const uint32_t seed = weather_seed(zone.id) + (fog ? 977u : 0u);
  const double span = std::sqrt((double)zone.w * (double)zone.h);
  const double g = fog ? state.fog : state.density;
  // Written as a negation so that NaN also yields no puffs.
  if (!(g > 0)) return puffs;
  const double c = fog ? 0.3 : 1.0, d = fog ? 1.8 : 1.0;
  for (uint32_t i = 0;; i++) {
    const uint32_t l = i + 1;
    // Multiplying by an odd constant and xoring are both reversible, so different indices in one
    // zone layer get different seeds.
    const uint32_t m = (l * 0x9E3779B1u) ^ seed;
    const uint32_t o = m * 0x165667B1u;
    // fmod keeps the sign, hence the second pass: -0.3 becomes 0.7. A puff leaving one end
    // re-enters at the other.
    const double u = std::fmod(std::fmod(state.drift_x * c + mix32(o + 0x3EA75978u), 1.0) + 1, 1.0);
    const double v = std::fmod(std::fmod(state.drift_y * c + mix32(o + 0x667C44A7u), 1.0) + 1, 1.0);
    const double x = u * 1.24 - 0.12, y = v * 1.24 - 0.12;
    const double e = std::min({x + 0.12, 1.12 - x, y + 0.12, 1.12 - y});
    // A density of 2.4 gives three puffs with strengths 1, 1 and 0.4. The second factor fades over
    // the 0.12 margin outside the zone, reaching 0 at the ends, so the wrap is not seen.
    const double alpha = std::min(g - i, 1.0) * std::clamp(e / 0.12, 0.0, 1.0);
    if (alpha > 0.01) {
      WEATHER_PUFF p;
      p.x = x, p.y = y;
      p.size = (mix32(o + 0x16D26E49u) * 0.11 + 0.13) * span * d;
      p.seed = m;
      p.alpha = alpha;
      p.layer = layer;
      p.height = fog ? 0.008 : mix32(o + 0x8E512FD6u) * 0.05 + 0.06;
      p.slant = state.wind_x * 1500;
      p.rain = 1.0;
      puffs.push_back(p);
    }
    // Index 17 is the last one possible, which makes 18 puffs; a density of exactly 2 stops after
    // two.
    if (!(i <= 16 && g > l)) break;
  }
  return puffs;
}

const CLOUD_SHAPE& cloud_shape(uint32_t seed) {
  // Map nodes stay put when others are added and nothing here erases, so returned references
  // remain valid.
  auto found = shapes.find((int32_t)seed);
  if (found != shapes.end()) return found->second;
  return shapes.emplace((int32_t)seed, make_shape(seed)).first->second;
}

bool draw_cloud_puff(const PUFF_FACES& faces, const ZONE_PLACEMENT& placement, const WEATHER_PUFF& puff,
                     const float colour[3], bool lit, PUFF_SPOT& spot) {
  const std::vector<MAP_ZONE>& zones = world_map().zones;
  if (placement.zone < 0 || (size_t)placement.zone >= zones.size()) return false;
  const MAP_ZONE& zone = zones[(size_t)placement.zone];
  const CLOUD_SHAPE& shape = cloud_shape(puff.seed);
  const float W = (float)shape.width;
  const float cs = (float)puff.size / W;
  const float wx = (float)(puff.x * zone.w + placement.x), wy = (float)(puff.y * zone.h + placement.y);
  const float level = (float)(puff.height * std::sqrt((double)zone.w * (double)zone.h) / 13500 + placement.z);
  const MAP_VIEW& view = map_view();
  const MAP_POINT C = project(wx, wy, level);
  const float p = std::hypot(faces.a.x, faces.a.y) * cs;
  const float k = view.zoom * cs * 0.4f;
  const float reach = p * W + 3 * k;
  // A margin of the full width plus three block layers keeps partly visible puffs; the negated
  // test also rejects NaN positions.
  if (!(C.x >= -reach && C.x <= view.width + reach && C.y >= -reach && C.y <= view.height + reach)) return false;

  struct CELL_POINT {
    float x, y, height;
  };
  // Reused: hundreds of puffs a frame.
  static std::vector<CELL_POINT> points;
  points.clear();
  for (const CLOUD_CELL& c : shape.cells)
    points.push_back({(c.x * faces.a.x + c.y * faces.b.x) * cs + C.x, (c.x * faces.a.y + c.y * faces.b.y) * cs + C.y,
                      c.shade * k});
  // Farther cells first, so nearer ones cover them.
  std::sort(points.begin(), points.end(), [](const CELL_POINT& a, const CELL_POINT& b) { return a.y < b.y; });

  const float beta = lit ? 2.6f : 1.0f;
  const float alpha = (puff.layer == PUFF_FOG ? 0.4f : 0.62f) * (float)puff.alpha;
  COLOUR side[4];
  for (int32_t f = 0; f < faces.count && f < 4; f++) side[f] = scaled(colour, faces.shade[f] * beta, alpha);
  const COLOUR top = scaled(colour, beta, alpha), outline = scaled(colour, 0.8f * beta, alpha);
  // Half a cell along each world axis, in canvas pixels; corners are the centre plus or minus
  // these.
  const float hax = faces.a.x * cs / 2, hay = faces.a.y * cs / 2, hbx = faces.b.x * cs / 2, hby = faces.b.y * cs / 2;
  for (const CELL_POINT& q : points) {
    for (int32_t f = 0; f < faces.count && f < 4; f++) {
      const float ax = q.x + faces.start[f].x * hax + faces.start[f].y * hbx;
      const float ay = q.y + faces.start[f].x * hay + faces.start[f].y * hby;
      const float bx = q.x + faces.end[f].x * hax + faces.end[f].y * hbx;
      const float by = q.y + faces.end[f].x * hay + faces.end[f].y * hby;
      const MAP_VERTEX v[4] = {{ax, ay - q.height, 0, 0, side[f]},
                               {bx, by - q.height, 0, 0, side[f]},
                               {bx, by, 0, 0, side[f]},
                               {ax, ay, 0, 0, side[f]}};
      add_polygon(-1, v, 4);
    }
    // Listed around the rim, so the outline below can join each corner to the next.
    const MAP_POINT corner[4] = {{q.x - hax - hbx, q.y - hay - hby - q.height},
                                 {q.x + hax - hbx, q.y + hay - hby - q.height},
                                 {q.x + hax + hbx, q.y + hay + hby - q.height},
                                 {q.x - hax + hbx, q.y - hay + hby - q.height}};
    const MAP_VERTEX v[4] = {{corner[0].x, corner[0].y, 0, 0, top},
                             {corner[1].x, corner[1].y, 0, 0, top},
                             {corner[2].x, corner[2].y, 0, 0, top},
                             {corner[3].x, corner[3].y, 0, 0, top}};
    add_polygon(-1, v, 4);
    // Smaller cells get no outline.
    if (p >= 8)
      for (int e = 0; e < 4; e++) {
        const MAP_POINT &a = corner[e], &b = corner[(e + 1) % 4];
        add_line(a.x, a.y, b.x, b.y, 1, outline, outline);
      }
  }
  spot = {C.x, C.y, p * W * 0.8f, wx, wy};
  return true;
}

}  // namespace y3d
