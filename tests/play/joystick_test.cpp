// The on-screen joystick (dead zone, vector, badges turned by the view and
// lit by the push, placement beside the side column) and the gamepad's
// walk over the HUD's regions (order, skips, hint card, Escape).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "play/bars.h"
#include "play/joystick.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/widgets.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

constexpr float PI = 3.14159265f;

struct JoystickFixture : ::testing::Test {
  h::UI_HARNESS ui{1280, 720};
  float yaw = 0;
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    set_hud_bottom_inset(0);
  }
  void TearDown() override { set_hud_bottom_inset(0); }
  void frames(int n = 1) {
    for (int i = 0; i < n; i++) {
      h::fake_time() += 0.016;
      ui.frame([&] { draw_joystick(yaw); });
    }
  }
};

// Presses the pad's middle, drags to (dx, dy) pixels from it and answers
// the state the joystick reads then.
JOYSTICK_STATE drag(JoystickFixture& f, float dx, float dy) {
  f.frames(1);
  const h::RECT pad = h::rect(ui_id("hud_joystick"));
  h::move(pad.cx(), pad.cy());
  h::press(pad.cx(), pad.cy());
  f.frames(1);
  h::move(pad.cx() + dx, pad.cy() + dy);
  f.frames(2);
  return joystick_state();
}

// The screen direction (0 up, clockwise) at which a badge stands.
int badge_direction(int i) {
  const h::RECT pad = h::rect(ui_id("hud_joystick"));
  const h::RECT b = h::rect(ui_id_indexed("hud_joystick_badge", (uint32_t)i));
  const float a = std::atan2(b.cx() - pad.cx(), -(b.cy() - pad.cy()));
  return ((int)std::lround(a / (PI / 4)) % 8 + 8) % 8;
}

TEST_F(JoystickFixture, DragsGiveVectorsDirectionsAndLitBadges) {
  struct CASE {
    const char* what;
    float dx, dy, yaw_degrees;
    bool moves;
    float x, y;
    int lit;
  };
  // The pad is 150 pixels across at scale 1: r = 75.
  const CASE cases[] = {
      {"20 px right stays in the dead zone", 20, 0, 0, false, 0, 0, -1},
      {"far right is exactly east", 4000, 0, 0, true, 1, 0, 2},
      {"far up is exactly north", 0, -4000, 0, true, 0, 1, 0},
      {"down-left", -300, 300, 0, true, -0.70710678f, -0.70710678f, 5},
      {"up-right with the view turned", 300, -300, -45, true, 0.70710678f, 0.70710678f, 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    yaw = c.yaw_degrees * PI / 180;
    const JOYSTICK_STATE s = drag(*this, c.dx, c.dy);
    EXPECT_TRUE(s.held);
    float x = 9, y = 9;
    EXPECT_EQ(joystick_vector(x, y), c.moves);
    EXPECT_NEAR(x, c.x, 1e-3);
    EXPECT_NEAR(y, c.y, 1e-3);
    EXPECT_EQ(s.lit, c.lit);
    // The knob follows the pointer even inside the dead zone.
    const float length = std::sqrt(c.dx * c.dx + c.dy * c.dy) / 75;
    EXPECT_NEAR(std::hypot(s.offset[0], s.offset[1]), std::min(length, 1.0f), 1e-3);
    // The badge letters turn with the view: "N" stands at b = round(yaw / -45).
    const int b = (int)std::lround(c.yaw_degrees / -45);
    for (int i = 0; i < 8; i++) {
      EXPECT_EQ(badge_direction(i), ((i + b) % 8 + 8) % 8) << i;
      const ELEMENT* badge = h::element(ui_id_indexed("hud_joystick_badge", (uint32_t)i));
      ASSERT_NE(badge, nullptr);
      const bool lit = badge_direction(i) == c.lit;
      EXPECT_NEAR(badge->style.border_colour.a, lit ? 1.0f : 0.55f, 1e-3) << i;
      EXPECT_EQ(badge->w, i % 2 ? 20 : 24);
    }
    // Held, the base disc is more opaque (0.6 of 0.95).
    EXPECT_TRUE(ui.drew_colour(0x06120C, 0.6f * 0.95f));
    h::release(0, 0);
    frames(2);
    EXPECT_FALSE(joystick_vector(x, y)) << "released";
    EXPECT_FALSE(joystick_state().held);
    EXPECT_TRUE(ui.drew_colour(0x06120C, 0.6f * 0.8f));
  }
}

TEST_F(JoystickFixture, OffDeclaresNothingAndNeverWalks) {
  set_setting_number("joystick", 0);
  frames(2);
  EXPECT_FALSE(h::shown(ui_id("hud_joystick")));
  float x, y;
  EXPECT_FALSE(joystick_vector(x, y));
  EXPECT_EQ(h::access_index("Joystick: drag to walk"), -1);
  set_setting_number("joystick", 1);
  frames(2);
  EXPECT_TRUE(h::shown(ui_id("hud_joystick")));
  EXPECT_NE(h::access_index("Joystick: drag to walk"), -1);
}

TEST(Joystick, StandsBesideTheSideColumnAndAboveTheHudInset) {
  struct CASE {
    int width;
    bool side_shown;
    float inset;
    float right_gap;
  };
  const CASE cases[] = {
      {1280, true, 0, 358}, {1280, false, 0, 10}, {1000, true, 0, 10}, {700, false, 40, 10}, {1100, true, 100, 358},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.width);
    h::UI_HARNESS ui{c.width, 720};
    set_setting_number("side_shown", c.side_shown ? 1 : 0);
    set_hud_bottom_inset(c.inset);
    ui.frames(2, [] { draw_joystick(0); });
    const h::RECT r = h::rect(ui_id("hud_joystick"));
    EXPECT_EQ(r.w, 150);
    EXPECT_EQ(r.h, 150);
    EXPECT_NEAR((float)c.width - (r.x + r.w), c.right_gap, 0.5f);
    EXPECT_NEAR(720 - (r.y + r.h), c.inset + 12, 0.5f);
    // It never takes the keyboard focus.
    ui_focus_region(ui_id("hud_joystick"));
    EXPECT_NE(ui_focused_id(), ui_id("hud_joystick"));
    set_hud_bottom_inset(0);
  }
}

// ---- The focus walk ----

struct FocusWalk : ::testing::Test {
  h::UI_HARNESS ui{1280, 720};
  // Which of the eight regions are declared this frame.
  bool present[8] = {false, true, false, true, false, false, false, true};
  // A text field outside every region, to be edited.
  bool with_field = false;
  std::string field_text = "hello";
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    leave_gamepad_focus();
    ui_stop_editing();
    // No bottom bar here: an earlier test's play screen leaves its height.
    set_hud_bottom_inset(0);
  }
  void TearDown() override {
    leave_gamepad_focus();
    ui_stop_editing();
  }
  void frames(int n = 1) {
    static const char* const IDS[8] = {"hud_skill_bar", "play_chat", "hud_target", "hud_unit",
                                       "hud_side", "ground_picture_map_holder", "top_bar", "bottom_bar"};
    for (int i = 0; i < n; i++) {
      h::fake_time() += 0.016;
      ui.frame([&] {
        for (int r = 0; r < 8; r++) {
          if (!present[r]) continue;
          STYLE region = h::box(size_fixed(100), size_fixed(40));
          region.floating = region.float_in_view = 1;
          region.offset_x = 10 + 120 * (float)r;
          region.offset_y = 300;
          ui_open(ui_id(IDS[r]), &region);
          STYLE button = h::box(size_fixed(80), size_fixed(30));
          button.role = ROLE_BUTTON;
          button.name = IDS[r];
          ui_open(ui_id_indexed("walk_button", (uint32_t)r), &button);
          ui_close();
          ui_close();
        }
        if (with_field) text_field(ui_id("some_field"), field_text, "", 100);
        draw_gamepad_focus();
      });
    }
  }
  void region_press() {
    ui_push_gamepad(0x400, 0, 0, 0);
    ui_push_gamepad(0, 0, 0, 0);
    frames(2);
  }
  std::string hint() {
    std::string out;
    for (const ELEMENT* t : h::texts_below(ui_id("hud_focus_walk_hint"))) out += t->text + "|";
    return out;
  }
};

TEST_F(FocusWalk, RegionPressesWalkTheRegionsInOrderSkippingAbsentOnes) {
  frames(1);
  EXPECT_FALSE(gamepad_focus_active());
  EXPECT_FALSE(h::shown(ui_id("hud_focus_walk_hint")));
  struct STEP {
    int region;
    const char* label;
  };
  // Skill bar, target, side panel, minimap and top bar are absent; after the
  // bottom bar the walk wraps to the first region that can take the focus.
  const STEP steps[] = {{1, "CHAT"}, {3, "YOU AND YOUR PARTY"}, {7, "THE BAR ALONG THE BOTTOM"}, {1, "CHAT"}};
  for (const STEP& s : steps) {
    region_press();
    EXPECT_TRUE(gamepad_focus_active());
    EXPECT_EQ(gamepad_walk_region(), s.region);
    EXPECT_EQ(ui_focused_id(), ui_id_indexed("walk_button", (uint32_t)s.region));
    EXPECT_EQ(hint(), std::string(s.label) + "|Select: next \xC2\xB7 A: press \xC2\xB7 B: back to the world|");
    // The highlight's sharp outline stands around the region.
    EXPECT_TRUE(ui.drew_colour(0xFFD76E, 0.95f));
    EXPECT_TRUE(ui.drew_colour(0xFFD76E, 0.18f));
  }
  // A region that appears joins the walk in its place.
  present[0] = true;
  region_press();
  EXPECT_EQ(gamepad_walk_region(), 3);
  region_press();
  region_press();
  EXPECT_EQ(gamepad_walk_region(), 0);
  // The hint card stands centred above the bottom.
  const h::RECT card = h::rect(ui_id("hud_focus_walk_hint"));
  EXPECT_NEAR(card.cx(), 640, 1);
  EXPECT_NEAR(720 - (card.y + card.h), 76, 1);
}

TEST_F(FocusWalk, ArrowMovesCarryTheWalkAndEscapeLeavesIt) {
  region_press();
  ASSERT_EQ(gamepad_walk_region(), 1);
  // The focus moved into another region by other means: the walk follows it.
  ui_focus_region(ui_id("bottom_bar"));
  frames(2);
  EXPECT_EQ(gamepad_walk_region(), 7);
  EXPECT_EQ(hint().substr(0, 24), "THE BAR ALONG THE BOTTOM");
  region_press();
  EXPECT_EQ(gamepad_walk_region(), 1);

  EXPECT_TRUE(leave_gamepad_focus());
  EXPECT_FALSE(leave_gamepad_focus());
  frames(2);
  EXPECT_FALSE(gamepad_focus_active());
  EXPECT_EQ(ui_focused_id(), 0u);
  EXPECT_FALSE(h::shown(ui_id("hud_focus_walk_hint")));
  EXPECT_FALSE(ui.drew_colour(0xFFD76E, 0.95f));
}

TEST_F(FocusWalk, LostFocusEndsTheWalkAndTheNextPressStartsAgain) {
  region_press();
  region_press();
  ASSERT_EQ(gamepad_walk_region(), 3);
  ui_hide_focus();
  frames(2);
  EXPECT_FALSE(gamepad_focus_active());
  EXPECT_FALSE(h::shown(ui_id("hud_focus_walk_hint")));
  region_press();
  EXPECT_EQ(gamepad_walk_region(), 1);

  // No region at all: the walk ends.
  for (bool& p : present) p = false;
  frames(1);
  region_press();
  EXPECT_FALSE(gamepad_focus_active());
  EXPECT_EQ(gamepad_walk_region(), -1);
}

TEST_F(FocusWalk, PressesWhileEditingAreUsedUpAndTextEntryEndsTheWalk) {
  with_field = true;
  region_press();
  ASSERT_TRUE(gamepad_focus_active());
  focus_text_entry(ui_id("some_field"));
  EXPECT_TRUE(ui_editing(ui_id("some_field")));
  EXPECT_TRUE(ui_select_all_pending());
  EXPECT_FALSE(gamepad_focus_active());
  // A second entry does not take over the field being edited.
  focus_text_entry(ui_id("other_field"));
  EXPECT_TRUE(ui_editing(ui_id("some_field")));
  region_press();
  EXPECT_FALSE(gamepad_focus_active());
  EXPECT_TRUE(ui_editing(ui_id("some_field")));
  // The press was not kept for later.
  ui_stop_editing();
  frames(2);
  EXPECT_FALSE(gamepad_focus_active());
  region_press();
  EXPECT_TRUE(gamepad_focus_active());
}

}  // namespace
