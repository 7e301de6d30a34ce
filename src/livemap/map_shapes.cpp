/*
 * Builds the canvas's shapes out of flat polygons, lines and text, and tells how high the ground
 * stands at a point. The primitives take canvas units and hand their corners to add_polygon(),
 * with picture -1 for plain colour. The figures on top of them project world points first and then
 * raise or lower the result on the canvas. Heights are scaled by 0.86 times the zoom both for the
 * terraces and in ground_lift(), so the two must change together or markers leave the ground.
 */
#include "livemap/map_shapes.h"

#include <algorithm>
#include <cmath>

#include "livemap/live_data.h"
#include "session/world_store.h"
#include "ui/font_pack.h"

namespace y3d {

namespace {

constexpr float TAU = 6.2831853f;

COLOUR rgb(int r, int g, int b, float a = 1) { return {(float)r / 255, (float)g / 255, (float)b / 255, a}; }

COLOUR with_alpha(COLOUR c, float a) {
  c.a = a;
  return c;
}

// Texture coordinates stay zero, as these corners go out without a picture.
MAP_VERTEX at(float x, float y, const COLOUR& c) { return {x, y, 0, 0, c}; }

// The corners go round the shape: a and b share one colour, c and d the other, so the colour runs
// from the first edge to the opposite one.
void quad(MAP_POINT a, MAP_POINT b, MAP_POINT c, MAP_POINT d, const COLOUR& ab, const COLOUR& cd) {
  const MAP_VERTEX v[4] = {at(a.x, a.y, ab), at(b.x, b.y, ab), at(c.x, c.y, cd), at(d.x, d.y, cd)};
  add_polygon(-1, v, 4);
}

// The colour at a gradient position: linear between the stops around it.
COLOUR gradient_at(const GRADIENT_STOP* stops, size_t n, float p) {
  // Needs at least one stop, in rising order of position. Positions outside the stops take the
  // colour of the nearest end.
  if (p <= stops[0].pos) return stops[0].colour;
  for (size_t i = 1; i < n; i++) {
    if (stops[i].pos < p) continue;
    float span = stops[i].pos - stops[i - 1].pos;
    if (span == 0) return stops[i].colour;
    float f = (p - stops[i - 1].pos) / span;
    const COLOUR &a = stops[i - 1].colour, &b = stops[i].colour;
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
  }
  return stops[n - 1].colour;
}

// A picture whose first pixel is plan cell (column, row) of the zone.
void lay_zone_picture(const MAP_ZONE& zone, PICTURE_ID picture, int32_t column, int32_t row, int32_t width,
                      int32_t height, float x, float y, float z, float drop, const COLOUR& tint) {
  // Row 0 of the picture is the zone's northern edge, so rows run towards smaller y. Three
  // projected points give the canvas steps of one column and one row; with step 4, cell (10, 3)
  // starts at x + 40 and y + h - 12.
  const float top = y + (float)zone.h, s = (float)zone.step;
  MAP_POINT b = project(x, top, z), a = project(x + s, top, z), c = project(x, top - s, z);
  float ax = a.x - b.x, ay = a.y - b.y, cx = c.x - b.x, cy = c.y - b.y;
  float ox = b.x + (float)column * ax + (float)row * cx, oy = b.y + (float)column * ay + (float)row * cy + drop;
  map_picture_quad(picture, ox, oy, ax, ay, cx, cy, (float)width, (float)height, tint);
}

// A terrace stands on darkened copies of itself every 1.5 units; a world with
// huge heights would ask for millions, so the copies spread out beyond this.
constexpr int OVERLAY_COPIES_CAP = 1024;

// Falls palettes, c0..c3 the body from the top, c4 the streaks, c5 the lip.
constexpr uint8_t FALLS_PALETTES[4][6][3] = {
    {{200, 235, 255}, {140, 200, 250}, {110, 175, 240}, {150, 205, 255}, {235, 248, 255}, {225, 245, 255}},
    {{255, 190, 120}, {226, 48, 26}, {160, 20, 14}, {60, 30, 30}, {255, 110, 60}, {255, 180, 120}},
    {{230, 250, 150}, {170, 215, 60}, {120, 170, 40}, {150, 200, 70}, {235, 255, 170}, {220, 245, 140}},
    {{200, 60, 60}, {150, 20, 26}, {110, 10, 18}, {90, 16, 20}, {220, 90, 90}, {190, 60, 60}},
};
// These values are the row numbers of FALLS_PALETTES, so both must keep the same order.
enum { WATER, LAVA, ACID, BLOOD };

// Dashes a streak lane may hold: a fall the world made endless must not
// stall the frame.
constexpr int FALLS_DASH_CAP = 1024;

// Bridge-end blocks: along the bridge t0..t1, across it q0..q1.
constexpr float BRIDGE_BLOCKS[2][4] = {{19, 29, -15, -4}, {21, 28, 4, 13}};

float sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

}  // namespace

// ---- Primitives ----

void map_disc(float cx, float cy, float rx, float ry, const COLOUR& colour) {
  // Written as a negation so that a radius that is not a number is refused along with one too
  // small to see.
  if (!(rx >= 0.05f) || !(ry >= 0.05f)) return;
  MAP_VERTEX v[32];
  for (int i = 0; i < 32; i++) {
    float a = (float)i / 32 * TAU;
    v[i] = at(cx + rx * std::cos(a), cy + ry * std::sin(a), colour);
  }
  add_polygon(-1, v, 32);
}

// Rings of quads around the centre, each blending between the colours of its two edges. Inside
// flat, a share of the radius, the first stop's colour holds; the gradient is spread over the
// rest. With flat 0.3, the radius 0.65 takes the colour at position 0.5.
void map_glow(const GRADIENT_STOP* stops, size_t count, float cx, float cy, float rx, float ry, float flat) {
  if (!stops || count == 0 || !(rx >= 0.05f) || !(ry >= 0.05f)) return;
  float rho[10];
  COLOUR colour[10];
  rho[0] = 0;
  for (int i = 0; i <= 8; i++) rho[i + 1] = flat + (float)i * (1 - flat) / 8;
  for (int i = 0; i < 10; i++)
    colour[i] = gradient_at(stops, count, rho[i] <= flat ? 0 : (rho[i] - flat) / std::max(1 - flat, 0.0001f));
  for (int j = 0; j < 32; j++) {
    float a0 = (float)j / 32 * TAU, a1 = (float)(j + 1) / 32 * TAU;
    float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    for (int b = 0; b < 9; b++) {
      float in = rho[b], out = rho[b + 1];
      // With flat 0 the first two radii are both 0 and their band is empty. Bands that are
      // transparent at both edges are skipped too, which saves polygons.
      if (!(in < out) || (colour[b].a <= 0.001f && colour[b + 1].a <= 0.001f)) continue;
      const MAP_VERTEX v[4] = {at(cx + rx * in * c0, cy + ry * in * s0, colour[b]),
                               at(cx + rx * out * c0, cy + ry * out * s0, colour[b + 1]),
                               at(cx + rx * out * c1, cy + ry * out * s1, colour[b + 1]),
                               at(cx + rx * in * c1, cy + ry * in * s1, colour[b])};
      add_polygon(-1, v, 4);
    }
  }
}

// The band straddles the given radii, half the width to each side. A quarter turn takes 12
// segments and short arcs take 4; an arc may run backwards, since a1 can be smaller than a0.
void map_ring(float cx, float cy, float rx, float ry, float a0, float a1, float width, const COLOUR& colour) {
  // A turn of 48 segments; the cap keeps a wild angle from looping for long.
  float turns = std::fabs(a1 - a0) / TAU * 48;
  int n = 4;
  if (turns > 4) n = turns > 4800 ? 4800 : (int)std::ceil(turns);
  float ox = rx + width / 2, oy = ry + width / 2;
  // When the band is wider than the radius the inner edge stops at the centre; a negative radius
  // would come out on the opposite side.
  float ix = std::max(rx - width / 2, 0.0f), iy = std::max(ry - width / 2, 0.0f);
  for (int i = 0; i < n; i++) {
    float t0 = a0 + (a1 - a0) * (float)i / (float)n, t1 = a0 + (a1 - a0) * (float)(i + 1) / (float)n;
    float c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
    quad({cx + ox * c0, cy + oy * s0}, {cx + ox * c1, cy + oy * s1}, {cx + ix * c1, cy + iy * s1},
         {cx + ix * c0, cy + iy * s0}, colour, colour);
  }
}

void map_rect(float x, float y, float w, float h, const COLOUR& colour) {
  quad({x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, colour, colour);
}

void map_quad(const MAP_POINT corners[4], const COLOUR& colour) {
  quad(corners[0], corners[1], corners[2], corners[3], colour, colour);
}

// The picture is spanned by the canvas steps of one pixel along its columns (a) and rows (b),
// times its size, so a turned view only changes the steps.
void map_picture_quad(PICTURE_ID picture, float ox, float oy, float ax, float ay, float bx, float by, float nx,
                      float ny, const COLOUR& tint) {
  // A negative id must stop here: passed on as -1, it would draw a plain quad in the tint.
  if (picture < 0) return;
  const MAP_VERTEX v[4] = {{ox, oy, 0, 0, tint},
                           {ox + nx * ax, oy + nx * ay, 1, 0, tint},
                           {ox + nx * ax + ny * bx, oy + nx * ay + ny * by, 1, 1, tint},
                           {ox + ny * bx, oy + ny * by, 0, 1, tint}};
  add_polygon(picture, v, 4);
}

// A dark disc with the lit part on top, filled in 24 strips from pole to pole between the bright
// rim (s) and the line where the shadow starts (t).
void map_moon(uint32_t colour, float cx, float cy, float r, float phase, float alpha) {
  map_disc(cx, cy, r, r, rgb(30, 34, 48, 0.9f * alpha));
  float c = std::cos(TAU * phase);
  bool waxing = phase < 0.5f;
  float s = waxing ? r : -r;
  // Phase 0 puts t on the rim at s, so nothing is lit. At 0.25 t is near 0 and the right half
  // shines, at 0.5 t lies on the far rim and the disc is full, and at 0.75 the left half is left.
  float t = waxing != (c <= 0) ? std::fabs(c) * r : -std::fabs(c) * r;
  const COLOUR lit = colour_hex(colour, alpha);
  for (int k = 1; k <= 24; k++) {
    float a = (float)(k - 1) / 24 * 3.1415927f, b = (float)k / 24 * 3.1415927f;
    float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
    quad({cx + s * sa, cy - r * ca}, {cx + s * sb, cy - r * cb}, {cx + t * sb, cy - r * cb}, {cx + t * sa, cy - r * ca},
         lit, lit);
  }
}

// Takes canvas units, with x as the left edge or the middle of the text. The shadow goes down
// first, then eight dark copies around the place, then the text itself, so neither covers the
// letters.
void map_outlined_text(const char* text, const char* font, bool left, float x, float y, float size,
                       const COLOUR& colour, float shadow_alpha, float outline_width) {
  if (!text || !font) return;
  const MAP_VIEW& v = map_view();
  int f = font_index(font);
  float p = size * v.ui_scale;
  float w = measure_text(f, text, p);
  float X = x * v.ui_scale + v.canvas[0] - (left ? 0 : w / 2), Y = y * v.ui_scale + v.canvas[1];
  if (shadow_alpha > 0) draw_text(f, text, p, X + v.ui_scale, Y + v.ui_scale, colour_hex(0, shadow_alpha));
  if (outline_width > 0) {
    // The diagonal copies move by 0.7071 of the distance on both axes, which puts all eight on one
    // circle around the text.
    const float d = outline_width * 0.5f * v.ui_scale, e = 0.7071f * d;
    const float around[8][2] = {{d, 0}, {e, e}, {0, d}, {-e, e}, {-d, 0}, {-e, -e}, {0, -d}, {e, -e}};
    const COLOUR dark = rgb(5, 10, 8, 0.9f);
    for (const auto& o : around) draw_text(f, text, p, X + o[0], Y + o[1], dark);
  }
  draw_text(f, text, p, X, Y, colour);
}

// ---- Figures ----

void draw_zone_picture(const MAP_ZONE& zone, PICTURE_ID picture, int32_t width, int32_t height, float x, float y,
                       float z, float drop, const COLOUR& tint) {
  lay_zone_picture(zone, picture, 0, 0, width, height, x, y, z, drop, tint);
}

// Terraces are drawn in list order, each standing on the height of the one before, so the list has
// to rise. Dark copies fill the side from the previous top upwards and the bright top comes last.
void draw_zone_overlay(const MAP_ZONE& zone, const ZONE_PICTURES& pictures, float x, float y, float z) {
  const float u = 0.86f * map_view().zoom;
  const COLOUR shade = {0.45f, 0.42f, 0.42f, 1}, white = {1, 1, 1, 1};
  double previous = 0;
  for (const TERRACE& t : pictures.overlays) {
    double top = (double)t.t * u;
    double span = top - previous;
    if (span > 0) {
      // A rise of 6 units gives 4 dark copies at 0, 1.5, 3 and 4.5 above the last top. A rise of
      // 3000 would need 2000, so it gets 1024 copies about 2.9 apart. A terrace no higher than the
      // last has no side.
      double steps = std::ceil(span / 1.5);
      double step = steps > OVERLAY_COPIES_CAP ? span / OVERLAY_COPIES_CAP : 1.5;
      int n = (int)std::min(steps, (double)OVERLAY_COPIES_CAP);
      for (int i = 0; i < n; i++)
        lay_zone_picture(zone, t.picture, t.x, t.y, t.w, t.h, x, y, z, (float)-(previous + step * i), shade);
    }
    lay_zone_picture(zone, t.picture, t.x, t.y, t.w, t.h, x, y, z, (float)-top, white);
    previous = top;
  }
}

// The scale works on the canvas around (cx, cy), and the drop is added after it, so the drop is
// not magnified. As with zone pictures, the origin is the northern edge and rows run south.
void draw_area_picture(const ZONE_PLACEMENT& placement, const SKY_LAYER& layer, PICTURE_ID picture, int32_t width,
                       int32_t height, float drop, float scale, float cx, float cy) {
  const float s = (float)layer.step;
  const float X = placement.x + (float)layer.x0, Y = placement.y + (float)layer.y0 + (float)height * s;
  MAP_POINT b = project(X, Y, placement.z), a = project(X + s, Y, placement.z), c = project(X, Y - s, placement.z);
  map_picture_quad(picture, (b.x - cx) * scale + cx, (b.y - cy) * scale + cy + drop, (a.x - b.x) * scale,
                   (a.y - b.y) * scale, (c.x - b.x) * scale, (c.y - b.y) * scale, (float)width, (float)height,
                   {1, 1, 1, 1});
}

void draw_falls(bool no_pool, const std::string& kind, bool fire, float x0, float y0, float x1, float y1,
                float variation, float width_factor) {
  int palette = fire ? LAVA : WATER;
  // The kind wins over the fire flag: acid or blood takes its own palette and gets the foam of a
  // fall without a pool, which fire does not have.
  if (kind == "acid" || kind == "blood") {
    palette = kind == "acid" ? ACID : BLOOD;
    fire = false;
  }
  // Canvas y grows downwards, so the foot must have the larger y; a fall without height is not
  // drawn.
  if (!(y1 - y0 > 0)) return;
  auto c = [&](int i, float a) {
    const uint8_t* p = FALLS_PALETTES[palette][i];
    return rgb(p[0], p[1], p[2], a);
  };
  // Between 1.2 and 6 units, reaching the full 6 at zoom 0.012. The factor and the tide come after
  // the limits and can go past them; a tide of 1 adds 35%.
  float W = std::max(std::min(map_view().zoom * 500, 6.0f), 1.2f);
  if (width_factor > 0) W *= width_factor;
  const LIVE_SKY& sky = live_state().sky;
  if (sky.present) W *= 1 + 0.35f * sky.tide;

  // Body: three quads widening by half towards the foot.
  const float tau[4] = {0, 0.08f, 0.75f, 1};
  // Without a pool the body fades to nothing at its foot, as there is no water to meet.
  const COLOUR body[4] = {c(0, 0.95f), c(1, 0.85f), c(2, no_pool ? 0.25f : 0.55f), c(3, no_pool ? 0 : 0.25f)};
  auto X = [&](float t) { return x0 + (x1 - x0) * t; };
  auto Y = [&](float t) { return y0 + (y1 - y0) * t; };
  auto E = [&](float t) { return 0.5f * W + 0.25f * W * t; };
  for (int i = 0; i < 3; i++) {
    float a = tau[i], b = tau[i + 1];
    quad({X(a) - E(a), Y(a)}, {X(a) + E(a), Y(a)}, {X(b) + E(b), Y(b)}, {X(b) - E(b), Y(b)}, body[i], body[i + 1]);
  }

  // Streaks: four lanes of dashes from the lane top.
  const COLOUR streak = c(4, 1);
  // The lanes start at -0.375, -0.125, 0.125 and 0.375 of the width and spread by 1.5 towards the
  // foot, as the body does. Dashes are 6, 9, 12 and 15 units long, repeating at 2.7 times that, so
  // the lanes do not line up.
  for (int j = 0; j < 4; j++) {
    float f = ((float)j + 0.5f) / 4 - 0.5f;
    float tx = x0 + f * W, ty = y0 + 2, fx = x1 + 1.5f * f * W, fy = y1 - 2;
    float L = std::hypot(fx - tx, fy - ty);
    if (!(L >= 0.01f)) continue;
    float P = 3.0f * (float)j + 6, Q = 2.7f * P;
    float a0 = 0.35f + 0.1f * (float)(j % 2), a1 = no_pool ? 0 : 0.3f;
    for (int n = 0; n < FALLS_DASH_CAP; n++) {
      float d = Q * (float)n;
      if (!(d < L)) break;
      float ta = d / L, tb = std::min(d + P, L) / L;
      add_line(tx + (fx - tx) * ta, ty + (fy - ty) * ta, tx + (fx - tx) * tb, ty + (fy - ty) * tb,
               std::max(W / 8, 0.6f), with_alpha(streak, a0 + (a1 - a0) * ta), with_alpha(streak, a0 + (a1 - a0) * tb));
    }
  }

  map_disc(x0, y0, 0.6f * W, std::max(0.18f * W, 1.0f), c(5, 0.9f));

  // The mist's radius swings between 1.5 and 1.9 widths with the variation. Without a pool five
  // overlapping puffs take its place, each with its own offset from the same value.
  if (!no_pool) {
    float R = (0.2f * std::sin(variation) + 1.7f) * W;
    const GRADIENT_STOP mist[2] = {{0, rgb(235, 248, 255, 0.6f)}, {1, rgb(200, 230, 255, 0)}};
    map_glow(mist, 2, x1, y1 - 0.3f * W, R, 0.55f * R, 0);
  } else if (!fire) {
    const GRADIENT_STOP foam[3] = {
        {0, rgb(232, 244, 252, 0.42f)}, {0.6f, rgb(214, 232, 246, 0.18f)}, {1, rgb(200, 225, 245, 0)}};
    for (int k = 0; k < 5; k++) {
      float fk = (float)k;
      float R = (0.35f * std::sin(variation + fk) + 1.3f) * W;
      map_glow(foam, 3, x1 + 0.8f * W * std::sin(1.7f * fk + variation) + 0.55f * W * (fk - 2),
               y1 - 0.4f * W * std::fabs(std::cos(fk)) - 0.12f * W * fk, R, 0.6f * R, 0);
    }
  }
}

// (nx, ny) serves only to give the direction: the landing runs from (ex, ey) away from it. Just
// one axis may differ; a slanting bridge or two equal points draw nothing.
void draw_bridge_end(float ex, float ey, float nx, float ny, float z, float h, float k) {
  const float ux = sign(ex - nx), uy = sign(ey - ny);
  if ((ux != 0) == (uy != 0)) return;
  const float vx = -uy, vy = ux;
  const float lift = (h - 2) * k;
  const MAP_POINT e = project(ex, ey, z);
  const MAP_POINT end = {e.x, e.y - lift};
  float f = 1;
  // A world point at (t along the bridge, q across it) from the end.
  auto place = [&](float t, float q) {
    MAP_POINT p = project(ex + t * ux + q * vx, ey + t * uy + q * vy, z);
    return MAP_POINT{end.x + (p.x - end.x) * f, end.y + (p.y - lift - end.y) * f};
  };
  MAP_POINT p1 = place(0, -17), p4 = place(0, 17);
  float s = std::hypot(p4.x - p1.x, p4.y - p1.y);
  // A landing less than 16 canvas units across is enlarged about the bridge end to stay visible: 8
  // across gives f = 2 and S = 16. The floor of 0.5 limits the factor to 32.
  if (s < 16) f = 16 / std::max(s, 0.5f);
  const float S = s * f;
  const MAP_POINT landing[4] = {place(0, -17), place(35, -17), place(35, 17), place(0, 17)};
  map_quad(landing, rgb(123, 111, 85, 0.9f));
  const COLOUR edge = colour_hex(0x4A3018, 1);
  const float edge_width = std::clamp(0.06f * S, 1.0f, 3.0f);
  for (int i = 0; i < 4; i++) {
    const MAP_POINT &a = landing[i], &b = landing[(i + 1) % 4];
    add_line(a.x, a.y, b.x, b.y, edge_width, edge, edge);
  }
  const MAP_POINT far = place(35, 0);
  const COLOUR middle = colour_hex(0xA27A45, 1);
  add_line(end.x, end.y, far.x, far.y, std::max(0.08f * S, 1.0f), middle, middle);
  if (S >= 14)
    for (const auto& b : BRIDGE_BLOCKS) {
      const MAP_POINT block[4] = {place(b[0], b[2]), place(b[1], b[2]), place(b[1], b[3]), place(b[0], b[3])};
      map_quad(block, colour_hex(0x6B4F35, 1));
    }
  const MAP_POINT lamp = place(2, 14);
  // The post follows the landing's size between 4 and 14 units; S = 16 gives 5.6. It rises
  // straight up the canvas whichever way the bridge runs.
  const float p = std::clamp(0.35f * S, 4.0f, 14.0f);
  const COLOUR post = colour_hex(0x3A2614, 1);
  add_line(lamp.x, lamp.y, lamp.x, lamp.y - p, std::max(0.18f * p, 1.2f), post, post);
  const MAP_VERTEX roof[3] = {at(lamp.x - 0.25f * p, lamp.y - p, colour_hex(0x6B3A22, 1)),
                              at(lamp.x + 0.25f * p, lamp.y - p, colour_hex(0x6B3A22, 1)),
                              at(lamp.x, lamp.y - 1.35f * p, colour_hex(0x6B3A22, 1))};
  add_polygon(-1, roof, 3);
  map_rect(lamp.x - 1, lamp.y - p + 1, 2, 2, rgb(255, 210, 120, 0.95f));
}

// ---- Heights ----

std::string area_key(const MAP_ZONE& zone, int32_t x, int32_t y) {
  return zone.id + ":" + std::to_string(x) + ":" + std::to_string(y);
}

namespace {

// Working height of cell (i, j) of a prepared grid; false when the grid
// does not hold it.
bool height_at(const MAP_ZONE& z, double i, double j, float& out) {
  // The range is tested on the doubles, before the conversion, where a negative or huge value
  // would be undefined. Values that are not numbers fail it as well.
  if (!(i >= 0 && j >= 0 && i < z.hh && j < z.hw)) return false;
  size_t at = (size_t)i * (size_t)z.hw + (size_t)j;
  if (at >= z.working_heights.size()) return false;
  out = z.working_heights[at];
  return true;
}

}  // namespace

// Returns canvas units to subtract from a projected y; x and y are relative to the zone. From zoom
// 1.2 on, a loaded area piece is asked first, as its cells are one unit wide; without an answer
// there the zone's own grid is used. The zone is not const because its heights are prepared on the
// way.
float ground_lift(MAP_ZONE& zone, float x, float y) {
  const float zoom = map_view().zoom;
  if (zoom >= 1.2f) {
    // The floor finds the corner of the 64-unit piece below zero too: 130 gives 128 and -1 gives
    // -64. It has to match the corners used in area_key().
    const double kx = std::floor((double)x / 64) * 64, ky = std::floor((double)y / 64) * 64;
    auto found = area_tiles().find(area_key(zone, trunc32(kx), trunc32(ky)));
    if (found != area_tiles().end() && found->second.state == AREA_LOADED) {
      AREA_TILE& piece = found->second;
      MAP_ZONE& a = piece.zone_record;
      prepare_zone_heights(a);
      float h;
      if (!a.working_heights.empty() &&
          height_at(a, (double)(a.hh - 1) - std::floor((double)y - piece.y), std::floor((double)x - piece.x), h))
        return 0.86f * zoom * h;
    }
  }
  prepare_zone_heights(zone);
  if (zone.working_heights.empty() || zone.hw < 1 || zone.hh < 1) return 0;
  const double s = zone.step > 0 ? zone.step : 1;
  // Points outside the zone take the nearest edge cell. Row 0 is the northern edge: with step 4
  // and 100 rows, (10, 10) reads column 2 of row 97.
  double j = std::max(std::min(std::floor((double)x / s), (double)zone.hw - 1), 0.0);
  double i = std::max(std::min((double)(zone.hh - 1) - std::floor((double)y / s), (double)zone.hh - 1), 0.0);
  float h;
  return height_at(zone, i, j, h) ? 0.86f * zoom * h : 0;
}

}  // namespace y3d
