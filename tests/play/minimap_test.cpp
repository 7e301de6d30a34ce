// The minimaps on the real toolkit and the recording back end: the world
// store filled from real view messages, the face's callback read back from
// the draw list (cells cut to the disc, colours, edges, marks, people and
// the player), the declared rings, markers, plate and rim tools, and clicks
// that enlarge, shrink and put the world's walk request in the outbox.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "../world/pack_memory.h"
#include "base/json.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "fight/stage_terrain.h"
#include "livemap/live_map.h"
#include "play/minimap.h"
#include "session/sheet.h"
#include "session/world_store.h"
#include "ui/draw_list.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

constexpr int W = 1280, H = 720;
constexpr float PI = 3.14159265358979f;

struct POINT {
  float x, y, u, v;
};

bool same(const FLAT_VERTEX& v, uint32_t rgb, float alpha) {
  const COLOUR c = colour_hex(rgb, alpha);
  return std::fabs(v.tint[0] - c.r) < 0.002f && std::fabs(v.tint[1] - c.g) < 0.002f &&
         std::fabs(v.tint[2] - c.b) < 0.002f && std::fabs(v.see_through - c.a) < 0.002f;
}

// The vertices of one colour, back in pixels.
std::vector<POINT> points_of(const std::vector<FLAT_VERTEX>& vertices, uint32_t rgb, float alpha = 1) {
  std::vector<POINT> out;
  for (const FLAT_VERTEX& v : vertices)
    if (same(v, rgb, alpha))
      out.push_back({(v.place[0] + 1) / 2 * W, (1 - v.place[1]) / 2 * H, v.texture[0], v.texture[1]});
  return out;
}

// Triangles of the colour whose middle lies in the box.
size_t triangles_in(const std::vector<FLAT_VERTEX>& v, uint32_t rgb, float alpha, float x0, float y0, float x1,
                    float y1) {
  size_t n = 0;
  for (size_t t = 0; t + 3 <= v.size(); t += 3) {
    if (!same(v[t], rgb, alpha)) continue;
    float x = 0, y = 0;
    for (size_t k = t; k < t + 3; k++) x += (v[k].place[0] + 1) / 2 * W / 3, y += (1 - v[k].place[1]) / 2 * H / 3;
    n += x > x0 && x < x1 && y > y0 && y < y1;
  }
  return n;
}

// Every vertex lies in the disc, but for the two ends of a collapsed edge
// (one point, its column missing the disc).
// Quads come as six vertices: corners 0, 1, 2, 0, 2, 3 (left top, right
// top, right bottom, left bottom).
void expect_in_disc(const std::vector<POINT>& p, float cx, float cy, float radius) {
  ASSERT_EQ(p.size() % 6, 0u);
  auto same_point = [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; };
  for (size_t q = 0; q < p.size(); q += 6) {
    const POINT corners[4] = {p[q], p[q + 1], p[q + 2], p[q + 5]};
    const bool left_collapsed = same_point(corners[0], corners[3]), right_collapsed = same_point(corners[1], corners[2]);
    for (int k = 0; k < 4; k++) {
      if (std::hypot(corners[k].x - cx, corners[k].y - cy) <= radius + 0.01f) continue;
      EXPECT_TRUE(k == 0 || k == 3 ? left_collapsed : right_collapsed)
          << corners[k].x << "," << corners[k].y << " outside the disc";
    }
  }
}

// Vertices of the colour inside the box (a small margin allowed).
size_t count_in(const std::vector<POINT>& points, float x0, float y0, float x1, float y1) {
  size_t n = 0;
  for (const POINT& p : points) n += p.x >= x0 - 0.01f && p.x <= x1 + 0.01f && p.y >= y0 - 0.01f && p.y <= y1 + 0.01f;
  return n;
}

struct BOX {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
BOX box_of(const std::vector<POINT>& points) {
  BOX b;
  for (const POINT& p : points) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

std::string walk_to(int x, int y, int z) {
  return "{\"t\":\"goto\",\"walk\":1,\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
         ",\"z\":" + std::to_string(z) + "}";
}

class Minimap : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{W, H};
  int seq = 0;
  std::vector<DRAW_BATCH> face_batches;  // of the last face()
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    reset_world_store();
    reset_sheet();
    shrink_picture_minimap();
    set_live_map_open(false);
    outbox();
  }
  void TearDown() override {
    reset_world_store();
    reset_sheet();
    shrink_picture_minimap();
    set_live_map_open(false);
    outbox();
  }
  // A full view at (40, -20, 3); rows are JSON string bodies, extra more
  // members.
  void view(int radius, const std::vector<std::string>& rows, const std::string& extra = "") {
    std::string j = "{\"t\":\"mini\",\"vseq\":" + std::to_string(++seq) +
                    ",\"blockview\":true,\"at\":[40,-20,3],\"zone_id\":\"z\",\"radius\":" + std::to_string(radius) +
                    ",\"rows\":[";
    for (size_t i = 0; i < rows.size(); i++) j += (i ? ",\"" : "\"") + rows[i] + "\"";
    j += "]" + extra + "}";
    ASSERT_EQ(on_view_message(j.data(), j.size()), 1) << j;
  }
  // An empty area of radius 12: only the zone's lists and people draw.
  void bare_view(const std::string& extra) { view(12, {}, extra); }
  // The face's callback alone over (0, 0, 230, 230): cells of 10 pixels,
  // the disc's centre at (115, 115), radius 115.
  std::vector<FLAT_VERTEX> face() {
    draw_begin(W, H);
    const float rect[4] = {0, 0, 230, 230};
    draw_minimap_cells(rect, nullptr);
    std::vector<FLAT_VERTEX> out = draw_vertices();
    face_batches = draw_batches();
    draw_flush();
    return out;
  }
  // A click lands in the first frame and is read in the second, after the
  // face was declared; the third shows what it changed.
  void frames(float w, int n = 3) {
    for (int i = 0; i < n; i++) ui.frame([&] { draw_picture_minimap(w); });
  }
};

TEST_F(Minimap, CellsAreCutToTheDisc) {
  // Disc at (100, 100), radius 50.
  const struct {
    const char* what;
    float x0, y0, x1, y1;
    size_t vertices;
  } cases[] = {
      {"wholly inside: one quad", 90, 90, 100, 100, 6},
      {"crossing the circle: four slices", 130, 90, 150, 110, 24},
      {"two slices outside the circle are skipped", 135, 125, 155, 145, 12},
      {"nearest point on the circle", 150, 100, 160, 110, 0},
      {"wholly outside", 160, 160, 170, 170, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    draw_begin(W, H);
    draw_clipped_cell(-1, 0x123456, c.x0, c.y0, c.x1, c.y1, 100, 100, 50, nullptr, 1);
    const std::vector<POINT> p = points_of(draw_vertices(), 0x123456);
    draw_flush();
    EXPECT_EQ(p.size(), c.vertices);
    expect_in_disc(p, 100, 100, 50);
    for (const POINT& q : p) {
      EXPECT_GE(q.x, c.x0 - 0.001f);
      EXPECT_LE(q.x, c.x1 + 0.001f);
      EXPECT_GE(q.y, c.y0 - 0.001f);
      EXPECT_LE(q.y, c.y1 + 0.001f);
    }
  }
  // A textured slice carries the texture coordinates of its own corners.
  draw_begin(W, H);
  const float uv[4] = {0.5f, 0.25f, 0.75f, 0.5f};
  draw_clipped_cell(3, 0xFFFFFF, 130, 90, 150, 110, 100, 100, 50, uv, 1);
  const std::vector<POINT> t = points_of(draw_vertices(), 0xFFFFFF);
  ASSERT_FALSE(draw_batches().empty());
  EXPECT_EQ(draw_batches().back().picture, 3);
  draw_flush();
  ASSERT_EQ(t.size(), 24u);
  for (const POINT& q : t) {
    EXPECT_NEAR(q.u, 0.5f + 0.25f * (q.x - 130) / 20, 1e-4f);
    EXPECT_NEAR(q.v, 0.25f + 0.25f * (q.y - 90) / 20, 1e-4f);
  }
}

TEST_F(Minimap, CellColoursShadesAndGaps) {
  // Radius 4: the view's top row is the face's row 7, columns 7 to 15.
  view(4, {"gG\\u00f4#a \\u00b5"});
  const std::vector<FLAT_VERTEX> v = face();
  const struct {
    int column;      // of the face
    uint32_t rgb;    // the plain layer; 0 none
    bool shaded;     // a capital's 0x040A1E layer over it
  } cases[] = {
      {7, 0xB08A45, false},  {8, 0xB08A45, true},  {9, 0x5B4026, false}, {10, 0x555555, false},
      {11, 0x8A8068, false}, {12, 0, false},        {13, 0xE2DED2, false}, {14, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    const float x0 = 10.0f * c.column, y0 = 70, x1 = x0 + 10, y1 = 80;
    if (c.rgb) {
      EXPECT_EQ(triangles_in(v, c.rgb, 1, x0, y0, x1, y1), 2u);
    } else {
      // No triangle of any colour has its middle in the cell.
      size_t inside = 0;
      for (size_t t = 0; t + 3 <= v.size(); t += 3) {
        float x = 0, y = 0;
        for (size_t k = t; k < t + 3; k++) x += (v[k].place[0] + 1) / 2 * W / 3, y += (1 - v[k].place[1]) / 2 * H / 3;
        inside += x > x0 && x < x1 && y > y0 && y < y1;
      }
      EXPECT_EQ(inside, 0u) << "a gap stays dark";
    }
    EXPECT_EQ(triangles_in(v, 0x040A1E, 0.2f, x0, y0, x1, y1), c.shaded ? 2u : 0u);
  }
  // Nothing outside the view's area: the face's row 6 and column 6 are empty.
  for (uint32_t rgb : {0xB08A45u, 0x555555u, 0x5B4026u}) {
    EXPECT_EQ(count_in(points_of(v, rgb), 0, 0, 230, 69.9f), 0u);
    EXPECT_EQ(count_in(points_of(v, rgb), 0, 0, 69.9f, 230), 0u);
  }
}

TEST_F(Minimap, ViewBiggerThanTheMapFillsTheDisc) {
  // Radius 12 of grass: 23 x 23 cells are looked at; only those touching
  // the disc are drawn, the corner cells not at all.
  view(12, std::vector<std::string>(25, std::string(25, 'g')));
  const std::vector<FLAT_VERTEX> v = face();
  const std::vector<POINT> p = points_of(v, 0xB08A45);
  ASSERT_FALSE(p.empty());
  expect_in_disc(p, 115, 115, 115);
  EXPECT_EQ(count_in(p, 0, 0, 10, 10), 0u);
  EXPECT_EQ(count_in(p, 220, 220, 230, 230), 0u);
  EXPECT_EQ(triangles_in(v, 0xB08A45, 1, 100, 100, 110, 110), 2u) << "the middle cell is one quad";
  EXPECT_EQ(triangles_in(v, 0xB08A45, 1, 0, 110, 10, 120), 8u) << "a cell on the rim in four slices";
}

TEST_F(Minimap, GroundPicturesShowTheirThirdOfTheVariant) {
  // Ground pictures for pasture ('u'), from a pack in memory. The letter's
  // list is looked up once per run: no other test here shows pasture.
  auto plain = [](const char* name, uint8_t shade) {
    NAMED_PICTURE p{name, 30, 30, std::vector<uint8_t>(30 * 30 * 4, shade)};
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
  };
  static PACK_MEMORY* memory = new PACK_MEMORY();
  ASSERT_TRUE(open_memory_pack(*memory, {plain("ground2/pasture_0", 10), plain("ground2/pasture_1", 20),
                                         plain("ground2/pasture_2", 30)}));
  // Radius 1 around (40, -20): the face's cells 10 to 12.
  view(1, {"uU ", "u  ", "   "});
  const std::vector<FLAT_VERTEX> v = face();
  const std::vector<DRAW_BATCH> batches = face_batches;
  const struct {
    int i, j;
    bool shaded;
  } cases[] = {{10, 10, false}, {11, 10, true}, {10, 11, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.i << "," << c.j);
    PICTURE_ID picture = -1;
    float uv[4];
    const int32_t wx = 40 + c.i - 11, wy = -20 + 11 - c.j;
    ASSERT_TRUE(tile_variant_rect('u', wx, -wy, picture, uv));
    const float x0 = 10.0f * c.i, y0 = 10.0f * c.j;
    EXPECT_EQ(triangles_in(v, 0xFFFFFF, 1, x0, y0, x0 + 10, y0 + 10), 2u) << "tinted white";
    EXPECT_EQ(triangles_in(v, 0x040A1E, 0.2f, x0, y0, x0 + 10, y0 + 10), c.shaded ? 2u : 0u);
    // The quad's corners carry the third's corners.
    size_t corners = 0;
    for (const POINT& q : points_of(v, 0xFFFFFF)) {
      if (q.x < x0 - 0.01f || q.x > x0 + 10.01f || q.y < y0 - 0.01f || q.y > y0 + 10.01f) continue;
      if (std::fabs(q.x - x0) > 0.01f && std::fabs(q.x - x0 - 10) > 0.01f) continue;
      EXPECT_NEAR(q.u, std::fabs(q.x - x0) < 0.01f ? uv[0] : uv[2], 1e-5f);
      EXPECT_NEAR(q.v, std::fabs(q.y - y0) < 0.01f ? uv[1] : uv[3], 1e-5f);
      corners++;
    }
    EXPECT_GE(corners, 6u);
    bool found = false;
    for (const DRAW_BATCH& b : batches) found |= b.picture == picture;
    EXPECT_TRUE(found) << "drawn from the variant's picture";
  }
  close_picture_pack();
}

TEST_F(Minimap, EdgesBySideAndPiece) {
  const struct {
    const char* edge;
    uint32_t rgb;
    size_t quads;
    float ax, ay, bx, by;  // the segment's ends; 0 when skipped
  } cases[] = {
      {R"({"dx":0,"dy":0,"s":"n"})", 0x3E3A34, 1, 110, 110, 120, 110},
      {R"({"dx":-2,"dy":3,"s":"e","m":"brick"})", 0x5A2A1C, 1, 100, 80, 100, 90},
      {R"({"dx":1,"dy":0,"s":"/","m":"wood"})", 0x4A321A, 1, 120, 120, 130, 110},
      {R"({"dx":1,"dy":0,"s":"x","m":"iron"})", 0x22242A, 1, 120, 110, 130, 120},
      {R"({"dx":0,"dy":1,"m":"glass"})", 0x4A7A90, 1, 110, 100, 120, 100},
      {R"({"dx":0,"dy":1,"m":"cloth"})", 0x6E6248, 1, 110, 100, 120, 100},
      {R"({"dx":0,"dy":1,"m":"marble"})", 0x3E3A34, 1, 110, 100, 120, 100},
      {R"({"dx":2,"dy":2,"p":"window","m":"brick"})", 0x9FD4EE, 1, 130, 90, 140, 90},
      {R"({"dx":0,"dy":11,"s":"n"})", 0x3E3A34, 1, 110, 0, 120, 0},
      {R"({"dx":1,"dy":11,"s":"n"})", 0x3E3A34, 0, 0, 0, 0, 0},
      {R"({"dx":12,"dy":0,"s":"n"})", 0x3E3A34, 0, 0, 0, 0, 0},
      {R"({"dx":0,"dy":-2147483648,"s":"n"})", 0x3E3A34, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge);
    bare_view(std::string(",\"edges\":[") + c.edge + "]");
    const std::vector<POINT> p = points_of(face(), c.rgb);
    ASSERT_EQ(p.size(), 6 * c.quads);
    if (!c.quads) continue;
    // The quad is the segment widened by 2.4 pixels across it.
    const BOX b = box_of(p);
    const float half = 1.2f;
    const bool flat = c.ay == c.by, upright = c.ax == c.bx;
    EXPECT_NEAR(b.x0, std::min(c.ax, c.bx) - (upright ? half : flat ? 0 : 0.85f), 0.01f);
    EXPECT_NEAR(b.x1, std::max(c.ax, c.bx) + (upright ? half : flat ? 0 : 0.85f), 0.01f);
    EXPECT_NEAR(b.y0, std::min(c.ay, c.by) - (flat ? half : upright ? 0 : 0.85f), 0.01f);
    EXPECT_NEAR(b.y1, std::max(c.ay, c.by) + (flat ? half : upright ? 0 : 0.85f), 0.01f);
  }
  // Doors, gates and arches: two jambs of a fifth of the edge each.
  for (const char* piece : {"door", "gate", "arch"}) {
    SCOPED_TRACE(piece);
    bare_view(std::string(R"(,"edges":[{"dx":0,"dy":0,"s":"n","p":")") + piece + "\"}]");
    const std::vector<POINT> p = points_of(face(), 0xC89A5A);
    ASSERT_EQ(p.size(), 12u);
    EXPECT_EQ(count_in(p, 110, 109, 112, 111), 6u);
    EXPECT_EQ(count_in(p, 118, 109, 120, 111), 6u);
    EXPECT_EQ(points_of(face(), 0x3E3A34).size(), 0u);
  }
}

TEST_F(Minimap, MarksPeopleAndThePlayer) {
  // Marks: a pole and a flag, even in the square's corner outside the disc.
  bare_view(R"(,"marks":[{"name":"Well","dx":-3,"dy":2},{"name":"Far","dx":11,"dy":-11},)"
            R"({"name":"Gone","dx":12,"dy":0}],)"
            R"("others":[{"name":"Tobin","dx":2,"dy":1},{"name":"Ash","dx":-11,"dy":11},{"name":"Far","dx":0,"dy":12}])");
  std::vector<FLAT_VERTEX> v = face();
  const std::vector<POINT> pole = points_of(v, 0x3A2A14), flag = points_of(v, 0xC8402A);
  ASSERT_EQ(pole.size(), 12u);
  ASSERT_EQ(flag.size(), 6u);
  // Well's foot at (85, 100), 15 high.
  EXPECT_EQ(count_in(pole, 84, 85, 86, 100), 6u);
  EXPECT_EQ(count_in(flag, 85, 85, 93.25f, 91), 3u);
  EXPECT_EQ(count_in(flag, 225, 215, 233.25f, 221), 3u) << "the corner mark";

  // Two people in range, each a body and a head of 24 triangles.
  const std::vector<POINT> body = points_of(v, 0x7FB8E8);
  EXPECT_EQ(body.size(), 2u * 2 * 24 * 3);
  // Tobin's feet at (135, 110.5), 17 high: the body about 130.6..139.4.
  const BOX tobin = box_of(std::vector<POINT>(body.begin(), body.begin() + 144));
  EXPECT_NEAR((tobin.x0 + tobin.x1) / 2, 135, 0.01f);
  EXPECT_NEAR(tobin.y1, 110.5f, 0.01f);
  EXPECT_NEAR(tobin.y0, 110.5f - 0.636f * 17 - 0.17f * 17, 0.05f);

  // Outdoors the player is a gold ring and a figure; indoors only a white ring.
  EXPECT_EQ(points_of(v, 0xFFE27A).size(), 24u * 6);
  EXPECT_EQ(points_of(v, 0xF4E2A8).size(), 2u * 24 * 3);
  EXPECT_EQ(points_of(v, 0xFFFFFF).size(), 0u);
  const BOX ring = box_of(points_of(v, 0xFFE27A));
  EXPECT_NEAR(ring.x0, 104, 0.01f);
  EXPECT_NEAR(ring.x1, 126, 0.01f);
  bare_view(R"(,"inside":true)");
  v = face();
  EXPECT_EQ(points_of(v, 0xFFE27A).size(), 0u);
  EXPECT_EQ(points_of(v, 0xF4E2A8).size(), 0u);
  const BOX white = box_of(points_of(v, 0xFFFFFF));
  EXPECT_EQ(points_of(v, 0xFFFFFF).size(), 24u * 6);
  EXPECT_NEAR(white.x0, 99, 0.01f);
  EXPECT_NEAR(white.y1, 131, 0.01f);
}

TEST_F(Minimap, FaceRingsMarkersAndPlate) {
  view(12, std::vector<std::string>(25, std::string(25, 'g')),
       R"(,"zone":"The Meadow","level":"","givers":[{"name":"A","quest":"offer","dx":-4,"dy":-2},)"
       R"({"name":"B","quest":"pending","dx":5,"dy":4},{"name":"C","quest":"done","dx":-7,"dy":-4},)"
       R"({"name":"D","quest":"","dx":1,"dy":1},{"name":"E","quest":"offer","dx":12,"dy":0}])");
  frames(W);
  const UI_ID face = ui_id("ground_picture_map");
  const h::RECT f = h::rect(face);
  // The 210-wide holder would stick 20 out of the view: kept inside it.
  EXPECT_NEAR(f.x, W - 180, 0.01f);
  EXPECT_NEAR(f.y, 15, 0.01f);
  EXPECT_NEAR(f.w, 150, 0.01f);
  EXPECT_EQ(h::access_with_id(face).name, "Minimap of your surroundings");
  // The three rings under the face: halo, dark, light.
  EXPECT_TRUE(ui.drew_colour(0xCDBF94, 0.35f));
  EXPECT_TRUE(ui.drew_colour(0x1B4A46));
  EXPECT_TRUE(ui.drew_colour(0x061419, 0.96f));

  // Markers: one per giver with a quest in the square, then the north badge.
  std::vector<const ELEMENT*> marks = h::texts_below(face);
  ASSERT_EQ(marks.size(), 4u);
  const struct {
    const char* text;
    uint32_t rgb;
    int dx, dy;
  } want[] = {{"!", 0x3EE08A, -4, -2}, {"!", 0xA8A8B0, 5, 4}, {"?", 0xFFB83A, -7, -4}};
  const float cell = 150.0f / 23;
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(want[k].text);
    EXPECT_EQ(marks[(size_t)k]->text, want[k].text);
    EXPECT_TRUE(h::same_colour(marks[(size_t)k]->text_style.colour, want[k].rgb, 1));
    const ELEMENT* column = ui_element_at(marks[(size_t)k]->parent);
    EXPECT_NEAR(column->x - f.x, cell * (11 + want[k].dx + 0.5f) - 1.1f * cell, 1.0f);
    EXPECT_NEAR(column->y - f.y, cell * (11 - want[k].dy + 0.3f) - 2.2f * cell, 1.0f);
  }
  EXPECT_EQ(marks[3]->text, "N");

  // The plate: the title in capitals, across the face's bottom.
  auto plate = [this]() -> const ELEMENT* {
    for (const ELEMENT* t : ui.texts())
      if (t->text == "THE MEADOW" || t->text == "INDOORS" || t->text == "2") return t;
    return nullptr;
  };
  ASSERT_NE(plate(), nullptr);
  EXPECT_EQ(plate()->text, "THE MEADOW");
  const ELEMENT* holder = ui_element_at(plate()->parent);
  EXPECT_NEAR(holder->y, f.y + 150 - 6, 1.0f);
  EXPECT_NEAR(holder->x + holder->w / 2, f.cx(), 1.0f);
  const struct {
    const char* extra;
    const char* text;  // null: no plate
  } plates[] = {
      {R"(,"zone":"The Meadow","level":"2")", "2"},
      {R"(,"zone":"The Meadow","level":"2","inside":true)", "INDOORS"},
      {R"(,"zone":"","level":"")", nullptr},
  };
  for (const auto& p : plates) {
    SCOPED_TRACE(p.extra);
    view(12, std::vector<std::string>(25, std::string(25, 'g')), p.extra);
    frames(W);
    if (!p.text) {
      EXPECT_EQ(plate(), nullptr);
      continue;
    }
    ASSERT_NE(plate(), nullptr);
    EXPECT_EQ(plate()->text, p.text);
  }
}

TEST_F(Minimap, PictureMapEnlargesWalksAndShrinks) {
  view(12, std::vector<std::string>(25, std::string(25, 'g')));
  frames(W);
  const UI_ID face = ui_id("ground_picture_map");
  h::RECT f = h::rect(face);
  ASSERT_NEAR(f.w, 150, 0.01f);
  // The rim tools stand left of the rim, about 25.9 degrees apart.
  for (int k = 0; k < 2; k++) {
    const h::RECT t = h::rect(ui_id_indexed("ground_picture_map_tool", (uint32_t)k));
    EXPECT_NEAR(t.w, 30, 0.01f);
    float a = std::atan2(t.cx() - f.cx(), f.cy() - t.cy()) * 180 / PI;
    if (a < 0) a += 360;
    EXPECT_NEAR(a, k == 0 ? 295.0f : 269.0f, 1.0f) << "tool " << k;
    EXPECT_NEAR(std::hypot(t.cx() - f.cx(), t.cy() - f.cy()), 78, 1.0f);
  }

  // A click on the small map only enlarges it.
  h::click_at(f.x + f.w * 18.5f / 23, f.cy());
  frames(W);
  EXPECT_TRUE(outbox().empty());
  f = h::rect(face);
  EXPECT_NEAR(f.w, 0.84f * 720, 1.0f);
  EXPECT_NEAR(f.cx(), W / 2.0f, 1.0f);
  EXPECT_NEAR(f.y, (720 - 0.84f * 720) / 2 - 15 + 15, 1.0f);

  // On the large map: the middle cell sends nothing and shrinks it; three
  // cells east and two north walk there and shrink it.
  h::click_at(f.cx(), f.cy());
  frames(W);
  EXPECT_TRUE(outbox().empty());
  EXPECT_NEAR(h::rect(face).w, 150, 0.01f);
  h::click(face);
  frames(W);
  f = h::rect(face);
  h::click_at(f.x + f.w * 14.5f / 23, f.y + f.h * 9.5f / 23);
  frames(W);
  EXPECT_EQ(outbox(), std::vector<std::string>{walk_to(43, -18, 3)});
  EXPECT_NEAR(h::rect(face).w, 150, 0.01f);

  // Enlarged, then shrunk from outside (a new land file).
  h::click(face);
  frames(W);
  EXPECT_GT(h::rect(face).w, 500);
  shrink_picture_minimap();
  frames(W);
  EXPECT_NEAR(h::rect(face).w, 150, 0.01f);

  // The hide tool hides the face and turns into the show tool.
  h::click(face);
  frames(W);
  const UI_ID tool = ui_id_indexed("ground_picture_map_tool", 1);
  EXPECT_EQ(h::access_with_id(tool).name, "Hide the minimap");
  h::click(tool);
  frames(W, 4);
  EXPECT_FALSE(h::shown(face));
  EXPECT_FALSE(setting_on("picture_map_shown"));
  EXPECT_EQ(h::access_with_id(tool).name, "Show the minimap");
  h::click(tool);
  frames(W);
  EXPECT_NEAR(h::rect(face).w, 150, 0.01f) << "shown again, small";

  // The live map tool opens the live map.
  h::click(ui_id_indexed("ground_picture_map_tool", 0));
  frames(W);
  EXPECT_TRUE(live_map_is_open());

  // Without a view: the tools, no face, nothing to click.
  reset_world_store();
  frames(W, 4);
  EXPECT_FALSE(h::shown(face));
  EXPECT_TRUE(h::shown(tool));
}

TEST_F(Minimap, TextMapWalksTogglesAndShowsTheClock) {
  view(12, std::vector<std::string>(25, std::string(25, 'g')));
  auto frame = [&](int n = 3) {
    for (int i = 0; i < n; i++) ui.frame([] { draw_text_minimap(100, 30); });
  };
  frame();
  const UI_ID face = ui_id("ground_text_map"), toggle = ui_id("ground_text_map_toggle");
  const UI_ID live = ui_id("ground_text_live_map");
  const h::RECT f = h::rect(face);
  EXPECT_NEAR(f.x, 100, 0.01f);
  EXPECT_NEAR(f.y, 30, 0.01f);
  EXPECT_NEAR(f.w, 150, 0.01f);
  EXPECT_NEAR(h::rect(toggle).x, 216, 0.01f);
  EXPECT_NEAR(h::rect(toggle).y, 146, 0.01f);
  EXPECT_NEAR(h::rect(live).x, 252, 0.01f);
  EXPECT_FALSE(h::shown(ui_id("ground_text_clock"))) << "no clock yet";

  // No enlargement here: a click walks at once, one west and one south.
  h::click_at(f.x + f.w * 10.5f / 23, f.y + f.h * 12.5f / 23);
  frame();
  EXPECT_EQ(outbox(), std::vector<std::string>{walk_to(39, -21, 3)});
  EXPECT_NEAR(h::rect(face).w, 150, 0.01f);
  h::click_at(f.cx(), f.cy());
  frame();
  EXPECT_TRUE(outbox().empty()) << "the player's own cell";

  // The clock card: time and weather on two lines, below the map.
  json::VALUE clock;
  const std::string text = R"({"t":"clock","phase":"dusk","hour":19,"minute":42,"sky":{"kind":"rain","label":"Light rain","temp":12}})";
  ASSERT_TRUE(json::parse(text.data(), text.size(), clock));
  on_sheet_message(clock);
  frame();
  const UI_ID card = ui_id("ground_text_clock");
  ASSERT_TRUE(h::shown(card));
  EXPECT_NEAR(h::rect(card).x, 84, 0.01f);
  EXPECT_NEAR(h::rect(card).y, 210, 0.01f);
  EXPECT_NEAR(h::rect(card).w, 182, 0.01f);
  std::vector<const ELEMENT*> lines = h::texts_below(card);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0]->text.find("19:42"), std::string::npos);
  EXPECT_EQ(lines[0]->text.find("\xC2\xB7"), std::string::npos);
  EXPECT_NE(lines[1]->text.find("Light rain 12\xC2\xB0""C"), std::string::npos) << lines[1]->text;
  reset_sheet();
  const std::string plain = R"({"t":"clock","phase":"day","hour":7,"minute":5})";
  ASSERT_TRUE(json::parse(plain.data(), plain.size(), clock));
  on_sheet_message(clock);
  frame();
  lines = h::texts_below(card);
  ASSERT_EQ(lines.size(), 1u) << "no weather, no second line";
  EXPECT_NE(lines[0]->text.find("07:05"), std::string::npos);

  // Hiding: no face, no card; the show button sits 3 below the view's top.
  h::click(toggle);
  frame(4);
  EXPECT_FALSE(setting_on("minimap_shown"));
  EXPECT_FALSE(h::shown(face));
  EXPECT_FALSE(h::shown(card));
  EXPECT_EQ(h::access_with_id(toggle).name, "Show the minimap");
  EXPECT_NEAR(h::rect(toggle).x, 232, 0.01f);
  EXPECT_NEAR(h::rect(toggle).y, 3, 0.01f);
  EXPECT_NEAR(h::rect(live).x, 268, 0.01f);
  h::click(live);
  frame();
  EXPECT_TRUE(live_map_is_open());
  h::click(live);
  frame();
  EXPECT_FALSE(live_map_is_open());
}

}  // namespace
