// What stands over what on the play screen: world-anchored pieces (name
// plates, the target ring) beneath every HUD panel and window, the plates a
// window covers not drawn through it, and a window the player opens over
// every HUD piece; read from the draw list's and the hit list's order and
// from which element a click at one point reaches.
#include <gtest/gtest.h>

#include <string>

#include "../ui/ui_harness.h"
#include "base/json.h"
#include "base/outbox.h"
#include "livemap/live_map.h"
#include "menus/profile_window.h"
#include "menus/profiles.h"
#include "play/bars.h"
#include "play/joystick.h"
#include "play/minimap.h"
#include "play/name_plates.h"
#include "session/sheet.h"
#include "ui/chrome.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// A clickable square of one colour at (x, y) in the view, w by h units.
void square(const char* id, uint32_t colour, float x, float y, float w, float h, int layer) {
  STYLE s;
  float_in_view(s, 0, 0, layer);
  s.offset_x = x;
  s.offset_y = y;
  s.width = size_fixed(w);
  s.height = size_fixed(h);
  fill(s, colour, 1);
  s.role = ROLE_BUTTON;
  s.name = id;
  ui_open(ui_id(id), &s);
  ui_close();
}

PLATE_LABEL plate(const char* name, bool hostile, float x, float y) {
  PLATE_LABEL p;
  p.name = name;
  p.hp = p.mhp = 10;
  p.kind = 2;
  p.hostile = hostile;
  p.click_id = std::string("mob:1:") + name;
  p.screen_x = x;
  p.screen_y = y;
  return p;
}

constexpr uint32_t RING = 0x112233, PANEL = 0x223344, STRIP = 0x334455, INSIDE = 0x445566;
constexpr uint32_t UNDER_PLATE = 0x7E1C18, FREE_PLATE = 0x1B7D44;  // the two bars' dark ends

// As the play screen runs: plates drawn first, then a HUD panel of layer 0,
// the ring under a figure, a HUD strip of a high layer, and last a window
// the player opened, with a button of its own, all over one point.
void screen(bool with_window, bool with_strip = true) {
  float windows[8 * 4];
  hide_plates_under(windows, ui_window_rects(windows, 8));
  name_plates(plate("Grey", true, 320, 240), 1);
  name_plates(plate("Mira", false, 60, 460), 1);
  square("hud_panel", PANEL, 250, 200, 140, 80, 0);
  square("ring", RING, 280, 220, 80, 40, UI_WORLD_LAYER);
  if (with_strip) square("hud_strip", STRIP, 260, 210, 120, 60, 4);
  if (!with_window) return;
  window_open(ui_id("test_window"), "Profile", 300, 240);
  STYLE b;
  b.width = size_fixed(200);
  b.height = size_fixed(120);
  fill(b, INSIDE, 1);
  b.role = ROLE_BUTTON;
  b.name = "Inside";
  ui_open(ui_id("inside"), &b);
  ui_close();
  window_close();
}

void click(h::UI_HARNESS& ui, float x, float y, bool with_window, bool with_strip = true) {
  ui_push_pointer(false, x, y);
  ui_push_button_down(false, x, y);
  ui_push_button_up(false, x, y);
  ui.frames(2, [with_window, with_strip] { screen(with_window, with_strip); });
}

TEST(Stacking, WorldPiecesLieBeneathTheHudAndAWindow) {
  h::UI_HARNESS ui(640, 480);
  ui.frames(3, [] { screen(true); });
  // Drawing order: the plate, the ring, the HUD panel, the HUD strip of a
  // high layer, the window.
  const int plate_at = ui.first_vertex_of(FREE_PLATE), ring_at = ui.first_vertex_of(RING);
  const int panel_at = ui.first_vertex_of(PANEL), strip_at = ui.first_vertex_of(STRIP);
  const int window_at = ui.first_vertex_of(INSIDE);
  ASSERT_GE(plate_at, 0);
  ASSERT_GE(ring_at, 0);
  ASSERT_GE(panel_at, 0);
  ASSERT_GE(strip_at, 0);
  ASSERT_GE(window_at, 0);
  EXPECT_LT(plate_at, ring_at);
  EXPECT_LT(ring_at, panel_at) << "the ring is drawn over a HUD panel declared before it";
  EXPECT_LT(panel_at, strip_at);
  EXPECT_LT(strip_at, window_at) << "a HUD float of layer 4 is drawn over the window";
  // The plate the window covers is not drawn through it; the other is.
  EXPECT_EQ(ui.first_vertex_of(UNDER_PLATE), -1);
  EXPECT_GE(ui.first_vertex_of(FREE_PLATE), 0);

  // Hit order: at the point all of them cover, the window's button is hit;
  // nothing there lets a click through to the world.
  const h::RECT inside = h::rect(ui_id("inside"));
  ASSERT_GT(inside.w, 0);
  EXPECT_TRUE(inside.x < 300 && inside.x + inside.w > 340 && inside.y < 230 && inside.y + inside.h > 250);
  click(ui, 320, 240, true);
  EXPECT_TRUE(ui_clicked(ui_id("inside")));
  EXPECT_FALSE(ui_clicked(ui_id("hud_strip")));
  EXPECT_FALSE(ui_clicked(ui_id("hud_panel")));
  EXPECT_FALSE(ui_clicked(ui_id("ring")));
  EXPECT_TRUE(ui_hit_at(320, 240));
}

TEST(Stacking, WithoutAWindowTheHudCoversTheRingAndThePlates) {
  h::UI_HARNESS ui(640, 480);
  ui.frames(3, [] { screen(false); });
  EXPECT_GE(ui.first_vertex_of(UNDER_PLATE), 0) << "no window hides the plate";
  EXPECT_LT(ui.first_vertex_of(UNDER_PLATE), ui.first_vertex_of(RING));
  // Where only the panel lies, it takes the click; where all three lie, the
  // strip of the highest layer does.
  click(ui, 255, 240, false);
  EXPECT_TRUE(ui_clicked(ui_id("hud_panel")));
  click(ui, 320, 240, false);
  EXPECT_TRUE(ui_clicked(ui_id("hud_strip")));
}

// The play screen's real HUD pieces under the Profile window on a small
// view, where the window covers the minimap's tools and the joystick.
class PlayersWindow : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{640, 480};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    set_hud_bottom_inset(0);
    shrink_picture_minimap();
    set_live_map_open(false);
    reset_sheet();
    close_profile();
  }
  void TearDown() override {
    close_profile();
    reset_sheet();
    set_live_map_open(false);
    for (std::string text; pop_outbox(text);) {
    }
  }
  static void open_own_profile() {
    json::VALUE v;
    const std::string stats = R"({"t":"stats","name":"Wren"})";
    ASSERT_TRUE(json::parse(stats.data(), stats.size(), v));
    on_sheet_message(v);
    request_profile("");
    const std::string own = R"({"t":"profile","own":true,"name":"Wren","about":"A wanderer.","board_on":false})";
    ASSERT_TRUE(json::parse(own.data(), own.size(), v));
    read_profile(v);
    ASSERT_TRUE(profile_is_open());
  }
  // The HUD as the play screen declares it, the window before or after it.
  void frames(int n, bool window_first) {
    ui.frames(n, [window_first] {
      if (window_first) draw_profile_window();
      draw_picture_minimap(ui_view_width());
      draw_joystick(0);
      if (!window_first) draw_profile_window();
    });
  }
};

int hit_index_of(UI_ID id) {
  for (int i = 0; i < ui_hit_count(); i++)
    if (ui_hit_item(i)->id == id) return i;
  return -1;
}

bool inside(const h::RECT& outer, float x, float y) {
  return x > outer.x && x < outer.x + outer.w && y > outer.y && y < outer.y + outer.h;
}

TEST_F(PlayersWindow, StandsOverTheMinimapToolsAndTheJoystick) {
  const UI_ID window = ui_id("profile_window"), tool = ui_id_indexed("ground_picture_map_tool", 0);
  const UI_ID joystick = ui_id("hud_joystick");
  ASSERT_NO_FATAL_FAILURE(open_own_profile());
  for (bool window_first : {false, true}) {
    SCOPED_TRACE(window_first ? "window declared first" : "window declared last");
    frames(3, window_first);
    const h::RECT w = h::rect(window), t = h::rect(tool), j = h::rect(joystick);
    ASSERT_GT(t.w, 0);
    ASSERT_GT(j.w, 0);
    ASSERT_TRUE(inside(w, t.cx(), t.cy())) << "the window covers the live map tool";
    ASSERT_TRUE(inside(w, j.cx() - j.w / 4, j.cy())) << "the window covers the joystick";
    // Hits are listed as they are drawn: the window after both pieces.
    const int window_at = hit_index_of(window);
    ASSERT_GE(window_at, 0);
    EXPECT_GT(window_at, hit_index_of(tool));
    EXPECT_GT(window_at, hit_index_of(joystick));
    EXPECT_GT(window_at, hit_index_of(ui_id_indexed("hud_joystick_badge", 6)));
    // Neither piece takes a press through the window.
    h::click_at(t.cx(), t.cy());
    frames(3, window_first);
    EXPECT_FALSE(live_map_is_open()) << "the tool was clicked through the window";
    h::move(j.cx() - j.w / 4, j.cy());
    h::press(j.cx() - j.w / 4, j.cy());
    frames(2, window_first);
    EXPECT_FALSE(joystick_state().held) << "the joystick was dragged through the window";
    h::release(j.cx() - j.w / 4, j.cy());
    frames(2, window_first);
  }
  // With the window closed the same press reaches the tool.
  close_profile();
  frames(2, false);
  h::click(tool);
  frames(3, false);
  EXPECT_TRUE(live_map_is_open());
}

}  // namespace
