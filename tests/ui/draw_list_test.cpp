#include "ui/draw_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "render/renderer.h"
#include "ui_fixtures.h"

namespace {

using namespace y3d;
using namespace y3d::fixture;

constexpr float W = 200, H = 100;

float px(const FLAT_VERTEX& v) { return (v.place[0] + 1) / 2 * W; }
float py(const FLAT_VERTEX& v) { return (1 - v.place[1]) / 2 * H; }

struct DrawList : ::testing::Test {
  RECORDING_RENDERER renderer;
  void SetUp() override {
    ASSERT_TRUE(load(small_pack()));
    draw_begin((int)W, (int)H);
  }
  void TearDown() override {
    set_post_settings(neutral_post_settings());
    draw_begin(1, 1);
  }
};

// Area of the triangles drawn from vertex first on, in pixels.
float area(size_t first = 0) {
  const std::vector<FLAT_VERTEX>& v = draw_vertices();
  float sum = 0;
  for (size_t i = first; i + 2 < v.size(); i += 3) {
    float ax = px(v[i]), ay = py(v[i]), bx = px(v[i + 1]), by = py(v[i + 1]), cx = px(v[i + 2]), cy = py(v[i + 2]);
    sum += std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2;
  }
  return sum;
}

TEST_F(DrawList, BatchesSplitByPictureAndBlend) {
  const COLOUR c = colour_hex(0xFFFFFF, 1);
  const int body = font_index("body");
  draw_text(body, "AB", 16, 0, 0, c);
  draw_rect(0, 0, 10, 10, c);
  draw_text(body, "A", 16, 0, 20, c);
  ASSERT_EQ(draw_batches().size(), 1u);
  EXPECT_EQ(draw_batches()[0].picture, draw_letter_picture());
  EXPECT_EQ(draw_batches()[0].count, 24);
  draw_image(image_index("glove"), 0, 0, 8, 8, 0, 0, 1, 1, c);
  ASSERT_EQ(draw_batches().size(), 2u);
  EXPECT_EQ(draw_batches()[1].picture, draw_image_picture());
  // A plain shape asks for no picture: it joins the image's batch.
  draw_rect(0, 0, 5, 5, c);
  EXPECT_EQ(draw_batches().size(), 2u);
  draw_text(body, "A", 16, 0, 40, c);
  ASSERT_EQ(draw_batches().size(), 3u);
  EXPECT_EQ(draw_batches()[2].picture, draw_letter_picture());
  // Another blend starts a batch even for a plain shape.
  draw_set_blend(1);
  draw_rect(0, 0, 5, 5, c);
  ASSERT_EQ(draw_batches().size(), 4u);
  EXPECT_EQ(draw_batches()[3].blend, 1);
  EXPECT_EQ(draw_batches()[3].picture, draw_letter_picture());
  EXPECT_EQ(draw_batches()[3].first, 42);
  draw_set_blend(0);
  draw_texture(-1, 0, 0, 5, 5, 0, 0, 1, 1, c);  // nothing for no picture
  EXPECT_EQ(draw_vertices().size(), 48u);

  draw_flush();
  std::vector<std::string> ops;
  for (const RECORDED_CALL& call : recording().calls)
    if (call.operation.rfind("draw_flat", 0) == 0) ops.push_back(call.operation + ":" + std::to_string(call.count));
  EXPECT_EQ(ops, (std::vector<std::string>{"draw_flat_quads:24", "draw_flat_quads:12", "draw_flat_quads:6",
                                           "draw_flat_additive:6"}));
  EXPECT_TRUE(draw_vertices().empty());
  EXPECT_TRUE(draw_batches().empty());
}

TEST_F(DrawList, PicturesAreMadeOnceUntilReset) {
  PICTURE_ID letters = draw_letter_picture();
  ASSERT_GE(letters, 0);
  EXPECT_EQ(draw_letter_picture(), letters);
  size_t made = recording().pictures.size();
  draw_reset_textures();
  EXPECT_NE(draw_letter_picture(), letters);
  EXPECT_EQ(recording().pictures.size(), made + 1);
}

TEST_F(DrawList, QuadsAreCutToTheClipInProportion) {
  draw_push_clip(50, 20, 100, 60);
  draw_push_clip(0, 0, 100, 40);  // cut to (50, 20, 50, 20)
  const COLOUR top = colour_hex(0x000000, 1), bottom = colour_hex(0xFFFFFF, 0);
  draw_set_texture(-1);
  // 40 x 40 at (30, 10): only (50..70, 20..40) is left.
  draw_quad(30, 10, 70, 50, 0, 0, 1, 1, FLAT_PLAIN, top, bottom);
  const std::vector<FLAT_VERTEX>& v = draw_vertices();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(px(v[0]), 50);
  EXPECT_FLOAT_EQ(py(v[0]), 20);
  EXPECT_FLOAT_EQ(px(v[2]), 70);
  EXPECT_FLOAT_EQ(py(v[2]), 40);
  EXPECT_FLOAT_EQ(v[0].texture[0], 0.5f);
  EXPECT_FLOAT_EQ(v[0].texture[1], 0.25f);
  EXPECT_FLOAT_EQ(v[2].texture[0], 1.0f);
  EXPECT_FLOAT_EQ(v[2].texture[1], 0.75f);
  // The gradient at the cut comes from the full rectangle's gradient.
  EXPECT_FLOAT_EQ(v[0].tint[0], 0.25f);
  EXPECT_FLOAT_EQ(v[0].see_through, 0.75f);
  EXPECT_FLOAT_EQ(v[2].tint[0], 0.75f);
  EXPECT_FLOAT_EQ(v[2].see_through, 0.25f);
  // Wholly outside: nothing.
  draw_quad(0, 0, 10, 10, 0, 0, 1, 1, FLAT_PLAIN, top, top);
  EXPECT_EQ(draw_vertices().size(), 6u);
  draw_pop_clip();
  draw_pop_clip();
  draw_pop_clip();  // on an empty stack: nothing
  draw_rect(0, 0, 10, 10, top);
  EXPECT_EQ(draw_vertices().size(), 12u);
  // Empty and inverted rectangles draw nothing.
  draw_rect(0, 0, 0, 10, top);
  draw_quad(10, 0, 5, 10, 0, 0, 1, 1, FLAT_PLAIN, top, top);
  EXPECT_EQ(draw_vertices().size(), 12u);
}

TEST_F(DrawList, PolygonsAreClippedSutherlandHodgman) {
  // A triangle poking out of the clip on the left and the top.
  const float points[] = {0, 0, 100, 50, 0, 100};
  const float uvs[] = {0, 0, 1, 0.5f, 0, 1};
  const COLOUR colours[] = {colour_hex(0xFF0000, 1), colour_hex(0x00FF00, 1), colour_hex(0x0000FF, 1)};
  draw_push_clip(20, 30, 200, 40);
  draw_polygon(-1, 3, points, uvs, colours);
  const std::vector<FLAT_VERTEX>& v = draw_vertices();
  ASSERT_GE(v.size(), 6u);
  ASSERT_EQ(v.size() % 3, 0u);
  for (const FLAT_VERTEX& f : v) {
    EXPECT_GE(px(f), 20 - 1e-3);
    EXPECT_LE(px(f), 220 + 1e-3);
    EXPECT_GE(py(f), 30 - 1e-3);
    EXPECT_LE(py(f), 70 + 1e-3);
    EXPECT_EQ(f.place[2], FLAT_PLAIN);
    EXPECT_EQ(f.texture[0], 0);  // no picture: no uv
  }
  // The part of the triangle inside x >= 20, 30 <= y <= 70: a trapezoid
  // between x = 20 and the slanted edges, width at y is 100 - |y - 50| * 2.
  // Integrate: x from 20 to 100 - 2|y - 50|, y from 30 to 70.
  float expected = 0;
  for (int i = 0; i < 4000; i++) {
    float y = 30 + (i + 0.5f) * 0.01f;
    expected += std::max(0.0f, 100 - 2 * std::fabs(y - 50) - 20) * 0.01f;
  }
  EXPECT_NEAR(area(), expected, 0.5);
  // Colours on the cut edges are interpolated: where the left edge (x = 0)
  // is replaced by x = 20 the colour is a mix, never pure red.
  for (const FLAT_VERTEX& f : v) EXPECT_LT(f.tint[0], 0.95f);
  // Wholly outside: nothing.
  size_t before = v.size();
  const float far[] = {300, 0, 320, 0, 310, 20};
  draw_polygon(-1, 3, far, nullptr, colours);
  EXPECT_EQ(draw_vertices().size(), before);
  draw_pop_clip();
  // With a picture the uvs travel along, and without a clip it is a fan.
  draw_polygon(5, 3, points, uvs, colours);
  ASSERT_EQ(draw_vertices().size(), before + 3);
  EXPECT_EQ(draw_vertices()[before + 1].texture[0], 1);
  EXPECT_EQ(draw_vertices()[before].place[2], FLAT_PICTURE);
  EXPECT_EQ(draw_batches().back().picture, 5);
}

TEST_F(DrawList, PolygonsInsideTheClipAreTheirFanUncut) {
  // A quad on the clip's very edges, and one a little beyond the right edge.
  const float edges[] = {20, 30, 220, 30, 220, 70, 20, 70};
  const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
  const COLOUR colours[] = {colour_hex(0xFF0000, 1), colour_hex(0x00FF00, 0.5f), colour_hex(0x0000FF, 1),
                            colour_hex(0xFFFFFF, 0.25f)};
  draw_polygon(5, 4, edges, uvs, colours);
  const std::vector<FLAT_VERTEX> unclipped = draw_vertices();
  ASSERT_EQ(unclipped.size(), 6u);
  draw_begin((int)W, (int)H);
  draw_push_clip(20, 30, 200, 40);
  draw_polygon(5, 4, edges, uvs, colours);
  ASSERT_EQ(draw_vertices().size(), 6u);
  EXPECT_EQ(0, std::memcmp(draw_vertices().data(), unclipped.data(), 6 * sizeof(FLAT_VERTEX)));
  const int fan[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; i++) {
    EXPECT_NEAR(px(draw_vertices()[(size_t)i]), edges[fan[i] * 2], 1e-3) << i;
    EXPECT_NEAR(py(draw_vertices()[(size_t)i]), edges[fan[i] * 2 + 1], 1e-3) << i;
    EXPECT_EQ(draw_vertices()[(size_t)i].texture[1], uvs[fan[i] * 2 + 1]) << i;
  }
  const float beyond[] = {20, 30, 220.5f, 30, 220.5f, 70, 20, 70};
  draw_polygon(-1, 4, beyond, nullptr, colours);
  ASSERT_GT(draw_vertices().size(), 6u);
  for (size_t i = 6; i < draw_vertices().size(); i++) EXPECT_LE(px(draw_vertices()[i]), 220 + 1e-3);
  draw_pop_clip();
}

TEST_F(DrawList, RoundRectRadiusIsClampedToTheHeight) {
  const COLOUR top = colour_hex(0xFF0000, 1), bottom = colour_hex(0x0000FF, 1);
  draw_round_rect(10, 10, 100, 10, 20, top, bottom);
  const std::vector<FLAT_VERTEX>& v = draw_vertices();
  int corners = 0;
  for (size_t i = 0; i < v.size(); i += 6) {
    if (v[i].place[2] != FLAT_ROUND) continue;
    corners++;
    EXPECT_NEAR(px(v[i + 2]) - px(v[i]), 5, 1e-4);  // radius 5, not 20
    EXPECT_NEAR(py(v[i + 2]) - py(v[i]), 5, 1e-4);
  }
  EXPECT_EQ(corners, 4);
  // The first corner: (u, v) is 1 at the outer corner, 0 at the inner one.
  const FLAT_VERTEX* corner = nullptr;
  for (size_t i = 0; i < v.size() && !corner; i += 6)
    if (v[i].place[2] == FLAT_ROUND) corner = &v[i];
  ASSERT_NE(corner, nullptr);
  EXPECT_NEAR(px(corner[0]), 10, 1e-4);
  EXPECT_EQ(corner[0].texture[0], 1);
  EXPECT_EQ(corner[0].texture[1], 1);
  EXPECT_EQ(corner[2].texture[0], 0);
  EXPECT_EQ(corner[2].texture[1], 0);
  // Each piece takes the gradient at its own edges: the top corner ends
  // halfway down the box.
  EXPECT_FLOAT_EQ(corner[0].tint[0], 1);
  EXPECT_FLOAT_EQ(corner[2].tint[0], 0.5f);
  EXPECT_NEAR(area(), 100 * 10 - 4 * 25 + 4 * 25, 1e-2);  // the quads tile the box

  size_t before = v.size();
  draw_round_rect(0, 0, 50, 50, 0.4f, top, bottom);
  ASSERT_EQ(draw_vertices().size(), before + 6);
  EXPECT_EQ(draw_vertices()[before].place[2], FLAT_PLAIN);
}

TEST_F(DrawList, OutlinesRingsAndShades) {
  const COLOUR c = colour_hex(0xFFFFFF, 1);
  draw_round_rect_outline(0, 0, 40, 20, 8, 2, c);
  const std::vector<FLAT_VERTEX>& v = draw_vertices();
  ASSERT_EQ(v.size(), 8u * 6);
  float ring = 0;
  for (const FLAT_VERTEX& f : v)
    if (f.place[2] > 2.5f) ring = f.place[2];
  EXPECT_FLOAT_EQ(ring, 3 + (6.0f / 8) / 2);
  draw_begin((int)W, (int)H);
  // The shade covers the rectangle grown by the fade on every side.
  draw_soft_rect(50, 30, 40, 20, 4, 10, c);
  ASSERT_EQ(draw_vertices().size(), 9u * 6);
  float x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const FLAT_VERTEX& f : draw_vertices()) {
    x0 = std::min(x0, px(f)), x1 = std::max(x1, px(f));
    y0 = std::min(y0, py(f)), y1 = std::max(y1, py(f));
  }
  EXPECT_NEAR(x0, 40, 1e-3);
  EXPECT_NEAR(x1, 100, 1e-3);
  EXPECT_NEAR(y0, 20, 1e-3);
  EXPECT_NEAR(y1, 60, 1e-3);
  EXPECT_FLOAT_EQ(draw_vertices()[6].place[2], 4 + (4.0f / 14) / 2);
  draw_soft_rect(0, 0, 10, 10, 2, 0, c);  // no fade: nothing
  draw_soft_rect(0, 0, 10, 10, 2, 5, colour_hex(0, 0));
  EXPECT_EQ(draw_vertices().size(), 9u * 6);
}

TEST_F(DrawList, ImagesStretchKeepingTheirEnds) {
  const COLOUR c = colour_hex(0xFFFFFF, 1);
  // "glove" is 4 x 2 atlas pixels with a horizontal inset of 0.25: drawn
  // 40 x 10, its ends are floor(10 * 4 * 0.25 / 2 + 0.5) = 5 wide.
  const int glove = image_index("glove");
  draw_image_caps(glove, 0, 0, 40, 10, c);
  const std::vector<FLAT_VERTEX>& v = draw_vertices();
  ASSERT_EQ(v.size(), 18u);
  EXPECT_NEAR(px(v[2]), 5, 1e-4);
  EXPECT_NEAR(px(v[8]), 35, 1e-4);
  const IMAGE* im = image_at(glove);
  EXPECT_NEAR(v[2].texture[0], im->u0 + 0.25f * (im->u1 - im->u0), 1e-6);
  EXPECT_NEAR(v[14].texture[0], im->u1, 1e-6);
  // Bad images and empty sizes draw nothing.
  draw_image_caps(99, 0, 0, 40, 10, c);
  draw_image(glove, 0, 0, 0, 10, 0, 0, 1, 1, c);
  draw_image_frame(glove, 0, 0, 10, 10, 0, 0, c);
  EXPECT_EQ(draw_vertices().size(), 18u);
  // A frame is a 3 x 3 grid over the rectangle grown by the outset.
  draw_begin((int)W, (int)H);
  draw_image_frame(image_index("vine"), 10, 10, 40, 30, 8, 2, c);
  ASSERT_EQ(draw_vertices().size(), 9u * 6);
  EXPECT_NEAR(px(draw_vertices()[0]), 8, 1e-4);
  EXPECT_NEAR(px(draw_vertices()[2]), 16, 1e-4);
  // A nine-slice with borders bigger than the box shrinks them to fit.
  draw_begin((int)W, (int)H);
  draw_image_nine(image_index("vine"), -1, 1, 1, 1, 1, 0, 0, 6, 40, 4, c);
  // Borders of 1 x 4 x min(1, 6 / 8) = 3 leave the middle column empty.
  ASSERT_EQ(draw_vertices().size(), 6u * 6);
  EXPECT_NEAR(px(draw_vertices()[2]), 3, 1e-4);
  EXPECT_NEAR(py(draw_vertices()[2]), 4, 1e-4);  // the vertical borders keep 1 x 4
}

TEST_F(DrawList, ColourMatrixIsAppliedAtFlush) {
  const COLOUR red = colour_hex(0xFF0000, 0.5f), grey = colour_hex(0x808080, 1);
  draw_rect(0, 0, 10, 10, red);
  draw_rect(0, 0, 10, 10, grey);
  draw_flush();
  std::vector<FLAT_VERTEX> got = recording().flat_vertices;
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(got[0].tint[0], 1);
  EXPECT_EQ(got[6].tint[0], 128 / 255.0f);  // identity: unchanged

  POST_SETTINGS swap = neutral_post_settings();
  const float m[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
  std::copy(m, m + 9, swap.colour_matrix);
  set_post_settings(swap);
  recording().flat_vertices.clear();
  draw_begin((int)W, (int)H);
  draw_rect(0, 0, 10, 10, red);
  draw_rect(0, 0, 10, 10, grey);
  draw_flush();
  got = recording().flat_vertices;
  ASSERT_EQ(got.size(), 12u);
  EXPECT_NEAR(got[0].tint[0], 0, 1e-6);
  EXPECT_NEAR(got[0].tint[2], 1, 1e-6);
  EXPECT_EQ(got[0].see_through, 0.5f);
  EXPECT_NEAR(got[6].tint[1], 128 / 255.0f, 1e-5);  // grey survives the round trip through linear

  // Halving in linear light darkens by 0.5^(1/2.2), not by half.
  POST_SETTINGS half = neutral_post_settings();
  const float h[9] = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f};
  std::copy(h, h + 9, half.colour_matrix);
  set_post_settings(half);
  recording().flat_vertices.clear();
  draw_begin((int)W, (int)H);
  draw_rect(0, 0, 10, 10, red);
  draw_flush();
  EXPECT_NEAR(recording().flat_vertices[0].tint[0], std::pow(0.5f, 1 / 2.2f), 1e-5);
}

// Letters are kept as one record each: the back end must still receive
// every triangle in the order it was drawn, across runs, batches and blends.
TEST_F(DrawList, LettersReachTheBackEndInDrawingOrder) {
  const int body = font_index("body");
  const COLOUR white = colour_hex(0xFFFFFF, 1), red = colour_hex(0xFF0000, 0.5f);
  struct CASE {
    const char* name;
    void (*draw)(int body, const COLOUR& a, const COLOUR& b);
    size_t calls;
    const char* quads;  // each quad's kind in order: Letter, Plain, pIcture
  };
  const CASE cases[] = {
      {"letters alone", [](int f, const COLOUR& a, const COLOUR&) { draw_text(f, "ABBA", 16, 4, 4, a); }, 1, "LLLL"},
      {"letters between boxes",
       [](int f, const COLOUR& a, const COLOUR& b) {
         draw_rect(0, 0, 50, 20, b);
         draw_text(f, "AB", 16, 4, 4, a);
         draw_rect(0, 30, 50, 20, a);
         draw_text(f, "BA", 16, 4, 34, b);
       },
       1, "PLLPLL"},
      {"batches and blends",
       [](int f, const COLOUR& a, const COLOUR& b) {
         draw_text(f, "AB", 16, 4, 4, a);
         draw_image(image_index("glove"), 0, 0, 8, 8, 0, 0, 1, 1, a);
         draw_text(f, "BA", 16, 4, 34, b);
         draw_set_blend(1);
         draw_text(f, "A", 16, 60, 34, a);
         draw_set_blend(0);
         draw_rect(0, 60, 10, 10, b);
       },
       5, "LLILLLP"},
      {"letters cut by a clip",
       [](int f, const COLOUR& a, const COLOUR& b) {
         draw_push_clip(0, 0, 30, 12);
         draw_text(f, "ABBAABBA", 16, 4, 4, a);
         draw_pop_clip();
         draw_text(f, "B", 16, 4, 40, b);
       },
       1, nullptr},
  };
  for (const CASE& c : cases) {
    recording().calls.clear();
    recording().flat_vertices.clear();
    draw_begin((int)W, (int)H);
    c.draw(body, white, red);
    const std::vector<FLAT_VERTEX> expected = draw_vertices();
    const std::vector<DRAW_BATCH> batches = draw_batches();
    ASSERT_FALSE(expected.empty()) << c.name;
    if (c.quads) {
      std::string kinds;
      for (size_t i = 0; i < expected.size(); i += 6)
        kinds += expected[i].place[2] == FLAT_LETTER ? 'L' : expected[i].place[2] == FLAT_PLAIN ? 'P' : 'I';
      EXPECT_EQ(kinds, c.quads) << c.name;
    }
    EXPECT_EQ(draw_vertex_count(), expected.size()) << c.name;
    draw_flush();
    std::vector<int> counts, wanted;
    for (const RECORDED_CALL& call : recording().calls)
      if (call.operation.rfind("draw_flat", 0) == 0) counts.push_back(call.count);
    for (const DRAW_BATCH& b : batches) wanted.push_back(b.count);
    EXPECT_EQ(counts, wanted) << c.name;
    EXPECT_EQ(counts.size(), c.calls) << c.name;
    const std::vector<FLAT_VERTEX>& got = recording().flat_vertices;
    ASSERT_EQ(got.size(), expected.size()) << c.name;
    EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(FLAT_VERTEX)), 0) << c.name;
  }
  // The colour filter reaches letters too.
  POST_SETTINGS swap = neutral_post_settings();
  const float m[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
  std::copy(m, m + 9, swap.colour_matrix);
  set_post_settings(swap);
  recording().flat_vertices.clear();
  draw_begin((int)W, (int)H);
  draw_text(body, "AB", 16, 4, 4, red);
  draw_flush();
  ASSERT_EQ(recording().flat_vertices.size(), 12u);
  for (const FLAT_VERTEX& v : recording().flat_vertices) {
    EXPECT_EQ(v.place[2], FLAT_LETTER);
    EXPECT_NEAR(v.tint[0], 0, 1e-6);
    EXPECT_NEAR(v.tint[2], 1, 1e-6);
  }
}

TEST_F(DrawList, TargetSizeAndClipSpace) {
  draw_begin(0, -5);  // at least 1 x 1
  draw_rect(0, 0, 1, 1, colour_hex(0xFFFFFF, 1));
  EXPECT_FLOAT_EQ(draw_vertices()[0].place[0], -1);
  EXPECT_FLOAT_EQ(draw_vertices()[0].place[1], 1);
  EXPECT_FLOAT_EQ(draw_vertices()[2].place[0], 1);
  EXPECT_FLOAT_EQ(draw_vertices()[2].place[1], -1);
  draw_begin((int)W, (int)H);
  EXPECT_TRUE(draw_vertices().empty());
  draw_rect(50, 25, 100, 50, colour_hex(0xFFFFFF, 1));
  EXPECT_FLOAT_EQ(draw_vertices()[0].place[0], -0.5f);
  EXPECT_FLOAT_EQ(draw_vertices()[0].place[1], 0.5f);
  // Corners: top-left, top-right, bottom-right; top-left, bottom-right, bottom-left.
  EXPECT_FLOAT_EQ(px(draw_vertices()[1]), 150);
  EXPECT_FLOAT_EQ(py(draw_vertices()[1]), 25);
  EXPECT_FLOAT_EQ(px(draw_vertices()[5]), 50);
  EXPECT_FLOAT_EQ(py(draw_vertices()[5]), 75);
  // Ellipses are 48-point fans.
  draw_begin((int)W, (int)H);
  draw_ellipse(-1, 0, 0, 40, 20, 0, 0, 1, 1, colour_hex(0xFFFFFF, 1));
  EXPECT_EQ(draw_vertices().size(), 46u * 3);
  EXPECT_NEAR(area(), 3.14159f * 20 * 10, 3);
}

}  // namespace
