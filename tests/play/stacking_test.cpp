// What stands over what on the play screen: world-anchored pieces (name
// plates, the target ring) beneath every HUD panel and window, and the plates
// a window covers not drawn through it; read from the draw list's order and
// from which element a click at one point reaches.
#include <gtest/gtest.h>

#include <string>

#include "../ui/ui_harness.h"
#include "play/name_plates.h"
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
  ui.frames(3, [] { screen(true, false); });
  // Drawing order: the plate, the ring, the HUD panel, the window.
  const int plate_at = ui.first_vertex_of(FREE_PLATE), ring_at = ui.first_vertex_of(RING);
  const int panel_at = ui.first_vertex_of(PANEL), window_at = ui.first_vertex_of(INSIDE);
  ASSERT_GE(plate_at, 0);
  ASSERT_GE(ring_at, 0);
  ASSERT_GE(panel_at, 0);
  ASSERT_GE(window_at, 0);
  EXPECT_LT(plate_at, ring_at);
  EXPECT_LT(ring_at, panel_at) << "the ring is drawn over a HUD panel declared before it";
  EXPECT_LT(panel_at, window_at);
  // The plate the window covers is not drawn through it; the other is.
  EXPECT_EQ(ui.first_vertex_of(UNDER_PLATE), -1);

  // Hit order: at the point all of them cover, the window's button is hit.
  const h::RECT inside = h::rect(ui_id("inside"));
  ASSERT_GT(inside.w, 0);
  EXPECT_TRUE(inside.x < 300 && inside.x + inside.w > 340 && inside.y < 230 && inside.y + inside.h > 250);
  click(ui, 320, 240, true, false);
  EXPECT_TRUE(ui_clicked(ui_id("inside")));
  EXPECT_FALSE(ui_clicked(ui_id("hud_panel")));
  EXPECT_FALSE(ui_clicked(ui_id("ring")));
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

}  // namespace
