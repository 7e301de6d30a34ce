// The effect catalogue and the stage effects, over one small catalogue in
// a pack made by the pack maker: how its text is read, which effect a fight
// action starts (schools, fallbacks, named spells, shapes and targets), and
// what the effects draw on a stage of three creatures: the missile and its
// mirror, impacts from their frame on, one-shots and areas, the loops
// around a figure, and effects whose fighters are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "../world/pack_memory.h"
#include "base/settings.h"
#include "fight/fight_stage.h"
#include "fight_fixture.h"
#include "stage_fixture.h"
#include "world/picture_pack.h"

namespace y3d::test {
namespace {

namespace h = y3d::harness;

const char* const CATALOGUE = R"({
  "holy_bolt": {"kind": "bolt", "fps": 10,
    "fly": {"w": 16, "h": 8, "frames": 2, "sheets": [{"file": "bolt.png", "n": 2, "cols": 2}]},
    "hit": [{"w": 16, "h": 16, "dx": -8, "dy": -8, "frames": 3, "sheets": [{"file": "burst.png", "n": 3, "cols": 3}]},
            {"w": 16, "h": 16, "dx": -8, "dy": -8, "frames": 2, "at": 4,
             "sheets": [{"file": "burst.png", "n": 2, "cols": 3}]}]},
  "fire_bolt": {"kind": "bolt", "fps": 0,
    "fly": {"w": 16, "h": 8, "frames": 2, "sheets": [{"file": "bolt.png", "n": 2, "cols": 2}]},
    "hit": [{"w": 16, "h": 16, "frames": 3, "sheets": [{"file": "burst.png", "n": 3, "cols": 3}]}]},
  "fire_blast": {"fps": 12, "w": 16, "h": 16, "dx": -8, "dy": -16, "frames": 3,
    "sheets": [{"file": "blast.png", "n": 3, "cols": 3}]},
  "storm_buff": {"fps": -5, "w": 16, "h": 16, "frames": 3, "sheets": [{"file": "blast.png", "n": 3, "cols": 3}]},
  "nature_heal": {"fps": "fast", "w": 16, "h": 16, "frames": 3, "sheets": [{"file": "blast.png", "n": 3, "cols": 3}]},
  "spell_time_stop": {"kind": "area", "fps": 8, "w": 64, "h": 32, "dx": -32, "dy": -24, "frames": 2,
    "sheets": [{"file": "area.png", "n": 2, "cols": 2}]},
  "spell_slow": {"kind": "area", "fps": 8, "w": 640, "h": 8, "dx": -320, "dy": -24, "frames": 2,
    "sheets": [{"file": "wide.png", "n": 1}]},
  "ward_aura": {"kind": "loop", "fps": 8, "mid": [8, -20],
    "behind": {"w": 16, "h": 16, "frames": 2, "sheets": [{"file": "ward.png", "n": 2, "cols": 2}]},
    "front": {"w": 16, "h": 16, "frames": 2, "sheets": [{"file": "ward.png", "n": 2, "cols": 2}]}},
  "guard_aura": {"kind": "loop", "fps": 8,
    "behind": {"w": 16, "h": 16, "dx": -8, "dy": -30, "frames": 2, "sheets": [{"file": "ward.png", "n": 2, "cols": 2}]},
    "front": {"w": 16, "h": 16, "dx": -8, "dy": -30, "frames": 2, "sheets": [{"file": "ward.png", "n": 2, "cols": 2}]}},
  "regen_aura": {"kind": "loop", "fps": 8,
    "front": {"w": 16, "h": 16, "frames": 2, "sheets": [{"file": "ward.png", "n": 2, "cols": 2}]}},
  "stun_status": {"kind": "loop", "fps": 8,
    "front": {"w": 16, "h": 16, "frames": 2, "sheets": [{"file": "ward.png", "n": 2, "cols": 2}]}},
  "burn_status": {"kind": "bolt"}
})";

NAMED_PICTURE filled(const std::string& name, uint32_t w, uint32_t hgt, uint8_t shade) {
  NAMED_PICTURE p{name, w, hgt, std::vector<uint8_t>((size_t)w * hgt * 4, shade)};
  for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

void open_effects_pack() {
  static PACK_MEMORY* memory = nullptr;
  if (!memory) {
    memory = new PACK_MEMORY();
    const std::string text = CATALOGUE;
    const std::vector<NAMED_PICTURE> pictures = {
        payload_picture("data/vfx", std::vector<uint8_t>(text.begin(), text.end())),
        filled("vfx/bolt", 32, 8, 10),   filled("vfx/burst", 48, 16, 20), filled("vfx/blast", 48, 16, 30),
        filled("vfx/area", 128, 32, 40), filled("vfx/ward", 32, 16, 50), filled("vfx/wide", 640, 8, 55),
        filled("creatures2/wolf", 40, 20, 60),
    };
    memory->bytes = write_picture_pack(lay_out_pictures(pictures, 1024, 1, 1024)).bytes;
  }
  forget_page_pictures();
  ASSERT_TRUE(open_picture_pack(read_pack_memory, memory));
}

// The part of a sheet that a frame of w by h pixels takes.
PICTURE_REF frame_of(const char* sheet, int col, int w, int hgt) {
  PICTURE_REF ref{};
  EXPECT_TRUE(picture_part(sheet, col * w, 0, w, hgt, &ref)) << sheet;
  return ref;
}

std::vector<QUAD> cut(const std::vector<QUAD>& quads, const PICTURE_REF& ref) {
  return quads_from_picture(quads, ref.picture, ref.rect);
}

TEST(VfxCatalogue, ReadsEntriesAndKeepsNumbersSane) {
  std::map<std::string, VFX_ENTRY> c;
  ASSERT_TRUE(read_vfx_catalogue(CATALOGUE, std::strlen(CATALOGUE), c));
  EXPECT_EQ(c.size(), 12u);
  // An fps that is no positive number would never reach the last frame.
  struct FPS {
    const char* key;
    float fps;
  } rates[] = {{"holy_bolt", 10}, {"fire_bolt", 12}, {"storm_buff", 12}, {"nature_heal", 12}, {"fire_blast", 12}};
  for (const FPS& r : rates) EXPECT_FLOAT_EQ(c.at(r.key).fps, r.fps) << r.key;
  const VFX_ENTRY& bolt = c.at("holy_bolt");
  EXPECT_EQ(bolt.kind, "bolt");
  ASSERT_EQ(bolt.hits.size(), 2u);
  EXPECT_EQ(bolt.hits[1].at, 4);
  EXPECT_EQ(bolt.fly.sheets[0].picture, "vfx/bolt");
  EXPECT_EQ(bolt.fly.frames, 2);
  EXPECT_TRUE(c.at("ward_aura").has_mid);
  EXPECT_FLOAT_EQ(c.at("ward_aura").mid_y, -20);
  EXPECT_FALSE(c.at("guard_aura").has_mid);
  EXPECT_EQ(c.at("regen_aura").behind.frames, 0);
  // A loop's own parts are read only for loops, a bolt's only for bolts.
  EXPECT_TRUE(c.at("fire_blast").hits.empty());
  EXPECT_EQ(c.at("fire_blast").own_animation.frames, 3);

  // Hostile numbers and names, one entry each.
  const std::string odd = R"({
    "a": {"frames": 3.9, "at": -2.5, "sheets": [{"file": "dir/x.y.png", "first": 1e20, "n": -1e20, "cols": 0}]},
    "b": {"frames": "many", "sheets": [{"n": 2, "cols": 1.5}, 7]},
    "c": {"kind": "loop", "mid": [5], "fps": -3},
    "a": {"kind": "again", "frames": 1}
  })";
  ASSERT_TRUE(read_vfx_catalogue(odd.data(), odd.size(), c));
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c.at("a").kind, "again");  // a later member replaces an earlier one
  const std::string first = R"({"a": {"frames": 3.9, "at": -2.5,
    "sheets": [{"file": "dir/x.y.png", "first": 1e20, "n": -1e20, "cols": 0}]}})";
  ASSERT_TRUE(read_vfx_catalogue(first.data(), first.size(), c));
  const VFX_ANIMATION& a = c.at("a").own_animation;
  EXPECT_EQ(a.frames, 3);
  EXPECT_EQ(a.at, -2);
  ASSERT_EQ(a.sheets.size(), 1u);
  EXPECT_EQ(a.sheets[0].picture, "vfx/dir/x.y");
  EXPECT_EQ(a.sheets[0].first, INT32_MAX);
  EXPECT_EQ(a.sheets[0].n, INT32_MIN);
  EXPECT_EQ(a.sheets[0].cols, 1);
  // Frames far outside the sheets draw nothing and touch nothing.
  const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  draw_vfx_frame(a, INT32_MAX, corners);
  draw_vfx_frame(a, INT32_MIN, corners);
  ASSERT_TRUE(read_vfx_catalogue(odd.data(), odd.size(), c));
  EXPECT_EQ(c.at("b").own_animation.frames, 0);
  ASSERT_EQ(c.at("b").own_animation.sheets.size(), 2u);
  EXPECT_EQ(c.at("b").own_animation.sheets[0].picture, "vfx/");
  EXPECT_EQ(c.at("b").own_animation.sheets[0].cols, 1);
  EXPECT_FALSE(c.at("c").has_mid);
  EXPECT_FLOAT_EQ(c.at("c").fps, 12);
  for (const char* bad : {"[1, 2]", "\"text\"", "{", ""}) {
    EXPECT_FALSE(read_vfx_catalogue(bad, std::strlen(bad), c)) << bad;
    EXPECT_TRUE(c.empty());
  }
}

class StageEffects : public FightTest {
 protected:
  h::UI_HARNESS ui{1280, 720};
  double now = 100;
  float k = 1;
  void SetUp() override {
    FightTest::SetUp();
    open_effects_pack();
    reset_world_store();
    stage_view() = STAGE_VIEW();
    clear_stage_effects();
  }
  void TearDown() override {
    close_picture_pack();
    reset_world_store();
    FightTest::TearDown();
  }
  // A on my side at the centre, B three columns east, C two rows behind B.
  void stage() {
    send_stage_view(6, 100, 200);
    ASSERT_TRUE(offer(snapshot(fighter("wolf#a", 1, 100, 200, "\"mob\":true,\"name\":\"A\"") + "," +
                                   fighter("wolf#b", 2, 103, 200, "\"mob\":true,\"name\":\"B\"") + "," +
                                   fighter("wolf#c", 2, 103, 202, "\"mob\":true,\"name\":\"C\""),
                               "{\"id\":\"wolf#a\"}"),
                      now));
    bool drawn = false;
    stage_view().last_frame = now;
    ui.frame([&] { drawn = draw_fight_stage(now, 0, 0); });
    ASSERT_TRUE(drawn);
    k = stage_view().pixel_scale;
    clear_stage_effects();
  }
  static STAGE_ANCHOR anchor(const char* name) {
    STAGE_ANCHOR a;
    EXPECT_TRUE(stage_fighter_anchor_by_name(name, a)) << name;
    return a;
  }
  void act(const std::string& members) { vfx_for_battle_event(parsed("{" + members + "}"), now); }
  std::vector<QUAD> effects_at(double age) {
    ui.frame([&] { draw_stage_bolts(now + age, k); });
    return drawn_quads(ui);
  }
  static float f_of(float height, float k) { return std::clamp(height / k / 36, 0.3f, 2.2f); }
};

TEST_F(StageEffects, ActionsChooseTheirEffect) {
  const std::map<std::string, VFX_ENTRY>& c = vfx_catalogue();
  struct CASE {
    const char* fx;
    const char* key;  // "": no effect
    const char* shape;
    const char* target;
  } cases[] = {
      {R"("sh":"bolt","d":"Ice","who":"A","tgt":"B")", "holy_bolt", "bolt", "B"},   // frost falls back to holy
      {R"("sh":"blast","d":"ICE","who":"A","tgt":"B")", "fire_blast", "blast", "B"}, // frost, holy, then fire
      {R"("sh":"nova","d":"frost","who":"A")", "", "", ""},                          // fire goes back to holy: none
      {R"("sh":"hit","d":"fire","who":"A","tgt":"B")", "fire_bolt", "hit", "B"},     // a bolt's impacts as the hit
      {R"("sh":"bolt","d":"fire","skill":"Time Stop II","who":"A")", "spell_time_stop", "area", ""},
      {R"("sh":"bolt","d":"fire","skill":"Time Stop II","who":"A","tgt":"B")", "spell_time_stop", "bolt", "B"},
      {R"("sh":"bolt","skill":" slow--FOES!! ","who":"A")", "spell_slow", "area", ""},
      {R"("sh":"bolt","skill":"Hasten Allies","d":"holy","who":"A","tgt":"B")", "holy_bolt", "bolt", "B"},
      {R"("sh":"bolt","skill":"Fireball III","d":"holy","who":"A")", "holy_bolt", "bolt", ""},
      {R"("sh":"heal","d":"Nature","who":"A")", "nature_heal", "heal", "A"},         // its own target
      {R"("sh":"buff","d":"wind","who":"A","tgt":"")", "storm_buff", "buff", "A"},   // wind falls back to storm
      {R"("sh":"bolt","d":"dark matter","spell":true,"who":"A")", "holy_bolt", "bolt", ""},  // arcane, holy
      {R"("sh":"bolt","d":"dark matter","who":"A")", "fire_bolt", "bolt", ""},       // phys, earth, fire
      {R"("sh":"scroll","d":"fire","who":"A")", "", "", ""},
      {R"("sh":"","d":"fire","who":"A")", "", "", ""},
      {R"("d":"fire","who":"A","tgt":"B")", "", "", ""},
      {R"("sh":7,"d":"fire","who":"A")", "", "", ""},
  };
  for (const CASE& t : cases) {
    clear_stage_effects();
    act(t.fx);
    const std::vector<STAGE_EFFECT>& running = running_stage_effects();
    if (!*t.key) {
      EXPECT_TRUE(running.empty()) << t.fx;
      continue;
    }
    ASSERT_EQ(running.size(), 1u) << t.fx;
    EXPECT_EQ(running[0].entry, &c.at(t.key)) << t.fx;
    EXPECT_EQ(running[0].shape, t.shape) << t.fx;
    EXPECT_EQ(running[0].target, t.target) << t.fx;
    EXPECT_EQ(running[0].who, "A") << t.fx;
    EXPECT_EQ(running[0].start, now);
  }
}

TEST_F(StageEffects, OnlyThePlayersOwnChoiceStopsThemAndTwelveRunAtMost) {
  set_system_reduced_motion(true);  // the system's wish slows drawing only
  for (int i = 0; i < 13; i++) {
    now = 100 + i;
    act(R"("sh":"bolt","d":"holy","who":"A","tgt":"B)" + std::to_string(i) + "\"");
  }
  set_system_reduced_motion(false);
  const std::vector<STAGE_EFFECT>& running = running_stage_effects();
  ASSERT_EQ(running.size(), 12u);
  EXPECT_EQ(running.front().target, "B1");
  EXPECT_EQ(running.back().target, "B12");
  ASSERT_TRUE(set_setting_text("motion", "reduce"));
  clear_stage_effects();
  act(R"("sh":"bolt","d":"holy","who":"A","tgt":"B")");
  EXPECT_TRUE(running_stage_effects().empty());
}

// The pack changes whenever a page comes in or the pictures are made
// again: the catalogue read from the same text stays, and so do the effects
// that point into it.
TEST_F(StageEffects, RunningEffectsOutliveTheRestOfThePackChanging) {
  act(R"("sh":"bolt","d":"holy","who":"A","tgt":"B")");
  ASSERT_EQ(running_stage_effects().size(), 1u);
  forget_page_pictures();
  act(R"("sh":"blast","d":"fire","who":"A","tgt":"C")");
  const std::vector<STAGE_EFFECT>& running = running_stage_effects();
  ASSERT_EQ(running.size(), 2u);
  EXPECT_EQ(running[0].entry, &vfx_catalogue().at("holy_bolt"));
  EXPECT_EQ(running[1].entry, &vfx_catalogue().at("fire_blast"));
}

TEST_F(StageEffects, MissileFliesHeadFirstAndMirrorsWithoutTurningOver) {
  stage();
  const PICTURE_REF frames[2] = {frame_of("vfx/bolt", 0, 16, 8), frame_of("vfx/bolt", 1, 16, 8)};
  for (bool leftwards : {false, true}) {
    clear_stage_effects();
    act(leftwards ? R"("sh":"bolt","d":"holy","who":"B","tgt":"A")" : R"("sh":"bolt","d":"holy","who":"A","tgt":"B")");
    const STAGE_ANCHOR from = anchor(leftwards ? "B" : "A"), to = anchor(leftwards ? "A" : "B");
    const float h1 = from.foot - from.top, h2 = to.foot - to.top, s = (f_of(h1, k) + f_of(h2, k)) / 2;
    const float lx = from.x, ly = from.foot - 0.55f * h1, dx = to.x - lx, dy = to.foot - 0.55f * h2 - ly;
    const float flight = std::clamp(std::sqrt(dx * dx + dy * dy) / k / (s * 300), 0.18f, 0.75f);
    ASSERT_GT(flight, 0.2f);
    // Half way, at frame floor(10 x age) mod 2 of the flight.
    const float age = flight / 2;
    const std::vector<QUAD> quads = effects_at(age);
    const int frame = (int)std::floor(10 * age) % 2;
    const std::vector<QUAD> bolt = cut(quads, frames[frame]);
    ASSERT_EQ(bolt.size(), 1u) << leftwards;
    EXPECT_TRUE(cut(quads, frames[1 - frame]).empty());
    const float px = std::round(lx + dx / 2), py = std::round(ly + dy / 2), a = std::atan2(dy, std::fabs(dx));
    const float m = leftwards ? -1 : 1, q = s * k, u = -0.8f * 16 * q, v = -0.5f * 8 * q;
    EXPECT_NEAR(bolt[0].x[0], px + m * (u * std::cos(a) - v * std::sin(a)), 0.01f) << leftwards;
    EXPECT_NEAR(bolt[0].y[0], py + u * std::sin(a) + v * std::cos(a), 0.01f) << leftwards;
    // Four fifths trail behind: the head is the texture's right edge, which
    // leads whichever way it flies; its top stays the texture's top.
    const float head = (bolt[0].x[1] + bolt[0].x[2]) / 2, tail = (bolt[0].x[0] + bolt[0].x[3]) / 2;
    EXPECT_GT(m * (head - tail), 0) << leftwards;
    EXPECT_NEAR(std::fabs(head - px) * 4, std::fabs(tail - px), 0.05f * 16 * q);
    EXPECT_LT(bolt[0].y[0], bolt[0].y[3]) << leftwards;
    EXPECT_FLOAT_EQ(bolt[0].u[0], frames[frame].rect[0]);
    // Landed: the impact at the target's aim point, no missile.
    const std::vector<QUAD> landed = effects_at(flight + 0.01f);
    EXPECT_TRUE(cut(landed, frames[0]).empty() && cut(landed, frames[1]).empty());
    const std::vector<QUAD> hit = cut(landed, frame_of("vfx/burst", 0, 16, 16));
    ASSERT_EQ(hit.size(), 1u);
    const float qh = f_of(h2, k) * k;
    EXPECT_NEAR(hit[0].x[0], std::round(to.x) - 8 * qh, 0.01f);
    EXPECT_NEAR(hit[0].y[0], std::round(to.foot - 0.55f * h2) - 8 * qh, 0.01f);
  }
}

TEST_F(StageEffects, ImpactsStartAtTheirFrameAndTheEffectEndsWithTheLast) {
  stage();
  // "hit" with a bolt's entry: its impacts at the target at once, no flight.
  act(R"("sh":"hit","d":"holy","who":"A","tgt":"B")");
  const PICTURE_REF burst[3] = {frame_of("vfx/burst", 0, 16, 16), frame_of("vfx/burst", 1, 16, 16),
                                frame_of("vfx/burst", 2, 16, 16)};
  struct CASE {
    double age;   // fps 10
    int first;    // frame of the first impact drawn, -1 none
    int second;   // of the second (at 4)
    bool kept;
  } cases[] = {
      {0.05, 0, -1, true}, {0.25, 2, -1, true}, {0.35, -1, -1, true},
      {0.45, -1, 0, true}, {0.55, -1, 1, true}, {0.65, -1, -1, false},
  };
  for (const CASE& c : cases) {
    const std::vector<QUAD> quads = effects_at(c.age);
    size_t drawn = 0;
    for (int f = 0; f < 3; f++) drawn += cut(quads, burst[f]).size();
    const size_t want = (c.first >= 0) + (c.second >= 0);
    EXPECT_EQ(drawn, want) << c.age;
    if (c.first >= 0) {
      EXPECT_EQ(cut(quads, burst[c.first]).size(), 1u) << c.age;
    }
    if (c.second >= 0) {
      EXPECT_EQ(cut(quads, burst[c.second]).size(), 1u) << c.age;
    }
    EXPECT_EQ(running_stage_effects().size(), c.kept ? 1u : 0u) << c.age;
    EXPECT_TRUE(cut(quads, frame_of("vfx/bolt", 0, 16, 8)).empty());
  }
}

TEST_F(StageEffects, OneShotsPlayOnceAndAreasScaleWithinLimits) {
  stage();
  // A one-shot over its target: three frames at 12 a second.
  act(R"("sh":"blast","d":"fire","who":"A","tgt":"B")");
  const STAGE_ANCHOR b = anchor("B");
  const float q = f_of(b.foot - b.top, k) * k;
  std::vector<QUAD> quads = effects_at(2.5 / 12);
  std::vector<QUAD> blast = cut(quads, frame_of("vfx/blast", 2, 16, 16));
  ASSERT_EQ(blast.size(), 1u);
  EXPECT_NEAR(blast[0].x[0], std::round(b.x) - 8 * q, 0.01f);
  EXPECT_NEAR(blast[0].y[0], std::round(b.foot) - 16 * q, 0.01f);
  EXPECT_NEAR(blast[0].x[1] - blast[0].x[0], 16 * q, 0.01f);
  effects_at(3.0 / 12 + 0.001);
  EXPECT_TRUE(running_stage_effects().empty());

  // Areas over the other side: its mean feet, scaled by its height and
  // spread for the animation's width, within 0.5 .. 1.8.
  const STAGE_ANCHOR c = anchor("C");
  const float mx = (b.x + c.x) / 2, my = (b.foot + c.foot) / 2;
  const float height = my - ((b.top + c.top) / 2), spread = std::fabs(b.x - c.x);
  struct CASE {
    const char* skill;
    const char* sheet;
    float w, h, dx, dy;
  } cases[] = {{"Time Stop", "vfx/area", 64, 32, -32, -24}, {"Slow Foes", "vfx/wide", 640, 8, -320, -24}};
  int clamped_high = 0, clamped_low = 0;
  for (const CASE& t : cases) {
    clear_stage_effects();
    act(std::string(R"("sh":"bolt","who":"A","skill":")") + t.skill + "\"");
    ASSERT_EQ(running_stage_effects().size(), 1u);
    ASSERT_EQ(running_stage_effects()[0].shape, "area");
    const float raw = (height / k * 1.6f + spread / k) / (0.7f * t.w);
    clamped_high += raw > 1.8f, clamped_low += raw < 0.5f;
    const float qa = std::clamp(raw, 0.5f, 1.8f) * k;
    quads = effects_at(0.01);
    const std::vector<QUAD> area = cut(quads, frame_of(t.sheet, 0, (int)t.w, (int)t.h));
    ASSERT_EQ(area.size(), 1u) << t.skill;
    EXPECT_NEAR(area[0].x[0], std::round(mx) + t.dx * qa, 0.01f) << t.skill;
    EXPECT_NEAR(area[0].y[0], std::round(my) + t.dy * qa, 0.01f) << t.skill;
    EXPECT_NEAR(area[0].x[1] - area[0].x[0], t.w * qa, 0.01f) << t.skill;
  }
  EXPECT_EQ(clamped_high, 1);
  EXPECT_EQ(clamped_low, 1);
}

TEST_F(StageEffects, EffectsWaitThreeSecondsForTheirFighters) {
  stage();
  act(R"("sh":"bolt","d":"holy","who":"A","tgt":"Ghost")");
  act(R"("sh":"hit","d":"holy","who":"A","tgt":"Ghost")");
  act(R"("sh":"blast","d":"fire","who":"Nobody","tgt":"Ghost")");
  for (double age : {0.5, 2.9}) {
    EXPECT_TRUE(effects_at(age).empty());
    EXPECT_EQ(running_stage_effects().size(), 3u) << age;
  }
  effects_at(3.0);
  EXPECT_TRUE(running_stage_effects().empty());
}

TEST_F(StageEffects, LoopsBehindAndInFrontWithGlowsAndShields) {
  load_vfx_catalogue();
  const float x = 400, y = 500, size = 72, kk = 2;
  const PICTURE_REF ward[2] = {frame_of("vfx/ward", 0, 16, 16), frame_of("vfx/ward", 1, 16, 16)};
  auto loops = [&](const std::vector<std::string>& statuses, int layer, double at) {
    ui.frame([&] { draw_figure_loops(statuses, layer, x, y, size, at, kk); });
    return drawn_quads(ui);
  };
  auto count = [](const std::vector<QUAD>& quads, uint32_t rgb, float alpha) {
    return (size_t)std::count_if(quads.begin(), quads.end(),
                                 [&](const QUAD& q) { return q.rgb == rgb && std::fabs(q.alpha - alpha) < 1e-3f; });
  };
  // Ward and guard: two shields, ward first in the table; a burn is no loop.
  const std::vector<std::string> shields = {"guard", "ward", "burn"};
  const double at = 100.25;  // the pulse: sin(100250 / 420)
  const float pulse = (0.7f + 0.3f * (float)std::sin(at * 1000 / 420)) * 0.32f;
  std::vector<QUAD> behind = loops(shields, 1, at), front = loops(shields, 0, at);
  // Behind: each glow's 32 wedges, fading to nothing at the rim.
  size_t wedges = 0;
  for (const QUAD& q : behind)
    if ((q.rgb == 0x78C8FF || q.rgb == 0xFFD278) && std::fabs(q.alpha - pulse) < 1e-3f) wedges++;
  EXPECT_EQ(wedges, 64u);
  EXPECT_EQ(count(front, 0x78C8FF, pulse), 0u);
  // Bands of 16 steps over each half: far half behind, near half in front.
  for (const std::vector<QUAD>* layer : {&behind, &front}) {
    EXPECT_EQ(count(*layer, 0x78C8FF, 0.18f), 16u);
    EXPECT_EQ(count(*layer, 0x78C8FF, 0.75f), 16u);
    EXPECT_EQ(count(*layer, 0xFFD278, 0.18f), 16u);
  }
  const float R = size, wy = y - R * 0.42f, gy = y - R * 0.5f;
  for (const QUAD& q : behind)
    if (q.rgb == 0x78C8FF && std::fabs(q.alpha - 0.75f) < 1e-3f) {
      EXPECT_LE(q.cy(), wy + 0.01f);
    }
  for (const QUAD& q : front)
    if (q.rgb == 0xFFD278 && std::fabs(q.alpha - 0.75f) < 1e-3f) {
      EXPECT_GE(q.cy(), gy - 0.01f);
    }
  // The rings grow: ward's radius R (0.46), guard's R (0.52).
  float ward_right = 0, guard_right = 0;
  for (const QUAD& q : front) {
    if (q.rgb == 0x78C8FF && std::fabs(q.alpha - 0.75f) < 1e-3f) ward_right = std::max(ward_right, q.x[0]);
    if (q.rgb == 0xFFD278 && std::fabs(q.alpha - 0.75f) < 1e-3f) guard_right = std::max(guard_right, q.x[0]);
  }
  EXPECT_NEAR(ward_right - x, R * 0.46f + 0.04f * R / 2, 0.01f);
  EXPECT_NEAR(guard_right - x, R * 0.52f + 0.04f * R / 2, 0.01f);
  // Sprites at half the frame rate: frame floor(4 x 100.25) mod 2 = 1;
  // ward upright at its mid point, guard tilted by 0.38.
  std::vector<QUAD> sprites = cut(front, ward[1]);
  ASSERT_EQ(sprites.size(), 2u);
  const float qs = 0.75f * kk;
  EXPECT_NEAR(sprites[0].x[0], std::round(x + 8 * kk) + (0 - 8) * qs, 0.01f);
  EXPECT_NEAR(sprites[0].y[0], std::round(y - 20 * R / 36) + (0 + 20) * qs, 0.01f);
  EXPECT_NEAR(std::atan2(sprites[0].y[1] - sprites[0].y[0], sprites[0].x[1] - sprites[0].x[0]), 0, 1e-4f);
  EXPECT_NEAR(std::atan2(sprites[1].y[1] - sprites[1].y[0], sprites[1].x[1] - sprites[1].x[0]), 0.38f, 1e-4f);

  // Four conditions: the first three in table order (stun, ward, guard).
  const std::vector<std::string> four = {"regen", "guard", "ward", "stun"};
  const std::vector<QUAD> four_front = loops(four, 0, at);
  EXPECT_EQ(cut(four_front, ward[1]).size() + cut(four_front, ward[0]).size(), 3u);
  EXPECT_EQ(count(loops(four, 1, at), 0x82FFA0, pulse), 0u);
  EXPECT_EQ(count(loops({"regen"}, 1, at), 0x82FFA0, pulse), 32u);

  // Reduced motion: the first frame, a steady glow, the spark at angle 0,
  // which only the near half shows.
  ASSERT_TRUE(set_setting_text("motion", "reduce"));
  behind = loops(shields, 1, at);
  front = loops(shields, 0, at);
  EXPECT_EQ(cut(front, ward[0]).size(), 2u);
  EXPECT_TRUE(cut(front, ward[1]).empty());
  EXPECT_EQ(count(behind, 0x78C8FF, 0.256f), 32u);
  EXPECT_EQ(count(front, 0xFFFFFF, 0.85f), 2u * 4);  // 0.7 of a turn at 32 steps a turn
  EXPECT_EQ(count(behind, 0xFFFFFF, 0.85f), 0u);
}

}  // namespace
}  // namespace y3d::test
