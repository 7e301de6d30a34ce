// The fight stage's ground: cell kinds' colours and "ground2/" pictures
// from a small pack made by the pack maker, the picture variant and third
// each cell shows, negative positions included; and the terrain pass read
// back from the draw list as quads, whatever their order: tops, sides,
// culling and order, the interior underground, the glowing squares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "../world/pack_memory.h"
#include "base/outbox.h"
#include "fight/fight_rules.h"
#include "fight/fight_screen.h"
#include "fight/fight_stage.h"
#include "fight_fixture.h"
#include "stage_fixture.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

NAMED_PICTURE plain(const std::string& name, uint32_t w, uint32_t h, uint8_t shade) {
  NAMED_PICTURE p{name, w, h, std::vector<uint8_t>((size_t)w * h * 4, shade)};
  for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

// Three meadow pictures (the fourth name missing ends the list, a fifth
// after the gap is never reached), one lot picture, and a tiled picture that
// is no plain picture; opened anew for each test, whatever pack an earlier
// test of the process left open.
void open_ground_pack() {
  static PACK_MEMORY* memory = new PACK_MEMORY();
  ASSERT_TRUE(open_memory_pack(*memory, {plain("ground2/meadow_0", 30, 30, 10), plain("ground2/meadow_1", 30, 30, 20),
                                         plain("ground2/meadow_2", 30, 30, 30), plain("ground2/meadow_4", 30, 30, 40),
                                         plain("ground2/lot_0", 24, 24, 50), plain("ground2/sand_0", 600, 600, 60)}));
}

PICTURE_REF ref_of(const char* name) {
  PICTURE_REF ref{};
  EXPECT_EQ(picture_by_name(name, &ref), 1) << name;
  return ref;
}

TEST(StageTiles, LetterColoursAndPictureLists) {
  open_ground_pack();
  struct CASE {
    uint8_t letter;
    uint32_t colour;
    size_t pictures;
  } cases[] = {
      {'m', 0x6fae4a, 3}, {'M', 0x6fae4a, 3},   // upper case as lower case; the gap ends the list
      {'k', 0x8c8578, 1}, {'b', 0x7a6650, 1},   // two letters share "lot"
      {'j', 0x3f7e3a, 0}, {'x', 0xd9c48a, 0},   // no textures; a tiled picture is not plain
      {'r', 0xa3845a, 0},                       // "road" is not in the pack
      {0xFC, 0x6a1a1c, 0}, {0xB5, 0xe2ded2, 0}, // bytes above 0x7F as they are
      {'#', 0x6fae4a, 0}, {' ', 0x6fae4a, 0},   // unknown letters
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(tile_letter_colour(c.letter), c.colour) << (int)c.letter;
    EXPECT_EQ(tile_textures_for_letter(c.letter).size(), c.pictures) << (int)c.letter;
  }
  ASSERT_EQ(tile_textures_for_letter('m').size(), 3u);
  EXPECT_EQ(tile_textures_for_letter('m')[2].picture, ref_of("ground2/meadow_2").picture);
  EXPECT_EQ(std::memcmp(tile_textures_for_letter('b')[0].rect, ref_of("ground2/lot_0").rect, sizeof(float) * 4), 0);

  // The lists follow the open pack: another pack, or none, lists what it
  // holds, and the ground pack again lists its pictures anew.
  PACK_MEMORY other;
  ASSERT_TRUE(open_memory_pack(other, {plain("ground2/meadow_0", 8, 8, 70)}));
  ASSERT_EQ(tile_textures_for_letter('m').size(), 1u);
  EXPECT_EQ(tile_textures_for_letter('m')[0].picture, ref_of("ground2/meadow_0").picture);
  close_picture_pack();
  EXPECT_TRUE(tile_textures_for_letter('m').empty());
  open_ground_pack();
  EXPECT_EQ(tile_textures_for_letter('m').size(), 3u);
}

TEST(StageTiles, VariantAndThirdByPositionNegativeIncluded) {
  open_ground_pack();
  // Variants of three pictures from the hash of the 3 by 3 super-cell,
  // worked out by hand from the rule; the thirds from the position mod 3.
  struct CASE {
    int32_t a, b;
    int variant, third_a, third_b;
  } cases[] = {
      {0, 0, 0, 0, 0},        {2, 2, 0, 2, 2},          {3, 0, 0, 0, 0},
      {-1, 0, 1, 2, 0},       {-3, 0, 1, 0, 0},         {-4, -5, 2, 2, 1},
      {7, -1, 1, 1, 2},       {-100, 250, 2, 2, 1},     {INT32_MAX, INT32_MIN, 1, 1, 1},
      {INT32_MIN, 5, 0, 1, 2},
  };
  const char* names[3] = {"ground2/meadow_0", "ground2/meadow_1", "ground2/meadow_2"};
  for (const CASE& c : cases) {
    PICTURE_ID picture = -2;
    float rect[4];
    ASSERT_TRUE(tile_variant_rect('m', c.a, c.b, picture, rect)) << c.a << "," << c.b;
    const PICTURE_REF want = ref_of(names[c.variant]);
    EXPECT_EQ(picture, want.picture);
    const float w = want.rect[2] - want.rect[0], h = want.rect[3] - want.rect[1];
    EXPECT_FLOAT_EQ(rect[0], want.rect[0] + w * (float)c.third_a / 3) << c.a << "," << c.b;
    EXPECT_FLOAT_EQ(rect[2], want.rect[0] + w * (float)(c.third_a + 1) / 3) << c.a << "," << c.b;
    EXPECT_FLOAT_EQ(rect[1], want.rect[1] + h * (float)c.third_b / 3) << c.a << "," << c.b;
    EXPECT_FLOAT_EQ(rect[3], want.rect[1] + h * (float)(c.third_b + 1) / 3) << c.a << "," << c.b;
  }
  PICTURE_ID picture;
  float rect[4];
  EXPECT_FALSE(tile_variant_rect('j', 0, 0, picture, rect));
  EXPECT_FALSE(tile_variant_rect('#', -5, 7, picture, rect));
}

TEST(StageTiles, EachGroupOfNineCellsShowsOneWholePicture) {
  open_ground_pack();
  for (int32_t p : {-2, -1, 0, 5}) {
    for (int32_t q : {-1, 0, 3}) {
      PICTURE_ID first = -2;
      float area = 0, union_rect[4] = {1e9f, 1e9f, -1e9f, -1e9f};
      for (int32_t i = 0; i < 3; i++)
        for (int32_t j = 0; j < 3; j++) {
          PICTURE_ID picture;
          float r[4];
          ASSERT_TRUE(tile_variant_rect('m', 3 * p + i, 3 * q + j, picture, r));
          if (first == -2) first = picture;
          EXPECT_EQ(picture, first) << p << "," << q;
          area += (r[2] - r[0]) * (r[3] - r[1]);
          union_rect[0] = std::min(union_rect[0], r[0]), union_rect[1] = std::min(union_rect[1], r[1]);
          union_rect[2] = std::max(union_rect[2], r[2]), union_rect[3] = std::max(union_rect[3], r[3]);
        }
      EXPECT_NEAR(area, (union_rect[2] - union_rect[0]) * (union_rect[3] - union_rect[1]), 1e-7) << p << "," << q;
    }
  }
}

}  // namespace

// ---- The terrain pass ----

// A flat top's colour: each channel x (0.94 + 0.012 ((5 dx ^ -v) & 7)).
uint32_t jittered(uint32_t colour, int32_t dx, int32_t v) {
  const float j = 0.94f + 0.012f * (float)(((5 * dx) ^ -v) & 7);
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) out |= (uint32_t)std::min(std::lround((float)((colour >> shift) & 255) * j), 255L) << shift;
  return out;
}

class StageTerrain : public test::FightTest {
 protected:
  h::UI_HARNESS ui{1280, 720};
  double now = 100;
  void SetUp() override {
    FightTest::SetUp();
    open_ground_pack();
    reset_world_store();
    stage_view() = STAGE_VIEW();
  }
  void TearDown() override {
    reset_world_store();
    FightTest::TearDown();
  }
  // Me at the centre (100, 200) and a foe two columns east, or west.
  void fight(bool foe_west = false, const std::string& you = "{\"id\":\"me\"}") {
    ASSERT_TRUE(test::offer(test::snapshot(test::fighter("me", 1, 100, 200) + "," +
                                               test::fighter("f", 2, foe_west ? 98 : 102, 200),
                                           you),
                            now));
  }
  std::vector<test::QUAD> stage_frame() {
    bool drawn = false;
    ui.frame([&] { drawn = draw_fight_stage(now, 0, 0); });
    EXPECT_TRUE(drawn);
    return test::drawn_quads(ui);
  }
};

TEST_F(StageTerrain, TopsInTheLettersColourWithJitterOrAPictureThird) {
  // 'j' has no pictures; 'm' has three in the pack; '#' is no letter; the
  // border cell west is water. Jitter j = 0.94 + 0.012 ((5 dx ^ -v) & 7).
  test::send_stage_view(2, 100, 200, 'j', 'h', {{1, 0, 'm', 0}, {-1, 0, '#', 0}, {-2, 0, 'o', 0}});
  fight();
  const std::vector<test::QUAD> quads = stage_frame();
  struct CASE {
    int dx, v;
    uint32_t rgb;
  } cases[] = {
      {0, 0, 0x3b7637},   // 0x3f7e3a x 0.94
      {0, -1, 0x3c7837},  // x 0.952
      {1, 1, 0x3d7938},   // x 0.964
      {-1, 0, 0x6caa48},  // unknown: 0x6fae4a x 0.976
      {-3, 0, 0x3c79bb},  // beyond the area: the water border, x 0.952
      {5, 0, 0x3c7837},   // beyond: the 'j' border, x 0.952
  };
  for (const CASE& c : cases) {
    float p[2];
    test::device_point((float)c.dx, (float)c.v, 0, p);
    ASSERT_TRUE(p[0] > 0 && p[0] < 1280 && p[1] > 0 && p[1] < 720) << "on the screen: " << c.dx << "," << c.v;
    const std::vector<test::QUAD> on = test::quads_on(quads, (float)c.dx, (float)c.v, 0);
    ASSERT_EQ(on.size(), 1u) << c.dx << "," << c.v;
    EXPECT_EQ(on[0].rgb, c.rgb) << c.dx << "," << c.v;
    EXPECT_FLOAT_EQ(on[0].alpha, 1);
  }
  // The meadow cell at world (101, 200): grey 255 x 1.0 over the third
  // (101 mod 3, -200 mod 3) = (2, 1) of variant 2.
  const std::vector<test::QUAD> on = test::quads_on(quads, 1, 0, 0);
  ASSERT_EQ(on.size(), 1u);
  const PICTURE_REF ref = ref_of("ground2/meadow_2");
  EXPECT_EQ(on[0].rgb, 0xffffffu);
  EXPECT_EQ(on[0].picture, ref.picture);
  const float w = ref.rect[2] - ref.rect[0], h = ref.rect[3] - ref.rect[1];
  // Corners D, A, B, C: (-0.5, -0.5) takes the third's left and top.
  const float want_u[4] = {ref.rect[0] + w * 2 / 3, ref.rect[0] + w, ref.rect[0] + w, ref.rect[0] + w * 2 / 3};
  const float want_v[4] = {ref.rect[1] + h / 3, ref.rect[1] + h / 3, ref.rect[1] + h * 2 / 3, ref.rect[1] + h * 2 / 3};
  for (int c = 0; c < 4; c++) {
    EXPECT_NEAR(on[0].u[c], want_u[c], 1e-6) << c;
    EXPECT_NEAR(on[0].v[c], want_v[c], 1e-6) << c;
  }
  // The top's four edges get black outlines, alpha 0.18, half a stage pixel wide.
  const float edges[4][2] = {{0, -0.5f}, {0.5f, 0}, {0, 0.5f}, {-0.5f, 0}};
  for (const auto& e : edges) {
    // The neighbour's outline of the same edge lies there too.
    const std::vector<test::QUAD> at = test::quads_on(quads, e[0], e[1], 0);
    ASSERT_EQ(at.size(), 2u) << e[0] << "," << e[1];
    for (const test::QUAD& q : at) {
      EXPECT_EQ(q.rgb, 0u);
      EXPECT_NEAR(q.alpha, 0.18f, 1e-6);
      const float wide = std::hypot(q.x[0] - q.x[3], q.y[0] - q.y[3]);
      EXPECT_NEAR(wide, 0.5f * stage_view().zoom * stage_view().pixel_scale, 1e-3) << e[0] << "," << e[1];
    }
  }
}

// The side quad hanging from the top edge P0-P1 of cell (dx, v) at height h
// by `drop` stage pixels; null when none was drawn.
const test::QUAD* side_under(const std::vector<test::QUAD>& quads, const float p0[2], const float p1[2], float h,
                             float drop) {
  float a[2], b[2];
  test::device_point(p0[0], p0[1], h, a);
  test::device_point(p1[0], p1[1], h, b);
  const float down = drop * stage_view().zoom * stage_view().pixel_scale;
  const float want[4][2] = {{a[0], a[1]}, {b[0], b[1]}, {b[0], b[1] + down}, {a[0], a[1] + down}};
  for (const test::QUAD& q : quads) {
    bool all = true;
    for (int c = 0; c < 4 && all; c++)
      all = std::fabs(q.x[c] - want[c][0]) < 0.01f && std::fabs(q.y[c] - want[c][1]) < 0.01f;
    if (all) return &q;
  }
  return nullptr;
}

TEST_F(StageTerrain, OnlySidesFacingTheViewerShadedByTheirFacing) {
  // The centre cell stands at height 2 over flat ground: its sides run
  // 2 x 0.32 T + max(0.6 x 0.32 T, 3) down to the lowest level, 0.
  struct CASE {
    bool foe_west;       // quarter turn 1 instead of 0
    int side;            // 0 D-A, 1 A-B, 2 B-C, 3 C-D
    uint32_t rgb;        // 0: not drawn
  } cases[] = {
      // Turn 0: A-B faces (1, 0), lit: shade (0.58 - 0.09 x 0.7071) x 0.94;
      // B-C faces (0, 1): (0.58 + 0.09 x 0.7071) x 0.94.
      {false, 0, 0}, {false, 1, 0x1f3d1c}, {false, 2, 0x264c23}, {false, 3, 0},
      // Turn 1: D-A turns to (1, 0) and A-B to (0, 1).
      {true, 0, 0x1f3d1c}, {true, 1, 0x264c23}, {true, 2, 0}, {true, 3, 0},
  };
  test::send_stage_view(3, 100, 200, 'j', 'h', {{0, 0, 0, 'j'}});
  const float corners[5][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}};
  for (const CASE& c : cases) {
    fight(c.foe_west);
    const std::vector<test::QUAD> quads = stage_frame();
    const float hs = stage_view().height_step;
    const test::QUAD* q = side_under(quads, corners[c.side], corners[c.side + 1], 2, 2 * hs + std::max(0.6f * hs, 3.0f));
    if (!c.rgb) {
      EXPECT_EQ(q, nullptr) << c.foe_west << " side " << c.side;
      continue;
    }
    ASSERT_NE(q, nullptr) << c.foe_west << " side " << c.side;
    EXPECT_EQ(q->rgb, c.rgb) << c.foe_west << " side " << c.side;
    EXPECT_FLOAT_EQ(q->alpha, 1);
  }
}

TEST_F(StageTerrain, CellsCoverTheScreenBackToFrontAndNoneFarOffIt) {
  test::send_stage_view(3, 100, 200, 'j', 'h');
  fight();
  const std::vector<test::QUAD> quads = stage_frame();
  const STAGE_VIEW& s = stage_view();
  // Tops of flat ground: the opaque quads one tile wide.
  const float scale = s.zoom * s.pixel_scale, tile = s.tile_w * scale;
  std::vector<const test::QUAD*> tops;
  for (const test::QUAD& q : quads) {
    const float wide = std::max({q.x[0], q.x[1], q.x[2], q.x[3]}) - std::min({q.x[0], q.x[1], q.x[2], q.x[3]});
    if (q.alpha != 1 || q.rgb == 0 || std::fabs(wide - tile) > 0.5f) continue;
    tops.push_back(&q);
  }
  ASSERT_GT(tops.size(), 30u);
  // Back to front: on flat ground a nearer cell lies lower on the screen.
  for (size_t i = 1; i < tops.size(); i++) EXPECT_GE(tops[i]->cy() + 0.01f, tops[i - 1]->cy()) << i;
  // Culled to the screen, widened by a tile across and by half a tile and
  // twelve height steps up and down.
  const float margin_x = tile + 1, margin_y = (s.tile_w / 2 + 12 * s.height_step) * scale + 1;
  for (const test::QUAD* q : tops) {
    EXPECT_GT(q->cx(), -margin_x - tile);
    EXPECT_LT(q->cx(), 1280 + margin_x + tile);
    EXPECT_GT(q->cy(), -margin_y - tile);
    EXPECT_LT(q->cy(), 720 + margin_y + tile);
  }
  // And nothing is missing: every point of the screen is on some block.
  for (float y = 4; y < 720; y += 23)
    for (float x = 4; x < 1280; x += 31) {
      bool covered = false;
      for (const test::QUAD* q : tops) covered = covered || q->holds(x, y);
      EXPECT_TRUE(covered) << x << "," << y;
    }
}

TEST_F(StageTerrain, UndergroundOnlyTheInteriorWithRaisedRockWhereRockRoofsIt) {
  // A 3 by 3 room around the centre (interior cells are (dx, dy), dy
  // towards larger y, so v = -dy). Blocks one level up roof cells, except
  // ladders, water and half blocks. Turn 0 looks from (+1, +1) in (dx, v).
  const std::string more =
      R"(,"underground":true,"interior":[[-1,-1],[0,-1],[1,-1],[-1,0],[0,0],[1,0],[-1,1],[0,1],[1,1]],)"
      R"("kinds":["rock","ladder","water","stone:half"],)"
      R"("blocks":[[1,1,1,0],[-1,-1,1,0],[0,-1,1,0],[0,1,1,1],[-1,1,1,2],[1,0,1,3],[-1,0,2,0]])";
  test::send_stage_view(3, 100, 200, 'j', 'h', {}, more, 10);
  fight();
  const std::vector<test::QUAD> quads = stage_frame();
  EXPECT_TRUE(ui.drew_colour(0x030606)) << "the background underground";
  struct CASE {
    const char* what;
    int dx, dy;
    float raise;  // -1: nothing drawn; 0: ground
  } cases[] = {
      {"rock, open floor (1, 0) towards the viewer", 1, 1, 2.4f},
      {"rock beside rock, nothing open towards the viewer", -1, -1, 0.35f},
      {"rock, the open floor (1, -1) towards the viewer", 0, -1, 2.4f},
      {"a ladder above roofs nothing", 0, 1, 0},
      {"water above roofs nothing", -1, 1, 0},
      {"a half block above roofs nothing", 1, 0, 0},
      {"a block two levels up roofs nothing", -1, 0, 0},
      {"open floor", 0, 0, 0},
      {"outside the interior", 2, 0, -1},
      {"outside the interior", 0, 2, -1},
  };
  for (const CASE& c : cases) {
    const float v = (float)-c.dy;
    if (c.raise < 0) {
      EXPECT_TRUE(test::quads_on(quads, (float)c.dx, v, 0).empty()) << c.what;
      continue;
    }
    const std::vector<test::QUAD> on = test::quads_on(quads, (float)c.dx, v, c.raise);
    ASSERT_EQ(on.size(), 1u) << c.what;
    EXPECT_EQ(on[0].rgb, c.raise > 0 ? 0x4e372eu : jittered(0x3f7e3a, c.dx, (int)v)) << c.what;
    if (c.raise > 0) {
      // Its sides fall (raise + 0.6) height steps, darker where lit.
      const float hs = stage_view().height_step;
      const float ab[2][2] = {{(float)c.dx + 0.5f, v - 0.5f}, {(float)c.dx + 0.5f, v + 0.5f}};
      const test::QUAD* side = side_under(quads, ab[0], ab[1], c.raise, (c.raise + 0.6f) * hs);
      ASSERT_NE(side, nullptr) << c.what;
      EXPECT_EQ(side->rgb, 0x291d18u) << "(74, 52, 44) x 0.55: " << c.what;
    }
  }
}

TEST_F(StageTerrain, ReachableSquaresGlowAndAClickOnOneStrides) {
  test::send_stage_view(4, 100, 200, 'j', 'h');
  const std::string you = R"({"id":"me","my_turn":true,"move":2,"reach":["100,200","101,200","100,201","99,199"]})";
  fight(false, you);
  battle().menu_mode = 6;
  // Not yet: the choice pause holds the glow back.
  std::vector<test::QUAD> quads = stage_frame();
  EXPECT_EQ(stage_square_count(), 0);
  now += 4;
  battle().last_frame_time = now;
  quads = stage_frame();
  const float glow = 0.28f + 0.12f * (float)std::sin(now * 1000 / 260);
  struct CASE {
    int x, y;
    bool glows;
  } cases[] = {{101, 200, true}, {100, 201, true}, {99, 199, true}, {100, 200, false}, {102, 200, false}};
  for (const CASE& c : cases) {
    const float dx = (float)(c.x - 100), v = (float)(200 - c.y);
    bool lit = false;
    for (const test::QUAD& q : test::quads_on(quads, dx, v, 0))
      lit = lit || (q.rgb == 0xffd66e && std::fabs(q.alpha - glow) < 1e-4f);
    EXPECT_EQ(lit, c.glows) << c.x << "," << c.y;
  }
  // The squares in drawing order, each boxed around its cell.
  ASSERT_EQ(stage_square_count(), 3);
  int32_t x, y;
  float box[4];
  for (int32_t i = 0; i < 3; i++) {
    ASSERT_TRUE(stage_square(i, x, y, box));
    float p[2];
    test::device_point((float)(x - 100), (float)(200 - y), 0, p);
    EXPECT_NEAR(box[0] + box[2] / 2, p[0], 0.01f) << x << "," << y;
    EXPECT_NEAR(box[1] + box[3] / 2, p[1], 0.01f) << x << "," << y;
    EXPECT_NEAR(box[2], stage_view().tile_w * stage_view().zoom * stage_view().pixel_scale, 0.01f);
  }
  EXPECT_FALSE(stage_square(3, x, y, box));
  EXPECT_FALSE(stage_square(-1, x, y, box));

  // Through the fight screen, the square one east is a button that strides.
  ASSERT_TRUE(ui.use_built_fonts());
  set_fight_bar_shown(false);
  for (std::string text; pop_outbox(text);) {
  }
  for (int i = 0; i < 2; i++) ui.frame([&] { fight_screen(now += 0.016); });
  h::click_named("1 east, 0 north");
  for (int i = 0; i < 3; i++) ui.frame([&] { fight_screen(now += 0.016); });
  std::vector<std::string> sent;
  for (std::string text; pop_outbox(text);) sent.push_back(text);
  EXPECT_EQ(sent, std::vector<std::string>({R"({"t":"cmd","text":"stride 1 0"})"}));
}
