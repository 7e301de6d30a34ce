// The live map's shapes and figures as the draw list receives them: counts,
// corners and colours; and the zone heights under a point.
#include "livemap/map_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "../ui/ui_fixtures.h"
#include "canvas.h"
#include "livemap/live_data.h"

using namespace y3d;
using canvas::TRIANGLE;
using canvas::triangles;

namespace {

using Shapes = canvas::Canvas;

const COLOUR RED = {1, 0, 0, 1}, BLUE = {0, 0, 1, 0};

COLOUR rgb(int r, int g, int b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }
std::vector<TRIANGLE> of_colour(const COLOUR& c) { return canvas::of_rgb(c); }

float area(const std::vector<TRIANGLE>& ts) {
  float sum = 0;
  for (const TRIANGLE& t : ts) sum += t.area();
  return sum;
}

TEST_F(Shapes, DiscsRingsAndGlowsHaveTheirTessellation) {
  map_disc(100, 100, 0.04f, 10, RED);
  map_disc(100, 100, 10, 0.04f, RED);
  EXPECT_TRUE(draw_vertices().empty());
  map_disc(100, 100, 0.05f, 0.05f, RED);
  EXPECT_EQ(triangles().size(), 30u);  // one polygon of 32 points

  struct RING {
    float a0, a1;
    size_t quads;
  } rings[] = {{0, 6.2831853f, 48}, {1, 1.1f, 4}, {0, 3.1415927f, 24}, {2, -2, 31}};
  for (const RING& r : rings) {
    draw_begin(canvas::TARGET_W, canvas::TARGET_H);
    map_ring(200, 200, 30, 20, r.a0, r.a1, 4, RED);
    EXPECT_EQ(triangles().size(), 2 * r.quads) << r.a0 << ".." << r.a1;
  }
  // A width beyond the radius fills the sector to the centre.
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  map_ring(200, 200, 3, 3, 0, 6.2831853f, 10, RED);
  for (const TRIANGLE& t : triangles()) {
    EXPECT_NEAR(t.x[0], 200 + 8 * std::cos(std::atan2(t.y[0] - 200, t.x[0] - 200)), 1e-3);
    EXPECT_NEAR(std::hypot(t.x[2] - 200, t.y[2] - 200), 0, 1e-3);  // inner corners at the centre
  }

  // A glow: 32 sectors of nine bands with a flat core, eight without.
  const GRADIENT_STOP stops[2] = {{0, RED}, {1, BLUE}};
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  map_glow(stops, 2, 300, 300, 40, 20, 0.5f);
  std::vector<TRIANGLE> flat = triangles();
  ASSERT_EQ(flat.size(), 2u * 32 * 9);
  // The core band is the colour at position 0 out to half the radius.
  EXPECT_TRUE(canvas::same_colour(flat[0].c[1], RED));
  EXPECT_NEAR(flat[0].x[1], 320, 1e-3);
  // The outermost corner of a sector has the last stop.
  EXPECT_TRUE(canvas::same_colour(flat[2 * 8].c[1], BLUE));
  EXPECT_NEAR(flat[2 * 8].x[1], 340, 1e-3);
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  map_glow(stops, 2, 300, 300, 40, 20, 0);
  EXPECT_EQ(triangles().size(), 2u * 32 * 8);
  // Bands of no alpha on both sides are left out.
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  const GRADIENT_STOP clear[2] = {{0, BLUE}, {1, BLUE}};
  map_glow(clear, 2, 300, 300, 40, 20, 0.3f);
  map_glow(stops, 2, 300, 300, 0.04f, 20, 0.3f);
  EXPECT_TRUE(draw_vertices().empty());
}

TEST_F(Shapes, MoonIsLitByItsPhase) {
  const float r = 20, cx = 100, cy = 100, half = 3.14159265f * r * r / 2;
  const COLOUR lit = colour_hex(0xFFEEAA, 1);
  struct CASE {
    float phase;
    float lit_area;
    int side;  // +1 right of the centre only, -1 left only, 0 both
  } cases[] = {{0, 0, 0}, {0.25f, half, 1}, {0.5f, 2 * half, 0}, {0.75f, half, -1}};
  for (const CASE& c : cases) {
    draw_begin(canvas::TARGET_W, canvas::TARGET_H);
    map_moon(0xFFEEAA, cx, cy, r, c.phase, 1);
    std::vector<TRIANGLE> dark = of_colour(rgb(30, 34, 48)), light = of_colour(lit);
    ASSERT_EQ(dark.size(), 30u) << c.phase;
    EXPECT_NEAR(dark[0].c[0].a, 0.9f, 1e-4);
    EXPECT_NEAR(area(light), c.lit_area, c.lit_area * 0.02f + 0.01f) << c.phase;
    for (const TRIANGLE& t : light)
      for (int k = 0; k < 3; k++) {
        if (c.side > 0) {
          EXPECT_GE(t.x[k], cx - 1e-3) << c.phase;
        } else if (c.side < 0) {
          EXPECT_LE(t.x[k], cx + 1e-3) << c.phase;
        }
      }
  }
}

TEST_F(Shapes, OutlinedTextDrawsShadowOutlineAndText) {
  ASSERT_TRUE(fixture::load(fixture::small_pack()));
  canvas::set_canvas(30, 20, 400, 300, 1, 0, 0, -1.5707964f, 2);
  const COLOUR gold = rgb(240, 200, 90);
  // "AB" is two letters: 12 vertices a copy. 16 pixels: 8 UI units at 2.
  map_outlined_text("AB", "body", true, 50, 40, 8, gold, 0, 0);
  ASSERT_EQ(draw_vertices().size(), 12u);
  const float left_x = draw_vertices()[0].place[0];
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  map_outlined_text("AB", "body", false, 50, 40, 8, gold, 0, 0);
  const float width = measure_text(font_index("body"), "AB", 16);
  ASSERT_GT(width, 0);
  EXPECT_NEAR((left_x - draw_vertices()[0].place[0]) / 2 * canvas::TARGET_W, width / 2, 1e-3);

  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  map_outlined_text("AB", "body", true, 50, 40, 8, gold, 0.5f, 3);
  const std::vector<TRIANGLE> t = triangles();
  ASSERT_EQ(t.size(), 4u * 10);  // shadow, eight outline copies, the text
  auto copy_x = [&](int i) { return t[(size_t)i * 4].x[0]; };
  auto copy_y = [&](int i) { return t[(size_t)i * 4].y[0]; };
  // The text last, in its colour at x * scale + canvas x.
  EXPECT_TRUE(canvas::same_colour(t[36].c[0], gold));
  // The shadow one UI unit (two pixels) down and right, black.
  EXPECT_NEAR(copy_x(0) - copy_x(9), 2, 1e-3);
  EXPECT_NEAR(copy_y(0) - copy_y(9), 2, 1e-3);
  EXPECT_TRUE(canvas::same_colour(t[0].c[0], {0, 0, 0, 0.5f}));
  // Eight copies around it, d = 3 * 0.5 * 2 pixels away (text lands on
  // whole pixels), dark at 0.9.
  const float d = 3, e = 0.7071f * d;
  const float around[8][2] = {{d, 0}, {e, e}, {0, d}, {-e, e}, {-d, 0}, {-e, -e}, {0, -d}, {e, -e}};
  for (int i = 0; i < 8; i++) {
    EXPECT_NEAR(copy_x(i + 1) - copy_x(9), std::floor(around[i][0] + 0.5f), 1e-3) << i;
    EXPECT_NEAR(copy_y(i + 1) - copy_y(9), std::floor(around[i][1] + 0.5f), 1e-3) << i;
    EXPECT_TRUE(canvas::same_colour(t[(size_t)(i + 1) * 4].c[0], rgb(5, 10, 8, 0.9f))) << i;
  }
}

// A dash of a streak lane: where it starts and how long it is, in pixels.
struct DASH {
  float x, y, length;
};

std::vector<DASH> dashes(const COLOUR& streak) {
  std::vector<TRIANGLE> t = of_colour(streak);
  std::vector<DASH> out;
  for (size_t i = 0; i + 1 < t.size(); i += 2) {
    // The band's fan: (a + n, b + n, b - n), (a + n, b - n, a - n).
    float ax = (t[i].x[0] + t[i + 1].x[2]) / 2, ay = (t[i].y[0] + t[i + 1].y[2]) / 2;
    float bx = (t[i].x[1] + t[i].x[2]) / 2, by = (t[i].y[1] + t[i].y[2]) / 2;
    out.push_back({ax, ay, std::hypot(bx - ax, by - ay)});
  }
  return out;
}

TEST_F(Shapes, FallsWidenWithZoomAndDashTheirLanes) {
  const float x0 = 200, y0 = 100, x1 = 210, y1 = 300;
  struct CASE {
    float zoom, factor, tide;
    float width;
  } cases[] = {{0.001f, 0, -1, 1.2f}, {0.02f, 0, -1, 6}, {0.02f, 0.5f, -1, 3}, {0.02f, 0, 1, 6 * 1.35f}};
  for (const CASE& c : cases) {
    json::VALUE live;
    std::string text = c.tide < 0 ? "{}" : R"({"sky":{"tide":)" + std::to_string(c.tide) + "}}";
    ASSERT_TRUE(json::parse(text.data(), text.size(), live));
    read_live_reply(live);
    canvas::set_canvas(0, 0, canvas::TARGET_W, canvas::TARGET_H, c.zoom);
    draw_begin(canvas::TARGET_W, canvas::TARGET_H);
    draw_falls(true, "", false, x0, y0, x1, y1, 0, c.factor);
    std::vector<TRIANGLE> body = of_colour(rgb(200, 235, 255));
    ASSERT_FALSE(body.empty());
    EXPECT_NEAR(body[0].x[1] - body[0].x[0], c.width, 1e-3) << c.zoom << " " << c.factor;
  }
  read_live_reply(json::VALUE{});  // no object: unchanged
  json::VALUE empty;
  ASSERT_TRUE(json::parse("{}", 2, empty));
  read_live_reply(empty);

  // Lane 0 dashes 6 long every 16.2, lane 3 15 long every 40.5, from the lane tops.
  canvas::set_canvas(0, 0, canvas::TARGET_W, canvas::TARGET_H, 0.02f);
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  draw_falls(true, "", false, x0, y0, x1, y1, 0, 0);
  const float W = 6;
  std::vector<DASH> d = dashes(rgb(235, 248, 255));
  size_t at = 0, first[4];
  for (int j = 0; j < 4; j++) {
    first[j] = at;
    const float f = (j + 0.5f) / 4 - 0.5f;
    const float tx = x0 + f * W, ty = y0 + 2, fx = x1 + 1.5f * f * W, fy = y1 - 2;
    const float L = std::hypot(fx - tx, fy - ty), P = 3.0f * j + 6, Q = 2.7f * P;
    for (float s = 0; s < L; s += Q, at++) {
      ASSERT_LT(at, d.size()) << "lane " << j;
      EXPECT_NEAR(d[at].x, tx + (fx - tx) * s / L, 1e-2) << j;
      EXPECT_NEAR(d[at].y, ty + (fy - ty) * s / L, 1e-2) << j;
      EXPECT_NEAR(d[at].length, std::min(P, L - s), 1e-2) << j;
    }
  }
  EXPECT_EQ(at, d.size());
  for (auto [lane, length, period] : {std::tuple{0, 6.0f, 16.2f}, std::tuple{3, 15.0f, 40.5f}}) {
    const DASH &a = d[first[lane]], &b = d[first[lane] + 1];
    EXPECT_NEAR(a.length, length, 1e-3);
    EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), period, 1e-2);
  }
  // Foam under a fall without a pool, five glows whose innermost bands have
  // the first stop; acid keeps it even with fire.
  const COLOUR foam = rgb(232, 244, 252);
  const size_t glow_core = 32 * 2;
  EXPECT_EQ(of_colour(foam).size(), 5 * glow_core);
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  draw_falls(true, "acid", true, x0, y0, x1, y1, 0, 0);
  EXPECT_FALSE(of_colour(rgb(230, 250, 150)).empty());
  EXPECT_EQ(of_colour(foam).size(), 5 * glow_core);
  // Lava makes no foam; a pool gives mist instead.
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  draw_falls(true, "", true, x0, y0, x1, y1, 0, 0);
  EXPECT_FALSE(of_colour(rgb(255, 190, 120)).empty());
  EXPECT_TRUE(of_colour(foam).empty());
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  draw_falls(false, "", false, x0, y0, x1, y1, 0, 0);
  EXPECT_TRUE(of_colour(foam).empty());
  EXPECT_EQ(of_colour(rgb(235, 248, 255)).size(), glow_core + 2 * d.size());  // mist and streaks
  // A foot not below the top draws nothing.
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  draw_falls(true, "", false, x0, y0, x1, y0, 0, 0);
  draw_falls(false, "blood", false, x0, y0, x1, y0 - 50, 0, 0);
  EXPECT_TRUE(draw_vertices().empty());
}

TEST_F(Shapes, BridgeLandingLiesBeyondTheEnd) {
  canvas::set_canvas(0, 0, canvas::TARGET_W, canvas::TARGET_H, 1, 20, 0);
  draw_bridge_end(10, 0, 0, 0, 0, 2, 0.86f);  // height 2: not lifted
  std::vector<TRIANGLE> t = triangles();
  ASSERT_GE(t.size(), 2u);
  const MAP_POINT corners[4] = {{t[0].x[0], t[0].y[0]}, {t[0].x[1], t[0].y[1]}, {t[0].x[2], t[0].y[2]},
                                {t[1].x[2], t[1].y[2]}};
  const MAP_POINT want[4] = {{10, -17}, {45, -17}, {45, 17}, {10, 17}};
  for (int i = 0; i < 4; i++) {
    MAP_POINT w = unproject(corners[i].x, corners[i].y, 0);
    EXPECT_NEAR(w.x, want[i].x, 1e-2) << i;
    EXPECT_NEAR(w.y, want[i].y, 1e-2) << i;
  }
  EXPECT_EQ(of_colour(colour_hex(0x6B4F35, 1)).size(), 4u);  // both blocks
  // A lift of (h - 2) k raises every point.
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  draw_bridge_end(10, 0, 0, 0, 0, 12, 0.5f);
  EXPECT_NEAR(triangles()[0].y[0], t[0].y[0] - 5, 1e-3);

  // A diagonal last span, or a neighbour on the end, draws nothing.
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  draw_bridge_end(10, 0, 0, 5, 0, 2, 0.86f);
  draw_bridge_end(10, 0, 10, 0, 0, 2, 0.86f);
  EXPECT_TRUE(draw_vertices().empty());

  // A landing whose cross side is 8 long is drawn twice as large about the
  // end; the blocks go only below 0.4375.
  MAP_POINT a = project(10, -17, 0), b = project(10, 17, 0);
  const float side_at_1 = std::hypot(b.x - a.x, b.y - a.y);
  struct CASE {
    float side, scale;
    size_t block_triangles;
  } cases[] = {{8, 2, 4}, {0.44f, 16 / 0.5f, 4}, {0.43f, 16 / 0.5f, 0}, {40, 1, 4}};
  for (const CASE& c : cases) {
    canvas::set_canvas(0, 0, canvas::TARGET_W, canvas::TARGET_H, c.side / side_at_1, 20, 0);
    draw_begin(canvas::TARGET_W, canvas::TARGET_H);
    draw_bridge_end(10, 0, 0, 0, 0, 2, 0.86f);
    std::vector<TRIANGLE> s = triangles();
    ASSERT_GE(s.size(), 2u);
    const MAP_POINT e = project(10, 0, 0), p1 = project(10, -17, 0);
    EXPECT_NEAR(s[0].x[0] - e.x, (p1.x - e.x) * c.scale, 1e-3) << c.side;
    EXPECT_NEAR(s[0].y[0] - e.y, (p1.y - e.y) * c.scale, 1e-3) << c.side;
    EXPECT_EQ(of_colour(colour_hex(0x6B4F35, 1)).size(), c.block_triangles) << c.side;
  }
}

TEST_F(Shapes, TerracesLieAtTheirBoxesOnDarkenedCopies) {
  MAP_ZONE zone;
  zone.id = "z";
  zone.w = zone.h = 20;
  zone.step = 2;
  ZONE_PICTURES pictures;
  pictures.overlays.push_back({5, 2, 2, 3, 4, 5});  // t 2 at plan box (2, 3) 4 × 5
  canvas::set_canvas(0, 0, canvas::TARGET_W, canvas::TARGET_H, 1, 110, 60);
  draw_zone_overlay(zone, pictures, 100, 50, 0);
  // 0.86 * 2 = 1.72 up: copies at 0 and 1.5 down, then the terrace.
  std::vector<TRIANGLE> t = triangles();
  ASSERT_EQ(t.size(), 6u);
  const MAP_POINT o = project(100 + 2 * 2, 50 + 20 - 3 * 2, 0);
  const MAP_POINT along = project(100 + 2 * 2 + 4 * 2, 50 + 20 - 3 * 2, 0);
  const MAP_POINT down = project(100 + 2 * 2, 50 + 20 - 3 * 2 - 5 * 2, 0);
  const float drops[3] = {0, -1.5f, -1.72f};
  for (int c = 0; c < 3; c++) {
    const TRIANGLE &a = t[(size_t)c * 2], &b = t[(size_t)c * 2 + 1];
    EXPECT_NEAR(a.x[0], o.x, 1e-3) << c;
    EXPECT_NEAR(a.y[0], o.y + drops[c], 1e-3) << c;
    EXPECT_NEAR(a.x[1], along.x, 1e-3) << c;
    EXPECT_NEAR(a.y[1], along.y + drops[c], 1e-3) << c;
    EXPECT_NEAR(b.x[2], down.x, 1e-3) << c;
    EXPECT_NEAR(b.y[2], down.y + drops[c], 1e-3) << c;
    EXPECT_TRUE(canvas::same_colour(a.c[0], c < 2 ? COLOUR{0.45f, 0.42f, 0.42f, 1} : COLOUR{1, 1, 1, 1})) << c;
  }
  // A terrace the world put a billion high still ends in time.
  pictures.overlays.push_back({6, 1e9f, 0, 0, 1, 1});
  draw_begin(canvas::TARGET_W, canvas::TARGET_H);
  draw_zone_overlay(zone, pictures, 100, 50, 0);
  EXPECT_LE(triangles().size(), 6u + 2 * 1025);
}

TEST_F(Shapes, GroundLiftReadsAreaPiecesAtCloseZoomElseTheZoneGrid) {
  MAP_ZONE a;
  a.id = "a";
  EXPECT_EQ(area_key(a, -64, 128), "a:-64:128");

  MAP_ZONE zone;
  zone.id = "hills";
  zone.w = zone.h = 128;
  zone.step = 32;
  zone.hw = zone.hh = 4;
  for (int i = 0; i < 16; i++) zone.heights.push_back((float)i);  // row 0 the north
  zone.rows.push_back({{'#', '#', '#', '#'}, {'#', '#', '#', '#'}, {'#', '#', '#', '#'}, {'#', '#', '#', '#'}});
  AREA_TILE& piece = area_tile_at(area_key(zone, 64, 0));
  piece.state = AREA_LOADED;
  piece.x = 64, piece.y = 0;
  piece.zone_record.id = "hills@64,0";
  piece.zone_record.hw = piece.zone_record.hh = 2;
  piece.zone_record.heights = {100, 200, 300, 400};
  struct CASE {
    float zoom, x, y, height;
  } cases[] = {
      {1.2f, 65.5f, 0.5f, 400},   // the piece's row 1, column 1
      {1.2f, 64.5f, 1.5f, 100},   // row 0, column 0
      {1.19f, 65.5f, 0.5f, 14},   // not close enough: the zone's cell (3, 2)
      {1.2f, 67, 0.5f, 14},       // beyond the piece's grid
      {1.2f, 5, 0.5f, 12},        // no piece there
      {1, -50, 127, 0},           // left of the zone: column 0
      {1, 500, -3, 15},           // beyond the south-east corner
  };
  for (const CASE& c : cases) {
    map_view().zoom = c.zoom;
    EXPECT_NEAR(ground_lift(zone, c.x, c.y), 0.86f * c.zoom * c.height, 1e-3) << c.zoom << " " << c.x << "," << c.y;
  }
  // A piece still asked for, or failed, is passed over.
  map_view().zoom = 1.2f;
  piece.state = AREA_FAILED;
  EXPECT_NEAR(ground_lift(zone, 65.5f, 0.5f), 0.86f * 1.2f * 14, 1e-3);
  // A zone without heights lies flat; one whose grid is short is read safely.
  MAP_ZONE flat;
  flat.id = "flat";
  EXPECT_EQ(ground_lift(flat, 3, 3), 0);
  MAP_ZONE short_grid = zone;
  short_grid.id = "short";
  short_grid.prepared = false;
  short_grid.heights.resize(5);
  EXPECT_EQ(ground_lift(short_grid, 100, 3), 0);
}

}  // namespace
