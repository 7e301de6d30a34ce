// A declared screen drawn by the real OpenGL ES 3 back end and read back:
// laid-out boxes land on their pixels, clipping and scrolling cut them, a
// floating layer lies over the tree, and a scripted click reaches the
// button that is on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/sdl_layer.h"
#include "render/renderer.h"
#include "gles_window.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;
using y3d::fixture::GlesWindow;
using y3d::fixture::PIXELS;

constexpr int W = 400, H = 300;  // the smallest window at scale 1

using UiPixels = GlesWindow<W, H>;

TEST_F(UiPixels, ALaidOutScreenClipsScrollsLayersAndTakesAClick) {
  UI_HARNESS ui(W, H, false);  // the OpenGL ES back end made above stays active
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  UI_ID list = ui_id("list"), red = ui_id("red"), green = ui_id("green"), menu = ui_id("menu");
  int clicks = 0;
  auto declare = [&] {
    if (ui_clicked(green)) clicks++;
    STYLE row = box(size_grow(), size_fixed(200), 0);
    row.padding[0] = row.padding[1] = 10;
    row.gap = 20;
    ui_open(0, &row);
    // A list 100 x 100 whose content is 60 red, then 60 green.
    STYLE s = box(size_fixed(100), size_fixed(100));
    s.scroll = 1;
    s.background = s.background_bottom = colour_hex(0x202020, 1);
    ui_open(list, &s);
    STYLE r = box(size_grow(), size_fixed(60));
    r.background = r.background_bottom = colour_hex(0xFF0000, 1);
    r.role = 4;
    ui_open(red, &r);
    ui_close();
    r.background = r.background_bottom = colour_hex(0x00FF00, 1);
    ui_open(green, &r);
    ui_close();
    ui_close();
    // A blue panel that grows over the rest of the row, with a yellow
    // menu floating over its top-left corner in a layer.
    STYLE panel = box(size_grow(), size_fixed(80));
    panel.background = colour_hex(0x0000FF, 1);
    panel.background_bottom = colour_hex(0x000080, 1);  // a gradient to half blue
    ui_open(0, &panel);
    STYLE m = box(size_fixed(40), size_fixed(30));
    m.floating = 1;
    m.offset_x = -20;
    m.background = m.background_bottom = colour_hex(0xFFFF00, 1);
    ui_open(menu, &m);
    ui_close();
    ui_close();
    ui_close();
  };
  PIXELS p = frame(declare);
  ASSERT_EQ(p.rgba.size(), (size_t)W * H * 4);
  EXPECT_TRUE(p.is(50, 40, 255, 0, 0));
  EXPECT_TRUE(p.is(50, 100, 0, 255, 0));
  EXPECT_TRUE(p.is(50, 115, 0, 0, 0));  // the green row's lower part is clipped
  // The panel from x = 130 to the right edge, 80 high, blue at the top to
  // half blue at the bottom; the menu over its corner, reaching left over the gap.
  EXPECT_TRUE(p.is(200, 11, 0, 0, 254));
  EXPECT_TRUE(p.is(200, 50, 0, 0, 192));
  EXPECT_TRUE(p.is(300, 89, 0, 0, 129));
  EXPECT_TRUE(p.is(300, 95, 0, 0, 0));
  EXPECT_TRUE(p.is(115, 20, 255, 255, 0));
  EXPECT_TRUE(p.is(140, 35, 255, 255, 0));
  EXPECT_TRUE(p.is(140, 45, 0, 0, 199));
  RECT r = rect(menu);
  EXPECT_EQ(r.x, 110);
  EXPECT_EQ(r.y, 10);

  // Scroll the list by the wheel and click the green row where it now is.
  move(50, 50);
  ui_push_wheel(-1);  // 48 units down, clamped to the 20 there are
  frame(declare);
  p = frame(declare);
  EXPECT_NEAR(ui_scroll_of(list), 20, 1e-4);
  EXPECT_TRUE(p.is(50, 30, 255, 0, 0));
  EXPECT_TRUE(p.is(50, 60, 0, 255, 0));  // green now from 50 to 110
  EXPECT_TRUE(p.is(50, 105, 0, 255, 0));
  click_at(50, 60);
  frame(declare);
  frame(declare);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(ui_state(green) & UI_HOVERED);
}

}  // namespace
