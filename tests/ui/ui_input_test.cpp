// Input against the hit list: clicks, windows, disabled elements, wheel and
// touch scrolling, keyboard focus by direction, order and region, the focus
// trail, and the gamepad's repeats.
#include <gtest/gtest.h>

#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

TEST(UiInput, APressThatLeavesBeforeTheReleaseIsNoClick) {
  UI_HARNESS ui;
  UI_ID b = ui_id("b");
  auto declare = [] { button("b", 100, 40); };
  ui.frame(declare);
  press(50, 20);
  move(300, 300);
  release(300, 300);
  ui.frame(declare);
  ui.frame(declare);  // results are read in the frame after
  EXPECT_FALSE(ui_clicked(b));
  // Off and back on before the release: a click.
  press(50, 20);
  move(300, 300);
  ui.frame(declare);
  EXPECT_EQ(ui_state(b) & (UI_HOVERED | UI_PRESSED), 0u);  // held, but moved off
  float dx = 0, dy = 0;
  EXPECT_TRUE(ui_drag_point(b, &dx, &dy));
  EXPECT_EQ(dx, 300);
  move(60, 30);
  ui.frame(declare);
  EXPECT_EQ(ui_state(b) & (UI_HOVERED | UI_PRESSED), UI_HOVERED | UI_PRESSED);
  release(60, 30);
  ui.frame(declare);
  ui.frame(declare);
  EXPECT_TRUE(ui_clicked(b));
  bool clicked = false;
  EXPECT_FALSE(ui_clicked_by_key(b, &clicked));
  EXPECT_TRUE(clicked);
  float cx = 0, cy = 0;
  EXPECT_TRUE(ui_click_point(b, &cx, &cy));
  EXPECT_EQ(cx, 60);
  EXPECT_EQ(cy, 30);
  ui.frame(declare);
  EXPECT_FALSE(ui_clicked(b));  // a click lasts one frame
}

TEST(UiInput, TheLaterOfTwoOverlappingElementsTakesTheClick) {
  UI_HARNESS ui;
  UI_ID under = ui_id("under"), over = ui_id("over"), area = ui_id("area");
  auto declare = [] {
    STYLE s = box(size_fixed(200), size_fixed(100));
    ui_open(ui_id("area"), &s);
    button("under", 100, 40);
    STYLE o = box(size_fixed(100), size_fixed(40));
    o.role = 4;
    o.floating = 1;
    o.layer = 0;
    o.offset_x = 50;
    ui_open(ui_id("over"), &o);
    ui_close();
    ui_close();
  };
  ui.frame(declare);
  click_at(70, 20);
  ui.frames(2, declare);
  EXPECT_TRUE(ui_clicked(over));
  EXPECT_FALSE(ui_clicked(under));
  EXPECT_TRUE(ui_clicked_within(over, area));
  EXPECT_FALSE(ui_clicked_within(over, ui_id("nothing")));
  click_at(20, 20);
  ui.frames(2, declare);
  EXPECT_TRUE(ui_clicked(under));
}

TEST(UiInput, AFloatingLayerIsHitBeforeTheTreeWhateverItsPlaceInTheDeclaration) {
  UI_HARNESS ui;
  UI_ID popup = ui_id("popup"), later = ui_id("later"), top = ui_id("top");
  auto declare = [] {
    STYLE holder = box(size_fixed(10), size_fixed(10));
    ui_open(0, &holder);
    // Declared first, but as a layer it lies over everything in the tree.
    STYLE p = box(size_fixed(100), size_fixed(100));
    p.role = 4;
    p.floating = 1;
    p.layer = 1;
    ui_open(ui_id("popup"), &p);
    ui_close();
    STYLE t = p;
    t.layer = 2;
    t.offset_x = 50;
    ui_open(ui_id("top"), &t);
    ui_close();
    ui_close();
    button("later", 300, 300);
  };
  ui.frame(declare);
  EXPECT_EQ(ui_region_at(20, 20), 1);
  EXPECT_EQ(ui_region_at(80, 20), 2);
  EXPECT_EQ(ui_region_at(200, 200), 0);
  click_at(20, 20);
  ui.frames(2, declare);
  EXPECT_TRUE(ui_clicked(popup));
  click_at(80, 20);
  ui.frames(2, declare);
  EXPECT_TRUE(ui_clicked(top));
  click_at(200, 200);
  ui.frames(2, declare);
  EXPECT_TRUE(ui_clicked(later));
  // An item whose centre lies under a later layer takes no key focus.
  int popup_index = -1, top_index = -1;
  for (int i = 0; i < ui_hit_count(); i++) {
    if (ui_hit_item(i)->id == popup) popup_index = i;
    if (ui_hit_item(i)->id == top) top_index = i;
  }
  ASSERT_GE(popup_index, 0);
  EXPECT_FALSE(ui_focusable(popup_index));
  EXPECT_TRUE(ui_focusable(top_index));
  EXPECT_EQ(ui_hit_item(top_index)->region, 2);
}

TEST(UiInput, WindowsBlockWhatIsUnderThemAndDisabledElementsPassPressesThrough) {
  UI_HARNESS ui(800, 600);
  UI_ID low = ui_id("low"), in_window = ui_id("in_window"), off = ui_id("off"), back = ui_id("back");
  auto declare = [] {
    button("low", 800, 600);
    window_open("window", 200, 100);  // centred: 300..500 x 250..350
    button("in_window", 50, 20);
    ui_close();
    // A disabled button over another, beside the window.
    STYLE b = box(size_fixed(60), size_fixed(60));
    b.floating = 1;
    b.layer = 0;
    b.role = 4;
    ui_open(ui_id("back"), &b);
    ui_close();
    ui_set_flags(ui_id("off"), UI_DISABLED);
    ui_open(ui_id("off"), &b);
    ui_close();
  };
  ui.frame(declare);
  EXPECT_TRUE(ui_hit_at(400, 340));   // the window's empty part
  EXPECT_EQ(ui_hit_index(400, 340), -1);
  EXPECT_TRUE(ui_hit_at(700, 500));   // the low button
  click_at(400, 340);
  ui.frames(2, declare);
  EXPECT_FALSE(ui_clicked(low));
  click_at(310, 260);
  ui.frames(2, declare);
  EXPECT_TRUE(ui_clicked(in_window));
  float rects[8];
  ASSERT_EQ(ui_window_rects(rects, 2), 1);
  EXPECT_EQ(rects[0], 300);
  EXPECT_EQ(rects[1], 250);
  click_at(30, 30);
  ui.frames(2, declare);
  EXPECT_FALSE(ui_clicked(off));
  EXPECT_TRUE(ui_clicked(back));
}

TEST(UiInput, WheelScrollsTheListUnderThePointerInsideAWindow) {
  UI_HARNESS ui(800, 600);
  UI_ID list = ui_id("list");
  auto declare = [&] {
    window_open("window", 300, 200);
    STYLE s = box(size_grow(), size_grow());
    s.scroll = 1;
    ui_open(list, &s);
    for (uint32_t i = 0; i < 40; i++) {
      STYLE r = box(size_grow(), size_fixed(30));
      r.role = 9;
      ui_open(ui_id_indexed("row", i), &r);
      ui_close();
    }
    ui_close();
    ui_close();
  };
  ui.frame(declare);
  EXPECT_NEAR(ui_scroll_max_of(list), 1200 - 200, 1e-3);
  move(400, 300);
  ui_push_wheel(-2);
  ui.frame(declare);
  EXPECT_NEAR(ui_scroll_of(list), 96, 1e-4);
  ui_push_wheel(1);
  ui.frame(declare);
  EXPECT_NEAR(ui_scroll_of(list), 48, 1e-4);
  ui_push_wheel(3);
  ui.frame(declare);
  EXPECT_EQ(ui_scroll_of(list), 0);
  // Outside the window the fallback area scrolls.
  ui_push_leave();
  ui_push_wheel(-1);
  ui.frame(declare);
  EXPECT_NEAR(ui_scroll_of(list), 48, 1e-4);
  EXPECT_FALSE(ui_pointer(nullptr, nullptr));
}

TEST(UiInput, TouchDragScrollsAndATapClicks) {
  UI_HARNESS ui(1280, 1440);
  ui_set_metrics(2, 1, 0, 0, 0, 0);  // drags start past 16 pixels
  UI_ID list = ui_id("list"), row0 = ui_id_indexed("row", 0);
  auto declare = [&] {
    STYLE s = box(size_fixed(200), size_fixed(100));
    s.scroll = 1;
    ui_open(list, &s);
    for (uint32_t i = 0; i < 20; i++) {
      STYLE r = box(size_grow(), size_fixed(20));
      r.role = 9;
      ui_open(ui_id_indexed("row", i), &r);
      ui_close();
    }
    ui_close();
  };
  ui.frame(declare);
  // A finger that moves 16 pixels is still a tap.
  ui_push_button_down(true, 50, 20);
  ui_push_pointer(true, 50, 36);
  ui_push_button_up(true, 50, 36);
  ui.frames(2, declare);
  EXPECT_TRUE(ui_clicked(row0));
  EXPECT_EQ(ui_scroll_of(list), 0);
  EXPECT_FALSE(ui_pointer(nullptr, nullptr));  // a lifted finger leaves
  // Further: the list follows the finger, and nothing is clicked.
  ui_push_button_down(true, 50, 100);
  ui_push_pointer(true, 50, 90);
  ui_push_pointer(true, 50, 60);
  ui_push_pointer(true, 50, 40);
  ui.frame(declare);
  EXPECT_EQ(ui_state(row0) & UI_HOVERED, 0u);  // no hover while dragging
  ui_push_button_up(true, 50, 40);
  ui.frames(2, declare);
  EXPECT_FALSE(ui_clicked(ui_id_indexed("row", 2)));
  EXPECT_NEAR(ui_scroll_of(list), 30, 1e-4);  // 60 pixels at scale 2
}

// A grid of buttons two by two, then a row of three below.
void grid() {
  STYLE col = box(size_fit(), size_fit());
  col.gap = 10;
  ui_open(0, &col);
  for (int r = 0; r < 2; r++) {
    STYLE row = box(size_fit(), size_fit(), 0);
    row.gap = 10;
    ui_open(0, &row);
    for (int c = 0; c < 2; c++) {
      STYLE b = box(size_fixed(100), size_fixed(40));
      b.role = 4;
      ui_open(ui_id_indexed("cell", (uint32_t)(r * 2 + c)), &b);
      ui_close();
    }
    ui_close();
  }
  ui_close();
}

UI_ID cell(int i) { return ui_id_indexed("cell", (uint32_t)i); }

TEST(UiFocus, KeysShowFocusFirstThenMoveByDirectionAndOrder) {
  UI_HARNESS ui;
  ui.frame(grid);
  EXPECT_EQ(ui_focused_id(), 0u);
  key(UI_KEY_DOWN);  // nothing focused: the first item takes it
  ui.frame(grid);
  EXPECT_EQ(ui_focused_id(), cell(0));
  EXPECT_TRUE(ui_state(cell(0)) & UI_FOCUSED);
  struct STEP {
    int key;
    int expected;
  } steps[] = {
      {UI_KEY_RIGHT, 1}, {UI_KEY_DOWN, 3}, {UI_KEY_LEFT, 2}, {UI_KEY_UP, 0}, {UI_KEY_UP, 0},
      {UI_KEY_BACK_TAB, 3}, {UI_KEY_TAB, 0}, {UI_KEY_TAB, 1}, {UI_KEY_TAB, 2},
  };
  for (const STEP& s : steps) {
    key(s.key);
    ui.frame(grid);
    EXPECT_EQ(ui_focused_id(), cell(s.expected)) << "key " << s.key;
  }
  // A pointer click focuses without showing focus; the first Down only
  // shows it, the second moves it.
  click(cell(1));
  ui.frame(grid);
  EXPECT_EQ(ui_focused_id(), 0u);
  key(UI_KEY_DOWN);
  ui.frame(grid);
  EXPECT_EQ(ui_focused_id(), cell(1));
  key(UI_KEY_DOWN);
  ui.frame(grid);
  EXPECT_EQ(ui_focused_id(), cell(3));
  // Enter and Space click the focused button, by key.
  key(UI_KEY_ENTER);
  ui.frames(2, grid);
  bool clicked = false;
  EXPECT_TRUE(ui_clicked_by_key(cell(3), &clicked));
  ui_push_char(' ');
  ui.frame(grid);
  uint32_t typed = 0;
  EXPECT_TRUE(ui_take_char(&typed));  // screens still see the space
  EXPECT_EQ(typed, (uint32_t)' ');
  EXPECT_FALSE(ui_take_char(&typed));
  ui.frame(grid);
  EXPECT_TRUE(ui_clicked(cell(3)));
  key(UI_KEY_ESCAPE);
  ui.frames(2, grid);
  EXPECT_TRUE(ui_escape_pressed());
  ui_hide_focus();
  EXPECT_EQ(ui_focused_id(), 0u);
}

TEST(UiFocus, AWindowOpenedByKeyTakesFocusAndGivesItBackWhenItCloses) {
  UI_HARNESS ui(800, 600);
  UI_ID opener = ui_id("opener"), ok = ui_id("ok"), window = ui_id("dialog");
  bool open = false;
  auto declare = [&] {
    if (ui_clicked(opener)) open = true;
    if (ui_escape_pressed()) open = false;
    button("first", 100, 30);
    button("opener", 100, 30);
    if (open) {
      window_open("dialog", 200, 100);
      button("ok", 60, 30);
      button("cancel", 60, 30);
      ui_close();
    }
  };
  ui.frame(declare);
  EXPECT_TRUE(ui_focus_region(1));
  EXPECT_EQ(ui_focused_id(), ui_id("first"));
  EXPECT_EQ(ui_focused_region(), 1u);
  key(UI_KEY_DOWN);
  ui.frame(declare);
  ASSERT_EQ(ui_focused_id(), opener);
  key(UI_KEY_ENTER);
  ui.frame(declare);  // the click
  ui.frame(declare);  // the window opens and takes the focus
  EXPECT_EQ(ui_focused_id(), ok);
  EXPECT_EQ(ui_focused_region(), window);
  // Focus by direction stays inside the window while it has a target.
  key(UI_KEY_DOWN);
  ui.frame(declare);
  EXPECT_EQ(ui_focused_id(), ui_id("cancel"));
  key(UI_KEY_ESCAPE);
  ui.frame(declare);  // Escape read
  ui.frame(declare);  // the window is gone
  EXPECT_EQ(ui_focused_id(), opener);
  EXPECT_FALSE(ui_focus_region(window));
  EXPECT_FALSE(ui_focus_region(ui_id("no such region")));
}

// The focus a key showed, left on nothing when its control went with
// nowhere on the trail to go back to, is taken by no window that comes
// later of itself (the next turn's, a card's): the focus comes there by the
// player's next key. A window that opens in the frame the focus lost its
// place, as the key's press opened it, still takes it, also one whose
// buttons float over it in layers of their own, as a map's round buttons
// do: the first of the topmost.
TEST(UiFocus, AFocusLeftOnNothingIsTakenByNoLaterWindow) {
  UI_HARNESS ui(800, 600);
  const char* shown = "turn";  // the window declared, "" none
  bool floats = false;         // a button floats over it
  auto declare = [&] {
    button("base", 100, 30);
    if (*shown) {
      window_open(shown, 200, 100);
      button((std::string(shown) + "_first").c_str(), 60, 30);
      if (floats) {
        STYLE f = box(size_fixed(30), size_fixed(30));
        f.floating = 1;
        f.offset_x = 150;
        f.role = 4;
        ui_open(ui_id((std::string(shown) + "_zoom").c_str()), &f);
        ui_close();
      }
      ui_close();
    }
  };
  ui.frame(declare);
  key(UI_KEY_TAB);
  ui.frame(declare);
  ASSERT_EQ(ui_focused_id(), ui_id("turn_first"));
  shown = "";
  ui.frame(declare);
  EXPECT_EQ(ui_focused_id(), 0u);
  shown = "card";
  ui.frames(2, declare);
  EXPECT_EQ(ui_focused_id(), 0u) << "the card took the focus of itself";
  key(UI_KEY_TAB);
  ui.frame(declare);
  EXPECT_EQ(ui_focused_id(), ui_id("card_first")) << "a key brings it";

  // The card's control pressed by key, and in its place, in the same frame,
  // the window the press opens.
  shown = "answer";
  ui.frame(declare);
  EXPECT_EQ(ui_focused_id(), ui_id("answer_first"));
  floats = true;
  shown = "map";
  ui.frame(declare);
  EXPECT_EQ(ui_focused_id(), ui_id("map_zoom"));
}

TEST(UiFocus, FocusScrollsIntoViewAndSkipsDisabledAndNoKeyFocus) {
  UI_HARNESS ui;
  UI_ID list = ui_id("list");
  auto declare = [&] {
    STYLE s = box(size_fixed(100), size_fixed(100));
    s.scroll = 1;
    ui_open(list, &s);
    for (uint32_t i = 0; i < 10; i++) {
      STYLE r = box(size_grow(), size_fixed(40));
      r.role = 9;
      r.no_key_focus = i == 1;
      if (i == 2) ui_set_flags(ui_id_indexed("row", i), UI_DISABLED);
      ui_open(ui_id_indexed("row", i), &r);
      ui_close();
    }
    ui_close();
  };
  ui.frame(declare);
  key(UI_KEY_TAB);
  ui.frame(declare);
  EXPECT_EQ(ui_focused_id(), ui_id_indexed("row", 0));
  key(UI_KEY_TAB);
  ui.frame(declare);
  EXPECT_EQ(ui_focused_id(), ui_id_indexed("row", 3));
  EXPECT_NEAR(ui_scroll_of(list), 60, 1e-4);  // row 3 ends at 160
  key(UI_KEY_BACK_TAB);
  ui.frame(declare);
  EXPECT_EQ(ui_focused_id(), ui_id_indexed("row", 0));
  EXPECT_EQ(ui_scroll_of(list), 0);
}

// Three buttons in the tree, one of them disabled yet reachable and one
// disabled; a lone button floating in a layer of its own over them.
void lone_layer() {
  STYLE col = box(size_fit(), size_fit());
  col.gap = 10;
  ui_open(0, &col);
  for (const std::string name : {"a", "off", "dead", "b", "lone"}) {
    STYLE s = box(size_fixed(100), size_fixed(40));
    s.role = 4;
    s.name = name.c_str();
    s.focus_when_disabled = name == "off";
    s.floating = name == "lone";
    s.offset_x = name == "lone" ? 300 : 0;
    s.layer = 2;
    if (name == "off" || name == "dead") ui_set_flags(ui_id(name.c_str()), UI_DISABLED);
    ui_open(ui_id(name.c_str()), &s);
    ui_close();
  }
  ui_close();
}

TEST(UiFocus, TabLeavesALoneLayerAndAReachableDisabledButtonIsFocusedButNeverPressed) {
  UI_HARNESS ui;
  const UI_ID a = ui_id("a"), off = ui_id("off"), b = ui_id("b"), lone = ui_id("lone");
  ui.frame(lone_layer);
  key(UI_KEY_TAB);  // nothing focused: the top region's button
  ui.frame(lone_layer);
  ASSERT_EQ(ui_focused_id(), lone);
  // Tab within the tree; out of the lone layer, where it had no next.
  for (UI_ID expected : {a, off, b, a}) {
    key(UI_KEY_TAB);
    ui.frame(lone_layer);
    EXPECT_EQ(ui_focused_id(), expected);
  }
  key(UI_KEY_BACK_TAB);
  ui.frame(lone_layer);
  key(UI_KEY_BACK_TAB);
  ui.frame(lone_layer);
  ASSERT_EQ(ui_focused_id(), off);
  EXPECT_EQ(speech_of(off), "off, button, not to be used now");
  EXPECT_EQ(access_with_id(off).state, (uint32_t)(UI_FOCUSED | UI_DISABLED));
  EXPECT_TRUE(access_with_id(off).focusable);
  EXPECT_FALSE(access_with_id(ui_id("dead")).focusable);
  // Neither Enter nor a reader's press, nor the pointer, presses it.
  key(UI_KEY_ENTER);
  ui.frames(2, lone_layer);
  EXPECT_FALSE(ui_clicked(off));
  ui_activate_id(off);
  ui.frame(lone_layer);
  EXPECT_FALSE(ui_clicked(off));
  EXPECT_EQ(ui_focused_id(), off);
  click(off);
  ui.frames(2, lone_layer);
  EXPECT_FALSE(ui_clicked(off));
}

// Whether keys or the pointer came last, and whether an Escape came from a
// shown focus or from nothing.
TEST(UiFocus, KeysInUseAndEscapeFromTheFocus) {
  UI_HARNESS ui;
  EXPECT_FALSE(ui_keys_in_use());
  ui.frame(grid);
  key(UI_KEY_DOWN);
  ui.frame(grid);
  EXPECT_TRUE(ui_keys_in_use());
  key(UI_KEY_ESCAPE);
  ui.frames(2, grid);
  EXPECT_TRUE(ui_escape_pressed());
  EXPECT_TRUE(ui_escape_from_focus());
  click(cell(1));
  ui.frame(grid);
  EXPECT_FALSE(ui_keys_in_use());
  key(UI_KEY_ESCAPE);  // the focus the click gave was not shown
  ui.frames(2, grid);
  EXPECT_TRUE(ui_escape_pressed());
  EXPECT_FALSE(ui_escape_from_focus());
  ui.frame(grid);
  EXPECT_FALSE(ui_escape_pressed());
  EXPECT_FALSE(ui_escape_from_focus());
  click(cell(1));
  ui.frame(grid);
  ui_push_char('x');  // typing counts as keys
  ui.frame(grid);
  EXPECT_TRUE(ui_keys_in_use());
  click(cell(1));
  ui.frame(grid);
  ui_focus_id(cell(2));  // so does a reader's request
  EXPECT_TRUE(ui_keys_in_use());
}

// A ring of four ways (a compass) in a layer of its own, and a button in a
// later layer just right of its east: the top region, and the one a plain
// arrow would go to from east.
void ring_and_side(bool round) {
  STYLE ring = box(size_fixed(200), size_fixed(200));
  ring.floating = 1;
  ring.offset_x = ring.offset_y = 100;
  ring.role = 1;
  ring.name = "Which way?";
  ring.keys_go_round = round;
  ui_open(0, &ring);
  const struct {
    const char* name;
    float x, y;
  } ways[] = {{"n", 85, 0}, {"e", 170, 85}, {"s", 85, 170}, {"w", 0, 85}};  // clockwise
  for (const auto& w : ways) {
    STYLE b = box(size_fixed(30), size_fixed(30));
    b.floating = 1;
    b.layer = 0;
    b.offset_x = w.x;
    b.offset_y = w.y;
    b.role = 4;
    b.name = w.name;
    ui_open(ui_id(w.name), &b);
    ui_close();
  }
  ui_close();
  STYLE side = box(size_fixed(30), size_fixed(30));
  side.floating = 1;
  side.layer = 2;
  side.offset_x = 340;
  side.offset_y = 185;
  side.role = 4;
  side.name = "side";
  ui_open(ui_id("side"), &side);
  ui_close();
}

TEST(UiFocus, ARingsWaysAreGoneRoundByArrowsAndTabAndNeverLeft) {
  UI_HARNESS ui;
  const UI_ID n = ui_id("n"), e = ui_id("e"), s = ui_id("s"), w = ui_id("w");
  auto ring = [] { ring_and_side(true); };
  ui.frame(ring);
  ui_set_focus(n);  // the question's first way, not shown yet
  key(UI_KEY_TAB);
  ui.frame(ring);
  ASSERT_EQ(ui_focused_id(), n) << "the first key shows the focus the ring holds, though another layer lies on top";
  struct STEP {
    int key;
    UI_ID to;
  } steps[] = {{UI_KEY_RIGHT, e}, {UI_KEY_RIGHT, s}, {UI_KEY_DOWN, w}, {UI_KEY_TAB, n},  // round, past the end
               {UI_KEY_LEFT, w},  {UI_KEY_UP, s},    {UI_KEY_BACK_TAB, e}, {UI_KEY_RIGHT, s}};
  for (const STEP& step : steps) {
    SCOPED_TRACE(step.key);
    key(step.key);
    ui.frame(ring);
    EXPECT_EQ(ui_focused_id(), step.to) << speech_of(ui_focused_id());
  }
  key(UI_KEY_ENTER);
  ui.frames(2, ring);
  EXPECT_TRUE(ui_clicked(s));

  // The same ways, no ring: Right from east leaves them for the side.
  auto loose = [] { ring_and_side(false); };
  ui.frame(loose);
  ui_focus_id(e);
  key(UI_KEY_RIGHT);
  ui.frame(loose);
  EXPECT_EQ(ui_focused_id(), ui_id("side"));
}

// A column: two buttons, a switch, a box to type in and a button.
void column_of_kinds() {
  STYLE col = box(size_fit(), size_fit());
  col.gap = 10;
  ui_open(0, &col);
  button("first", 100, 30);
  button("second", 100, 30);
  const struct {
    const char* name;
    int role;
  } others[] = {{"switch", 5}, {"field", 13}};
  for (const auto& o : others) {
    STYLE b = box(size_fixed(100), size_fixed(30));
    b.role = o.role;
    b.name = o.name;
    ui_open(ui_id(o.name), &b);
    ui_close();
  }
  button("last", 100, 30);
  ui_close();
}

// Keys queued that only move the focus among the controls on screen leave
// nothing for the screens to answer: the next key is applied after them in
// the same frame, each from where the one before left the focus. A key
// that presses, steps a switch, lands on a box to type in (which it starts
// to edit) or first shows the focus is answered a frame later.
TEST(UiFocus, KeysThatOnlyMoveTheFocusLeaveNothingToAnswer) {
  UI_HARNESS ui;
  const UI_ID first = ui_id("first"), second = ui_id("second"), toggle = ui_id("switch");
  const struct {
    const char* what;
    UI_ID from;  // 0: the focus not shown
    std::vector<int> keys;
    int waits_from;  // the first key the screens have to answer; -1 none
    UI_ID lands;
  } cases[] = {
      {"Downs from button to button to switch", first, {UI_KEY_DOWN, UI_KEY_DOWN}, -1, toggle},
      {"Down, Up and Tab round the buttons", first, {UI_KEY_DOWN, UI_KEY_UP, UI_KEY_TAB}, -1, second},
      {"Home and End outside a box", second, {UI_KEY_HOME, UI_KEY_END}, -1, second},
      {"Down onto the box to type in", toggle, {UI_KEY_DOWN}, 0, ui_id("field")},
      {"Left on the switch", toggle, {UI_KEY_LEFT}, 0, toggle},
      {"Down then Enter", first, {UI_KEY_DOWN, UI_KEY_ENTER}, 1, second},
      {"a Down that first shows the focus", 0, {UI_KEY_DOWN}, 0, first},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui_hide_focus();
    ui_set_focus(c.from);
    if (c.from) key(UI_KEY_TAB);  // shows it where it is
    ui.frames(2, column_of_kinds);
    ASSERT_EQ(ui_focused_id(), c.from) << speech_of(ui_focused_id());
    for (int k = 0; k < (int)c.keys.size(); k++) {
      key(c.keys[(size_t)k]);
      EXPECT_EQ(ui_keys_unanswered(), c.waits_from >= 0 && k >= c.waits_from) << "key " << k;
    }
    EXPECT_EQ(ui_focus_moves_queued(), c.waits_from != 0);
    ui.frame(column_of_kinds);
    EXPECT_EQ(ui_focus_holder(), c.lands) << speech_of(ui_focus_holder());
    ui_stop_editing();
    ui.frames(2, column_of_kinds);
  }
}

TEST(UiGamepad, HeldDirectionsRepeatAfterFourTenthsThenEveryTwelveHundredths) {
  UI_HARNESS ui;
  auto declare = [] {
    for (uint32_t i = 0; i < 30; i++) {
      STYLE b = box(size_fixed(100), size_fixed(20));
      b.role = 4;
      ui_open(ui_id_indexed("b", i), &b);
      ui_close();
    }
  };
  ui.frame(declare);
  ASSERT_TRUE(ui_focus_region(1));
  auto index = [] {
    for (uint32_t i = 0; i < 30; i++)
      if (ui_focused_id() == ui_id_indexed("b", i)) return (int)i;
    return -1;
  };
  // Held from t = 0, a frame every 50 ms: moves at 0, 0.4, 0.52, 0.64, 0.76.
  struct TICK {
    double t;
    int expected;
  } ticks[] = {{0, 1},     {0.05, 1}, {0.35, 1},  {0.399, 1}, {0.401, 2}, {0.45, 2},
               {0.519, 2}, {0.522, 3}, {0.60, 3}, {0.643, 4}, {0.70, 4},  {0.764, 5}};
  for (const TICK& k : ticks) {
    fake_time() = 200 + k.t;
    ui_push_gamepad(2, 0, 0, 0);
    ui.frame(declare);
    EXPECT_EQ(index(), k.expected) << "at " << k.t;
  }
  // Released, then the stick held up: one at once, no repeat before 0.4.
  fake_time() = 201;
  ui_push_gamepad(0, 0, 0, 0);
  ui.frame(declare);
  fake_time() = 201.1;
  ui_push_gamepad(0, 0, -0.9f, 0);
  ui.frame(declare);
  EXPECT_EQ(index(), 4);
  fake_time() = 201.3;
  ui_push_gamepad(0, 0, -0.9f, 0);
  ui.frame(declare);
  EXPECT_EQ(index(), 4);
  // The next-region and action buttons count once per press.
  ui_push_gamepad(0x400 | 0x800, 0, 0, 0);
  ui_push_gamepad(0x400 | 0x800, 0, 0, 0);
  ui.frame(declare);
  EXPECT_TRUE(ui_take_next_region());
  EXPECT_FALSE(ui_take_next_region());
  EXPECT_TRUE(ui_take_pad_action());
  EXPECT_FALSE(ui_take_pad_action());
}

TEST(UiGamepad, TheScrollAxisScrollsTheFocusedItemsList) {
  UI_HARNESS ui;
  UI_ID list = ui_id("list");
  auto declare = [&] {
    STYLE s = box(size_fixed(100), size_fixed(100));
    s.scroll = 1;
    ui_open(list, &s);
    for (uint32_t i = 0; i < 20; i++) {
      STYLE r = box(size_grow(), size_fixed(40));
      r.role = 9;
      ui_open(ui_id_indexed("row", i), &r);
      ui_close();
    }
    ui_close();
  };
  ui.frame(declare);
  fake_time() = 300;
  ui_push_gamepad(0, 0, 0, 1);  // the first call has no time step
  ui.frame(declare);
  EXPECT_EQ(ui_scroll_of(list), 0);
  fake_time() = 300.05;
  ui_push_gamepad(0, 0, 0, 0.5f);
  ui.frame(declare);
  EXPECT_NEAR(ui_scroll_of(list), 0.5 * 900 * 0.05, 0.01);
  fake_time() = 300.1;
  ui_push_gamepad(0, 0, 0, -0.2f);  // inside the dead zone
  ui.frame(declare);
  EXPECT_NEAR(ui_scroll_of(list), 22.5, 0.01);
  fake_time() = 305;  // a long pause counts as 0.1 s: 90 units
  ui_push_gamepad(0, 0, 0, -1);
  ui.frame(declare);
  EXPECT_EQ(ui_scroll_of(list), 0);
}

TEST(UiInput, HoverTimesAndPointerOver) {
  UI_HARNESS ui;
  UI_ID b = ui_id("b");
  auto declare = [] { button("b", 100, 40); };
  ui.frame(declare);
  EXPECT_FALSE(ui_input_arrived());
  move(10, 10);
  ui.frame(declare);
  EXPECT_TRUE(ui_input_arrived());
  EXPECT_TRUE(ui_pointer_over());
  EXPECT_NEAR(ui_hover_time(b), 0, 1e-9);
  fake_time() += 1.5;
  ui.frame(declare);
  EXPECT_NEAR(ui_hover_time(b), 1.5, 1e-9);
  move(500, 500);
  ui.frame(declare);
  EXPECT_EQ(ui_hover_time(b), -1);
  EXPECT_FALSE(ui_pointer_over());
}

}  // namespace
