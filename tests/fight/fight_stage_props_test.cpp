// The fight stage's props through the recording back end: the painted
// pixels of the rock, the stone and a tree, painted once and again after a
// new land; a tree seen through when a fighter stands behind it; the
// health bar, the fire and the prop's rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "fight_fixture.h"
#include "fight/fight_stage.h"
#include "render/recording_ops.h"

namespace y3d::test {
namespace {

namespace h = y3d::harness;

// The tests call the stage's drawing functions and read the outcome from two places: painted
// pictures stay in recording(), indexed by picture id, while ui.vertices and ui.batches hold what
// the latest ui.frame drew. Read the draw list before starting another frame.
class StageProps : public FightTest {
 protected:
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override {
    FightTest::SetUp();
    // Drops the picture ids kept by the stage, so a test paints its own pictures rather than
    // reusing ids from an earlier test.
    forget_stage_textures();
    // One stage pixel a device pixel, zoom 1, tiles 40 wide.
    STAGE_VIEW& v = stage_view();
    // The pixel positions and sizes expected below depend on these three values; change one and
    // the tree's rectangle of 34 by 42, among others, no longer holds.
    v.tile_w = 40;
    v.zoom = 1;
    v.pixel_scale = 1;
  }
  // Gives the colour as 0xRRGGBB and the alpha apart. The id serves as an index, and at() throws
  // on a bad one, a negative id included, since the cast makes it huge. x and y are not checked
  // and must lie inside the picture.
  static uint32_t pixel(PICTURE_ID id, int x, int y, int* alpha = nullptr) {
    const RECORDED_PICTURE& p = recording().pictures.at((size_t)id);
    const uint8_t* px = &p.rgba[((size_t)y * (size_t)p.width + (size_t)x) * 4];
    if (alpha) *alpha = px[3];
    return (uint32_t)px[0] << 16 | (uint32_t)px[1] << 8 | px[2];
  }
  static int alpha_at(PICTURE_ID id, int x, int y) {
    int a;
    pixel(id, x, y, &a);
    return a;
  }
  // The id is the same for every object, which lets stage_prop_rect("o1") find whichever was
  // drawn. The position matters too: it selects the picture variant.
  FIGHT_OBJECT object(const std::string& look, int x = 0, int y = 0) {
    FIGHT_OBJECT o;
    o.id = "o1";
    o.look = look;
    o.x = x;
    o.y = y;
    return o;
  }
  // The textured quads of the last frame: picture and alpha.
  std::vector<std::pair<int32_t, float>> sprites() const {
    std::vector<std::pair<int32_t, float>> out;
    // A quad is six vertices, so the walk steps by six within a batch. Untextured quads, such as a
    // shadow or a health bar, are left out by the FLAT_PICTURE test. The result keeps drawing
    // order, which lets tests match entries to their calls by index.
    for (const DRAW_BATCH& b : ui.batches)
      for (int i = b.first; i + 6 <= b.first + b.count; i += 6)
        if (ui.vertices[(size_t)i].place[2] == FLAT_PICTURE) out.push_back({b.picture, ui.vertices[(size_t)i].see_through});
    return out;
  }
};

TEST_F(StageProps, RockAndStonePixels) {
  const PICTURE_ID rock = rock_sprite(false), stone = rock_sprite(true);
  ASSERT_GE(rock, 0);
  ASSERT_GE(stone, 0);
  EXPECT_EQ(recording().pictures[(size_t)rock].width, 16);
  EXPECT_EQ(recording().pictures[(size_t)rock].height, 12);
  EXPECT_EQ(recording().pictures[(size_t)stone].height, 24);
  // Several entries come in pairs that pin an edge: in the rock's column 8 row 4 is painted and
  // row 3 is clear, and in its bottom row column 14 is painted and column 15 is clear.
  struct CASE {
    bool stone;
    int x, y;
    uint32_t rgb;  // 1: transparent
  } cases[] = {
      {false, 6, 6, 0x9c9991},  {false, 1, 7, 0x7d7a74},  {false, 1, 9, 0x7d7a74}, {false, 14, 11, 0x7d7a74},
      {false, 0, 9, 1},         {false, 15, 11, 1},       {false, 0, 0, 1},        {false, 8, 4, 0x7d7a74},  {false, 8, 3, 1},
      {true, 3, 21, 0x6c6a65},  {true, 5, 10, 0xa9a7a0},  {true, 9, 10, 0x8c8a84}, {true, 12, 10, 1},
      {true, 1, 21, 1},         {true, 5, 1, 1},
  };
  for (const CASE& c : cases) {
    const PICTURE_ID id = c.stone ? stone : rock;
    int a;
    const uint32_t rgb = pixel(id, c.x, c.y, &a);
    // The value 1 is a marker, not a colour: for such a pixel the alpha must be 0 and its colour
    // is ignored.
    if (c.rgb == 1) {
      EXPECT_EQ(a, 0) << c.stone << " " << c.x << "," << c.y;
    } else {
      EXPECT_EQ(a, 255) << c.stone << " " << c.x << "," << c.y;
      EXPECT_EQ(rgb, c.rgb) << c.stone << " " << c.x << "," << c.y;
    }
  }
}

TEST_F(StageProps, TreePixelsWithTrunkAndOutline) {
  // Cell (0, 0) gives variant 0, the one the table below was worked out for. The picture's id is
  // then taken from the draw list.
  ui.frame([&] { make_plant_sprite(object("tree"), 200, 300, nullptr, 0, 1); });
  const std::vector<std::pair<int32_t, float>> drawn = sprites();
  ASSERT_EQ(drawn.size(), 1u);
  const PICTURE_ID tree = drawn[0].first;
  EXPECT_EQ(recording().pictures[(size_t)tree].width, 32);
  EXPECT_EQ(recording().pictures[(size_t)tree].height, 40);
  // Leaves from ramp A by the shade rule, worked out by hand for variant 0.
  struct CASE {
    // Row 30 is read right across the trunk: column 12 clear, 13 outline, 14 to 17 wood, 18
    // outline.
    int x, y;
    uint32_t rgb;  // 1: transparent
  } cases[] = {
      {16, 12, 0x277a36}, {6, 10, 0x52b856}, {25, 8, 0x1c5a2c}, {16, 2, 0x52b856}, {20, 25, 0x143f26},
      {5, 15, 0x78d06c},
      {14, 30, 0x7c5240}, {17, 30, 0x2a1a1e}, {15, 30, 0x5e3a32}, {16, 30, 0x5e3a32},  // the trunk
      {13, 30, 0x0e2a1e}, {18, 30, 0x0e2a1e},  // its outline
      {12, 30, 1}, {0, 0, 1}, {31, 39, 1},
  };
  for (const CASE& c : cases) {
    int a;
    const uint32_t rgb = pixel(tree, c.x, c.y, &a);
    if (c.rgb == 1) {
      EXPECT_EQ(a, 0) << c.x << "," << c.y;
    } else {
      EXPECT_EQ(a, 255) << c.x << "," << c.y;
      EXPECT_EQ(rgb, c.rgb) << c.x << "," << c.y;
    }
  }
}

TEST_F(StageProps, PicturesArePaintedOnceAndAgainAfterANewLand) {
  // The variant is (-x - y) & 3: cells (0, 0) and (2, 2) both give 0, while (1, 0) gives -1 & 3 =
  // 3. The bush shares cell (1, 0) with the third tree, so a different picture there must come
  // from its look.
  ui.frame([&] {
    make_plant_sprite(object("tree", 0, 0), 100, 300, nullptr, 0, 1);
    make_plant_sprite(object("tree", 2, 2), 200, 300, nullptr, 0, 1);   // (-x - y) & 3 alike
    make_plant_sprite(object("tree", 1, 0), 300, 300, nullptr, 0, 1);   // another variant
    make_plant_sprite(object("bush", 1, 0), 400, 300, nullptr, 0, 1);
    make_plant_sprite(object("brazier"), 500, 300, nullptr, 0, 1);      // unknown: the rock
    make_plant_sprite(object(""), 600, 300, nullptr, 0, 1);
  });
  std::vector<std::pair<int32_t, float>> first = sprites();
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first[0].first, first[1].first);
  EXPECT_NE(first[0].first, first[2].first);
  EXPECT_NE(first[2].first, first[3].first);
  EXPECT_EQ(first[4].first, rock_sprite(false));
  EXPECT_EQ(first[5].first, rock_sprite(false));
  // Counted after all six sprites exist, so a repaint in the next frame would show as a larger
  // count.
  const size_t made = recording().pictures.size();
  ui.frame([&] { make_plant_sprite(object("tree", 0, 0), 100, 300, nullptr, 0, 1); });
  EXPECT_EQ(recording().pictures.size(), made) << "painted once";
  EXPECT_EQ(sprites()[0].first, first[0].first);

  forget_stage_textures();
  ui.frame([&] { make_plant_sprite(object("tree", 0, 0), 100, 300, nullptr, 0, 1); });
  const PICTURE_ID again = sprites()[0].first;
  EXPECT_NE(again, first[0].first) << "painted again";
  // The recording still holds the earlier picture after the stage has forgotten it, so old and new
  // can be compared byte for byte: painting the same variant twice must give the same pixels.
  EXPECT_EQ(recording().pictures[(size_t)again].rgba, recording().pictures[(size_t)first[0].first].rgba);
}

TEST_F(StageProps, ATreeIsSeenThroughWhenAFighterStandsMostlyBehindIt) {
  // The tree at (200, 300): 34 x 42 pixels from (183, 261).
  struct CASE {
    const char* what;
    // The first cover spans x 190 to 210 and y 250 to 290, its feet above the tree's 300. It
    // shares 20 x 29 = 580 of its 800 pixels with the tree's rectangle, enough to fade it. The one
    // at 226 starts at x 216 and shares a single column, up to 217.
    PROP_COVER cover;
    // How many covers are passed. With 0 the pointer still leads to a figure that would fade the
    // tree, so the case shows that the count decides.
    size_t n;
    float alpha;
  } cases[] = {
      {"behind it", {200, 290, 20, 40, true}, 1, 0.45f},
      {"in front of it", {200, 310, 20, 40, true}, 1, 1},
      {"behind but dead", {200, 290, 20, 40, false}, 1, 1},
      {"behind but not drawn yet", {200, 290, 20, 0, true}, 1, 1},
      {"behind but drawn after it", {200, 290, 20, 40, true}, 0, 1},
      {"beside it, a sliver behind", {226, 290, 20, 40, true}, 1, 1},
  };
  for (const CASE& c : cases) {
    ui.frame([&] { make_plant_sprite(object("tree"), 200, 300, &c.cover, c.n, 1); });
    float r[4];
    ASSERT_TRUE(stage_prop_rect("o1", r));
    // The rectangle is left, top, width, height: 200 - 34 / 2 = 183, and 261 + 42 = 303 puts the
    // bottom edge 3 pixels below the given y.
    EXPECT_EQ(std::vector<float>(r, r + 4), std::vector<float>({183, 261, 34, 42})) << c.what;
    const std::vector<std::pair<int32_t, float>> drawn = sprites();
    ASSERT_EQ(drawn.size(), 1u) << c.what;
    EXPECT_FLOAT_EQ(drawn[0].second, c.alpha) << c.what;
    EXPECT_TRUE(ui.drew_colour(0x000000, 0.25f)) << "its shadow: " << c.what;
    // Without this, a rectangle left by the previous case could satisfy the lookup even if the
    // next frame recorded none.
    clear_stage_prop_rects();
  }
  float r[4];
  EXPECT_FALSE(stage_prop_rect("o1", r));
}

TEST_F(StageProps, HealthBarAndFire) {
  struct CASE {
    int pct;
    bool burning;
    uint32_t fill;  // 0: no bar
  } cases[] = {{100, false, 0}, {99, false, 0x4fd16a}, {40, false, 0xf0b43c}, {20, true, 0xe8473c}};
  for (const CASE& c : cases) {
    FIGHT_OBJECT o = object("stone");
    o.pct = c.pct;
    o.burning = c.burning;
    ui.frame([&] { make_plant_sprite(o, 200, 300, nullptr, 0, 1); });
    // This translucent dark colour is the bar's backing, expected exactly when there is a fill: at
    // 100 percent neither is drawn.
    EXPECT_EQ(ui.drew_colour(0x08060e, 0.6f), c.fill != 0) << c.pct;
    if (c.fill) {
      EXPECT_TRUE(ui.drew_colour(c.fill)) << c.pct;
    }
    // Flames are told apart by green channel and alpha, and counted in vertices, six a quad. The
    // tolerance of 0.002 is below one colour step, 1/255 or about 0.0039, so a neighbouring shade
    // does not count.
    int flames[2] = {0, 0};
    for (const FLAT_VERTEX& v : ui.vertices) {
      flames[0] += std::fabs(v.tint[1] - 0xbe / 255.0f) < 0.002f && std::fabs(v.see_through - 0.85f) < 0.002f;
      flames[1] += std::fabs(v.tint[1] - 0x5a / 255.0f) < 0.002f && std::fabs(v.see_through - 0.8f) < 0.002f;
    }
    EXPECT_EQ(flames[0], c.burning ? 2 * 6 : 0) << "two odd flames";
    EXPECT_EQ(flames[1], c.burning ? 3 * 6 : 0) << "three even flames";
  }
  // The bar's thickness: 1.5 units up to a width of 24, then 2.
  for (float width : {24.0f, 25.0f}) {
    ui.frame([&] { draw_stage_health_bar(100, 50, width, 1); });
    float top = 1e9f, bottom = -1e9f;
    for (const FLAT_VERTEX& v : ui.vertices) {
      // 0xd1 is the green channel of the healthy fill 0x4fd16a; the full alpha also excludes the
      // bar's backing at 0.6.
      if (std::fabs(v.tint[1] - 0xd1 / 255.0f) > 0.002f || v.see_through != 1) continue;
      // Turns clip space, where y runs from 1 at the top to -1 at the bottom, into pixels from the
      // top: 1 gives 0, 0 gives 360 and -1 gives 720.
      const float y = (1 - v.place[1]) / 2 * 720;
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    EXPECT_NEAR(bottom - top, width > 24 ? 2 : 1.5f, 0.01f) << width;
  }
}


TEST_F(StageProps, SpritesSplitAtTheWaterLineRingsAndGlow) {
  // A sink of 0.24 on a figure 100 pixels tall: the water line 24 pixels
  // above the feet; below it the rest shows under the feet, tinted and faint.
  const PICTURE_ID rock = rock_sprite(false);
  const float uv[4] = {0, 0, 1, 1};
  ui.frame([&] {
    draw_stage_sprite(rock, 100, 0, 50, 100, uv, colour_hex(0xffffff, 1), 0.24f, 100, 125, 100, 0, 0);
  });
  struct PART {
    float top, bottom, v0, v1, red, alpha;
  };
  std::vector<PART> parts;
  // Takes the whole vertex list as quads, which works because the frame draws nothing but this
  // sprite. Minimum and maximum make the result independent of the order of the corners.
  for (size_t i = 0; i + 6 <= ui.vertices.size(); i += 6) {
    float top = 1e9f, bottom = -1e9f, v0 = 1e9f, v1 = -1e9f;
    for (size_t k = i; k < i + 6; k++) {
      const float y = (1 - ui.vertices[k].place[1]) / 2 * 720;
      top = std::min(top, y), bottom = std::max(bottom, y);
      v0 = std::min(v0, ui.vertices[k].texture[1]), v1 = std::max(v1, ui.vertices[k].texture[1]);
    }
    parts.push_back({top, bottom, v0, v1, ui.vertices[i].tint[0], ui.vertices[i].see_through});
  }
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_NEAR(parts[0].top, 0, 1e-3);
  EXPECT_NEAR(parts[0].bottom, 76, 1e-3);
  // Both parts meet at v = 0.76, that is 1 - 0.24, so no row of the picture is lost or shown twice
  // at the cut.
  EXPECT_NEAR(parts[0].v1, 0.76f, 1e-5);
  EXPECT_FLOAT_EQ(parts[0].alpha, 1);
  // The lower part keeps its height of 24 but starts at 100 instead of 76, leaving a gap between
  // the two parts.
  EXPECT_NEAR(parts[1].top, 100, 1e-3);
  EXPECT_NEAR(parts[1].bottom, 124, 1e-3);
  EXPECT_NEAR(parts[1].v0, 0.76f, 1e-5);
  EXPECT_NEAR(parts[1].red, 0.55f, 1e-5);
  EXPECT_FLOAT_EQ(parts[1].alpha, 0.3f);

  // A ring is 24 quads; a glow dot two additive quads, none without size or alpha.
  ui.frame([&] { draw_ellipse_ring(100, 100, 20, 10, 2, colour_hex(0x5aaaff, 0.9f)); });
  EXPECT_EQ(ui.vertices.size(), 24u * 6);
  for (float radius : {10.0f, 0.0f}) {
    ui.frame([&] { draw_glow_dot(0xff0000, 50, 50, radius, 0.5f); });
    int additive = 0;
    // A batch's count is in vertices, so the two quads of a dot make 12; blend 1 marks the
    // additive batches.
    for (const DRAW_BATCH& b : ui.batches) additive += b.blend == 1 ? b.count : 0;
    EXPECT_EQ(additive, radius > 0 ? 12 : 0) << radius;
  }
}

}  // namespace
}  // namespace y3d::test
