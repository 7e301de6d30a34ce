/*
 * Lays the labels and markers over the finished zones, reading the placements, the live sky and
 * the player positions afresh at each draw. Positions run in canvas units through project(); the
 * text and picture calls turn them into pixels with the view's scale and origin. Stairs and the
 * emblem go down first, so the night tint darkens them, while the badge, arc, markers, titles and
 * players come after it and stay bright. Titles are settled in two passes that share a list of
 * occupied boxes, so that overlapping ones are left out.
 */
#include "livemap/map_labels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "livemap/map_shapes.h"
#include "livemap/weather_puffs.h"
#include "ui/font_pack.h"

namespace y3d {
namespace {

constexpr float PI = 3.14159265f;

// A title's reserved area in canvas units, with x0 < x1 and y0 < y1.
struct BOX {
  float x0, y0, x1, y1;
};
// Both lists are scratch for zone_titles(), which resets them at its start; they are kept between
// frames to reuse their memory. The second holds one flag per placement.
std::vector<BOX> taken;
std::vector<uint8_t> titled;

// A string shorter than the prefix does not match, so the substr() calls that follow a match stay
// within the string.
bool begins(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }
bool pantheon(const MAP_ZONE& z) { return begins(z.id, "pantheon_"); }
COLOUR rgb(int r, int g, int b, float a) { return {(float)r / 255, (float)g / 255, (float)b / 255, a}; }
float round_away(float v) { return std::round(v); }

// Canvas units to pixels.
float px(float x) { return map_view().canvas[0] + map_view().ui_scale * x; }
float py(float y) { return map_view().canvas[1] + map_view().ui_scale * y; }

// x is the middle of the text. The width is measured at the scaled size, so it is already in
// pixels and is subtracted after the conversion.
void centred_text(const char* text, const char* font, float size, float x, float y, const COLOUR& c) {
  const float s = size * map_view().ui_scale;
  const int f = font_index(font);
  draw_text(f, text, s, px(x) - measure_text(f, text, s) / 2, py(y), c);
}

// A text with its shadow one UI unit right and down.
void shadowed_text(const char* text, const char* font, float size, float x, float y, float shadow_alpha,
                   const COLOUR& c) {
  const float s = size * map_view().ui_scale, one = map_view().ui_scale;
  const int f = font_index(font);
  const float left = px(x) - measure_text(f, text, s) / 2;
  draw_text(f, text, s, left + one, py(y) + one, colour_hex(0, shadow_alpha));
  draw_text(f, text, s, left, py(y), c);
}

int32_t first_zone_of(const std::string& id) { return zone_by_id(id); }

// Stairs are found by place names alone. A place "A Skystair to the X" looks for a zone called
// "The X", and that zone must hold a place naming the way back; without the pair no stair is
// drawn. If several placements carry the name, the last one in the list is used.
void sky_stairs(const WORLD_MAP& m) {
  const float zoom = map_view().zoom;
  for (const ZONE_PLACEMENT& A : m.placements) {
    const MAP_ZONE& az = m.zones[(size_t)A.zone];
    for (const ZONE_PLACE& Q : az.places) {
      if (!begins(Q.name, "A Skystair to the ")) continue;
      const std::string target = "The " + Q.name.substr(18);
      const ZONE_PLACEMENT* B = nullptr;
      for (const ZONE_PLACEMENT& p : m.placements)
        if (m.zones[(size_t)p.zone].name == target) B = &p;
      // The stair is drawn from its lower end, so a pair that names each other is not drawn a
      // second time from above.
      if (!B || A.z > B->z) continue;
      // The way back spells the article in lower case: "The Vale" gives "A Skystair to the Vale",
      // while a name without "The " is used as it is.
      const std::string reverse = "A Skystair to " + (begins(az.name, "The ") ? "the " + az.name.substr(4) : az.name);
      const ZONE_PLACE* R = nullptr;
      for (const ZONE_PLACE& r : m.zones[(size_t)B->zone].places)
        if (r.name == reverse) {
          R = &r;
          break;
        }
      if (!R) continue;
      const MAP_POINT p0 = project(A.x + (float)Q.x, A.y + (float)Q.y, A.z);
      const MAP_POINT p1 = project(B->x + (float)R->x, B->y + (float)R->y, B->z);
      const float dx = p1.x - p0.x, dy = p1.y - p0.y;
      // A stair far longer than the canvas still gets a bounded count.
      const int n = (int)std::clamp(std::round(std::hypot(dx, dy) / 7), 4.0f, 4096.0f);
      const float s = std::max(std::min(zoom * 130, 2.0f), 0.75f);
      // Treads lie about 7 units apart: ends 700 units apart give n = 100 and 101 treads. The sine
      // lifts the middle of the line by 6 units and leaves both ends on their places.
      for (int i = 0; i <= n; i++) {
        const float t = (float)i / (float)n;
        const float X = p0.x + dx * t, Y = p0.y + dy * t - 6 * std::sin(t * PI);
        map_rect(X - s / 2 + 0.5f, Y + 0.5f, s, 0.6f * s, colour_hex(0, 0.35f));
        map_rect(X - s / 2, Y - 0.3f * s, s, 0.6f * s, colour_hex(i % 2 == 0 ? 0xD8CCB0 : 0xB9AD92, 1));
      }
    }
  }
}

// The emblem is a faint globe around the pantheon zones taken together. All four corners of each
// zone are projected, since a turned view can make any of them the outermost on the canvas.
void pantheon_emblem(const WORLD_MAP& m) {
  const MAP_VIEW& v = map_view();
  float lo_x = 1e30f, lo_y = 1e30f, hi_x = -1e30f, hi_y = -1e30f;
  bool any = false;
  for (const ZONE_PLACEMENT& P : m.placements) {
    const MAP_ZONE& Z = m.zones[(size_t)P.zone];
    if (!pantheon(Z)) continue;
    any = true;
    for (int c = 0; c < 4; c++) {
      const MAP_POINT p = project(P.x + (float)Z.w * (float)(c & 1), P.y + (float)Z.h * (float)(c >> 1), P.z);
      lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x);
      lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
    }
  }
  if (!any) return;
  const float cx = (lo_x + hi_x) / 2, cy = (lo_y + hi_y) / 2;
  // The longer side of the box sets the radius: 400 by 300 units give 400 * 0.62 + 20 = 268.
  const float R = std::max(hi_x - lo_x, hi_y - lo_y) * 0.62f + 20;
  if (cx + R < 0 || cx - R > v.width || cy + R < 0 || cy - R > v.height) return;
  const GRADIENT_STOP glow[3] = {
      {0, rgb(90, 220, 150, 0)}, {0.82f, rgb(90, 220, 150, 0.012f)}, {1, rgb(130, 245, 175, 0.045f)}};
  map_glow(glow, 3, cx, cy, R, R, 0.3f);
  const float w = std::max(0.002f * R, 0.6f);
  // Meridians: each is an ellipse as tall as the globe, narrowed by the cosine of its angle. At k
  // = 4 it closes to a vertical line.
  for (int k = 0; k < 8; k++) {
    const float a = (float)k * PI / 8;
    map_ring(cx, cy, R * std::fabs(std::cos(a)), R, 0, 2 * PI, w, rgb(130, 245, 175, 0.015f + 0.03f * std::fabs(std::sin(a))));
  }
  // Parallels at -2/3, -1/3, 0, 1/3 and 2/3 of the radius. Each one's half width is the globe's
  // half width at that height, so its ends touch the rim; at k = 3 it is R itself.
  for (int k = 1; k <= 5; k++) {
    const float e = (float)k * R / 3 - R;
    const float r = std::sqrt(std::max(R * R - e * e, 0.0f));
    map_ring(cx, cy + e, r, 0.12f * r, 0, 2 * PI, w, rgb(130, 245, 175, 0.025f));
  }
  map_ring(cx, cy, R, R, 0, 2 * PI, 1.4f * w, rgb(140, 250, 185, 0.05f));
  // A bright stretch of the rim that fades out backwards. The arcs are 0.035 long but start 0.03
  // apart, so they overlap and leave no gaps.
  for (int k = 0; k < 24; k++)
    map_ring(cx, cy, R, R, -0.03f * (float)k, -0.03f * (float)k + 0.035f, 2.4f * w,
             rgb(170, 255, 200, 0.14f * (1 - (float)k / 24)));
  const float dot = std::max(0.004f * R, 0.8f);
  // Position and brightness come from j alone, so the dots look scattered yet stay where they are
  // from frame to frame. The distance factor runs from 0.2 to 0.89: j = 1 gives 0.57, j = 2 gives
  // 0.24.
  for (int j = 0; j < 30; j++) {
    const float f = (float)((37 * j) % 70) / 100 + 0.2f;
    const float a = 2.4f * (float)j;
    const float tw = 0.5f + 0.5f * std::sin(2.4f * (float)j);
    map_disc(cx + std::cos(a) * f * R, cy + std::sin(1.3f * a) * f * R * 0.8f, dot, dot,
             rgb(160, 255, 200, 0.06f + 0.12f * tw));
  }
}

std::string without_article(const std::string& name) { return begins(name, "the ") ? name.substr(4) : name; }

// A row in the lower left corner: the sun first, then the moons 46 units apart, so two moons stand
// at x 70 and 116. The wider title under the threefold sun pushes them 14 units further. A body
// below the horizon stays in the row at 0.35 opacity.
void sky_badge(const LIVE_SKY& sky) {
  const MAP_VIEW& v = map_view();
  const float A = sky.threefold || sky.sun_up ? 1 : 0.35f;
  const float y0 = v.height - 48;
  if (sky.threefold) {
    map_disc(24, y0, 7, 7, colour_hex(0x120A10, A));
    map_ring(24, y0, 7, 7, 0, 2 * PI, 2, colour_hex(0xFF9A4A, A));
  } else {
    const GRADIENT_STOP sun[3] = {{0, colour_hex(0xFFF4C8, A)}, {0.45f, colour_hex(0xFFCF5A, A)}, {1, rgb(255, 190, 80, 0)}};
    map_glow(sun, 3, 24, y0, 12.6f, 12.6f, 0);
  }
  centred_text(sky.threefold ? "Threefold Dark" : "First Light", "body", 10, 24, y0 + 10, colour_hex(0xF3EAD8, A));
  for (size_t i = 0; i < sky.moons.size(); i++) {
    const MOON& moon = sky.moons[i];
    const float x = 24 + 46 * (float)(i + 1) + (sky.threefold ? 14 : 0);
    const float a = moon.up ? 1 : 0.35f;
    map_moon(moon.colour, x, y0, 7, moon.phase, a);
    std::string name = without_article(moon.name);
    // Shortens "the Red Moon" to "Red"; the length test keeps a name that has nothing before the
    // suffix.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, " Moon") == 0) name.resize(name.size() - 5);
    centred_text(name.c_str(), "body", 10, x, y0 + 10, colour_hex(0xF3EAD8, a));
  }
}

void sky_arc(const LIVE_SKY& sky) {
  const MAP_VIEW& v = map_view();
  // One world unit eastwards, projected, tells which way east points on the canvas, so the arc
  // turns with the view.
  const MAP_POINT e0 = project(v.centre_x, v.centre_y, 0), e1 = project(v.centre_x + 1, v.centre_y, 0);
  float L = std::hypot(e1.x - e0.x, e1.y - e0.y);
  // Also catches a length that is not a number, so the divisions below stay defined.
  if (!(L > 0)) L = 1;
  const float ex = (e1.x - e0.x) / L, ey = (e1.y - e0.y) / L;
  // Keeps at least 0.55 of the width, with the sign of east, or the arc would fold into a line
  // when east points straight up or down the canvas.
  const float ax = ex < 0 ? -std::max(std::fabs(ex), 0.55f) : std::max(std::fabs(ex), 0.55f);
  const float ay = 0.4f * ey;
  const float W = v.width, H = v.height;
  const float Rs = std::min(0.44f * W, 0.48f * H);
  // A point of the arc at radius r: t = 0 is the eastern end, PI / 2 the top and PI the western
  // end.
  auto Q = [&](float t, float r) {
    return MAP_POINT{W / 2 + std::cos(t) * ax * r, H / 2 + std::cos(t) * ay * r - std::sin(t) * r * 0.82f};
  };
  const COLOUR dash = rgb(255, 236, 190, 0.18f);
  float phase = 0;
  for (int i = 1; i <= 40; i++) {
    const MAP_POINT a = Q((float)(i - 1) / 40 * PI, Rs), b = Q((float)i / 40 * PI, Rs);
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    if (len >= 0.01f) {
      const float dx = (b.x - a.x) / len, dy = (b.y - a.y) / len;
      // Dashes of 2 units every 8. The phase carries the distance covered so far into the next
      // segment, so the pattern runs on across the joints. With phase 1 the loop starts at -1 and
      // the clipping below draws the dash's remaining unit.
      for (float s = -std::fmod(phase, 8.0f); s < len; s += 8) {
        const float s0 = std::max(s, 0.0f), s1 = std::min(s + 2, len);
        if (s1 > s0) add_line(a.x + dx * s0, a.y + dy * s0, a.x + dx * s1, a.y + dy * s1, 1, dash, dash);
      }
    }
    phase = std::fmod(phase + len, 8.0f);
  }
  const MAP_POINT east = Q(0, Rs), west = Q(PI, Rs);
  centred_text("E", "body", 10, east.x, east.y + 4, colour_hex(0xF3EAD8, 0.5f));
  centred_text("W", "body", 10, west.x, west.y + 4, colour_hex(0xF3EAD8, 0.5f));
  for (size_t j = 0; j < sky.moons.size(); j++) {
    const MOON& moon = sky.moons[j];
    // A moon of phase 0 rises at 6 together with the sun, one of phase 0.5 at 18.
    const float rise = std::fmod(moon.phase * 24 + 6, 24.0f);
    // Hours since rising, with 24 added so the remainder is not negative. A moon is shown for the
    // first 12: at hour 20 a moon that rose at 18 has e = 2 and stands 30 degrees up the arc.
    const float e = std::fmod(sky.hour - rise + 24, 24.0f);
    if (!(e < 12)) continue;
    const float f = moon.light >= 0.04f ? 1 : 0.35f;
    // Each further moon runs on a smaller arc, so moons that rise together do not cover one
    // another.
    const MAP_POINT M = Q(e / 12 * PI, (0.9f - 0.07f * (float)j) * Rs);
    const GRADIENT_STOP glow[2] = {{0, rgb(220, 225, 255, moon.light * 0.25f * f)}, {1, rgb(220, 225, 255, 0)}};
    map_glow(glow, 2, M.x, M.y, 18, 18, 0);
    map_moon(moon.colour, M.x, M.y, 6, moon.phase, f);
    centred_text(without_article(moon.name).c_str(), "body", 10, M.x, M.y + 9, colour_hex(0xF3EAD8, 0.8f * f));
  }
  // The sun's day is fixed from hour 6 to 18; at 12 it is at the top. It is drawn last, over any
  // moon it meets.
  const float e = std::fmod(sky.hour - 6 + 24, 24.0f);
  if (!(e < 12)) return;
  const MAP_POINT S = Q(e / 12 * PI, Rs);
  if (sky.threefold) {
    map_disc(S.x, S.y, 9, 9, colour_hex(0x120A10, 1));
    map_ring(S.x, S.y, 9, 9, 0, 2 * PI, 2, colour_hex(0xFF9A4A, 1));
  } else {
    const GRADIENT_STOP sun[3] = {{0, colour_hex(0xFFFBE6, 1)}, {0.35f, colour_hex(0xFFD86A, 1)}, {1, rgb(255, 190, 80, 0)}};
    map_glow(sun, 3, S.x, S.y, 23.4f, 23.4f, 0);
  }
  centred_text(sky.threefold ? "Threefold Dark" : "First Light", "body", 10, S.x, S.y + 12, colour_hex(0xF3EAD8, 0.85f));
}

// The buffer holds 16 corners and n is not checked; the largest shape passed here is the 15-point
// arch.
void polygon(const MAP_POINT* p, size_t n, const COLOUR& c) {
  MAP_VERTEX v[16];
  for (size_t i = 0; i < n; i++) v[i] = {p[i].x, p[i].y, 0, 0, c};
  add_polygon(-1, v, n);
}

// The remainder joins the last corner to the first, so callers do not repeat the starting point.
void outline(const MAP_POINT* p, size_t n, float width, const COLOUR& c) {
  for (size_t i = 0; i < n; i++) {
    const MAP_POINT &a = p[i], &b = p[(i + 1) % n];
    add_line(a.x, a.y, b.x, b.y, width, c, c);
  }
}

void dungeon_markers(WORLD_MAP& m) {
  const MAP_VIEW& v = map_view();
  // The marker grows with the zoom only between 14 and 34 units: zoom 0.3 gives 18, and from about
  // 0.57 it stays at 34.
  const float S = std::clamp(v.zoom * 60, 14.0f, 34.0f);
  const float a = 0.56f * S, b = 0.62f * S, c = 0.13f * b, lw = std::max(S / 26, 1.5f);
  for (const ZONE_PLACEMENT& P : m.placements) {
    MAP_ZONE& Z = m.zones[(size_t)P.zone];
    for (const ZONE_ENTRANCE& E : Z.entrances) {
      if (E.kind != "dungeon") continue;
      MAP_POINT at = project(P.x + E.x, P.y + E.y, P.z);
      // The projection knows the zone's level only; the lift raises the foot of the pole onto the
      // terrain drawn there.
      at.y -= ground_lift(Z, E.x, E.y);
      const float x = at.x, y = at.y;
      // The foot is tested, and the pole stands above it, so the margin below the canvas is the
      // widest.
      if (x < -40 || y < -40 || x > v.width + 40 || y > v.height + 60) continue;
      const float T = y - S, X0 = x - 1.5f;
      map_rect(X0, T - 3, 3, S + 3, colour_hex(0x2A2A2E, 1));
      map_disc(x, T - 4, 2.5f, 2.5f, colour_hex(0xB03A2E, 1));
      const COLOUR banner = colour_hex(0x1E1A26, 1);
      const MAP_POINT tail[3] = {{X0, T}, {X0 + a, T + 0.18f * b}, {X0 + 0.7f * a, T + 0.7f * b}};
      const MAP_POINT body[4] = {{X0, T}, {X0 + 0.7f * a, T + 0.7f * b}, {X0 + a, T + 0.82f * b}, {X0, T + b}};
      polygon(tail, 3, banner);
      polygon(body, 4, banner);
      const MAP_POINT edge[5] = {
          {X0, T}, {X0 + a, T + 0.18f * b}, {X0 + 0.7f * a, T + 0.7f * b}, {X0 + a, T + 0.82f * b}, {X0, T + b}};
      outline(edge, 5, lw, colour_hex(0xA8322A, 1));
      const float Xc = X0 + 0.32f * a, Yc = T + 0.5f * b, Yb = Yc + 1.6f * c;
      // The same gateway twice: a larger red arch, then a smaller dark one on top that leaves a
      // red frame. Each has a bottom corner, 13 points along the upper half circle and the other
      // bottom corner.
      for (int pass = 0; pass < 2; pass++) {
        const float r = pass ? 0.7f * c : 1.3f * c, ay = pass ? Yc : Yc - 0.2f * c;
        MAP_POINT arch[15];
        arch[0] = {Xc - r, Yb};
        for (int k = 0; k <= 12; k++) {
          const float t = PI + (float)k * PI / 12;
          arch[k + 1] = {Xc + r * std::cos(t), ay + r * std::sin(t)};
        }
        arch[14] = {Xc + r, Yb};
        polygon(arch, 15, colour_hex(pass ? 0x08060C : 0xA8322A, 1));
      }
      if (v.zoom >= 0.3f)
        map_outlined_text(E.name.c_str(), "body_bold", true, x + 0.45f * S, y - 0.55f * S - 7, 11,
                          colour_hex(0xF4D28A, 1), 0, 3);
    }
  }
}

// Like the dungeon markers, but hung from a crossbar and floating 18 units above the ground at the
// middle of the city's cell. The logo is looked up once for the whole pass, and without it the
// banners stay plain.
void city_markers(WORLD_MAP& m) {
  const MAP_VIEW& v = map_view();
  PICTURE_REF logo{};
  const bool has_logo = picture_by_name("yorvane_logo", &logo) == 1;
  for (const ZONE_PLACEMENT& P : m.placements) {
    MAP_ZONE& Z = m.zones[(size_t)P.zone];
    if (!Z.city.present) continue;
    const float K = std::clamp(v.zoom * 80, 22.0f, 40.0f);
    const MAP_POINT at = project(P.x + (float)Z.city.x + 0.5f, P.y + (float)Z.city.y + 0.5f, P.z);
    const float x = at.x, y = at.y - (ground_lift(Z, (float)Z.city.x, (float)Z.city.y) + 18);
    if (x < -60 || y < -60 || x > v.width + 60 || y > v.height + 60) continue;
    const float bw = 0.62f * K, top = y - K, L = x - bw / 2, Rt = L + bw, notch = top + 0.78f * K - 0.28f * bw;
    map_rect(x - 1.5f, top - 4, 3, K + 4, colour_hex(0x3A2A18, 1));
    map_disc(x, top - 5, 2.5f, 2.5f, colour_hex(0xE8C25A, 1));
    map_rect(L - 2, top, bw + 4, 3, colour_hex(0x5A4024, 1));
    const COLOUR banner = colour_hex(0x0E2A22, 1);
    // The notch at the foot makes the banner concave, so it is filled as two convex pieces that
    // meet along the line from the top left corner to the notch.
    const MAP_POINT body[4] = {{L, top + 2}, {Rt, top + 2}, {Rt, top + 0.78f * K}, {x, notch}};
    const MAP_POINT tail[3] = {{L, top + 2}, {x, notch}, {L, top + 0.78f * K}};
    polygon(body, 4, banner);
    polygon(tail, 3, banner);
    const MAP_POINT edge[5] = {{L, top + 2}, {Rt, top + 2}, {Rt, top + 0.78f * K}, {x, notch}, {L, top + 0.78f * K}};
    outline(edge, 5, std::max(K / 26, 1.5f), colour_hex(0xD99A4A, 1));
    if (has_logo) {
      const float q = 0.86f * bw, left = x - q / 2, qt = top + 4 + (0.78f * K * 0.62f - q) / 2;
      const float du = logo.rect[2] - logo.rect[0], dv = logo.rect[3] - logo.rect[1];
      // Crops to the middle 68.75% of the logo. The fractions apply to the picture's own
      // rectangle, since it may be only a part of a larger texture.
      const float u0 = logo.rect[0] + 0.15625f * du, u1 = logo.rect[0] + 0.84375f * du;
      const float v0 = logo.rect[1] + 0.15625f * dv, v1 = logo.rect[1] + 0.84375f * dv;
      const COLOUR white = {1, 1, 1, 1};
      const MAP_VERTEX square[4] = {{left, qt, u0, v0, white},
                                    {left + q, qt, u1, v0, white},
                                    {left + q, qt + q, u1, v1, white},
                                    {left, qt + q, u0, v1, white}};
      add_polygon(logo.picture, square, 4);
    }
    map_outlined_text(Z.city.name.c_str(), "body_bold", false, x, top - 19, 12, colour_hex(0xF4D28A, 1), 0, 3);
  }
}

// The second prefix is tested on what the first has left, so a name may lose both.
std::string title_of(const std::string& name) {
  std::string t = begins(name, "The Continent of ") ? name.substr(17) : name;
  return begins(t, "The Isle of ") ? t.substr(12) : t;
}

// The boxes have a fixed size, not that of the text: 120 units wide and 30 high, or 16 for a
// pantheon zone, which shows no weather line.
void zone_titles(const WORLD_MAP& m) {
  const size_t n = m.placements.size();
  taken.clear();
  titled.assign(n, 0);
  // Runs from the last placement to the first, so where two titles collide the later placement
  // keeps its own. Counting down inside the test also makes an empty list end at once.
  for (size_t i = n; i-- > 0;) {
    float x, y;
    zone_label_anchor((int32_t)i, x, y);
    const bool p = pantheon(m.zones[(size_t)m.placements[i].zone]);
    const BOX box = {x - 60, y - 12, x + 60, y + (p ? 4.0f : 18.0f)};
    bool overlaps = false;
    for (const BOX& o : taken)
      if (o.x1 > box.x0 && box.x1 > o.x0 && o.y1 > box.y0 && box.y1 > o.y0) {
        overlaps = true;
        break;
      }
    if (overlaps) continue;
    taken.push_back(box);
    titled[i] = 1;
  }
  const MAP_VIEW& v = map_view();
  for (size_t i = 0; i < n; i++) {
    if (!titled[i]) continue;
    float x, y;
    zone_label_anchor((int32_t)i, x, y);
    const MAP_ZONE& Z = m.zones[(size_t)m.placements[i].zone];
    if (pantheon(Z)) {
      // The portrait's name is the zone id without its "pantheon_" prefix of 9 letters. If there
      // is no icon, the title stands alone.
      PICTURE_REF portrait{};
      if (creature_icon("elder_dragons/" + Z.id.substr(9), portrait))
        draw_texture(portrait.picture, v.canvas[0] + v.ui_scale * round_away(x - 16),
                     v.canvas[1] + v.ui_scale * round_away(y - 46), 32 * v.ui_scale, 32 * v.ui_scale, portrait.rect[0],
                     portrait.rect[1], portrait.rect[2], portrait.rect[3], {1, 1, 1, 1});
    }
    shadowed_text(title_of(Z.name).c_str(), "body_bold", 12, x, y - 10, 0.65f, colour_hex(0xF3EAD8, 1));
    if (pantheon(Z)) continue;
    const ZONE_WEATHER* w = find_zone_weather(Z);
    const char* label = w ? weather_label(w->kind.c_str()) : "";
    if (*label) shadowed_text(label, "body", 10, x, y + 4, 0.6f, colour_hex(0xCFDAF0, 1));
  }
}

// A zone may stand at more than one placement, and a player in it is marked at each of them.
// Players in a zone the world does not hold are skipped.
void players(const WORLD_MAP& m) {
  const LIVE_MAP_WINDOW& w = live_map_window();
  for (const LIVE_ENTITY& e : live_state().players) {
    const int32_t zi = first_zone_of(e.zone);
    if (zi < 0) continue;
    for (const ZONE_PLACEMENT& P : m.placements) {
      if (P.zone != zi) continue;
      const MAP_POINT p = project(P.x + e.x, P.y + e.y, P.z);
      map_disc(p.x, p.y, 3, 3, colour_hex(0xFFFFFF, 1));
    }
  }
  if (!w.player_known) return;
  const int32_t zi = first_zone_of(w.player_zone);
  for (const ZONE_PLACEMENT& P : m.placements) {
    if (zi < 0 || P.zone != zi) continue;
    const MAP_POINT p = project(P.x + (float)w.player_x, P.y + (float)w.player_y, P.z);
    map_ring(p.x, p.y, 6, 6, 0, 2 * PI, 2, colour_hex(0xFFD36B, 1));
  }
}

}  // namespace

// Returns static text and never null, so a caller can test the first character straight away.
const char* weather_label(const char* kind) {
  static const char* const table[][2] = {{"clear", "☀ Clear"}, {"cloudy", "☁ Cloudy"}, {"fog", "🌫 Fog"},
                                         {"rain", "🌧 Rain"},   {"storm", "⛈ Storm"},   {"snow", "🌨 Snow"},
                                         {"blizzard", "❄ Blizzard"}};
  if (!kind) return "";
  for (const auto& row : table)
    if (std::strcmp(kind, row[0]) == 0) return row[1];
  return "";
}

// Tries the centre, then four inner corners, then points near the middle of each side. A point
// counts if placement_at() finds this very placement there, so a title avoids land covered by
// another zone. The index must be valid; the centre is returned even when it is hidden.
void zone_label_anchor(int32_t i, float& x, float& y) {
  const WORLD_MAP& m = world_map();
  const ZONE_PLACEMENT& P = m.placements[(size_t)i];
  const MAP_ZONE& Z = m.zones[(size_t)P.zone];
  static const float candidates[9][2] = {{0.5f, 0.5f}, {0.2f, 0.2f},  {0.8f, 0.2f},  {0.2f, 0.8f}, {0.8f, 0.8f},
                                         {0.5f, 0.15f}, {0.5f, 0.85f}, {0.15f, 0.5f}, {0.85f, 0.5f}};
  for (const auto& c : candidates) {
    const MAP_POINT p = project(P.x + (float)Z.w * c[0], P.y + (float)Z.h * c[1], P.z);
    if (placement_at(p.x, p.y) == i) {
      x = p.x, y = p.y;
      return;
    }
  }
  const MAP_POINT p = project(P.x + (float)Z.w * 0.5f, P.y + (float)Z.h * 0.5f, P.z);
  x = p.x, y = p.y;
}

void draw_map_labels() {
  WORLD_MAP& m = world_map();
  const MAP_VIEW& v = map_view();
  const LIVE_SKY& sky = live_state().sky;
  sky_stairs(m);
  pantheon_emblem(m);
  if (sky.present) {
    // The strength of the night tint: full under a threefold sky; with the sun down, a sun_height
    // of 0 gives 0.4 and so an opacity of 0.128, and 1 gives the full 0.32.
    float g = 0;
    if (sky.threefold)
      g = 1;
    else if (!sky.sun_up)
      g = std::min(sky.sun_height * 0.6f + 0.4f, 1.0f);
    if (g > 0) draw_rect(v.canvas[0], v.canvas[1], v.canvas[2], v.canvas[3], colour_hex(0x060A20, 0.32f * g));
    sky_badge(sky);
    // A negative hour means there is no time to place the sun and moons by, so the arc is left out
    // while the badge still shows.
    if (sky.hour >= 0) sky_arc(sky);
  }
  if (v.zoom >= 0.1f) dungeon_markers(m);
  if (v.zoom >= 0.05f) city_markers(m);
  zone_titles(m);
  players(m);
}

}  // namespace y3d
