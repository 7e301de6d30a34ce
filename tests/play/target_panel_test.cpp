// The long press, the target list, the next-target order through the real
// camera, the target keys, the card and the ring.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/actions.h"
#include "base/bindings.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "play/status_cards.h"
#include "play/target_panel.h"
#include "play/target_ring.h"
#include "session/session.h"
#include "world/camera.h"
#include "world/scene_state.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

int16_t flat_cell(int32_t, int32_t) { return 0; }
float flat_surface(float, float) { return 0; }
int no_block(int32_t, int32_t, int32_t) { return -1; }
const TERRAIN_BLOCK_KIND* no_row(int) { return nullptr; }
bool not_solid(int32_t, int32_t, int32_t) { return false; }
const GROUND_READER flat_ground = {flat_cell, flat_surface, no_block, no_row, not_solid, nullptr};

std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

// A creature at map (x, y) seen from the player at (0, 0).
TARGET_CANDIDATE creature(const char* name, float x, float y, float hp = 10, float max_hp = 10, bool npc = false) {
  TARGET_CANDIDATE c;
  c.id = std::string("mob:1:") + name;
  c.name = name;
  c.level = 3;
  c.hp = hp, c.max_hp = max_hp;
  c.npc = npc;
  c.hostile = true;
  c.x = x, c.y = y;
  c.distance = std::hypot(x, y);
  c.feet[0] = x + 0.5f, c.feet[1] = 0, c.feet[2] = -0.5f - y;
  c.height = 1.8f;
  return c;
}

class TargetPanel : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  std::vector<TARGET_CANDIDATE> world;  // what the session offers each frame
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    use_ground_reader(&flat_ground);
    set_view_size(1280, 720);
    set_camera_ortho(0);
    set_view_offset(0);
    // Behind the player looking north (map y grows away from the eye).
    set_camera(0.5f, 0, -0.5f, 0, 0.5f, 12, 55);
    for (int i = 0; i < 60; i++) update_camera_at(camera().last_update + 250.0);
    reset_keys();
    reset_pad_buttons();
    session().yaw = 0;
    outbox();
    frame(false);  // no target from an earlier test
  }
  void TearDown() override {
    frame(false);
    use_ground_reader(nullptr);
    reset_settings();
    outbox();
  }
  // One frame: the session's offers, then the HUD pieces.
  void frame(bool world_view = true) {
    session().last_tick += 0.016;
    h::fake_time() += 0.016;
    for (const TARGET_CANDIDATE& c : world) add_target_candidate(c);
    ui.frame([&] {
      draw_hud_compass(session().yaw);
      draw_target_panel(world_view);
    });
  }
  std::string tab() {
    EXPECT_TRUE(target_keys("Tab"));
    frame();
    return target_id();
  }
};

TEST_F(TargetPanel, LongPressIsTakenOnceByTheFirstAsker) {
  // "over" lies on the top left quarter of "under".
  auto declare = [] {
    STYLE under = h::box(size_fixed(100), size_fixed(100));
    ui_open(ui_id("under"), &under);
    STYLE over = h::box(size_fixed(50), size_fixed(50));
    over.floating = 1;
    ui_open(ui_id("over"), &over);
    ui_close();
    ui_close();
  };
  ui.frames(2, declare);
  const struct {
    const char* what;
    float x, y, age;
    const char* first;  // the element asking first
    bool first_takes, second_takes;
  } cases[] = {
      {"fresh, inside both", 10, 10, 0, "over", true, false},
      {"fresh, only inside the second asker", 80, 80, 0, "over", false, true},
      {"just under half a second old", 10, 10, 0.49, "under", true, false},
      {"too old: cleared by the first asker", 10, 10, 0.6, "under", false, false},
      {"outside both stays for later", 300, 300, 0, "under", false, false},
  };
  for (const auto& c : cases) {
    note_long_press(c.x, c.y);
    h::fake_time() += c.age;
    const bool over_first = std::string(c.first) == "over";
    const UI_ID a = ui_id(c.first), b = ui_id(over_first ? "under" : "over");
    EXPECT_EQ(take_long_press_in(a), c.first_takes) << c.what;
    EXPECT_EQ(take_long_press_in(b), c.second_takes) << c.what;
    EXPECT_FALSE(take_long_press_in(b)) << c.what << ": never twice";
  }
  note_long_press(10, 10);
  EXPECT_FALSE(take_long_press_in(ui_id("never declared"))) << "no rectangle: left pending";
  float x = 0, y = 0;
  EXPECT_TRUE(take_long_press(ui_id("under"), &x, &y));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
}

TEST_F(TargetPanel, NextTargetOrderAndTurn) {
  world = {creature("Five", 0, 5),
           creature("Keeper", 0, 1, 0, 0, true),  // a non-player character
           creature("Two", 1, 1.7320508f),       // distance 2
           creature("Dead", -1, 1, 0, 10),       // max_hp 10, hp 0
           creature("Nine", 0, 9),
           creature("Behind", 0, -14)};          // behind the eye
  frame();
  EXPECT_EQ(tab(), "mob:1:Two");
  EXPECT_EQ(tab(), "mob:1:Five");
  EXPECT_EQ(tab(), "mob:1:Nine");
  EXPECT_EQ(tab(), "mob:1:Two") << "wraps to the nearest";

  // The view turns toward the new target, from the compass's yaw.
  world = {creature("East", 6, 0)};
  session().yaw = 0;
  frame();
  EXPECT_TRUE(target_keys("tab")) << "the key name compares ignoring case";
  EXPECT_NEAR(session().yaw, 3.14159265f / 2, 1e-4f);

  world.clear();
  frame();
  EXPECT_TRUE(target_keys("Tab"));
  EXPECT_EQ(target_id(), "") << "nothing to pick empties the target";
}

TEST_F(TargetPanel, CardAndItsHealth) {
  const struct {
    TARGET_CANDIDATE c;
    const char* spoken;
    std::vector<std::string> texts;
    float share;  // of the bar's inner width
  } cases[] = {
      {creature("Grey", 0, 4, 10, 40), "Target: Grey", {"Grey", "3", "10 / 40"}, 0.25f},
      {creature("Grey", 0, 4, 0, 0), "Target: Grey", {"Grey", "3"}, 1},
      {creature("Grey", 0, 4, 7, 0), "Target: Grey", {"Grey", "3"}, 1},
      {creature("", 0, 4, 50, 40), "Target: Something", {"Something", "3", "50 / 40"}, 1},
  };
  for (const auto& c : cases) {
    world = {c.c};
    frame();
    ASSERT_TRUE(target_keys("Tab"));
    frame();
    frame();
    const ELEMENT* card = h::element(ui_id("hud_target"));
    ASSERT_NE(card, nullptr) << c.spoken;
    EXPECT_EQ(card->name, c.spoken);
    std::vector<std::string> texts;
    for (const ELEMENT* t : h::texts_below(ui_id("hud_target"))) texts.push_back(t->text);
    EXPECT_EQ(texts, c.texts) << c.spoken;
    EXPECT_TRUE(h::same_colour(card->style.border_colour, 0xA8433A, 1)) << "hostile: red border";
    for (const ELEMENT* e : h::below(card))
      if (h::same_colour(e->style.background, 0xD0544A, 1)) {
        const ELEMENT* bar = ui_element_at(e->parent);
        EXPECT_NEAR(e->w / (bar->w - 2), c.share, 0.02f) << c.spoken;
      }
    EXPECT_NEAR(card->x + card->w / 2, 640 - 165, 1.5f) << "beside the side column";
  }
}

TEST_F(TargetPanel, KeysAndWhatClearsTheTarget) {
  world = {creature("Grey", 0, 4)};
  frame();
  EXPECT_FALSE(target_keys("f")) << "no target: the interact key is not taken";
  ASSERT_TRUE(target_keys("Tab"));
  frame();
  EXPECT_TRUE(target_keys("F"));
  EXPECT_EQ(outbox(), std::vector<std::string>{R"({"t":"cmd","text":"attack Grey"})"});
  EXPECT_FALSE(target_keys("g"));
  EXPECT_FALSE(target_keys(""));

  // Rebinding moves the keys.
  bind_key("target_next", "q");
  EXPECT_FALSE(target_keys("Tab"));
  reset_keys();

  // The panel must have run in the last half second, or in the latest
  // frame: a machine drawing a frame in 0.6 s still takes the keys.
  h::fake_time() += 0.6;
  EXPECT_TRUE(target_keys("f"));
  outbox();
  frame();
  session().last_tick += 0.016;
  h::fake_time() += 0.016;
  for (const TARGET_CANDIDATE& c : world) add_target_candidate(c);
  ui.frame([] {});
  EXPECT_TRUE(target_keys("f")) << "a frame without the panel 0.016 s after it";
  outbox();
  h::fake_time() += 0.6;
  EXPECT_FALSE(target_keys("f")) << "a frame without the panel, and the panel 0.6 s old";
  frame();
  EXPECT_TRUE(target_keys("f"));
  outbox();

  EXPECT_FALSE(target_keys("Escape")) << "Escape is never taken";
  EXPECT_EQ(target_id(), "");
  EXPECT_FALSE(target_keys("Escape"));

  // Beyond 24 the target drops, and the next Tab starts from the nearest.
  world = {creature("Grey", 0, 4), creature("Far", 0, 20)};
  frame();
  ASSERT_TRUE(target_keys("Tab"));
  ASSERT_TRUE(target_keys("Tab"));
  frame();
  EXPECT_EQ(target_id(), "mob:1:Far");
  world[1] = creature("Far", 0, 24.5f);
  frame();
  EXPECT_EQ(target_id(), "");
  EXPECT_EQ(h::element(ui_id("hud_target")), nullptr);
  ASSERT_TRUE(target_keys("Tab"));
  EXPECT_EQ(target_id(), "mob:1:Grey");

  // Frames without the panel keep it; a view other than the 3D one drops it.
  session().last_tick += 1;
  for (const TARGET_CANDIDATE& c : world) add_target_candidate(c);
  ui.frame([] {});
  frame();
  EXPECT_EQ(target_id(), "mob:1:Grey");
  EXPECT_NE(h::element(ui_id("hud_target")), nullptr);
  frame(false);
  EXPECT_EQ(target_id(), "");
  EXPECT_FALSE(target_keys("Tab")) << "keys need the 3D view";
}

TEST_F(TargetPanel, GamepadR3) {
  world = {creature("Grey", 0, 4)};
  frame();
  int r3 = -1;
  for (int i = 0; i < pad_button_count(); i++)
    if (std::string(pad_button_row(i).name) == "r3") r3 = i;
  ASSERT_GE(r3, 0);
  const int physical = pad_button_mapping(r3);
  EXPECT_FALSE(target_gamepad_button((physical + 1) % 16));
  EXPECT_EQ(target_id(), "");
  EXPECT_TRUE(target_gamepad_button(physical));
  EXPECT_EQ(target_id(), "mob:1:Grey");
}

TEST_F(TargetPanel, OneFrameOfCandidates) {
  world = {creature("A", 0, 3), creature("B", 0, 4)};
  frame();
  EXPECT_EQ(target_candidates().size(), 2u);
  // Many frames without the panel: still only the frame's own creatures.
  for (int i = 0; i < 400; i++) {
    session().last_tick += 1;
    for (const TARGET_CANDIDATE& c : world) add_target_candidate(c);
  }
  EXPECT_EQ(target_candidates().size(), 2u);
  session().last_tick += 1;
  EXPECT_TRUE(target_candidates().empty()) << "a frame without offers has no creatures";
}

TEST_F(TargetPanel, RingBands) {
  const struct {
    float w, h, alpha;
    size_t quads;
  } cases[] = {{60, 22, 1, 144}, {4, 30, 1, 0}, {30, 4, 1, 0}, {4.1f, 30, 1, 144}, {60, 22, 0, 144}};
  for (const auto& c : cases) {
    draw_begin(1280, 720);
    float alpha = c.alpha;
    const float rect[4] = {100, 200, c.w, c.h};
    draw_target_ring(rect, &alpha);
    const std::vector<FLAT_VERTEX>& v = draw_vertices();
    ASSERT_EQ(v.size(), c.quads * 6) << c.w << "x" << c.h;
    if (!c.quads) continue;
    // Outer glow, inner glow, then the solid ring; each point's own alpha.
    const float want[3][2] = {{0.8f, 0}, {0, 0.5f}, {1, 1}};
    for (int band = 0; band < 3; band++) {
      const FLAT_VERTEX& inner = v[(size_t)band * 48 * 6], &outer = v[(size_t)band * 48 * 6 + 1];
      EXPECT_NEAR(inner.see_through, want[band][0] * c.alpha, 1e-5f) << band;
      EXPECT_NEAR(outer.see_through, want[band][1] * c.alpha, 1e-5f) << band;
      EXPECT_NEAR(inner.tint[0], 0xF2 / 255.0f, 1e-3f);
    }
    // The list holds clip space; back to pixels.
    auto px = [](const FLAT_VERTEX& p) { return (p.place[0] + 1) / 2 * 1280; };
    auto py = [](const FLAT_VERTEX& p) { return (1 - p.place[1]) / 2 * 720; };
    // The first segment starts at angle 0: on the horizontal axis.
    const float cx = 100 + c.w / 2, cy = 200 + c.h / 2;
    EXPECT_NEAR(px(v[0]), cx + c.w / 2, 1e-2f);
    EXPECT_NEAR(px(v[1]), cx + c.w / 2 + 6, 1e-2f);
    EXPECT_NEAR(py(v[0]), cy, 1e-2f);
    // The inner glow is never deeper than the smaller semi-axis.
    const float a = c.w / 2 - 2, b = c.h / 2 - 2, g = std::min({a, b, 6.0f});
    EXPECT_NEAR(px(v[48 * 6]), cx + a - g, 1e-2f);
    draw_flush();
  }
}

TEST_F(TargetPanel, RingPulsesUnlessMotionIsReduced) {
  world = {creature("Grey", 0, 4)};
  frame();
  ASSERT_TRUE(target_keys("Tab"));
  h::fake_time() = 1200.6;  // half way through a pulse
  frame();
  frame();
  EXPECT_EQ(target_id(), "mob:1:Grey");
  // The solid band is the ring's most opaque gold.
  auto ring_alpha = [&] {
    float most = -1;
    for (const FLAT_VERTEX& v : ui.vertices)
      if (std::fabs(v.tint[0] - 0xF2 / 255.0f) < 0.004f && std::fabs(v.tint[1] - 0xD8 / 255.0f) < 0.004f &&
          std::fabs(v.tint[2] - 0x78 / 255.0f) < 0.004f)
        most = std::max(most, v.see_through);
    return most;
  };
  // The clock moved 0.016 per frame since the half-way point.
  EXPECT_NEAR(ring_alpha(), 0.55f, 0.01f);
  set_setting_text("motion", "reduce");
  frame();
  EXPECT_NEAR(ring_alpha(), 1, 1e-4f);
  // Under the feet, sized by the figure's height on screen.
  float feet[3];
  ASSERT_TRUE(project_to_screen(feet, 0.5f, 0, -4.5f));
  const ELEMENT* leaf = nullptr;
  for (int i = 0; i < ui_element_count(); i++)
    if (ui_element_at(i)->kind == 2 && ui_element_at(i)->draw_fn == draw_target_ring) leaf = ui_element_at(i);
  ASSERT_NE(leaf, nullptr);
  EXPECT_NEAR(leaf->x + leaf->w / 2, feet[0], 0.6f);
  EXPECT_NEAR(leaf->y + leaf->h / 2, feet[1], 0.6f);
  EXPECT_NEAR(leaf->h, 0.38f * leaf->w, 0.6f);
}

}  // namespace
