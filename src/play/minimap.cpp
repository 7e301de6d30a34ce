/*
 * Draws the round minimap of the text and picture views, with its tool buttons, and turns clicks
 * on it into walks. Both entry points open a holder, let draw_minimap declare the rings, the face
 * and the quest markers inside it, add the buttons and close the holder again. The face's content
 * comes from draw_minimap_cells, a drawing callback that paints cells, edges, marks, people and
 * the player in that order, so later ones lie on top. Map offsets count cells from the player with
 * y upward, while screen rows count downward, hence the many R - dy terms.
 */
#include "play/minimap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/outbox.h"
#include "base/settings.h"
#include "fight/stage_terrain.h"
#include "livemap/live_map.h"
#include "livemap/zone_pictures.h"
#include "play/bars.h"
#include "play/text_view.h"
#include "play/ways_compass.h"
#include "session/sheet.h"
#include "session/world_store.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

constexpr int R = MINIMAP_RADIUS;
// Odd by construction, so the player's cell sits exactly in the middle, at column R and row R.
constexpr int N = 2 * R + 1;
constexpr float PI = 3.14159265358979f;

// Whether the picture view's map is enlarged. It lives only in memory, unlike the shown switches,
// which are settings.
bool picture_map_large = false;

// The live map's cell colours as one per byte, so a cell costs one load;
// made on first use, after the live map's own table.
struct COLOUR_BY_BYTE {
  uint32_t of[256];
  COLOUR_BY_BYTE() {
    for (int b = 0; b < 256; b++) of[b] = plan_colour(b, false);
  }
};
const uint32_t* colour_by_byte() {
  static const COLOUR_BY_BYTE table;
  return table.of;
}

// The 25 points of 24 segments of 15 degrees on the unit circle.
struct CIRCLE {
  float c[25], s[25];
  CIRCLE() {
    // Point 24 is computed as point 0, so the last segment closes on exactly the same coordinates
    // and leaves no gap.
    for (int k = 0; k <= 24; k++) {
      const float a = (float)(k % 24) * 15 * PI / 180;
      c[k] = std::cos(a);
      s[k] = std::sin(a);
    }
  }
};
// Built during static initialisation, so fill_ellipse must not be called from another file's
// static initialisers, which may run earlier.
const CIRCLE circle;

// A segment of the given thickness as one quad; nothing when it has no length.
void draw_line(float ax, float ay, float bx, float by, float thickness, const COLOUR& colour) {
  const float dx = bx - ax, dy = by - ay, length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) return;
  // Half the thickness along the segment's normal. From (0, 0) to (10, 0) with thickness 2 this is
  // (0, 1), giving a quad from y = -1 to y = 1.
  const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
  const float points[8] = {ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny, ax - nx, ay - ny};
  const COLOUR colours[4] = {colour, colour, colour, colour};
  draw_quad_points(-1, points, nullptr, colours);
}

uint32_t wall_colour(const std::string& material) {
  static const struct {
    const char* name;
    uint32_t colour;
  } materials[] = {{"stone", 0x3E3A34}, {"brick", 0x5A2A1C}, {"wood", 0x4A321A},
                   {"iron", 0x22242A},  {"glass", 0x4A7A90}, {"cloth", 0x6E6248}};
  for (const auto& m : materials)
    if (material == m.name) return m.colour;
  // A material the table does not list is drawn in the colour of stone.
  return 0x3E3A34;
}

// Whether an offset from the player lies within the map's square.
bool within(int32_t dx, int32_t dy) { return std::llabs((int64_t)dx) <= R && std::llabs((int64_t)dy) <= R; }

void draw_edges(float X, float Y, float c, float cx, float cy, float radius) {
  for (const ZONE_EDGE& e : zone_edges()) {
    if (!within(e.dx, e.dy)) continue;
    const float px = X + (float)(e.dx + R) * c, py = Y + (float)(R - e.dy) * c;
    // Starts as the diagonal from the cell's top left to its bottom right, which is what remains
    // for a side not named below. The branches bend it into the top edge, the right edge or the
    // other diagonal.
    float ax = px, ay = py, bx = px + c, by = py + c;
    if (e.side == 'n')
      by = py;
    else if (e.side == 'e')
      ax = px + c;
    else if (e.side == '/')
      ay = py + c, by = py;
    // The midpoint decides for the whole edge; edges are not cut at the rim as cells are.
    const float mx = (ax + bx) / 2 - cx, my = (ay + by) / 2 - cy;
    if (mx * mx + my * my > radius * radius) continue;
    if (e.piece == "door" || e.piece == "gate" || e.piece == "arch") {
      const COLOUR jamb = colour_hex(0xC89A5A, 1);
      // An opening shows as two stubs, a fifth of the edge at either end, with the middle three
      // fifths left free. The thickness is held to at least 1 so that small maps still show it.
      const float t = std::max(0.14f * c, 1.0f), fx = (bx - ax) / 5, fy = (by - ay) / 5;
      draw_line(ax, ay, ax + fx, ay + fy, t, jamb);
      draw_line(bx - fx, by - fy, bx, by, t, jamb);
    } else {
      const uint32_t rgb = e.piece == "window" ? 0x9FD4EE : wall_colour(e.material);
      draw_line(ax, ay, bx, by, std::max(0.24f * c, 1.0f), colour_hex(rgb, 1));
    }
  }
}

void draw_marks(float X, float Y, float c) {
  const COLOUR pole = colour_hex(0x3A2A14, 1), flag = colour_hex(0xC8402A, 1);
  for (const ZONE_MARK& m : zone_marks()) {
    if (!within(m.dx, m.dy)) continue;
    // The pole stands on the middle of the cell's bottom edge and is one and a half cells high, so
    // it reaches into the cell above.
    const float fx = X + ((float)(m.dx + R) + 0.5f) * c, fy = Y + (float)(R + 1 - m.dy) * c, h = 1.5f * c;
    draw_line(fx, fy, fx, fy - h, std::max(0.12f * c, 1.0f), pole);
    const float points[6] = {fx, fy - h, fx + 0.55f * h, fy - 0.8f * h, fx, fy - 0.6f * h};
    const COLOUR colours[3] = {flag, flag, flag};
    draw_polygon(-1, 3, points, nullptr, colours);
  }
}

// A person standing with feet at (fx, fy), h high.
void draw_figure(float fx, float fy, float h, uint32_t body) {
  // The dark ellipses are 1 larger all round and drawn first, which leaves an outline. The body
  // spans 0 to 0.5 of h and the head 0.466 to 0.806, so the two overlap without a gap.
  fill_ellipse(0x2A1A08, fx, fy - 0.25f * h, 0.26f * h + 1, 0.25f * h + 1, 0, 1);
  fill_ellipse(body, fx, fy - 0.25f * h, 0.26f * h, 0.25f * h, 0, 1);
  fill_ellipse(0x2A1A08, fx, fy - 0.636f * h, 0.17f * h + 1, 0.17f * h + 1, 0, 1);
  fill_ellipse(body, fx, fy - 0.636f * h, 0.17f * h, 0.17f * h, 0, 1);
}

// Sends the walk to the clicked cell of the face; false when it was not
// clicked by the pointer, has no size, or the player's own cell was hit.
bool walk_by_click(UI_ID id) {
  float px, py, r[4];
  if (!ui_click_point(id, &px, &py) || !ui_rect_of(id, r) || !(r[2] > 0) || !(r[3] > 0)) return false;
  const double fx = std::floor(N * (double)(px - r[0]) / r[2]), fy = std::floor(N * (double)(py - r[1]) / r[3]);
  // Checked before the casts, because converting a double that an int cannot hold is undefined.
  // NaN fails the test as well.
  if (!(fx > -1e6 && fx < 1e6 && fy > -1e6 && fy < 1e6)) return false;
  const int32_t ix = (int32_t)fx, iy = (int32_t)fy;
  if (ix == R && iy == R) return false;
  int32_t x, y, z;
  view_centre(x, y, z);
  char text[128];
  // Columns count to the right and rows downward, so a click 3 cells right of and 2 above the
  // middle asks for x + 3 and y + 2. z stays the player's own. The longest text is 69 characters,
  // well within the buffer.
  std::snprintf(text, sizeof text, "{\"t\":\"goto\",\"walk\":1,\"x\":%d,\"y\":%d,\"z\":%d}", add32(x, ix - R),
                add32(y, R - iy), z);
  send_text(text);
  return true;
}

// A plain floating square that closes at once: the face's halo and rings.
void ring_square(float x, float y, float size, uint32_t rgb, float alpha, float radius, bool shadow) {
  STYLE s;
  s.width = s.height = size_fixed(size);
  s.floating = 1;
  s.offset_x = x;
  s.offset_y = y;
  s.layer = 1;
  fill(s, rgb, alpha);
  s.radius = radius;
  if (shadow) {
    s.shadow_colour = colour_hex(0x000000, 0.55f);
    s.shadow_size = 18;
    s.shadow_drop = 6;
  }
  ui_open(0, &s);
  ui_close();
}

void giver_marker(const ZONE_GIVER& g, float cell) {
  STYLE s;
  s.width = size_fixed(2.2f * cell);
  s.height = size_fixed(2.42f * cell);
  s.align_main = s.align_cross = 1;
  s.floating = 1;
  // Centres the marker on the giver's column. Its top is set so that the box ends about halfway
  // down the giver's cell and rises above it. The offsets have no map position in them because the
  // marker is declared inside the face.
  s.offset_x = cell * ((float)(R + g.dx) + 0.5f) - 1.1f * cell;
  s.offset_y = cell * ((float)(R - g.dy) + 0.3f) - 2.2f * cell;
  s.layer = 1;
  ui_open(0, &s);
  // "done" shows an amber question mark, "pending" a grey exclamation mark, and any other quest
  // state a green exclamation mark.
  const bool done = g.quest == "done", pending = g.quest == "pending";
  TEXT_STYLE t = text_look("body_bold", 2.2f * cell, done ? 0xFFB83A : pending ? 0xA8A8B0 : 0x3EE08A);
  t.shadow_colour = colour_hex(0x1A1408, 1);
  t.shadow_offset = 0.06f;
  ui_text(done ? "?" : "!", &t);
  ui_close();
}

void zone_plate(float x, float y, float S) {
  // Being indoors beats the level name, which beats the zone title; with nothing to say, no plate
  // is drawn.
  const char* text = view_inside() ? "INDOORS" : !zone_level().empty() ? zone_level().c_str() : zone_title().c_str();
  if (!text[0]) return;
  const char* upper = upper_ascii(text);
  // The measured width is divided by the scale to get UI units, and the floor of 0.01 keeps a zero
  // scale from dividing by zero.
  const float tw = measure_text(font_index("body"), upper, 11) / std::max(ui_scale(), 0.01f);
  // Adds 1.3 per byte for letter spacing and 22 for the margins: 10 bytes measuring 70 give 105.
  // The cap is one and a half map widths, and clip cuts what goes beyond it.
  const float w = std::min(1.5f * S, 1.3f * (float)std::strlen(upper) + tw + 22);
  STYLE s;
  s.width = size_fixed(w);
  s.height = size_fixed(19);
  s.direction = 0;
  s.align_main = s.align_cross = 1;
  s.floating = 1;
  s.offset_x = x + S / 2 - w / 2;
  s.offset_y = y + S - 6;
  s.layer = 1;
  s.clip = 1;
  fill(s, 0x0A2124, 1);
  outline(s, 0xCDBF94, 1, 1);
  s.radius = 10;
  ui_open(0, &s);
  TEXT_STYLE t = text_look("body", 11, 0xE8DCAE);
  t.letter_spacing = 1.32f;
  ui_text(upper, &t);
  ui_close();
}

// The holder: a square floating against the usable view.
void open_holder(const char* name, float x, float y, float size, int layer) {
  STYLE s;
  s.width = s.height = size_fixed(size);
  float_in_view(s, 0, 0, layer);
  s.offset_x = x;
  s.offset_y = y;
  ui_open(ui_id(name), &s);
}

void clock_card(float x, float y) {
  const std::string whole = format_clock_weather(game_clock());
  const size_t cut = whole.find(" \xC2\xB7 ");
  const std::string time = whole.substr(0, cut);
  // The separator is 4 bytes, as its middle dot takes two in UTF-8. Without a separator the whole
  // text counts as the time and the weather line is left out.
  const std::string weather = cut == std::string::npos ? std::string() : whole.substr(cut + 4);
  STYLE s;
  s.width = size_fixed(182);
  s.height = size_fit();
  s.direction = 1;
  s.gap = 2;
  s.align_cross = 1;
  pad(s, 8, 5, 8, 5);
  fill(s, 0x061614, 0.55f);
  s.radius = 6;
  vine_frame(s, true);
  float_in_view(s, 0, 0, 1);
  // Centres the 182-wide card under the 150-wide face: it runs from x - 16 to x + 166, with its
  // middle at x + 75.
  s.offset_x = x - 16;
  s.offset_y = y + 180;
  s.role = ROLE_TEXT;
  // Points into whole, which therefore has to outlive the element; it is a local that lasts until
  // the card is closed.
  s.name = whole.c_str();
  const UI_ID id = ui_id("ground_text_clock");
  ui_open(id, &s);
  const TEXT_STYLE t = text_look("body_bold", 13, 0xF1EEE6);
  ui_text(time.c_str(), &t);
  if (!weather.empty()) {
    const TEXT_STYLE w = text_look("body", 13, 0xB9D6CF);
    ui_text(weather.c_str(), &w);
  }
  ui_close();
  add_text_overlay(id);
}

}  // namespace

void shrink_picture_minimap() { picture_map_large = false; }

// A thickness of 0 or less fills the ellipse as a fan of 24 triangles. Otherwise 24 quads form a
// ring that grows inward from rx and ry.
void fill_ellipse(uint32_t colour, float cx, float cy, float rx, float ry, float thickness, float alpha) {
  const COLOUR c = colour_hex(colour, alpha);
  const COLOUR colours[4] = {c, c, c, c};
  if (thickness <= 0) {
    for (int k = 0; k < 24; k++) {
      const float points[6] = {cx, cy, cx + rx * circle.c[k], cy + ry * circle.s[k], cx + rx * circle.c[k + 1],
                               cy + ry * circle.s[k + 1]};
      draw_polygon(-1, 3, points, nullptr, colours);
    }
    return;
  }
  // Held at 0, so a ring thicker than its radius closes up instead of turning inside out.
  const float ix = std::max(rx - thickness, 0.0f), iy = std::max(ry - thickness, 0.0f);
  for (int k = 0; k < 24; k++) {
    const float points[8] = {cx + rx * circle.c[k],     cy + ry * circle.s[k],     cx + rx * circle.c[k + 1],
                             cy + ry * circle.s[k + 1], cx + ix * circle.c[k + 1], cy + iy * circle.s[k + 1],
                             cx + ix * circle.c[k],     cy + iy * circle.s[k]};
    draw_quad_points(-1, points, nullptr, colours);
  }
}

void draw_clipped_cell(PICTURE_ID picture, uint32_t colour, float x0, float y0, float x1, float y1, float cx,
                       float cy, float radius, const float* uv, float alpha) {
  const float r2 = radius * radius;
  // The vector from the disc's centre to the cell's nearest point. If even that lies on or beyond
  // the rim, nothing of the cell shows.
  const float nx = std::clamp(cx, x0, x1) - cx, ny = std::clamp(cy, y0, y1) - cy;
  if (nx * nx + ny * ny >= r2) return;
  const float fx = std::max(std::fabs(x0 - cx), std::fabs(x1 - cx));
  const float fy = std::max(std::fabs(y0 - cy), std::fabs(y1 - cy));
  // Tests the farthest corner: when it is inside the disc, one uncut quad is enough. Otherwise
  // four upright slices follow the rim with straight pieces.
  const bool whole = fx * fx + fy * fy <= r2;
  const int slices = whole ? 1 : 4;
  const COLOUR c = colour_hex(colour, alpha);
  const COLOUR colours[4] = {c, c, c, c};
  // Without a picture or its coordinates, the cell is drawn in the plain colour.
  const bool textured = picture >= 0 && uv;
  const float w = x1 - x0, h = y1 - y0;
  // The vertical range of the cell that lies in the disc at x.
  auto range = [&](float x, float& top, float& bottom) {
    top = y0, bottom = y1;
    if (whole) return;
    // Half the height of the disc at x: with radius 50 and x 30 from the centre it is 40. The max
    // guards the root where x lies outside the disc.
    const float k = std::sqrt(std::max(r2 - (x - cx) * (x - cx), 0.0f));
    top = std::max(y0, cy - k);
    bottom = std::min(y1, cy + k);
  };
  for (int s = 0; s < slices; s++) {
    // The last slice ends on x1 itself, so rounding cannot leave a crack beside the next cell.
    const float xa = x0 + w * (float)s / (float)slices, xb = s + 1 == slices ? x1 : x0 + w * (float)(s + 1) / (float)slices;
    float ta, ba, tb, bb;
    range(xa, ta, ba);
    range(xb, tb, bb);
    if (ta >= ba && tb >= bb) continue;
    // An edge the disc misses collapses to one point, kept inside the cell
    // so the slice never spills into its neighbour.
    if (ta > ba) ta = ba = std::clamp((ta + ba) / 2, y0, y1);
    if (tb > bb) tb = bb = std::clamp((tb + bb) / 2, y0, y1);
    const float points[8] = {xa, ta, xb, tb, xb, bb, xa, ba};
    float uvs[8];
    if (textured)
      for (int i = 0; i < 4; i++) {
        // Picture coordinates follow the position inside the cell, so clipping cuts the picture
        // rather than squeezing it. A point a quarter of the way across gets the value a quarter
        // of the way from uv[0] to uv[2].
        uvs[i * 2] = uv[0] + (uv[2] - uv[0]) * (w > 0 ? (points[i * 2] - x0) / w : 0);
        uvs[i * 2 + 1] = uv[1] + (uv[3] - uv[1]) * (h > 0 ? (points[i * 2 + 1] - y0) / h : 0);
      }
    draw_quad_points(textured ? picture : -1, points, textured ? uvs : nullptr, colours);
  }
}

void draw_minimap_cells(const float* rect, void*) {
  if (!rect || !(rect[2] > 0)) return;
  const float X = rect[0], Y = rect[1], W = rect[2], H = rect[3];
  const float c = W / N, cx = X + W / 2, cy = Y + H / 2, radius = W / 2;
  int32_t ox, oy, oz;
  view_centre(ox, oy, oz);
  const std::vector<uint8_t>& rows = view_rows();
  const int64_t v = view_radius(), side = 2 * v + 1;
  const uint32_t* colour_of = colour_by_byte();
  for (int j = 0; j < N; j++) {
    // The view is a square of side 2v + 1 with the player in the middle, and this lines its middle
    // up with the map's. A view smaller than the map leaves the outer cells empty, and a larger
    // one is cropped.
    const int64_t row = v - (R - j);
    if (row < 0 || row > 2 * v) continue;
    for (int i = 0; i < N; i++) {
      const int64_t column = v + (i - R);
      if (column < 0 || column > 2 * v) continue;
      const int64_t at = side * row + column;
      // Protects the read when the rows hold fewer cells than the radius promises.
      if ((uint64_t)at >= rows.size()) continue;
      const uint8_t letter = rows[(size_t)at];
      if (letter == 0 || letter == ' ') continue;
      // The far edges use the same formula as the next cell's near edges, so neighbours meet
      // exactly.
      const float x0 = X + (float)i * c, y0 = Y + (float)j * c, x1 = X + (float)(i + 1) * c, y1 = Y + (float)(j + 1) * c;
      const bool capital = letter >= 'A' && letter <= 'Z';
      PICTURE_ID picture = -1;
      float uv[4];
      const int32_t wy = add32(oy, R - j);
      // The picture is chosen by world position, not by place on the map, so a cell asks for the
      // same one as the player moves. The y is negated in unsigned arithmetic because negating the
      // smallest int would overflow.
      if (tile_variant_rect(letter, add32(ox, i - R), (int32_t)(0u - (uint32_t)wy), picture, uv))
        draw_clipped_cell(picture, 0xFFFFFF, x0, y0, x1, y1, cx, cy, radius, uv, 1);
      else
        draw_clipped_cell(-1, colour_of[capital ? letter + 32 : letter], x0, y0, x1, y1, cx, cy, radius,
                          nullptr, 1);
      // Capitals borrow the plain colour of their small letter, 32 higher in ASCII, and get a dark
      // veil on top, also over a picture.
      if (capital) draw_clipped_cell(-1, 0x040A1E, x0, y0, x1, y1, cx, cy, radius, nullptr, 0.2f);
    }
  }
  draw_edges(X, Y, c, cx, cy, radius);
  draw_marks(X, Y, c);
  // People on one cell look as one: only the last drawn there shows, over
  // whatever its neighbours drew, so only it is drawn.
  const std::vector<PERSON>& persons = other_persons();
  int last[N * N];
  std::fill(last, last + N * N, -1);
  auto cell_of = [&](const PERSON& p) {
    // Subtracted in 64 bits, so people far apart cannot overflow the difference. The result is the
    // cell's index counted from the top left, or -1 off the map.
    const int64_t dx = (int64_t)p.x - ox, dy = (int64_t)p.y - oy;
    return std::llabs(dx) > R || std::llabs(dy) > R ? -1 : (int)((R - dy) * N + (dx + R));
  };
  for (size_t i = 0; i < persons.size(); i++)
    if (const int cell = cell_of(persons[i]); cell >= 0) last[cell] = (int)i;
  // The first pass noted the last person of each cell; this one draws only those, still in list
  // order, so overlaps between neighbouring cells come out as before.
  for (size_t i = 0; i < persons.size(); i++) {
    const int cell = cell_of(persons[i]);
    if (cell < 0 || last[cell] != (int)i) continue;
    draw_figure(X + ((float)(cell % N) + 0.5f) * c, Y + ((float)(cell / N) + 1.05f) * c, 1.7f * c, 0x7FB8E8);
  }
  const float px = X + (R + 0.5f) * c;
  // Indoors the player is only a ring around the middle cell; outdoors a flat ring at the feet
  // with a larger figure over it.
  if (view_inside()) {
    fill_ellipse(0xFFFFFF, px, Y + (R + 0.5f) * c, 1.6f * c, 1.6f * c, std::max(0.3f * c, 1.0f), 1);
  } else {
    fill_ellipse(0xFFE27A, px, Y + (R + 0.95f) * c, 1.1f * c, 0.45f * c, std::max(0.18f * c, 1.0f), 1);
    draw_figure(px, Y + (R + 1.12f) * c, 2 * c, 0xF4E2A8);
  }
}

void draw_minimap(UI_ID id, float x, float y, float S) {
  const float cell = S / N;
  // Discs made from squares whose corner radius is half their size. Declared from largest to
  // smallest, they leave rims 2, 3 and 3 wide around the face.
  ring_square(x - 8, y - 8, S + 16, 0xCDBF94, 0.35f, S / 2 + 8, true);
  ring_square(x - 6, y - 6, S + 12, 0x1B4A46, 1, S / 2 + 6, false);
  ring_square(x - 3, y - 3, S + 6, 0xCDBF94, 1, S / 2 + 3, false);
  STYLE face;
  face.width = face.height = size_fixed(S);
  face.floating = 1;
  face.offset_x = x;
  face.offset_y = y;
  face.layer = 1;
  fill(face, 0x061419, 0.96f);
  face.radius = S / 2;
  face.role = ROLE_BUTTON;
  face.name = "Minimap of your surroundings";
  ui_open(id, &face);
  ui_custom(draw_minimap_cells, nullptr, S, S);
  // Givers without a quest state get no marker. The markers are declared while the face is open,
  // which makes their offsets relative to it.
  for (const ZONE_GIVER& g : zone_givers())
    if (!g.quest.empty() && within(g.dx, g.dy)) giver_marker(g, cell);
  STYLE badge;
  badge.width = size_fixed(16);
  badge.height = size_fixed(13);
  badge.align_main = badge.align_cross = 1;
  badge.floating = 1;
  badge.offset_x = S / 2 - 8;
  badge.offset_y = 2;
  badge.layer = 1;
  ui_open(0, &badge);
  TEXT_STYLE n = text_look("title", 11, 0xF3E6B8);
  n.shadow_colour = colour_hex(0x000000, 1);
  n.shadow_offset = 0.08f;
  ui_text("N", &n);
  ui_close();
  ui_close();
  // Declared after the face is closed, so its position is in the holder's units, like x and y
  // here.
  zone_plate(x, y, S);
}

bool map_tool_button(UI_ID id, int icon_kind, const char* name, bool primary, bool dimmed, float icon_angle, float x,
                     float y) {
  // Asked before the button is declared, because the state decides the colours it is declared
  // with.
  const bool lit = (ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED)) != 0;
  STYLE s;
  s.width = s.height = size_fixed(30);
  s.align_main = s.align_cross = 1;
  s.floating = 1;
  s.offset_x = x;
  s.offset_y = y;
  s.layer = 2;
  s.radius = 15;
  s.role = ROLE_BUTTON;
  s.name = name;
  ICON_SLOT icon;
  icon.kind = icon_kind;
  icon.angle = icon_angle;
  icon.alpha = dimmed ? 0.7f : 1;
  icon.stroke = 1.8f;
  // The primary look ignores dimmed except for the icon's alpha. In the other look, dimmed
  // overrides the lit colour.
  if (primary) {
    fill(s, lit ? 0x1F4A3A : 0x0E1813, 0.92f);
    outline(s, 0x2F8E63, 1, 1);
    s.shadow_colour = colour_hex(0xD8B44A, 0.4f);
    s.shadow_size = 1;
    s.shadow_drop = 0;
    icon.colour = 0xF2D878;
  } else {
    if (dimmed)
      fill(s, 0x0B1A1B, 0.7f);
    else
      fill(s, lit ? 0x2D6B5C : 0x18302F, 1);
    outline(s, 0xCDBF94, dimmed ? 0.7f : 1, 2);
    s.shadow_colour = colour_hex(0x000000, 0.5f);
    s.shadow_size = 8;
    s.shadow_drop = 2;
    icon.colour = 0xF3E6B8;
  }
  ui_open(id, &s);
  draw_icon(icon, 16);
  ui_close();
  return ui_clicked(id);
}

void draw_text_minimap(float x, float y) {
  const bool shown = setting_on("minimap_shown");
  open_holder("ground_text_map_holder", x, y, 210, 1);
  if (shown && !view_rows().empty()) {
    const UI_ID face = ui_id("ground_text_map");
    draw_minimap(face, 0, 0, 150);
    walk_by_click(face);
  }
  // A hidden map moves the buttons to the top: subtracting y cancels the holder's own offset, so
  // they sit 3 below the view's top wherever the holder is.
  const float bx = shown ? 116 : 132, by = shown ? 116 : 3 - y;
  if (map_tool_button(ui_id("ground_text_map_toggle"), shown ? 3 : 4, shown ? "Hide the minimap" : "Show the minimap",
                      false, !shown, 0, bx, by))
    set_setting_number("minimap_shown", shown ? 0 : 1);
  // Dimmed while the live map is open, and a click then closes it.
  const bool live = live_map_is_open();
  if (map_tool_button(ui_id("ground_text_live_map"), 1, "Open the live map (monsters, world monsters and people)",
                      false, live, 45, bx + 36, by))
    set_live_map_open(!live);
  ui_close();
  add_text_overlay(ui_id("ground_text_map_holder"));
  if (shown && game_clock().valid) clock_card(x, y);
}

void draw_picture_minimap(float w) {
  const bool shown = setting_on("picture_map_shown");
  const bool large = shown && picture_map_large;
  // Enlarged, the face takes 0.84 of the smaller side: a width of 1000 and a height of 700 give S
  // = 588, x = 206 and y = 41.
  const float S = large ? 0.84f * std::min(ui_view_height(), w) : 150;
  const float x = large ? (w - S) / 2 : w - 160, y = large ? (ui_view_height() - S) / 2 - 15 : -5;
  // The holder is larger than the face, which sits 30 in and 15 down. This leaves room for the
  // buttons on the rim and makes up for the 15 taken from y, so a large map ends up centred.
  open_holder("ground_picture_map_holder", x - 30, y, S + 60, picture_map_large ? 3 : 1);
  const UI_ID face = ui_id("ground_picture_map");
  if (shown && !view_rows().empty()) draw_minimap(face, 30, 15, S);
  const float rho = S / 2 + 3;
  // The angle that sets the button centres 35 apart on the rim, a 30-wide button and a gap of 5.
  // For S = 150, rho is 78 and the angle about 26 degrees. The inner min keeps asin within its
  // domain; the outer one caps the angle at 60.
  const float g = std::min(2 * std::asin(std::min(35 / (2 * rho), 1.0f)) * 180 / PI, 60.0f);
  for (int k = 0; k < 2; k++) {
    // Degrees clockwise from the top, spread evenly around 282, which is on the left a little
    // above the middle. For S = 150 the buttons stand at about 295 and 269.
    const float a = (282 + g / 2 - (float)k * g) * PI / 180;
    const float tx = 30 + S / 2 + rho * std::sin(a) - 15, ty = 15 + S / 2 - rho * std::cos(a) - 15;
    const UI_ID id = ui_id_indexed("ground_picture_map_tool", (uint32_t)k);
    if (k == 0 && map_tool_button(id, 1, "Open the live map in its own window", true, false, 45, tx, ty))
      set_live_map_open(true);
    if (k == 1 &&
        map_tool_button(id, shown ? 3 : 4, shown ? "Hide the minimap" : "Show the minimap", true, false, 0, tx, ty)) {
      set_setting_number("picture_map_shown", shown ? 0 : 1);
      // Hiding also drops the enlarged state, so the map comes back small.
      picture_map_large = false;
    }
  }
  ui_close();
  float r[4];
  if (shown && ui_clicked(face) && ui_rect_of(face, r) && r[2] > 0 && r[3] > 0) {
    // Only the enlarged map sends a walk; a click on the small one just enlarges it. The walk
    // comes before the flip because it depends on the size that was clicked, and the map shrinks
    // afterwards even if no walk was sent.
    if (picture_map_large) walk_by_click(face);
    picture_map_large = !picture_map_large;
  }
}

}  // namespace y3d
