// The UI frame: the scale rule, ids, what declaration converts, and the
// per-id results screens read back.
#include <gtest/gtest.h>

#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

// Each case gets a fresh harness, so no setting or metric carries over to the next. With no
// override, the base is height over 720 once the window is tall enough: 1440 gives 2, while 2400
// would give 3.33 and stops at 3.
TEST(UiScale, DrawableSizesUserScalesAndClamps) {
  struct CASE {
    int w, h;
    // An override_scale of 0 leaves the base to the height rule, and interface_size is a
    // percentage, so 140 multiplies the scale by 1.4.
    float override_scale, user, interface_size;
    float insets;  // on every side
    float expected;
  };
  // The upper clamp uses what the insets leave: 60 on every side turns 720 rows into 600, and 600
  // / 300 caps an override of 3 at 2. For 50x50 the same division gives 0.17, which the floor
  // lifts to 0.25.
  const CASE cases[] = {
      {1280, 720, 0, 1, 100, 0, 1.0f},
      {2560, 1440, 0, 1, 100, 0, 2.0f},
      {4000, 2400, 0, 1, 100, 0, 3.0f},  // the automatic base stops at 3
      {640, 480, 0, 1, 100, 0, 1.0f},    // min(1, 640/360, 480/300)
      {300, 200, 0, 1, 100, 0, 200.0f / 300},
      {50, 50, 0, 1, 100, 0, 0.25f},     // never below a quarter
      {1280, 500, 0, 1, 100, 0, 1.0f},   // small heights start at 1, not below
      {1280, 720, 2, 1, 100, 0, 2.0f},   // the display scale overrides the height rule
      {1280, 720, 3, 1, 100, 0, 2.4f},   // ... but 300 units of height stay usable
      {1280, 720, 1, 1.5f, 100, 0, 1.5f},
      {1280, 720, 1, 1, 140, 0, 1.4f},
      {1280, 720, 1, 1, 80, 0, 0.8f},
      {1280, 720, 1, 2, 140, 0, 2.4f},   // 2.8 clamped by 720 / 300
      {1280, 720, 0, -3, 100, 0, 1.0f},  // a user scale of 0 or less counts as 1
      {1280, 720, 3, 1, 100, 60, 2.0f},  // insets leave 600 of 720 rows usable
  };
  for (const CASE& c : cases) {
    UI_HARNESS ui(c.w, c.h);
    set_setting_number("interface_size", c.interface_size);
    ui_set_metrics(c.override_scale, c.user, c.insets, c.insets, c.insets, c.insets);
    // The scale is settled by a frame, so even an empty one must run before it is read.
    ui.frame([] {});
    EXPECT_NEAR(ui_scale(), c.expected, 1e-4) << c.w << "x" << c.h << " override " << c.override_scale << " user "
                                            << c.user << " size " << c.interface_size;
  }
}

TEST(UiScale, ViewMetricsLeaveInsetsAndBars) {
  UI_HARNESS ui(1000, 800);
  // The insets run left, top, right, bottom: 10 + 30 comes off the width and 20 + 40 off the
  // height.
  ui_set_metrics(2, 1, 10, 20, 30, 40);
  ui_set_bars(50, 25);
  ui.frame([] {});
  ASSERT_NEAR(ui_scale(), 2, 1e-6);
  EXPECT_NEAR(ui_view_width(), (1000 - 40) / 2.0f, 1e-4);
  // Insets are pixels but bars are units, so the bars come off after the division: 740 / 2 - 75 =
  // 295.
  EXPECT_NEAR(ui_view_height(), (800 - 60) / 2.0f - 75, 1e-4);
  float x = 0, y = 0;
  ui_view_origin(&x, &y);
  EXPECT_EQ(x, 10);
  // The origin is in pixels, so the top bar's 50 units count as 100 at scale 2.
  EXPECT_EQ(y, 20 + 100);
  float w = 0;
  EXPECT_TRUE(ui_narrow(&w));  // 480 units
  EXPECT_NEAR(w, 480, 1e-4);
  // Negative bars count as none, which gives the view the full 800 rows below.
  ui_set_bars(-5, -5);
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  ui.frame([] {});
  EXPECT_FALSE(ui_narrow(nullptr));
  EXPECT_NEAR(ui_view_height(), 800 / 1.0f, 1e-4);
}

TEST(UiIds, HashesNeverZeroAndIndexedRows) {
  EXPECT_EQ(ui_id(""), ui_id(nullptr));
  EXPECT_EQ(ui_id(""), 0x4b95f515u);  // FNV-1a over four zero bytes
  // An exact value pins the hash, so any change to how name and index are mixed fails here.
  EXPECT_EQ(ui_id_indexed("play_login", 7), 0x57b1dcaeu);
  // A name hashes as the same name with index 0.
  EXPECT_EQ(ui_id("hud_bar"), ui_id_indexed("hud_bar", 0));
  EXPECT_NE(ui_id_indexed("row", 1), ui_id_indexed("row", 2));
  EXPECT_NE(ui_id_mix(ui_id("a"), 0), ui_id_mix(ui_id("a"), 1));
  // Zero has to stay free because it marks a box without an id, which has no rectangle or state to
  // read back.
  for (uint32_t n = 0; n < 2000; n++) {
    ASSERT_NE(ui_id_indexed("x", n), 0u);
    ASSERT_NE(ui_id_mix(n, n), 0u);
  }
}

TEST(UiDeclaration, LengthsBecomePixelsAtTheScale) {
  UI_HARNESS ui(1280, 720);
  ui_set_metrics(1.5f, 1, 0, 0, 0, 0);
  UI_ID a = ui_id("a"), b = ui_id("b"), z = ui_id("z");
  ui.frame([&] {
    STYLE s = box(size_fixed(100), size_fixed(40));
    s.padding[0] = 5;
    s.gap = 3;
    s.border_width = 0.2f;
    s.border_colour = colour_hex(0xFFFFFF, 1);
    s.radius = 4;
    ui_open(a, &s);
    ui_close();
    STYLE t = box(size_fixed(10), size_fixed(10));
    // A border of zero stays zero; only one above zero is raised to a full pixel.
    t.border_width = 0;
    ui_open(z, &t);
    ui_close();
    ui_image(-1, 10.2f, 3, 0, 0, 1, 1, UI_WHITE);
    ui_set_metrics(1, 1, 0, 0, 0, 0);  // the scale holds for the whole frame
    STYLE u = box(size_fixed(10), size_fixed(10));
    u.border_width = 0.2f;
    ui_open(b, &u);
    ui_close();
  });
  // Elements are numbered in declaration order after the root at 0: a is 1, z is 2, the image 3
  // and b 4.
  const ELEMENT* ea = ui_element_at(1);
  ASSERT_NE(ea, nullptr);
  EXPECT_EQ(ea->style.width.value, 150);
  EXPECT_EQ(ea->style.padding[0], 8);    // floor(7.5 + 0.5)
  EXPECT_EQ(ea->style.gap, 5);           // floor(4.5 + 0.5)
  EXPECT_EQ(ea->style.border_width, 1);  // never thinner than a pixel
  EXPECT_FLOAT_EQ(ea->style.radius, 6);
  EXPECT_EQ(ui_element_at(2)->style.border_width, 0);
  EXPECT_EQ(ui_element_at(3)->pref_w, 15);  // floor(15.3 + 0.5)
  EXPECT_EQ(ui_element_at(3)->pref_h, 5);   // floor(4.5 + 0.5)
  EXPECT_EQ(ui_element_at(4)->style.border_width, 1);
  EXPECT_EQ(rect(a).w, 150);
  EXPECT_EQ(rect(b).w, 15);
}

TEST(UiDeclaration, OutsideAFrameAndUnbalancedClosesAreHarmless) {
  UI_HARNESS ui;
  ui_open(ui_id("early"), nullptr);
  ui_text("early", nullptr);
  ui_close();
  ui.frame([] {
    ui_close();
    ui_close();  // never pops the root
    button("after", 40, 20);
    ui_text(nullptr, nullptr);
  });
  EXPECT_FALSE(shown(ui_id("early")));
  EXPECT_EQ(rect(ui_id("after")).w, 40);
  // Just the root and the button: neither the calls made before the frame nor the null text left
  // an element.
  EXPECT_EQ(ui_element_count(), 2);
  EXPECT_EQ(ui_element_at(1)->parent, 0);
}

TEST(UiResults, RectanglesLiveOneFrameAfterTheLastDeclaration) {
  UI_HARNESS ui;
  UI_ID b = ui_id("b");
  ui.frame([] { button("b", 40, 20); });
  EXPECT_TRUE(shown(b));
  ui.frame([] {});
  EXPECT_TRUE(shown(b));  // drawn in the frame before
  ui.frame([] {});
  EXPECT_FALSE(shown(b));
  EXPECT_FALSE(ui_rect_of(0, nullptr));
}

TEST(UiResults, RectanglesHideWhenScrolledOutOfTheirClip) {
  UI_HARNESS ui;
  UI_ID list = ui_id("list"), far = ui_id("far"), near = ui_id("near");
  auto declare = [&] {
    STYLE s = box(size_fixed(100), size_fixed(50));
    s.scroll = 1;
    ui_open(list, &s);
    button("near", 100, 30);
    STYLE gap = box(size_fixed(10), size_fixed(200));
    // An id of 0 makes a plain spacer that pushes "far" down to 230, well below the 50 shown.
    ui_open(0, &gap);
    ui_close();
    button("far", 100, 30);
    ui_close();
  };
  ui.frame(declare);
  EXPECT_TRUE(shown(near));
  EXPECT_FALSE(shown(far));  // below the clip: drawn but hidden
  // The offset is far too large on purpose; the next frame's layout cuts it to the furthest the
  // content can go.
  ui_set_scroll(list, 1000);
  ui.frame(declare);
  EXPECT_NEAR(ui_scroll_of(list), 210, 1e-4);  // content 260 less the 50 shown
  EXPECT_TRUE(shown(far));
  EXPECT_FALSE(shown(near));
  EXPECT_EQ(rect(far).y, 50 - 30);
}

TEST(UiResults, DisabledStatesStandAloneAndSharedIdsShareOneState) {
  UI_HARNESS ui;
  UI_ID b = ui_id("b"), twice = ui_id("twice");
  // Captured by reference, so the same declaration runs first disabled and later enabled.
  uint32_t flags = UI_DISABLED;
  auto declare = [&] {
    ui_set_flags(b, flags);
    button("b", 100, 40);
    STYLE s = box(size_fixed(30), size_fixed(30));
    ui_open(twice, &s);
    ui_close();
    STYLE t = box(size_fixed(60), size_fixed(20));
    ui_open(twice, &t);
    ui_close();
  };
  ui.frame(declare);
  RECT r = rect(b);
  move(r.cx(), r.cy());
  press(r.cx(), r.cy());
  key(UI_KEY_TAB);
  ui.frame(declare);
  // Exact equality matters: hover, press and focus must all be absent, although the pointer, a
  // press and Tab were all aimed at it.
  EXPECT_EQ(ui_state(b), UI_DISABLED);
  EXPECT_EQ(rect(twice).w, 60);  // the later of the two drew last
  EXPECT_EQ(rect(twice).h, 20);
  EXPECT_EQ(ui_state(0), 0u);
  flags = 0;
  ui.frame(declare);
  // The pointer has not moved since, so hover appears as soon as the button is enabled.
  EXPECT_EQ(ui_state(b) & (UI_HOVERED | UI_DISABLED), UI_HOVERED);
}

TEST(UiResults, OldStatesArePrunedEverySixHundredFrames) {
  UI_HARNESS ui;
  UI_ID gone = ui_id("gone");
  ui_set_scroll(gone, 5);
  EXPECT_EQ(ui_scroll_of(gone), 5);
  // 1300 frames hold at least two sweeps wherever the count began, so a state that the first one
  // spares is still gone by the end.
  ui.frames(1300, [] { button("kept", 10, 10); });
  EXPECT_EQ(ui_scroll_of(gone), 0);
  EXPECT_TRUE(shown(ui_id("kept")));
}

}  // namespace
