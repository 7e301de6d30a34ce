// The figure preview drawn by the real OpenGL ES 3 back end and read back,
// from a sheet whose every frame has its own colour: the figure's middle
// shows the frame its facing asks for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../ui/gles_window.h"
#include "../ui/ui_harness.h"
#include "door_pack.h"
#include "launcher/doors.h"
#include "launcher/figure_preview.h"
#include "launcher/look.h"
#include "launcher/look_editor.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;
using y3d::fixture::GlesWindow;
using y3d::fixture::PIXELS;

constexpr int W = 800, H = 600;

std::string rgb_at(const PIXELS& p, int x, int y) {
  char text[32];
  std::snprintf(text, sizeof text, "%02X%02X%02X", p.at(x, y)[0], p.at(x, y)[1], p.at(x, y)[2]);
  return text;
}

std::string hex(uint32_t c) {
  char text[32];
  std::snprintf(text, sizeof text, "%06X", c);
  return text;
}

bool shows(const PIXELS& p, int x, int y, uint32_t c) { return p.is(x, y, (int)(c >> 16), (int)(c >> 8 & 255), (int)(c & 255)); }

using DoorPreviewPixels = GlesWindow<W, H>;

TEST_F(DoorPreviewPixels, TheFiguresMiddleShowsTheFacingsFrame) {
  h::UI_HARNESS ui(W, H, false);  // the OpenGL ES back end made above stays active
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  test::DOOR_PACK pack;
  ASSERT_TRUE(test::open_door_pack(pack));
  doors() = DOORS();
  look() = LOOK();
  for (int facing : {6, 7, 5}) {
    SCOPED_TRACE(facing);
    const int n = 4 * SHEET_DIRECTIONS[facing];
    auto declare = [&] {
      clear_preview_draws();
      STYLE s;
      s.padding[0] = s.padding[1] = 100;
      ui_open(0, &s);
      draw_figure_preview("humans", "short", facing, false, 180, 288);
      ui_close();
    };
    frame(declare);
    const PIXELS p = frame(declare);
    ASSERT_EQ(p.width, W);
    // The element stands at (100, 100), 180 by 288; the figure, 180 square
    // at the middle sizes, at its bottom with its feet at 96 %.
    EXPECT_TRUE(shows(p, 190, 286, test::frame_colour(n)))
        << rgb_at(p, 190, 286) << " for frame " << n << " (" << hex(test::frame_colour(n)) << ")";
    EXPECT_TRUE(shows(p, 110, 370, test::frame_colour(n))) << "near the feet: " << rgb_at(p, 110, 370);
    EXPECT_FALSE(shows(p, 50, 50, test::frame_colour(n))) << "outside the element";
  }
  clear_preview_draws();
  close_picture_pack();
}

TEST_F(DoorPreviewPixels, OneTurnLeftShowsTheFrameOfTheNextDirection) {
  h::UI_HARNESS ui(W, H, false);
  ASSERT_TRUE(h::UI_HARNESS::use_built_fonts());
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  test::DOOR_PACK pack;
  ASSERT_TRUE(test::open_door_pack(pack));
  doors() = DOORS();
  look() = LOOK();
  look_facing() = 0;
  auto declare = [] {
    clear_preview_draws();
    STYLE s;
    s.width = size_fixed(760);
    ui_open(0, &s);
    draw_look_step("humans", 760);
    ui_close();
  };
  frame(declare);
  frame(declare);
  // The preview area lies 10 in from the panel's corner, 180 by 288.
  const h::RECT panel = h::access_rect("Preview of your character");
  ASSERT_NEAR(panel.w, 200, 0.5f);
  const int x = (int)(panel.x + 10 + 90), y = (int)(panel.y + 10 + 0.96f * 288 - 90);
  PIXELS p = frame(declare);
  EXPECT_TRUE(shows(p, x, y, test::frame_colour(0))) << "facing 0 shows frame 0: " << rgb_at(p, x, y);
  h::click_named("<");
  frame(declare);
  frame(declare);
  p = frame(declare);
  EXPECT_EQ(look_facing(), 1);
  EXPECT_TRUE(shows(p, x, y, test::frame_colour(28))) << "one turn left shows frame 28: " << rgb_at(p, x, y);
  clear_preview_draws();
  close_picture_pack();
}

}  // namespace
