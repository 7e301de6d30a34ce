// The fighters on the stage through the recording back end, over a small
// pack made by the pack maker: feet anchors, spreading, facing, water,
// creature crops and sizes, player sheets and their fallbacks, deaths,
// lunges and hits on a fake clock; then the sparks of a fallen foe and the
// speech bubbles of acts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../ui/ui_harness.h"
#include "../world/pack_memory.h"
#include "base/settings.h"
#include "fight/fight_stage.h"
#include "fight/stage_props.h"
#include "fight/stage_sparks.h"
#include "fight_fixture.h"
#include "stage_fixture.h"
#include "world/picture_pack.h"

namespace y3d::test {
namespace {

namespace h = y3d::harness;

// A picture of one colour, opaque.
NAMED_PICTURE filled(const std::string& name, uint32_t w, uint32_t hgt, uint32_t rgb) {
  NAMED_PICTURE p{name, w, hgt, std::vector<uint8_t>((size_t)w * hgt * 4, 255)};
  for (size_t i = 0; i < p.rgba.size(); i += 4)
    p.rgba[i] = (uint8_t)(rgb >> 16), p.rgba[i + 1] = (uint8_t)(rgb >> 8), p.rgba[i + 2] = (uint8_t)rgb;
  return p;
}

// A sheet of 6 columns and 5 rows of b-pixel frames.
NAMED_PICTURE sheet(const std::string& name, uint32_t b, uint32_t rgb) { return filled(name, 6 * b, 5 * b, rgb); }

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

PACK_MEMORY& figure_pack() {
  static PACK_MEMORY* memory = new PACK_MEMORY();
  return *memory;
}

void open_figure_pack() {
  PACK_MEMORY& m = figure_pack();
  if (m.bytes.empty()) {
    const std::vector<NAMED_PICTURE> pictures = {
        filled("creatures2/wolf", 40, 20, 0x808080),
        filled("creatures2/boxed", 64, 64, 0x406080),
        filled("creatures2/flat", 16, 0, 0x000000),
        payload_picture("data/boxes", bytes("decor/wolf 1 2 3 4\n"
                                            "creatures2/boxed 16 8 32 48\n"
                                            "creatures2/wolf 1 2\n"
                                            "creatures2/nospace\n")),
        sheet("players/humans_neutral/sheet", 32, 0x203040),
        sheet("players/elves_neutral/sheet", 128, 0x304050),
        sheet("players/dark_elves_female/sheet", 128, 0x405060),
        sheet("players/giants_neutral/sheet", 256, 0x506070),
    };
    m.bytes = write_picture_pack(lay_out_pictures(pictures, 2048, 1, 2048)).bytes;
  }
  forget_page_pictures();
  ASSERT_TRUE(open_picture_pack(read_pack_memory, &m));
}

PICTURE_REF ref_of(const char* name) {
  PICTURE_REF ref{};
  EXPECT_EQ(picture_by_name(name, &ref), 1) << name;
  return ref;
}

bool near(float a, float b, float within = 0.01f) { return std::fabs(a - b) <= within; }

class StageFigures : public FightTest {
 protected:
  h::UI_HARNESS ui{1280, 720};
  double now = 100;
  void SetUp() override {
    FightTest::SetUp();
    open_figure_pack();
    reset_world_store();
    stage_view() = STAGE_VIEW();
    forget_stage_textures();
    send_stage_view(6, 100, 200, 'm', 'h', {{3, 0, 'o', 0}});
  }
  void TearDown() override {
    close_picture_pack();
    reset_world_store();
    FightTest::TearDown();
  }
  void fight(const std::string& fighters, const std::string& you = "{\"id\":\"me\"}") {
    ASSERT_TRUE(offer(snapshot(fighters, you), now));
  }
  std::vector<QUAD> frame() {
    bool drawn = false;
    // No time passes for the camera: it keeps its first place.
    stage_view().last_frame = now;
    ui.frame([&] { drawn = draw_fight_stage(now, 0, 0); });
    EXPECT_TRUE(drawn);
    return drawn_quads(ui);
  }
  // Frames with the pack's turn between them, as the program runs them,
  // until a frame reads every picture it asks for: the boxes' page is
  // unpacked apart when a look-up took the frame's share before it.
  std::vector<QUAD> frames_until_read() {
    for (int i = 0; i < 5000; i++) {
      const uint32_t put_off = pixel_reads_put_off();
      std::vector<QUAD> quads = frame();
      if (pixel_reads_put_off() == put_off && picture_pack_work().waiting == 0) return quads;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      picture_pack_frame();
    }
    ADD_FAILURE() << "a picture's page never came";
    return {};
  }
  static const FIGURE_ANCHOR* anchor(const std::string& id) {
    for (const FIGURE_ANCHOR& a : stage_anchors())
      if (a.id == id) return &a;
    return nullptr;
  }
  static std::vector<QUAD> from_picture(const std::vector<QUAD>& quads, const PICTURE_REF& ref) {
    return quads_from_picture(quads, ref.picture, ref.rect);
  }
  static size_t count_rgb(const std::vector<QUAD>& quads, uint32_t rgb) {
    return (size_t)std::count_if(quads.begin(), quads.end(), [&](const QUAD& q) { return q.rgb == rgb; });
  }
  static float left_of(const QUAD& q) { return std::min({q.x[0], q.x[1], q.x[2], q.x[3]}); }
  static float right_of(const QUAD& q) { return std::max({q.x[0], q.x[1], q.x[2], q.x[3]}); }
  static float top_of(const QUAD& q) { return std::min({q.y[0], q.y[1], q.y[2], q.y[3]}); }
  static float bottom_of(const QUAD& q) { return std::max({q.y[0], q.y[1], q.y[2], q.y[3]}); }
};

TEST_F(StageFigures, FeetAnchorsFacingAndTheHalfSquareOfABigFootprint) {
  fight(fighter("me", 1, 100, 200, "\"face\":\"w\"") + "," + fighter("wolf#1", 2, 102, 201, "\"mob\":true,\"face\":\"w\"") +
        "," + fighter("wolf#2", 2, 101, 197, "\"mob\":true,\"fp\":2,\"face\":\"e\"") + "," +
        fighter("p2", 1, 99, 198, "\"face\":\"nw\"") + "," +
        fighter("wolf#3", 2, 102, 202, "\"mob\":true,\"face\":\"se\""));
  frame();
  const STAGE_VIEW& s = stage_view();
  // The foes stand east of me, so the stage keeps its angle: east is right.
  ASSERT_EQ(stage_compass_side(0), 1);
  struct CASE {
    const char* id;
    float dx, v;
    bool right;
  } cases[] = {
      {"me", 0, 0, false},             // faces west: left
      {"wolf#1", 2, -1, false},        // faces west
      {"wolf#2", 1.5f, 2.5f, true},    // footprint 2: half a square further, faces east
      {"p2", -1, 2, true},             // north-west is straight up the screen: my side faces right
      {"wolf#3", 2, -2, false},        // south-east straight down: the other side faces left
  };
  for (const CASE& c : cases) {
    const FIGURE_ANCHOR* a = anchor(c.id);
    ASSERT_NE(a, nullptr) << c.id;
    float want[2];
    device_point(c.dx, c.v, 0, want);
    EXPECT_NEAR(a->x, want[0], 0.01f) << c.id;
    EXPECT_NEAR(a->y, want[1], 0.01f) << c.id;
    EXPECT_EQ(a->faces_right, c.right) << c.id;
    EXPECT_GT(a->height, 0) << c.id;
  }
  EXPECT_FLOAT_EQ(anchor("wolf#1")->scale, s.tile_w * s.zoom * s.pixel_scale / 20 / 3);
  EXPECT_FLOAT_EQ(anchor("me")->scale, s.tile_w * s.zoom * s.pixel_scale / 14 / 3);
  // Drawn back to front.
  for (size_t i = 1; i < stage_anchors().size(); i++) EXPECT_LE(stage_anchors()[i - 1].y, stage_anchors()[i].y);
  // The anchor queries give the feet, the top and the bar; by name the same.
  STAGE_ANCHOR out, by_name;
  FIGHTER wolf;
  wolf.id = "wolf#1";
  ASSERT_TRUE(stage_fighter_anchor(wolf, out));
  ASSERT_TRUE(stage_fighter_anchor_by_name("wolf#1", by_name));
  EXPECT_FLOAT_EQ(out.foot, anchor("wolf#1")->y);
  EXPECT_FLOAT_EQ(out.top, anchor("wolf#1")->y - anchor("wolf#1")->height);
  EXPECT_FLOAT_EQ(out.icon_line, anchor("wolf#1")->bar_top);
  EXPECT_FLOAT_EQ(out.scale, s.pixel_scale);
  EXPECT_FLOAT_EQ(by_name.x, out.x);
  wolf.id = "nobody";
  EXPECT_FALSE(stage_fighter_anchor(wolf, out));
  // Where the stage is not built, nothing is anchored.
  stage_view().built = 0;
  EXPECT_FALSE(stage_fighter_anchor_by_name("me", out));
}

// A hostile world's battle: fighters and an object at the ends of the 32-bit
// range, around a view centred on (40, -20). Each stands at its offset from
// the centre, wrapped to 32 bits as the world store wraps the world's
// offsets; none of it may overflow.
TEST_F(StageFigures, PlacesAtTheEndsOfTheRangeStandAtTheirOffsets) {
  send_stage_view(6, 40, -20);
  const struct CASE {
    int x, y;
    double dx, v;  // the offset from the centre, v growing southward
  } cases[] = {
      {40, INT32_MIN, 0, 2147483628.0},
      {INT32_MAX, -20, 2147483607.0, 0},
      {INT32_MIN, INT32_MAX, 2147483608.0, 2147483629.0},
      {INT32_MIN, INT32_MIN, 2147483608.0, 2147483628.0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const std::string xy = std::to_string(c.x) + ",\"y\":" + std::to_string(c.y);
    ASSERT_TRUE(offer(snapshot(fighter("me", 1, 40, -20) + "," + fighter("far", 2, c.x, c.y), "{\"id\":\"me\"}",
                               "\"objects\":[{\"id\":\"o1\",\"x\":" + xy + "}]"),
                      now));
    frame();
    const FIGURE_ANCHOR* a = anchor("far");
    ASSERT_NE(a, nullptr);
    float want[2];
    device_point((float)c.dx, (float)c.v, 0, want);
    EXPECT_NEAR(a->x, want[0], 1e-5 * std::fabs(want[0]) + 0.01);
    EXPECT_NEAR(a->y, want[1], 1e-5 * std::fabs(want[1]) + 0.01);
    float rect[4];
    ASSERT_TRUE(stage_prop_rect("o1", rect));
    EXPECT_NEAR(rect[0] + rect[2] / 2, want[0], 1e-5 * std::fabs(want[0]) + 1);
  }
}

TEST_F(StageFigures, TwoLivingFightersOnOneSpotStepApartButTheDeadDoNot) {
  // Two pairs of fighters each on one square: the living pair spreads, the
  // pair of a living and a dead fighter stays put.
  fight(fighter("me", 1, 100, 200) + "," + fighter("p2", 1, 100, 200) + "," + fighter("wolf#1", 2, 103, 201, "\"mob\":true") +
        "," + fighter("wolf#2", 2, 103, 201, "\"mob\":true,\"alive\":false"));
  frame();
  float centre[2], east[2];
  device_point(0, 0, 0, centre);
  device_point(3, -1, 0, east);
  const FIGURE_ANCHOR *me = anchor("me"), *p2 = anchor("p2");
  ASSERT_TRUE(me && p2);
  const float a = me->scale, push = std::min(a * 22 * 0.45f, a * 22 * 0.8f / 2);
  // Same side, same spot: the first goes left, the second right; the second
  // pass finds them far enough apart.
  EXPECT_NEAR(me->x, centre[0] + push, 0.01f);
  EXPECT_NEAR(p2->x, centre[0] - push, 0.01f);
  EXPECT_NEAR(me->x - p2->x, 2 * push, 0.01f);
  EXPECT_NEAR(anchor("wolf#1")->x, east[0], 0.01f);
  EXPECT_NEAR(anchor("wolf#2")->x, east[0], 0.01f);
}

TEST_F(StageFigures, CreatureCroppedToItsBoxOrSizedWhole) {
  fight(fighter("me", 1, 100, 200) + "," + fighter("wolf#1", 2, 102, 200, "\"mob\":true,\"face\":\"e\"") + "," +
        fighter("boxed#1", 2, 102, 202, "\"mob\":true,\"face\":\"w\"") + "," +
        fighter("flat#1", 2, 101, 202, "\"mob\":true"));
  const std::vector<QUAD> quads = frames_until_read();
  const STAGE_VIEW& s = stage_view();
  const float k = s.pixel_scale;

  // No box: s / 0.8 of the picture's long side, the anchor counts s.
  const PICTURE_REF wolf = ref_of("creatures2/wolf");
  const FIGURE_ANCHOR* w = anchor("wolf#1");
  const float sw = std::round(w->scale * 2.0f * 0.5f * 22 * 1.3f);
  std::vector<QUAD> sprite = from_picture(quads, wolf);
  ASSERT_EQ(sprite.size(), 1u);
  EXPECT_NEAR(right_of(sprite[0]) - left_of(sprite[0]), sw / 0.8f, 0.01f);
  EXPECT_NEAR(bottom_of(sprite[0]) - top_of(sprite[0]), sw / 0.8f / 2, 0.01f);
  EXPECT_NEAR(top_of(sprite[0]), std::round(3 * k + w->y - 0.93f * sw / 0.8f / 2), 0.01f);
  EXPECT_FLOAT_EQ(w->width, sw);
  EXPECT_FLOAT_EQ(w->height, sw);
  // Facing right: the picture as it is.
  EXPECT_FLOAT_EQ(sprite[0].u[0], wolf.rect[0]);

  // A box of 32 by 48 at (16, 8): the drawn size keeps its shape, the
  // texture is that part, mirrored for a creature facing left.
  const PICTURE_REF boxed = ref_of("creatures2/boxed");
  const FIGURE_ANCHOR* b = anchor("boxed#1");
  const float sb = std::round(b->scale * 2.0f * 0.5f * 22 * 1.3f);
  sprite = from_picture(quads, boxed);
  ASSERT_EQ(sprite.size(), 1u);
  const QUAD& q = sprite[0];
  EXPECT_NEAR(right_of(q) - left_of(q), std::round(sb * 32 / 48), 0.01f);
  EXPECT_NEAR(bottom_of(q) - top_of(q), sb, 0.01f);
  EXPECT_NEAR(bottom_of(q), 3 * k + std::round(b->y), 1.01f);
  const float du = (boxed.rect[2] - boxed.rect[0]) / 64, dv = (boxed.rect[3] - boxed.rect[1]) / 64;
  EXPECT_NEAR(q.u[0], boxed.rect[0] + 48 * du, 1e-5f);  // mirrored: the left corner shows the box's right
  EXPECT_NEAR(q.u[1], boxed.rect[0] + 16 * du, 1e-5f);
  EXPECT_NEAR(q.v[0], boxed.rect[1] + 8 * dv, 1e-5f);
  EXPECT_NEAR(q.v[2], boxed.rect[1] + 56 * dv, 1e-5f);
  EXPECT_FLOAT_EQ(b->width, std::round(sb * 32 / 48));
  EXPECT_FLOAT_EQ(b->height, sb);

  // A picture of height 0 draws no sprite, but its rings and shadow stand.
  EXPECT_EQ(anchor("flat#1")->height, 0);
  STAGE_ANCHOR out;
  EXPECT_FALSE(stage_fighter_anchor_by_name("flat#1", out));
  EXPECT_EQ(count_rgb(quads, 0xff5446), 3u * 24);
}

TEST_F(StageFigures, PlayerSheetsFallBackAndFramesFollowTheFacing) {
  // Persons in view: elves with no sheet of their gender, dark elves with
  // one, a person of a people with no sheet at all.
  const std::string others =
      R"({"t":"mini","vseq":2,"at":[100,200,0],"others":[)"
      R"({"name":"Ela","people":"Elves","dx":0,"dy":0,"app":{"gender":"female"}},)"
      R"({"name":"Dara","people":"Dark Elves","dx":0,"dy":0,"app":{"gender":"female"}},)"
      R"({"name":"Orm","people":"Orcs","dx":0,"dy":0}]})";
  apply_folk(parsed(others));
  ASSERT_EQ(other_persons().size(), 3u);
  fight(fighter("me", 1, 100, 200, "\"face\":\"e\"") + "," + fighter("Ela", 1, 99, 198, "\"face\":\"w\"") + "," +
        fighter("Dara", 1, 97, 198, "\"face\":\"e\"") + "," + fighter("Orm", 1, 97, 202, "\"face\":\"e\"") + "," +
        fighter("wolf#1", 2, 103, 200, "\"mob\":true"));
  const std::vector<QUAD> quads = frame();
  struct CASE {
    const char* id;
    const char* sheet;
    int b;
  } cases[] = {
      {"me", "players/humans_neutral/sheet", 32},       // no people of my own: the last fallback
      {"Ela", "players/elves_neutral/sheet", 128},      // no elves_female: the people's neutral sheet
      {"Dara", "players/dark_elves_female/sheet", 128}, // spaces made "_", lower case
      {"Orm", "players/humans_neutral/sheet", 32},
  };
  for (const CASE& c : cases) {
    const FIGURE_ANCHOR* a = anchor(c.id);
    ASSERT_NE(a, nullptr) << c.id;
    const PICTURE_REF whole = ref_of(c.sheet);
    const int index = a->faces_right ? 24 : 8;
    const float fw = (whole.rect[2] - whole.rect[0]) / 6, fh = (whole.rect[3] - whole.rect[1]) / 5;
    std::vector<QUAD> sprite = from_picture(quads, whole);
    // Several fighters may share a sheet: take the one at this anchor.
    sprite.erase(std::remove_if(sprite.begin(), sprite.end(),
                                [&](const QUAD& q) { return !near(q.cx(), std::round(a->x - a->width / 2) + a->width / 2, 1); }),
                 sprite.end());
    ASSERT_EQ(sprite.size(), 1u) << c.id;
    EXPECT_NEAR(sprite[0].u[0], whole.rect[0] + fw * (float)(index % 6), 1e-5f) << c.id;
    EXPECT_NEAR(sprite[0].v[0], whole.rect[1] + fh * (float)(index / 6), 1e-5f) << c.id;
    const float units = c.b % 128 == 0 ? 40 : (float)c.b * 40 / 128;
    const float d = units * a->scale * 0.5f;
    EXPECT_NEAR(right_of(sprite[0]) - left_of(sprite[0]), d, 0.01f) << c.id;
    EXPECT_NEAR(bottom_of(sprite[0]), a->y + std::round(0.143f * d), 1.01f) << c.id;
    EXPECT_FLOAT_EQ(a->height, d - std::round(0.143f * d)) << c.id;
  }
  EXPECT_TRUE(anchor("Ela")->faces_right == false);
}

TEST_F(StageFigures, FramesOf256PixelsAreSizedLikeFramesOf128) {
  const std::string others =
      R"({"t":"mini","vseq":2,"at":[100,200,0],"others":[{"name":"Ela","people":"elves","dx":0,"dy":0},)"
      R"({"name":"Gog","people":"giants","dx":0,"dy":0}]})";
  apply_folk(parsed(others));
  fight(fighter("me", 1, 100, 200) + "," + fighter("Ela", 1, 99, 198) + "," + fighter("Gog", 1, 97, 202) + "," +
        fighter("wolf#1", 2, 103, 200, "\"mob\":true"));
  const std::vector<QUAD> quads = frame();
  const std::vector<QUAD> elf = from_picture(quads, ref_of("players/elves_neutral/sheet"));
  const std::vector<QUAD> giant = from_picture(quads, ref_of("players/giants_neutral/sheet"));
  ASSERT_EQ(elf.size(), 1u);
  ASSERT_EQ(giant.size(), 1u);
  EXPECT_FLOAT_EQ(right_of(elf[0]) - left_of(elf[0]), right_of(giant[0]) - left_of(giant[0]));
  EXPECT_FLOAT_EQ(anchor("Ela")->height, anchor("Gog")->height);
}

TEST_F(StageFigures, WaterSinksTheFigureWithARippleAndNoShadow) {
  // The cell three columns east is water.
  fight(fighter("me", 1, 100, 200) + "," + fighter("wolf#1", 2, 103, 200, "\"mob\":true") + "," +
        fighter("wolf#2", 2, 102, 200, "\"mob\":true"));
  const std::vector<QUAD> quads = frame();
  const FIGURE_ANCHOR *wet = anchor("wolf#1"), *dry = anchor("wolf#2");
  EXPECT_FLOAT_EQ(wet->sink, 0.24f);
  EXPECT_FLOAT_EQ(dry->sink, 0);
  const std::vector<QUAD> sprite = from_picture(quads, ref_of("creatures2/wolf"));
  std::vector<QUAD> at_wet, at_dry;
  for (const QUAD& q : sprite) (near(q.cx(), wet->x, 2) ? at_wet : at_dry).push_back(q);
  ASSERT_EQ(at_dry.size(), 1u);
  ASSERT_EQ(at_wet.size(), 2u);
  // Above the line as drawn; below it bluish and see-through, beneath the feet.
  const float s = wet->width;
  const float line = wet->y - std::round(0.24f * s);
  EXPECT_NEAR(bottom_of(at_wet[0]), line, 1.01f);
  EXPECT_FLOAT_EQ(at_wet[0].alpha, 1);
  EXPECT_NEAR(at_wet[1].alpha, 0.3f, 1e-4f);
  EXPECT_NEAR(top_of(at_wet[1]), wet->y, 1.01f);
  EXPECT_FLOAT_EQ(wet->height, s * (1 - 0.24f));
  // The ripple's pale blue fill; the black shadow only under the dry one.
  EXPECT_EQ(count_rgb(quads, 0x9ad8ff), 12u);
  size_t shadows_wet = 0, shadows_dry = 0;
  for (const QUAD& q : quads)
    if (q.rgb == 0 && near(q.alpha, 0.22f, 1e-4f)) {
      if (near(q.x[0], wet->x, 0.01f) && near(q.y[0], wet->y, 0.01f)) shadows_wet++;
      if (near(q.x[0], dry->x, 0.01f) && near(q.y[0], dry->y, 0.01f)) shadows_dry++;
    }
  EXPECT_EQ(shadows_wet, 0u);
  EXPECT_EQ(shadows_dry, 12u);
}

TEST_F(StageFigures, DeathsOnAFakeClock) {
  fight(fighter("me", 1, 100, 200) + "," + fighter("p2", 1, 99, 198) + "," + fighter("wolf#1", 2, 102, 200, "\"mob\":true"));
  frame();
  const float living_height = anchor("wolf#1")->height;
  ASSERT_GT(living_height, 0);
  // The wolf and my friend fall at 100.
  fight(fighter("me", 1, 100, 200) + "," + fighter("p2", 1, 99, 198, "\"alive\":false") + "," +
        fighter("wolf#1", 2, 102, 200, "\"mob\":true,\"alive\":false"));
  const PICTURE_REF wolf = ref_of("creatures2/wolf"), humans = ref_of("players/humans_neutral/sheet");
  // Times a double holds exactly, so 1.1 s and 1.55 s are crossed cleanly.
  struct CASE {
    double at;
    bool wolf_drawn;
    float wolf_alpha;
    bool burst;
  } cases[] = {
      {100.0, true, 1, false},        {100.5, true, 1, false},
      {101.09375, true, 1, false},    {101.125, true, 1 - 0.025f / 0.45f, true},
      {101.5, true, 1 - 0.4f / 0.45f, true}, {101.546875, true, 1 - 0.446875f / 0.45f, true},
      {101.5625, false, 0, true},     {102.5, false, 0, true},
  };
  for (const CASE& c : cases) {
    now = c.at;
    const std::vector<QUAD> quads = frame();
    const std::vector<QUAD> w = from_picture(quads, wolf);
    ASSERT_EQ(w.size(), c.wolf_drawn ? 1u : 0u) << c.at;
    if (c.wolf_drawn) {
      EXPECT_NEAR(w[0].alpha, c.wolf_alpha, 1e-3f) << c.at;
      // It turns over as it falls, about its feet.
      const float p = (float)std::min((c.at - 100) / 1.1, 1.0);
      const float turn = std::atan2(w[0].y[1] - w[0].y[0], w[0].x[1] - w[0].x[0]);
      EXPECT_NEAR(std::fabs(turn), 1.4f * p * p, 1e-3f) << c.at;
    }
    EXPECT_EQ(has_death_burst("wolf#1"), c.burst) << c.at;
    // My friend lies at once at 0.85, and keeps lying; no ring for the dead.
    std::vector<QUAD> friend_quads = from_picture(quads, humans);
    friend_quads.erase(std::remove_if(friend_quads.begin(), friend_quads.end(),
                                      [](const QUAD& q) { return q.alpha > 0.9f; }),
                       friend_quads.end());
    ASSERT_EQ(friend_quads.size(), 1u) << c.at;
    EXPECT_NEAR(friend_quads[0].alpha, 0.85f, 1e-4f);
    const float turn = std::atan2(friend_quads[0].y[1] - friend_quads[0].y[0], friend_quads[0].x[1] - friend_quads[0].x[0]);
    EXPECT_NEAR(std::fabs(turn), 1.4f, 1e-3f) << c.at;
    EXPECT_EQ(count_rgb(quads, 0x5aaaff), 24u) << c.at;  // only my own ring
    EXPECT_EQ(count_rgb(quads, 0xff5446), 0u) << c.at;
  }
  // The sparks were sized by the wolf's last height while it lived.
  EXPECT_TRUE(has_death_burst("wolf#1"));
  // Alive again: it stands, and a later fall starts a new clock.
  fight(fighter("me", 1, 100, 200) + "," + fighter("wolf#1", 2, 102, 200, "\"mob\":true"));
  now = 103;
  EXPECT_EQ(from_picture(frame(), wolf).size(), 1u);
  fight(fighter("me", 1, 100, 200) + "," + fighter("wolf#1", 2, 102, 200, "\"mob\":true,\"alive\":false"));
  now = 104;
  EXPECT_EQ(from_picture(frame(), wolf).size(), 1u);
}

TEST_F(StageFigures, LungesAndHitsWithAndWithoutReducedMotion) {
  fight(fighter("me", 1, 100, 200) + "," + fighter("wolf#1", 2, 102, 200, "\"mob\":true,\"name\":\"Wolf\""));
  frame();
  const float rest_x = anchor("me")->x, rest_y = anchor("me")->y, wolf_x = anchor("wolf#1")->x;
  const float wolf_y = anchor("wolf#1")->y, k = stage_view().pixel_scale, scale = anchor("me")->scale;
  const float dx = wolf_x - rest_x, dy = wolf_y - rest_y, len = std::sqrt(dx * dx + dy * dy);
  const PICTURE_REF wolf = ref_of("creatures2/wolf");
  // The tint of the wolf's sprite as drawn (a flash is 2 in every channel).
  auto wolf_tint = [&] {
    float tint = -1;
    for (const DRAW_BATCH& b : ui.batches)
      for (int i = b.first; i < b.first + b.count; i++)
        if (b.picture == wolf.picture && ui.vertices[(size_t)i].place[2] == FLAT_PICTURE)
          tint = ui.vertices[(size_t)i].tint[0];
    return tint;
  };
  for (const char* motion : {"auto", "reduce"}) {
    const bool reduced = std::string(motion) == "reduce";
    ASSERT_TRUE(set_setting_text("motion", motion));
    // An attack lunge: halfway through, sin(pi / 2) x 0.6 of the way.
    start_stage_action("me", "Wolf", now - 0.26);
    frame();
    const float lunge = reduced ? 0 : 0.6f;
    EXPECT_NEAR(anchor("me")->x, rest_x + lunge * dx, 0.05f) << motion;
    EXPECT_NEAR(anchor("me")->y, rest_y + lunge * dy, 0.05f) << motion;
    // After 0.52 s it is over and forgotten.
    now += 0.6;
    frame();
    EXPECT_EQ(find_stage_action("me"), nullptr);
    EXPECT_NEAR(anchor("me")->x, rest_x, 0.01f);
    // An act turns the actor towards its target by 7 sprite units.
    record_stage_act("me", "Wolf", "", 0xffffff, now - 0.45);
    frame();
    const float step = reduced ? 0 : 7 * scale / len;
    EXPECT_NEAR(anchor("me")->x, rest_x + step * dx, 0.05f) << motion;
    EXPECT_NEAR(anchor("me")->y, rest_y + step * dy, 0.05f) << motion;
    now += 7;
    // A hit at t = 0.05: shaken by round(sin(1.5) x 3 x 0.95) = 3 pixels
    // and flashing; with reduced motion still, and flashing until 0.3.
    record_stage_hit("Wolf", now - 0.05 * 0.42);
    frame();
    EXPECT_NEAR(anchor("wolf#1")->x, wolf_x + (reduced ? 0 : 3 * k), 0.01f) << motion;
    EXPECT_FLOAT_EQ(wolf_tint(), 2) << motion;
    // At t = 0.2 (floor(1.6) odd) the shake goes on unflashed; reduced: flashing.
    now += 0.15 * 0.42;
    frame();
    EXPECT_FLOAT_EQ(wolf_tint(), reduced ? 2.0f : 1.0f) << motion;
    // At t = 0.65 (floor(5.2) odd) no flash, and a reduced one is over.
    now += 0.45 * 0.42;
    frame();
    EXPECT_FLOAT_EQ(wolf_tint(), 1) << motion;
    now += 1;
    frame();
    double hit;
    EXPECT_FALSE(stage_hit_time("Wolf", hit));
    EXPECT_NEAR(anchor("wolf#1")->x, wolf_x, 0.01f);
  }
}

// ---- Sparks and bubbles ----

TEST_F(StageFigures, SparksOfAFallenFoe) {
  fight(fighter("me", 1, 100, 200) + "," + fighter("wolf#1", 2, 102, 200, "\"mob\":true"));
  frame();
  const float k = stage_view().pixel_scale;
  // Every particle starts in order, 0.034 s apart, lives 1.5 to 2.6 s.
  for (const char* motion : {"auto", "reduce"}) {
    ASSERT_TRUE(set_setting_text("motion", motion));
    make_death_burst("wolf#1", 40, now);
    std::set<uint32_t> colours;
    size_t most = 0;
    for (double e : {0.0, 0.5, 1.0, 1.4, 2.0, 2.8, 3.5}) {
      ui.frame([&] { draw_death_bursts(now + e); });
      const std::vector<QUAD> quads = drawn_quads(ui);
      EXPECT_EQ(quads.size() % 8, 0u) << e;  // head, core and three trails a particle
      most = std::max(most, quads.size() / 8);
      for (const QUAD& q : quads)
        if (q.rgb != 0xffffe6) colours.insert(q.rgb);
      if (std::string(motion) == "auto" && e == 3.5) {
        EXPECT_EQ(quads.size(), 0u);  // every one has finished
      }
    }
    // With reduced motion the sparks move at 0.3 of their speed, so they
    // are still there when the burst ends.
    ui.frame([&] { draw_death_bursts(now + 3.5); });
    if (std::string(motion) == "reduce") {
      EXPECT_EQ(drawn_quads(ui).size(), 22u * 8);
    }
    EXPECT_EQ(most, 22u) << motion;
    EXPECT_EQ(colours, (std::set<uint32_t>{0xffec8c, 0xc8ff8c, 0xffd66e})) << motion;
    EXPECT_TRUE(has_death_burst("wolf#1"));
    ui.frame([&] { draw_death_bursts(now + 3.56); });
    EXPECT_FALSE(has_death_burst("wolf#1")) << motion;
    EXPECT_TRUE(drawn_quads(ui).empty());
  }
  // The radius of a head is at least 1.5 k; without an anchor nothing is drawn.
  ASSERT_TRUE(set_setting_text("motion", "auto"));
  make_death_burst("ghost", 40, now);
  ui.frame([&] { draw_death_bursts(now + 1); });
  EXPECT_TRUE(drawn_quads(ui).empty());
  EXPECT_TRUE(has_death_burst("ghost"));
  make_death_burst("wolf#1", 1, now);
  ui.frame([&] { draw_death_bursts(now + 1); });
  const std::vector<QUAD> quads = drawn_quads(ui);
  ASSERT_FALSE(quads.empty());
  float largest = 0;
  for (const QUAD& q : quads) largest = std::max(largest, right_of(q) - left_of(q));
  EXPECT_GT(largest, 2 * 1.5f * k * (1 - 0.35f) - 0.01f);
  EXPECT_LE(largest, 2 * 1.5f * k + 0.01f);
}

TEST_F(StageFigures, BubblesFadeInAndOutAndNeedWords) {
  // The bubble's words are set in the "title" font.
  MADE_PACK fonts = fixture::small_pack();
  fonts.strikes[0].name = "title";
  ASSERT_TRUE(fixture::load(fonts));
  fight(fighter("me", 1, 100, 200, "\"name\":\"Wren\"") + "," + fighter("wolf#1", 2, 102, 200, "\"mob\":true"));
  frame();
  record_stage_act("Wren", "wolf#1", "AB", 0xff7a3c, now);
  struct CASE {
    double age;
    float alpha;  // the body's; 0: no bubble
  } cases[] = {
      {-0.01, 0}, {0.0, 0}, {0.06, 0.5f}, {0.12, 1}, {1.0, 1}, {1.9, 1}, {2.05, 0.5f}, {2.2, 0},
  };
  for (const CASE& c : cases) {
    ui.frame([&] { draw_act_bubbles(now + c.age); });
    const std::vector<QUAD> quads = drawn_quads(ui);
    float body = -1, words = -1;
    for (const QUAD& q : quads) {
      if (q.rgb == 0xffffff && std::floor(q.kind) == FLAT_ROUND) body = std::max(body, q.alpha);
      if (q.rgb == 0xff7a3c) words = std::max(words, q.alpha);
    }
    if (c.alpha == 0) {
      EXPECT_LT(body, 0.001f) << c.age;
      EXPECT_LT(words, 0.001f) << c.age;
      continue;
    }
    EXPECT_NEAR(body, c.alpha, 1e-3f) << c.age;
    EXPECT_NEAR(words, c.alpha, 1e-3f) << c.age;
  }
  // Above the figure's health bar, centred on it.
  ui.frame([&] { draw_act_bubbles(now + 1); });
  const FIGURE_ANCHOR* me = anchor("me");
  float lo = 1e9f, hi = -1e9f, bottom = -1e9f;
  for (const QUAD& q : drawn_quads(ui))
    if (q.rgb == 0xffffff && std::floor(q.kind) == FLAT_ROUND) lo = std::min(lo, left_of(q)), hi = std::max(hi, right_of(q)), bottom = std::max(bottom, bottom_of(q));
  EXPECT_NEAR((lo + hi) / 2, me->x, 1);
  EXPECT_LT(bottom, me->bar_top);
  // Words emptied: no bubble.
  record_stage_act("Wren", "wolf#1", "", 0xff7a3c, now);
  ui.frame([&] { draw_act_bubbles(now + 1); });
  EXPECT_TRUE(drawn_quads(ui).empty());
}

}  // namespace
}  // namespace y3d::test
