// Layout of the element tree: sizing on both axes, wrapping, alignment,
// scrolling, floats and layers, and what the drawing pass hands the list.
#include <gtest/gtest.h>

#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

// With the small pack at size 16 every letter but A, B and é is drawn as
// "?" (6 pixels); a space is 4 and a line 20 pixels high.
constexpr float Q = 6, SPACE = 4, LINE = 20;

UI_ID open_box(const char* name, SIZING w, SIZING h, int direction = 1, float gap = 0) {
  STYLE s = box(w, h, direction);
  s.gap = gap;
  UI_ID id = ui_id(name);
  ui_open(id, &s);
  return id;
}

UI_ID leaf_box(const char* name, SIZING w, SIZING h) {
  UI_ID id = open_box(name, w, h);
  ui_close();
  return id;
}

TEST(UiLayout, GrowSharesFreeSpaceByWeightAfterGaps) {
  UI_HARNESS ui;
  ui.frame([] {
    open_box("row", size_fixed(310), size_fixed(40), 0, 10);
    leaf_box("fixed", size_fixed(50), size_grow());
    leaf_box("one", size_grow(1), size_grow());
    leaf_box("two", size_grow(2), size_fixed(10));
    ui_close();
  });
  EXPECT_EQ(rect(ui_id("fixed")).w, 50);
  EXPECT_EQ(rect(ui_id("one")).w, 80);
  EXPECT_EQ(rect(ui_id("two")).w, 160);
  EXPECT_EQ(rect(ui_id("one")).x, 60);
  EXPECT_EQ(rect(ui_id("two")).x, 150);
  // Cross axis: grow fills the row's height, fixed keeps its own.
  EXPECT_EQ(rect(ui_id("one")).h, 40);
  EXPECT_EQ(rect(ui_id("two")).h, 10);
}

TEST(UiLayout, GrowHandsOnWhatAMaximumRefuses) {
  UI_HARNESS ui;
  ui.frame([] {
    open_box("row", size_fixed(100), size_fixed(10), 0);
    leaf_box("capped", size_grow(1, 0, 20), size_grow());
    leaf_box("open", size_grow(1), size_grow());
    ui_close();
    // The same on the y axis of a column, with a minimum.
    open_box("col", size_fixed(10), size_fixed(100), 1);
    leaf_box("tall", size_grow(1), size_grow(3, 70, 0));
    leaf_box("short", size_grow(1), size_grow(1, 0, 5));
    ui_close();
  });
  EXPECT_EQ(rect(ui_id("capped")).w, 20);
  EXPECT_EQ(rect(ui_id("open")).w, 80);
  // Round one: 70 + 22.5 and 7.5 capped at 5; round two hands the 2.5 on.
  EXPECT_EQ(rect(ui_id("tall")).h, 95);
  EXPECT_EQ(rect(ui_id("short")).h, 5);
}

TEST(UiLayout, OverflowShrinksChildrenTowardTheirMinima) {
  UI_HARNESS ui;
  ui.frame([] {
    open_box("col", size_fixed(50), size_fixed(100), 1);
    // Prefers its content's 80 but, clipping, may shrink to its minimum 20.
    STYLE s = box(size_grow(), size_fit(20, 0));
    s.clip = 1;
    ui_open(ui_id("soft"), &s);
    leaf_box("content", size_fixed(10), size_fixed(80));
    ui_close();
    leaf_box("hard", size_grow(), size_fixed(60));
    ui_close();
  });
  EXPECT_EQ(rect(ui_id("soft")).h, 40);
  EXPECT_EQ(rect(ui_id("hard")).h, 60);
  EXPECT_EQ(rect(ui_id("hard")).y, 40);
}

TEST(UiLayout, FitHonoursPaddingMinimaAndMaxima) {
  UI_HARNESS ui;
  ui.frame([] {
    STYLE s = box(size_fit(), size_fit());
    s.padding[0] = 3, s.padding[1] = 4, s.padding[2] = 5, s.padding[3] = 6;
    s.gap = 2;
    s.direction = 0;
    ui_open(ui_id("fit"), &s);
    leaf_box("a", size_fixed(10), size_fixed(7));
    leaf_box("b", size_fixed(20), size_fixed(9));
    ui_close();
    open_box("small", size_fit(50, 0), size_fit(0, 5));
    leaf_box("c", size_fixed(10), size_fixed(30));
    ui_close();
    open_box("empty", size_fit(), size_fit());
    ui_close();
  });
  RECT f = rect(ui_id("fit"));
  EXPECT_EQ(f.w, 3 + 10 + 2 + 20 + 5);
  EXPECT_EQ(f.h, 4 + 9 + 6);
  EXPECT_EQ(rect(ui_id("b")).x, f.x + 3 + 10 + 2);
  EXPECT_EQ(rect(ui_id("b")).y, f.y + 4);
  EXPECT_EQ(rect(ui_id("small")).w, 50);
  EXPECT_EQ(rect(ui_id("small")).h, 5);
  EXPECT_EQ(rect(ui_id("empty")).w, 0);
}

TEST(UiLayout, SharesOfTheParentAndAlignment) {
  UI_HARNESS ui;
  ui.frame([] {
    STYLE s = box(size_fixed(200), size_fixed(100), 0);
    s.align_main = 1;
    s.align_cross = 2;
    s.padding[0] = 10, s.padding[2] = 10;
    ui_open(ui_id("centred"), &s);
    leaf_box("half", size_percent(0.5f), size_fixed(20));
    leaf_box("tenth", size_percent(0.1f, 30, 0), size_percent(0.5f));
    ui_close();
    STYLE e = box(size_fixed(200), size_fixed(50), 0);
    e.align_main = 2;
    ui_open(ui_id("end"), &e);
    leaf_box("tail", size_fixed(40), size_fixed(10));
    ui_close();
  });
  // Inner width 180: 90 and max(18, 30), centred in the 60 left.
  RECT c = rect(ui_id("centred"));
  EXPECT_EQ(rect(ui_id("half")).w, 90);
  EXPECT_EQ(rect(ui_id("tenth")).w, 30);
  EXPECT_EQ(rect(ui_id("tenth")).h, 50);
  EXPECT_EQ(rect(ui_id("half")).x, c.x + 10 + 30);
  EXPECT_EQ(rect(ui_id("half")).y, c.y + 80);  // at the cross end
  EXPECT_EQ(rect(ui_id("tenth")).y, c.y + 50);
  RECT e = rect(ui_id("end"));
  EXPECT_EQ(rect(ui_id("tail")).x, e.x + 160);
}

TEST(UiLayout, AClippingRowAlignedToTheEndShowsTheEndOfItsOverflow) {
  for (int align : {0, 2}) {
    UI_HARNESS ui;
    ui.frame([&] {
      STYLE s = box(size_fixed(100), size_fixed(20), 0);
      s.clip = 1;
      s.align_main = align;
      ui_open(ui_id("strip"), &s);
      leaf_box("first", size_fixed(80), size_fixed(20));
      leaf_box("last", size_fixed(80), size_fixed(20));
      ui_close();
    });
    if (align == 2) {
      EXPECT_EQ(rect(ui_id("last")).x + 80, 100);
      EXPECT_EQ(rect(ui_id("first")).x, -60);
    } else {
      EXPECT_EQ(rect(ui_id("first")).x, 0);
      EXPECT_EQ(rect(ui_id("last")).x, 80);
    }
  }
}

TEST(UiLayout, WordWrappingAndLineFeeds) {
  UI_HARNESS ui;
  struct CASE {
    const char* text;
    float width;  // the box the text lies in
    std::vector<std::string> lines;
  } cases[] = {
      {"one two three", 3 * Q + SPACE + 3 * Q, {"one two", "three"}},
      {"one two three", 3 * Q + SPACE + 3 * Q - 1, {"one", "two", "three"}},
      {"a\n\nb", 100, {"a", "", "b"}},
      {"a\n", 100, {"a", ""}},
      {"   ", 100, {""}},
      {"", 100, {""}},
      {"   lead  trail  ", 100, {"lead  trail"}},
      {"longword", 10, {"longword"}},
      {"x longword y", 10, {"x", "longword", "y"}},
  };
  for (const CASE& c : cases) {
    ui.frame([&] {
      open_box("holder", size_fixed(c.width), size_fit());
      ui_text(c.text, nullptr);
      ui_close();
    });
    const ELEMENT* t = ui.texts().at(0);
    ASSERT_EQ(t->lines.size(), c.lines.size()) << c.text;
    for (size_t i = 0; i < c.lines.size(); i++)
      EXPECT_EQ(t->text.substr(t->lines[i].start, t->lines[i].length), c.lines[i]) << c.text << " line " << i;
    EXPECT_EQ(rect(ui_id("holder")).h, LINE * (float)c.lines.size()) << c.text;
  }
  // A single long word overflows: the line is wider than its element.
  ui.frame([] {
    open_box("holder", size_fixed(10), size_fit());
    ui_text("longword", nullptr);
    ui_close();
  });
  const ELEMENT* t = ui.texts().at(0);
  EXPECT_EQ(t->w, 8 * Q);  // a text never shrinks below its widest word...
  EXPECT_GT(t->lines[0].width, 10);
  // ... and without wrapping keeps each line whole.
  ui.frame([] {
    open_box("holder", size_fixed(20), size_fit());
    TEXT_STYLE ts;
    ts.wrap = 0;
    ui_text("one two\nthree", &ts);
    ui_close();
  });
  t = ui.texts().at(0);
  ASSERT_EQ(t->lines.size(), 2u);
  EXPECT_EQ(t->lines[0].length, 7u);
}

TEST(UiLayout, TextsSizeAndAlignLinesAtTheScale) {
  UI_HARNESS ui;
  ui_set_metrics(2, 1, 0, 0, 0, 0);
  ui.frame([] {
    STYLE s = box(size_fit(), size_fit(), 0);
    ui_open(ui_id("row"), &s);
    TEXT_STYLE ts;
    ts.size = 8;  // 16 pixels at scale 2
    ts.line_gap = 1;
    ui_text("AB A", &ts);
    ui_close();
    open_box("col", size_fixed(50), size_fit());
    TEXT_STYLE right;
    right.align = 2;
    ui_text("AA", &right);
    ui_close();
  });
  // A 8 + B 10 + space 4 + A 8 pixels; lines 20 + 2 high.
  EXPECT_EQ(rect(ui_id("row")).w, 30);
  EXPECT_EQ(rect(ui_id("row")).h, 22);
  // Right-aligned: 100 pixels of box, "AA" at 32 pixels is 32 wide.
  const ELEMENT* t = ui.texts().at(1);
  EXPECT_EQ(t->w, 32);
  EXPECT_EQ(t->lines[0].width, 32);
  // Wrapped lines align inside the element: "AA" at the right of 40 pixels.
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  ui.frame([] {
    open_box("col", size_fixed(40), size_fit());
    TEXT_STYLE right;
    right.align = 2;
    ui_text("AA AAAA", &right);
    ui_close();
  });
  t = ui.texts().at(0);
  ASSERT_EQ(t->lines.size(), 2u);
  EXPECT_EQ(t->w, 40);
  float first_letter = -1;
  for (const FLAT_VERTEX& v : ui.vertices)
    if (v.place[2] == FLAT_LETTER) {
      first_letter = (v.place[0] + 1) / 2 * 1280;
      break;
    }
  EXPECT_NEAR(first_letter, 24 + 0.05f * 16, 0.01);  // the glyph's left bearing
}

TEST(UiLayout, ScrollLimitsFollowTheContentAndClampWhenItShrinks) {
  UI_HARNESS ui(1280, 1440);
  ui_set_metrics(2, 1, 0, 0, 0, 0);
  UI_ID list = ui_id("list");
  int rows = 25;
  auto declare = [&] {
    STYLE s = box(size_fixed(100), size_fixed(100));  // 200 pixels
    s.scroll = 1;
    ui_open(list, &s);
    for (int i = 0; i < rows; i++) {
      STYLE r = box(size_grow(), size_fixed(10));  // 20 pixels each
      ui_open(ui_id_indexed("row", (uint32_t)i), &r);
      ui_close();
    }
    ui_close();
  };
  ui.frame(declare);
  EXPECT_NEAR(ui_scroll_max_of(list), 150, 1e-4);  // 500 - 200 pixels at scale 2
  ui_set_scroll(list, 1000);
  EXPECT_EQ(ui_scroll_of(list), 1000);
  ui.frame(declare);
  EXPECT_NEAR(ui_scroll_of(list), 150, 1e-4);
  EXPECT_EQ(rect(ui_id_indexed("row", 24)).y + 20, 200);
  rows = 15;  // content 300 pixels: 50 units of scroll
  ui.frame(declare);
  EXPECT_NEAR(ui_scroll_max_of(list), 50, 1e-4);
  EXPECT_NEAR(ui_scroll_of(list), 50, 1e-4);
  EXPECT_EQ(rect(ui_id_indexed("row", 14)).y + 20, 200);
  rows = 3;
  ui.frame(declare);
  EXPECT_EQ(ui_scroll_of(list), 0);
  ui_set_scroll(list, -5);
  EXPECT_EQ(ui_scroll_of(list), 0);
}

TEST(UiLayout, FloatsPlaceByAnchorAndPivotAndStayInTheView) {
  UI_HARNESS ui(800, 600);
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  ui_set_bars(40, 30);
  ui.frame([] {
    open_box("panel", size_fixed(200), size_fixed(100));
    STYLE tip = box(size_fixed(50), size_fixed(20));
    tip.floating = 1;
    tip.anchor_x = 2, tip.anchor_y = 2;  // the panel's bottom right...
    tip.pivot_x = 0, tip.pivot_y = 0;    // ... takes the tip's top left
    tip.offset_x = 5;
    tip.layer = 0;                        // drawn in place, never pulled in
    ui_open(ui_id("tip"), &tip);
    ui_close();
    ui_close();
    STYLE off = box(size_fixed(100), size_fixed(50));
    off.floating = 1;
    off.offset_x = 790;  // past the right edge
    off.offset_y = -100; // above the top bar
    ui_open(ui_id("off"), &off);
    ui_close();
    STYLE centred = box(size_percent(0.5f), size_fit());
    centred.floating = 1;
    centred.float_in_view = 1;
    centred.anchor_x = centred.anchor_y = 1;
    centred.pivot_x = centred.pivot_y = 1;
    ui_open(ui_id("centred"), &centred);
    leaf_box("content", size_fixed(10), size_fixed(30));
    ui_close();
  });
  EXPECT_EQ(rect(ui_id("tip")).x, 205);
  EXPECT_EQ(rect(ui_id("tip")).y, 100);
  EXPECT_EQ(rect(ui_id("off")).x, 700);
  EXPECT_EQ(rect(ui_id("off")).y, 40);  // below the top bar
  RECT c = rect(ui_id("centred"));
  EXPECT_EQ(c.w, 400);  // half of the view's width
  EXPECT_EQ(c.h, 30);
  EXPECT_EQ(c.x, 200);
  EXPECT_EQ(c.y, 40 + (600 - 70 - 30) / 2);
  // In-flow siblings ignore floats.
  EXPECT_EQ(rect(ui_id("panel")).y, 0);
}

TEST(UiLayout, LayersDrawAfterTheTreeInOrderAndEscapeClipping) {
  UI_HARNESS ui;
  ui.frame([] {
    STYLE panel = box(size_fixed(100), size_fixed(100));
    panel.clip = 1;
    panel.background = colour_hex(0x111111, 1);
    ui_open(ui_id("panel"), &panel);
    STYLE menu = box(size_fixed(300), size_fixed(50));
    menu.floating = 1;
    menu.layer = 2;
    menu.background = colour_hex(0x222222, 1);
    ui_open(ui_id("menu"), &menu);
    ui_close();
    ui_close();
    STYLE float1 = box(size_fixed(60), size_fixed(60));
    float1.floating = 1;
    float1.layer = 1;
    float1.background = colour_hex(0x333333, 1);
    ui_open(ui_id("float1"), &float1);
    ui_close();
    STYLE after = box(size_fixed(50), size_fixed(50));
    after.background = colour_hex(0x444444, 1);
    ui_open(ui_id("after"), &after);
    ui_close();
  });
  int panel = ui.first_vertex_of(0x111111), menu = ui.first_vertex_of(0x222222);
  int float1 = ui.first_vertex_of(0x333333), after = ui.first_vertex_of(0x444444);
  ASSERT_GE(panel, 0);
  ASSERT_GE(menu, 0);
  ASSERT_GE(float1, 0);
  ASSERT_GE(after, 0);
  EXPECT_LT(panel, after);
  EXPECT_LT(after, float1);  // the main tree first
  EXPECT_LT(float1, menu);   // then layer 1, then layer 2
  // The menu is 300 wide although its panel clips at 100.
  float right = -2;
  for (size_t i = (size_t)menu; i < (size_t)menu + 6; i++)
    right = std::max(right, ui.vertices[i].place[0]);
  EXPECT_NEAR((right + 1) / 2 * 1280, 300, 0.01);
}

TEST(UiLayout, ContainerLooksReachTheRecordingBackEnd) {
  UI_HARNESS ui(200, 100);
  recording().calls.clear();
  recording().flat_vertices.clear();
  ui.frame([] {
    STYLE s = box(size_fixed(50), size_fixed(20));
    s.background = colour_hex(0xFF0000, 1);
    s.border_colour = colour_hex(0x00FF00, 1);
    s.border_width = 2;
    s.shadow_colour = colour_hex(0x000000, 0.5f);
    s.shadow_size = 4;
    ui_open(ui_id("look"), &s);
    ui_close();
    ui_image(5, 10, 10, 0, 0, 1, 1, colour_hex(0x0000FF, 1));
  });
  const RECORDING& rec = recording();
  bool fill = false, outline = false, picture = false;
  for (const FLAT_VERTEX& v : rec.flat_vertices) {
    if (v.tint[0] > 0.99f && v.tint[1] < 0.01f) fill = true;
    if (v.tint[1] > 0.99f && v.tint[0] < 0.01f) outline = true;
    if (v.tint[2] > 0.99f && v.tint[0] < 0.01f) picture = true;
  }
  EXPECT_TRUE(fill);
  EXPECT_TRUE(outline);
  EXPECT_TRUE(picture);
  bool drew_picture_5 = false;
  for (const RECORDED_CALL& c : rec.calls)
    if (c.operation == "draw_flat_quads" && c.id == 5) drew_picture_5 = true;
  EXPECT_TRUE(drew_picture_5);
  // The fill's first vertex is the box's top-left corner in clip space.
  int first = ui.first_vertex_of(0xFF0000);
  ASSERT_GE(first, 0);
  EXPECT_NEAR(ui.vertices[(size_t)first].place[0], -1, 1e-5);
  EXPECT_NEAR(ui.vertices[(size_t)first].place[1], 1, 1e-5);
}

TEST(UiLayout, CustomLeavesDrawAtTheirPlace) {
  UI_HARNESS ui;
  struct SEEN {
    float rect[4];
    int calls;
  } seen{{0, 0, 0, 0}, 0};
  ui.frame([&] {
    STYLE s = box(size_fit(), size_fit());
    s.padding[0] = 7, s.padding[1] = 9;
    ui_open(0, &s);
    ui_custom(
        [](const float* r, void* user) {
          SEEN* out = (SEEN*)user;
          std::memcpy(out->rect, r, sizeof out->rect);
          out->calls++;
        },
        &seen, 12, 13);
    ui_close();
  });
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.rect[0], 7);
  EXPECT_EQ(seen.rect[1], 9);
  EXPECT_EQ(seen.rect[2], 12);
  EXPECT_EQ(seen.rect[3], 13);
}

}  // namespace

namespace {

using namespace y3d;
using namespace y3d::harness;

// The first vertex drawn with this tint and alpha, in pixels; (-1, -1) when none.
std::pair<float, float> first_at(const UI_HARNESS& ui, uint32_t rgb, float alpha, int width, int height) {
  COLOUR c = colour_hex(rgb, alpha);
  for (const FLAT_VERTEX& v : ui.vertices)
    if (v.place[2] == FLAT_PICTURE && std::fabs(v.tint[0] - c.r) < 0.004f && std::fabs(v.see_through - c.a) < 0.004f)
      return {(v.place[0] + 1) / 2 * (float)width, (1 - v.place[1]) / 2 * (float)height};
  return {-1, -1};
}

TEST(UiLayout, TheGlovePointsAtTheHoveredOrFocusedButtonAndBobs) {
  UI_HARNESS ui(800, 600);
  auto declare = [] {
    STYLE s = box(size_fit(), size_fit());
    s.padding[0] = 200, s.padding[1] = 100;
    ui_open(0, &s);
    button("b", 100, 40);
    ui_close();
  };
  ui.frame(declare);
  EXPECT_EQ(first_at(ui, 0x000000, 0.6f, 800, 600).first, -1);  // nothing hovered yet
  move(250, 120);
  ui.frame(declare);  // hover found
  // Within the button's own box (no label: all of its width, but 2 units,
  // is room), 36 x 25 and centred down, bobbing across the room it leaves:
  // 98 - 36 = 62 pixels, the bob's -6..2 taken as 0..1.
  fake_time() = 100.0 * 1.4 + 0.2;  // 0.2 s into the cycle: bob -6 + 2
  ui.frame(declare);
  auto shadow = first_at(ui, 0x000000, 0.6f, 800, 600);
  auto glove = first_at(ui, 0xFFFFFF, 1, 800, 600);
  EXPECT_NEAR(shadow.first, 200 + 62 * 0.25f + 1, 0.01);
  EXPECT_NEAR(shadow.second, 100 + (40 - 25) / 2.0f + 2, 0.01);
  EXPECT_NEAR(glove.first, 200 + 62 * 0.25f, 0.01);
  fake_time() = 100.0 * 1.4 + 0.7 + 0.2;  // on the way back: 2 × (4 − 1) − 6
  ui.frame(declare);
  EXPECT_NEAR(first_at(ui, 0xFFFFFF, 1, 800, 600).first, 200 + 62 * 0.75f, 0.01);
  ASSERT_TRUE(set_setting_text("motion", "reduce"));
  ui.frame(declare);
  EXPECT_NEAR(first_at(ui, 0xFFFFFF, 1, 800, 600).first, 200, 0.01);
  // Focus shown by a key puts it on the focused button once the pointer has left.
  ui_push_leave();
  key(UI_KEY_DOWN);
  ui.frame(declare);
  ui.frame(declare);
  EXPECT_NEAR(first_at(ui, 0xFFFFFF, 1, 800, 600).second, 100 + (40 - 25) / 2.0f, 0.01);
  ui_hide_focus();
  ui.frame(declare);
  EXPECT_EQ(first_at(ui, 0xFFFFFF, 1, 800, 600).first, -1);
  // Beside a label, the glove takes the room left of it, smaller where the
  // room is: 22 units of padding give a glove 20 wide; 8 give none.
  for (const float pad : {22.0f, 8.0f}) {
    auto labelled = [pad] {
      STYLE s = box(size_fit(), size_fixed(30), 0);
      s.padding[0] = pad;
      s.align_cross = 1;
      s.role = 4;
      ui_open(ui_id("b"), &s);
      TEXT_STYLE t;
      ui_text("Attack", &t);
      ui_close();
    };
    ui_focus_id(ui_id("b"));
    ui.frames(2, labelled);
    ASSERT_EQ(ui_focused_id(), ui_id("b"));
    float right = -1;
    for (const FLAT_VERTEX& v : ui.vertices)
      if (v.place[2] == FLAT_PICTURE && std::fabs(v.tint[0] - 1) < 0.004f && std::fabs(v.see_through - 1) < 0.004f)
        right = std::max(right, (v.place[0] + 1) / 2 * 800);
    if (pad == 22)
      EXPECT_NEAR(right, 20, 0.01) << "the glove ends 2 units short of the label";
    else
      EXPECT_EQ(right, -1) << "no room for a glove";
  }
  // A button that marks its own focus gets no glove, focused or hovered.
  auto marked = [] {
    STYLE s = box(size_fixed(100), size_fixed(40));
    s.role = 4;
    s.no_focus_pointer = 1;
    ui_open(ui_id("b"), &s);
    ui_close();
  };
  ui.frame(marked);
  key(UI_KEY_DOWN);
  ui.frames(2, marked);
  ASSERT_EQ(ui_focused_id(), ui_id("b"));
  EXPECT_EQ(first_at(ui, 0xFFFFFF, 1, 800, 600).first, -1);
  move(20, 20);
  ui.frames(2, marked);
  EXPECT_EQ(first_at(ui, 0xFFFFFF, 1, 800, 600).first, -1);
}

}  // namespace
