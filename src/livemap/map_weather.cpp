/*
 * Paints one canvas level's weather in two passes. The first takes the placements at that level,
 * eases the zone's kept state towards the reported weather and makes puffs from it: fog, then
 * clouds, with drops and lightning hung from the clouds that were drawn. The second paints the
 * world's own clouds, which keep no state and are worked out afresh from the clock. Scatter here
 * comes from mix32 over repeatable seeds, which lets drops and bolts hold their shape from frame
 * to frame.
 */
#include "livemap/map_weather.h"

#include <algorithm>
#include <cmath>

#include "livemap/map_shapes.h"
#include "session/world_store.h"

namespace y3d {

namespace {

std::map<std::string, WEATHER_STATE> states;

COLOUR rgb(float r, float g, float b, float a) { return {r / 255, g / 255, b / 255, a}; }

// The sides of a unit box that face down the canvas, for every puff.
PUFF_FACES puff_faces() {
  PUFF_FACES f;
  const MAP_POINT o = project(0, 0, 0), x = project(1, 0, 0), y = project(0, 1, 0);
  f.a = {x.x - o.x, x.y - o.y};
  f.b = {y.x - o.x, y.y - o.y};
  // The first corner is repeated so that side 3 can end at corner[4]. normal[i] is the canvas
  // direction side i faces: side 0 runs along y = -1, so it faces against b.
  const MAP_POINT corner[5] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  const MAP_POINT normal[4] = {{-f.b.x, -f.b.y}, f.a, f.b, {-f.a.x, -f.a.y}};
  for (int i = 0; i < 4; i++) {
    // Opposite sides have opposite normals, so at most two sides pass, and a side seen edge-on is
    // dropped.
    if (!(normal[i].y > 0)) continue;
    f.start[f.count] = corner[i];
    f.end[f.count] = corner[i + 1];
    f.shade[f.count] = normal[i].x < 0 ? 0.86f : 0.7f;
    f.count++;
  }
  return f;
}

void ease(double& value, double target, double k) { value += (target - value) * k; }

// The state eased to the zone's weather at t; made at the targets the first
// time.
WEATHER_STATE& eased_state(const MAP_ZONE& zone, const ZONE_WEATHER& w, uint32_t h, double t) {
  double count, light;
  weather_strength(w.kind, count, light);
  // A zone of 1400 by 1400 gives 1. The clamp takes hold below 490 by 490 and above 2240 by 2240.
  const double q = std::clamp(std::sqrt((double)zone.w * (double)zone.h) / 1400, 0.35, 1.6);
  const bool storm = w.kind == "storm" || w.kind == "blizzard";
  const double density = std::min(((double)w.s * 0.35 + 0.65) * count * q, 18.0);
  const double precipitation = storm || w.kind == "rain" || w.kind == "snow" ? 1.0 : 0.0;
  const double fog = w.kind == "fog" ? 9 * q : 0;
  // The zone's hash sets the base angle and the sine swings it by up to 0.8 radians either way, a
  // full swing taking 2 pi times 3600 seconds, about 6.3 hours.
  const double a = mix32(h * 374761393u - 953640981u) * 6.283185307179586 + std::sin((double)h + t / 3600) * 0.8;
  const double v = (storm ? 2.2 : 1.0) * ((double)w.w * 0.001 + 0.00035);
  const double wind_x = std::cos(a) * v, wind_y = std::sin(a) * v;
  auto found = states.find(zone.id);
  // Starting at the targets shows a zone first drawn in rain as already raining. The easing below
  // then changes nothing, since dt is 0.
  if (found == states.end()) {
    WEATHER_STATE s;
    s.zone_id = zone.id;
    s.last_time = t;
    s.density = density, s.light = light, s.precipitation = precipitation, s.fog = fog;
    s.wind_x = wind_x, s.wind_y = wind_y;
    found = states.emplace(zone.id, s).first;
  }
  WEATHER_STATE& s = found->second;
  // A clock that steps back counts as no time, and a long gap between draws as one second, so the
  // weather doesn't leap after a pause. A zone drawn twice at the same t advances once.
  const double dt = std::clamp(t - s.last_time, 0.0, 1.0);
  // The exponential makes the easing independent of the frame rate: after 40 seconds of frames
  // about 63% of the gap is closed, whether in many small steps or a few larger ones.
  const double k = 1 - std::exp(-dt / 40);
  s.last_time = t;
  ease(s.density, density, k);
  ease(s.light, light, k);
  ease(s.precipitation, precipitation, k);
  ease(s.fog, fog, k);
  ease(s.wind_x, wind_x, k);
  ease(s.wind_y, wind_y, k);
  // Drift is summed step by step, so a change of wind alters the pace of the clouds and not their
  // position, as multiplying the wind by t would.
  s.drift_x += dt * s.wind_x;
  s.drift_y += dt * s.wind_y;
  return s;
}

// Rain streaks or snow flakes falling from a drawn puff to its ground.
void draw_drops(const WEATHER_PUFF& p, const PUFF_SPOT& spot, const std::string& kind, float level, size_t index,
                double t) {
  const bool snowy = kind == "snow" || kind == "blizzard";
  const float size = spot.size;
  const float rounded = std::round(size / 3);
  // A third of the puff's size, held to 4 to 40 drops: size 60 gives 20, size 9 gives 4. The
  // comparisons come before the cast, so it sees only values within that range.
  const int n = rounded >= 40 ? 40 : rounded >= 4 ? (int)rounded : 4;
  const float slant = ((float)p.slant + (kind == "blizzard" ? 0.5f : 0.0f)) * size * 0.4f;
  const float alpha = (snowy ? 0.85f : 0.5f) * (float)p.alpha * (float)p.rain;
  const COLOUR colour = colour_hex(snowy ? 0xF4F8FF : 0xB8CDF0, alpha);
  const float top_x = spot.x, top_y = spot.y + 2;
  const float fall = project(spot.world_x, spot.world_y, level).y - top_y;
  const double ti = t + 0.37 * (double)index;
  const uint32_t S = p.seed * 374761393u;
  for (int j = 0; j < n; j++) {
    // The hash depends on the puff's seed and j but not on the time, so a drop keeps its column
    // and its place in the cycle between frames. Unsigned overflow wraps and is intended.
    const uint32_t C = 1336530526u + (uint32_t)j * 2004795789u;
    float x = top_x + (float)(mix32(S + C - 668265263u) - 0.5) * size;
    // Phase runs from 0 at the cloud to 1 at the ground, in 4 seconds for snow and about 0.9 for
    // rain. Adding 1 before the second fmod keeps it in range for a negative clock: -0.3 becomes
    // 0.7.
    const float phase = (float)std::fmod(std::fmod(mix32(S + C) + ti * (snowy ? 0.25 : 1.1), 1.0) + 1, 1.0);
    const float y = top_y + phase * fall;
    x += phase * slant;
    if (snowy) {
      const float r = (float)(j % 2) + 1;
      map_rect(x + 2 * (float)std::sin(2 * ti + j), y, r, r, colour);
    } else {
      add_line(x, y, x + slant * 0.06f, y + 6, 1, colour, colour);
    }
  }
}

void draw_bolt(const MAP_POINT* points, int n, float width, const COLOUR& colour) {
  for (int i = 0; i + 1 < n; i++)
    add_line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, width, colour, colour);
}

void draw_lightning(const WEATHER_PUFF& p, const PUFF_SPOT& spot, float level, uint32_t q) {
  // q changes every half second, so the bolt holds one shape for that long and then takes another.
  const uint32_t L = (p.seed + q) * 374761393u;
  const float size = spot.size;
  const MAP_POINT T = {spot.x + (float)(mix32(L + 1629072007u) - 0.5) * size * 0.6f, spot.y + 2};
  const MAP_POINT F = project(spot.world_x, spot.world_y, level);
  const float dx = F.x - T.x, dy = F.y - T.y;
  const float length = std::hypot(dx, dy);
  const float A = std::max(0.12f * length, 6.0f);
  const float s = std::clamp(size / 25, 2.0f, 5.0f);
  MAP_POINT main[9];
  for (int i = 0; i <= 8; i++) {
    // The two ends get no jitter, so the bolt stays joined to its start under the cloud and to the
    // ground point.
    const float jitter = i == 0 || i == 8 ? 0 : (float)(mix32(L + (uint32_t)i * 668265263u) - 0.5) * A;
    main[i] = {T.x + dx * (float)i / 8 + jitter, T.y + dy * (float)i / 8};
  }
  MAP_POINT branch[4];
  // The branch leaves from a point of the main bolt, jitter included, so the two stay joined.
  branch[0] = main[3];
  const float side = mix32(L - 278209955u) < 0.5 ? -0.6f * A : 0.6f * A;
  for (int r = 1; r <= 3; r++)
    branch[r] = {main[3].x + (float)r * side +
                     (float)(mix32(L + 2109475379u + (uint32_t)(r - 1) * 668265263u) - 0.5) * 0.4f * A,
                 main[3].y + (float)r * length / 8};
  // Painted from widest and faintest to the white core, so the core ends on top. With s = 3 the
  // main bolt's widths are 21, 9 and 3.
  const float flash = std::max(1.2f * size, 30.0f);
  const GRADIENT_STOP stops[2] = {{0, rgb(235, 240, 255, 0.45f)}, {1, rgb(235, 240, 255, 0)}};
  map_glow(stops, 2, spot.x, spot.y, flash, flash, 0);
  draw_bolt(main, 9, 3 * s + 12, rgb(255, 236, 140, 0.12f));
  draw_bolt(main, 9, 3 * s, rgb(255, 236, 140, 0.55f));
  draw_bolt(branch, 4, 2 * s + 8, rgb(255, 236, 140, 0.1f));
  draw_bolt(branch, 4, 2 * s, rgb(255, 236, 140, 0.45f));
  draw_bolt(main, 9, s, colour_hex(0xFFFFFF, 1));
  draw_bolt(branch, 4, 0.6f * s, colour_hex(0xFFFFFF, 1));
}

void draw_zone_weather(const PUFF_FACES& faces, const ZONE_PLACEMENT& P, const MAP_ZONE& Z, const ZONE_WEATHER& W,
                       double t, int32_t q) {
  const uint32_t Q = (uint32_t)q * 374761393u;
  const uint32_t h = weather_seed(Z.id);
  WEATHER_STATE& state = eased_state(Z, W, h, t);
  const float cloud[3] = {(float)state.light * 246, (float)state.light * 248, (float)state.light * 252};
  const float fog[3] = {236, 240, 246};
  PUFF_SPOT spot;
  for (const WEATHER_PUFF& p : make_weather_puffs(Z, state, PUFF_FOG)) draw_cloud_puff(faces, P, p, fog, false, spot);
  // Precipitation fades slowly while the kind changes at once, so drops left over under clear or
  // fog need a shape: they fall as rain, even after snow.
  const std::string& drop_kind = W.kind == "snow" || W.kind == "blizzard" || W.kind == "storm" ? W.kind : "rain";
  std::vector<WEATHER_PUFF> puffs = make_weather_puffs(Z, state, PUFF_CLOUD);
  for (size_t i = 0; i < puffs.size(); i++) {
    WEATHER_PUFF& p = puffs[i];
    const bool lit = W.kind == "storm" && mix32(p.seed * 668265263u + Q) > 0.96;
    // A puff that isn't drawn gets no drops or bolt, since both hang from the spot this call fills
    // in.
    if (!draw_cloud_puff(faces, P, p, cloud, lit, spot)) continue;
    p.rain = state.precipitation;
    // Easing only creeps towards 0, so the threshold is what ends the drops: from 1 it is reached
    // after about 156 seconds of dry weather.
    if (state.precipitation > 0.02) draw_drops(p, spot, drop_kind, P.z, i, t);
    if (lit) draw_lightning(p, spot, P.z, (uint32_t)q);
  }
}

}  // namespace

std::map<std::string, WEATHER_STATE>& weather_states() { return states; }

void draw_level_weather(float z, double t) {
  const WORLD_MAP& world = world_map();
  const LIVE_STATE& live = live_state();
  if (live.weather.empty() && world.clouds.empty()) return;
  const PUFF_FACES faces = puff_faces();
  // A new draw of lightning every half second.
  const int32_t q = trunc32(std::floor(2 * t));
  for (const ZONE_PLACEMENT& P : world.placements) {
    // The levels are compared exactly, so z must be the very value the placements hold. The index
    // check guards the zones lookup below.
    if (P.z != z || P.zone < 0 || (size_t)P.zone >= world.zones.size()) continue;
    const MAP_ZONE& Z = world.zones[(size_t)P.zone];
    if (Z.id.rfind("pantheon_", 0) == 0) continue;
    if (const ZONE_WEATHER* W = find_zone_weather(Z)) draw_zone_weather(faces, P, Z, *W, t, q);
  }
  // The world's own clouds, each over the last placement of its zone.
  for (size_t c = 0; c < world.clouds.size(); c++) {
    const MAP_CLOUD& C = world.clouds[c];
    const int32_t zi = zone_by_id(C.zone);
    if (zi < 0) continue;
    const ZONE_PLACEMENT* P = nullptr;
    // There is no break, so the last match wins. If that one lies on another level, the cloud
    // isn't drawn on this one.
    for (const ZONE_PLACEMENT& p : world.placements)
      if (p.zone == zi) P = &p;
    if (!P || P->z != z) continue;
    const MAP_ZONE& Z = world.zones[(size_t)zi];
    const double span = std::sqrt((double)Z.w * (double)Z.h);
    // The floor of 8 is applied last and beats the cap: a cloud of size 100 wants 16, but in a
    // zone of span 50 the cap gives 6 and the result is 8.
    const double size = std::max(std::min(1.6 * std::sqrt((double)C.size), 0.12 * span), 8.0);
    WEATHER_PUFF p;
    p.x = ((double)C.x + std::sin(0.05 * t + (double)c) * size * 0.06) / Z.w;
    p.y = (double)C.y / Z.h;
    p.size = size;
    // Seeded from the cloud's own position, before the sway, so its seed doesn't change as it
    // moves.
    p.seed = (uint32_t)trunc32(C.x) * 0x9E3779B1u ^ (uint32_t)trunc32(C.y) * 40503u;
    p.alpha = 1;
    p.layer = PUFF_CLOUD;
    p.height = mix32(p.seed * 374761393u + 0x8E512FD6u) * 0.04 + 0.04;
    p.slant = 0;
    p.rain = 1;
    const ZONE_WEATHER* W = find_zone_weather(Z);
    double count, light;
    // A zone without reported weather takes the light of rain. Only light is used here; count is
    // just the call's other output.
    weather_strength(W ? W->kind : "rain", count, light);
    light = std::min(light, 0.86);
    float colour[3] = {(float)light * 246, (float)light * 248, (float)light * 252};
    const bool acid = C.kind == "acid";
    if (acid) colour[0] = 198, colour[1] = 224, colour[2] = 122;
    const float wx = (float)(p.x * Z.w + P->x), wy = (float)(p.y * Z.h + P->y);
    MAP_POINT top = project(wx, wy, (float)(p.height * span / 13500 + P->z));
    const MAP_POINT foot = project(wx, wy, P->z);
    // The column goes down before the puff, so the cloud covers its upper end.
    draw_falls(false, acid ? "acid" : "", false, top.x, top.y + 2, foot.x, foot.y, C.x + C.y, 0.45f);
    PUFF_SPOT spot;
    draw_cloud_puff(faces, *P, p, colour, false, spot);
  }
}

}  // namespace y3d
