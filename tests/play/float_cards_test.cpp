// Floating card windows: the "card_float" setting read and written, the
// position held in the view, one settings write per drag, putting back.
#include <gtest/gtest.h>

#include <string>

#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "play/float_cards.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Positions print with %g, so 7.5 stays 7.5 and whole numbers get no decimals. The @ differs from
// the setting's colon, so an entry passed through unparsed can't match.
std::string listed(const std::vector<FLOAT_CARD>& cards) {
  std::string out;
  char b[64];
  for (const FLOAT_CARD& c : cards) {
    std::snprintf(b, sizeof b, "%s@%g,%g;", c.key.c_str(), (double)c.x, (double)c.y);
    out += b;
  }
  return out;
}

TEST(FloatCards, SettingTextsParseAsATable) {
  h::UI_HARNESS ui{1280, 720};
  const struct {
    // An entry needs a key, a colon and two values with a comma between; "here:10" and
    // "here,10:20" are dropped. A number is read as far as it is decimal: 7.5x gives 7.5, 0x10
    // gives 0, and abc, nan and inf give 0. The repeated "here" is kept twice, in order.
    const char* text;
    const char* cards;
  } cases[] = {
      {"", ""},
      {"here:10,20;", "here@10,20;"},
      {"here:10", ""},
      {"here,10:20", ""},
      {"here:40,120;map:500,60", "here@40,120;map@500,60;"},
      {"you: 7.5x,  -3;;near:abc,nan", "you@7.5,-3;near@0,0;"},
      {"map:0x10,inf;here:1e2,-2.5e1", "map@0,0;here@100,-25;"},
      {"odd:1,2;here:3,4;here:5,6", "odd@1,2;here@3,4;here@5,6;"},
  };
  for (const auto& c : cases) {
    set_setting_text("card_float", c.text);
    EXPECT_EQ(listed(read_card_floats()), c.cards) << c.text;
  }
}

TEST(FloatCards, SetClampsIntoTheViewAndUpdatesEveryEntryOfTheKey) {
  h::UI_HARNESS ui{1280, 720};
  ui.frames(1, [] {});
  set_setting_text("card_float", "here:3,4;map:1,1;here:5,6");
  // In a 1280 by 720 view x stops at 1280 - 60 = 1220 and y at 720 - 40 = 680, so part of the
  // window stays in reach; -20 becomes 0.
  set_card_float("here", 5000, -20);
  EXPECT_EQ(setting_text("card_float"), "here:1220,0;map:1,1;here:1220,0");
  // A key not yet in the setting is added at the end. 12.4 is stored as 12, and 700 is held at
  // 680.
  set_card_float("you", 12.4f, 700);
  EXPECT_EQ(setting_text("card_float"), "here:1220,0;map:1,1;here:1220,0;you:12,680");
}

TEST(FloatCards, ADragWritesOnceAtItsEndAndTheBackButtonPutsTheCardBack) {
  h::UI_HARNESS ui{1280, 720};
  ASSERT_TRUE(ui.use_built_fonts());
  set_setting_text("card_float", "you:100,80");
  auto frame = [&] {
    ui.frame([] {
      for (const FLOAT_CARD& c : read_card_floats())
        if (draw_float_window(c, "You")) {
          // A true answer leaves two elements open for the caller to fill, and both must be closed
          // here.
          ui_close();
          ui_close();
        }
    });
  };
  frame();
  frame();
  const h::RECT window = h::rect(ui_id("hud_float_window_you"));
  EXPECT_EQ(window.x, 100);
  EXPECT_EQ(window.y, 80);
  const h::RECT bar = h::rect(ui_id("hud_float_bar_you"));
  // The generation grows with a settings write, so comparing it with this value counts the writes
  // of the drag.
  const uint32_t before = settings_generation();
  h::move(bar.x + 20, bar.cy());
  h::press(bar.x + 20, bar.cy());
  frame();
  for (int i = 1; i <= 5; i++) {
    // Five steps of (30, 10) move the pointer by (150, 50), which takes the window from (100, 80)
    // to (250, 130).
    h::move(bar.x + 20 + 30 * (float)i, bar.cy() + 10 * (float)i);
    frame();
  }
  frame();
  EXPECT_EQ(settings_generation(), before) << "no write while the window moves";
  EXPECT_EQ(h::rect(ui_id("hud_float_window_you")).x, 250);
  EXPECT_EQ(h::rect(ui_id("hud_float_window_you")).y, 130);
  h::release(bar.x + 170, bar.cy() + 50);
  frame();
  frame();
  EXPECT_EQ(setting_text("card_float"), "you:250,130");
  EXPECT_EQ(settings_generation(), before + 1);

  // Putting back removes the entry from the setting, and since windows are drawn from that list,
  // the window goes too.
  h::click(ui_id("hud_float_back_you"));
  frame();
  frame();
  EXPECT_EQ(setting_text("card_float"), "");
  EXPECT_EQ(h::element(ui_id("hud_float_window_you")), nullptr);
}

// Draws every floated card's window with an empty body, as the side
// column does with its cards.
void draw_windows(h::UI_HARNESS& ui, int n = 1) {
  for (int i = 0; i < n; i++)
    ui.frame([] {
      for (const FLOAT_CARD& c : read_card_floats())
        if (draw_float_window(c, "Map")) {
          ui_close();
          ui_close();
        }
    });
}

TEST(FloatCards, StoredPlacesAreHeldInTheView) {
  // Stored places are clamped like set ones. In the 10 by 10 view the x limit would be 40 - 60 =
  // -20, below zero; there 0 wins.
  const struct {
    int width, height;
    const char* text;
    float x, y;
  } cases[] = {
      {1280, 720, "map:-50,99999", 0, 680},
      {1280, 720, "map:5000,12", 1220, 12},
      {10, 10, "map:20,20", 0, 0},  // 40 by 40 units at the smallest scale
      {1280, 720, "map:junk,", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    h::UI_HARNESS ui{c.width, c.height};
    ASSERT_TRUE(ui.use_built_fonts());
    set_setting_text("card_float", c.text);
    draw_windows(ui, 2);
    // Where the window asks to stand; the toolkit keeps a float's
    // rectangle inside the view on its own.
    const ELEMENT* w = h::element(ui_id("hud_float_window_map"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->style.offset_x, c.x * ui_scale());
    EXPECT_EQ(w->style.offset_y, c.y * ui_scale());
    EXPECT_EQ(w->style.width.value, 300 * ui_scale());
    EXPECT_EQ(setting_text("card_float"), c.text) << "drawing alone writes nothing";
  }
}

TEST(FloatCards, TwoEntriesOfOneKeyMoveAndGoBackTogether) {
  h::UI_HARNESS ui{1280, 720};
  ASSERT_TRUE(ui.use_built_fonts());
  set_setting_text("card_float", "map:10,10;you:300,300;map:600,200");
  draw_windows(ui, 2);
  int windows = 0;
  // Both windows carry the same id, since they share a key, so they are counted by walking the
  // elements instead of looking one up.
  for (int i = 0; i < ui_element_count(); i++) windows += ui_element_at(i)->id == ui_id("hud_float_window_map");
  EXPECT_EQ(windows, 2);
  set_card_float("map", 70, 80);
  EXPECT_EQ(setting_text("card_float"), "map:70,80;you:300,300;map:70,80");
  draw_windows(ui, 2);
  h::click(ui_id("hud_float_back_map"));
  draw_windows(ui, 2);
  EXPECT_EQ(setting_text("card_float"), "you:300,300");
}

TEST(FloatCards, ADragStopsAtTheRightEdgeAndATallBodyScrolls) {
  h::UI_HARNESS ui{1280, 720};
  ASSERT_TRUE(ui.use_built_fonts());
  set_setting_text("card_float", "map:900,100");
  auto frame = [&] {
    ui.frame([] {
      for (const FLOAT_CARD& c : read_card_floats())
        if (draw_float_window(c, "Map")) {
          STYLE tall;
          tall.width = size_fixed(200);
          tall.height = size_fixed(2000);
          // This child is a third open element, hence three closes; its height of 2000 overflows
          // the body and makes it scroll.
          ui_open(0, &tall);
          ui_close();
          ui_close();
          ui_close();
        }
    });
  };
  frame();
  frame();
  const h::RECT body = h::rect(ui_id("hud_float_body_map"));
  // 0.8 * 720 - 30 = 546, so the child 2000 tall leaves about 1454 to scroll.
  EXPECT_EQ(body.h, 0.8f * 720 - 30) << "the body stops short of 0.8 of the view";
  EXPECT_GT(ui_scroll_max_of(ui_id("hud_float_body_map")), 1000);
  const h::RECT bar = h::rect(ui_id("hud_float_bar_map"));
  h::move(bar.x + 10, bar.cy());
  h::press(bar.x + 10, bar.cy());
  frame();
  // The pointer goes 890 to the right, which would put x at 900 + 890 = 1790; the window stops at
  // 1220.
  h::move(bar.x + 900, bar.cy());
  frame();
  frame();
  EXPECT_EQ(h::element(ui_id("hud_float_window_map"))->style.offset_x, 1220);
  EXPECT_EQ(setting_text("card_float"), "map:900,100");
  h::release(bar.x + 900, bar.cy());
  frame();
  frame();
  EXPECT_EQ(setting_text("card_float"), "map:1220,100");
}

}  // namespace
