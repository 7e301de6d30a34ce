// Lists and what opens from them: where a detail panel settles beside its
// row (under it, right of it, left of it, never past the margins), side and
// grid lists that scroll inside the view, hover hints that wait, settings
// rows that keep their waiting look, and the near list's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ui/chrome.h"
#include "ui/lists.h"
#include "ui/value_widgets.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

// The font check is an EXPECT because gtest's ASSERT macros return from the function they fail in,
// which a constructor does not allow. The view is 1280 by 720 units, and the edge and margin sums
// in the tests below rest on that.
struct LISTS_UI : UI_HARNESS {
  LISTS_UI() : UI_HARNESS(1280, 720) { EXPECT_TRUE(use_built_fonts()); }
};

// A row standing at (x, y) units in the view, to hang panels from.
void anchor_at(UI_ID id, float x, float y, float w, float h) {
  // Floating in the view makes the offsets count from the view's corner, whatever box is open
  // around the call. The box stays empty, but its role and name make it heard, so it adds a "Wolf"
  // to what speech() returns.
  STYLE s = box(size_fixed(w), size_fixed(h));
  s.floating = 1;
  s.float_in_view = 1;
  s.offset_x = x;
  s.offset_y = y;
  s.role = 9;
  s.name = "Wolf";
  ui_open(id, &s);
  ui_close();
}

// The panel is measured first, then each case starts from a fresh context and steps three frames:
// no panel, the panel at its first place, the panel settled. The order matters, since the expected
// places are worked out from the measured pw and ph.
TEST(Lists, ADetailPanelSettlesUnderBesideOrLeftOfItsRow) {
  LISTS_UI ui;
  const UI_ID row = ui_id("row"), panel = ui_id("panel");
  float ax = 0, ay = 0, aw = 200;
  int opened = 0;
  // The lambda holds its variables by reference, so changing ax, ay or aw moves the row in the
  // next frame without a new declaration.
  auto declare = [&] {
    anchor_at(row, ax, ay, aw, 30);
    // The contents and detail_close belong inside the branch: while detail_open returns false
    // there is no panel to fill or close. The counter thus counts the frames the panel was open
    // in.
    if (detail_open(panel, row, "Wolf")) {
      opened++;
      action_button(ui_id("look"), "Look");
      action_button(ui_id("attack"), "Attack");
      detail_close();
    }
  };
  // The panel's own size, measured once where nothing moves it.
  ax = 100, ay = 100;
  ui.frames(3, declare);
  const float pw = rect(panel).w, ph = rect(panel).h;
  // The cases lean on these sizes. With the row at y 650, a panel under it would start at 689.5
  // and, at more than 48 high, pass the margin at 706.5.
  ASSERT_GT(pw, 170);
  ASSERT_GT(ph, 48);
  struct CASE {
    const char* what;
    float x, y, w;
    float first_x;  // where it stands in its first frame
    float px, py;   // where it settles
  };
  // Traced for the third row: right of it the panel would start at 1000 + 200 + 15 = 1215 and,
  // over 170 wide, pass 1280, so it goes to 1000 - pw - 15. The last row shows why first_x is kept
  // apart: the panel first touches the view's edge, and a frame later stands 13.5 inside it.
  const CASE cases[] = {
      {"room below", 100, 100, 200, 100, 100, 100 + 30 + 9.5f},
      {"near the bottom: right of the row, above the margin", 100, 650, 200, 100, 100 + 200 + 15, 720 - 13.5f - ph},
      {"near the bottom right: left of the row", 1000, 650, 200, 1000, 1000 - pw - 15, 720 - 13.5f - ph},
      {"at the left edge", -20, 100, 200, 13.5f, 13.5f, 100 + 30 + 9.5f},
      {"wider than the room on the right", 1250, 100, 20, 1280 - pw, 1280 - pw - 13.5f, 100 + 30 + 9.5f},
  };
  for (const CASE& c : cases) {
    // The reset drops the rectangles of the case before; without it the row would be known at once
    // and the first frame would open the panel.
    ui_reset_context();
    ui_set_metrics(1, 1, 0, 0, 0, 0);
    ax = c.x, ay = c.y, aw = c.w;
    opened = 0;
    ui.frame(declare);
    EXPECT_EQ(opened, 0) << c.what << ": the row has no rectangle yet";
    EXPECT_FALSE(shown(panel));
    ui.frame(declare);
    EXPECT_EQ(opened, 1) << c.what;
    // Places are whole pixels, halves rounded up: 13.5 becomes 14, and 139.5 becomes 140.
    EXPECT_EQ(rect(panel).x, std::floor(c.first_x + 0.5f)) << c.what << ": first frame";
    ui.frame(declare);
    const RECT p = rect(panel);
    EXPECT_EQ(p.x, std::floor(c.px + 0.5f)) << c.what;
    EXPECT_EQ(p.y, std::floor(c.py + 0.5f)) << c.what;
    EXPECT_GE(p.x, 13) << c.what;
    EXPECT_LE(p.y + p.h, 720) << c.what;
  }
  // This is the last case's final frame: the row, the panel, the title inside it, then its buttons
  // in the order declared.
  EXPECT_EQ(speech(), (std::vector<std::string>{"Wolf", "Wolf, window", "Wolf", "Look, button", "Attack, button"}));
}

TEST(Lists, SideAndGridListsHangBesideTheirButtonsAndScrollInsideTheView) {
  LISTS_UI ui;
  const UI_ID row = ui_id("row"), side = ui_id("side"), grid = ui_id("grid");
  // The grid hangs from the fourth entry of the side list, which is declared only once that list
  // is open, so the two open one after the other over several frames.
  const UI_ID cast = ui_id_indexed("side_entry", 3);
  float ax = 100;
  bool grid_open = true;
  auto declare = [&] {
    anchor_at(row, ax, 100, 200, 30);
    if (side_list_open(side, row)) {
      for (uint32_t i = 0; i < 40; i++) action_button(ui_id_indexed("side_entry", i), "Spell");
      side_list_close();
    }
    // With grid_open false, grid_list_open is not even called, and that alone makes the grid go
    // away.
    if (grid_open && grid_list_open(grid, cast)) {
      for (uint32_t i = 0; i < 3; i++) action_button(ui_id_indexed("grid_entry", i), "Target");
      grid_list_close();
    }
  };
  ui.frames(4, declare);
  const RECT s = rect(side);
  EXPECT_EQ(s.x, 100 + 200 + 15);
  // The height is the view less a margin of 13.5 at the top and at the bottom; forty entries need
  // more, so the list has to scroll.
  EXPECT_EQ(s.h, 720 - 27);
  EXPECT_EQ(s.y, 14);  // pulled up to the margin, not past it
  EXPECT_GT(ui_scroll_max_of(side), 0.5f);
  EXPECT_EQ(access_with_id(ui_part_id(side, 0x5BD1E995u)).name, "Scroll");
  const RECT g = rect(grid), c = rect(cast);
  EXPECT_EQ(g.x, c.x + c.w + 15);
  EXPECT_EQ(g.y, c.y - 4);
  // Three entries fit, so the part that is the scroll bar in the side list is absent here.
  EXPECT_FALSE(shown(ui_part_id(grid, 0x5BD1E995u)));
  EXPECT_EQ(access_with_id(grid).name, "List");

  // No room on the right: the list hangs on the left of its row.
  grid_open = false;
  ax = 1000;
  ui.frames(3, declare);
  // Right of the row only 1280 - 1215 = 65 units are left. The width comes from the earlier
  // layout, as s is a copy taken before the row moved.
  EXPECT_EQ(rect(side).x, std::floor(1000 - s.w - 15 + 0.5f));
  EXPECT_FALSE(shown(grid));
}

TEST(Lists, HintsWaitForTheirTimeAndStayInsideTheView) {
  LISTS_UI ui;
  const UI_ID left = ui_id("left"), edge = ui_id("edge"), quiet = ui_id("quiet");
  auto declare = [&] {
    STYLE row = box(size_grow(), size_fixed(40), 0);
    ui_open(0, &row);
    STYLE b = box(size_fixed(40), size_fixed(40));
    b.role = 4;
    b.name = "Left";
    ui_open(left, &b);
    ui_close();
    b.name = "Quiet";
    ui_open(quiet, &b);
    ui_close();
    // The growing gap takes the row's spare width and pushes the last button against the right
    // edge of the view.
    STYLE gap = box(size_grow(), size_fixed(1));
    ui_open(0, &gap);
    ui_close();
    b.name = "Edge";
    ui_open(edge, &b);
    ui_close();
    ui_close();
    hover_hint(left, "Goes left");
    hover_hint(quiet, "");
    hover_hint(edge, "A hint long enough to be wider than the room it has at the edge");
  };
  struct CASE {
    UI_ID id;
    const char* hint;  // null: none ever shows
  };
  const CASE cases[] = {{left, "Goes left"}, {quiet, nullptr}, {edge, "A hint long enough to be wider than the room it has at the edge"}};
  for (const CASE& c : cases) {
    ui.frames(2, declare);
    move(rect(c.id).cx(), rect(c.id).cy());
    ui.frame(declare);
    // The pointer has to rest on the button for a frame before the clock moves. The two steps add
    // up to 0.65, one stopping short of the 0.6 second wait and the other passing it; until then
    // only the three buttons are heard.
    fake_time() += 0.55;
    ui.frames(2, declare);
    EXPECT_EQ(ui_access_count(), 3) << "nothing before 0.6 s";
    fake_time() += 0.1;
    ui.frames(2, declare);
    if (!c.hint) {
      EXPECT_EQ(ui_access_count(), 3);
      continue;
    }
    const ACCESS_ITEM& tip = access_named(c.hint);
    ASSERT_EQ(tip.role, 12) << c.hint;
    EXPECT_LE(tip.rect[0] + tip.rect[2], 1280);
    EXPECT_LE(tip.rect[2], 240);
    // The buttons end at 40, and the hint starts 11 below that, give or take the rounding.
    EXPECT_NEAR(tip.rect[1], 40 + 11, 1);
    // Leaving the button ends this hover before the next case. No frame follows the last move, so
    // the wide hint can still be read after the loop.
    move(600, 600);
  }
  // The wide hint was pulled left from its centred place.
  const ACCESS_ITEM& tip = access_named(cases[2].hint);
  // Centred on its button, at 1260, a hint wider than 40 would run past the view.
  EXPECT_EQ(tip.rect[0] + tip.rect[2], 1280);
}

TEST(Lists, SettingsRowsKeepTheirWaitingLookAndChoiceRowsTakeTheirFlags) {
  LISTS_UI ui;
  const UI_ID jump = ui_id("settings_key_jump"), part = ui_id("settings_part");
  bool waiting = true;
  uint32_t flags = 0;
  int clicks = 0;
  auto declare = [&] {
    STYLE col = box(size_fixed(500), size_fit());
    ui_open(0, &col);
    // One row adds 1 and the other 100, so the single sum tells which was clicked: 100 means the
    // choice row once and the key row never.
    clicks += binding_row(jump, "Jump", waiting ? "Press a key\xE2\x80\xA6" : "Space", waiting, "");
    clicks += choice_row(part, "A: confirm", "A", false, flags) ? 100 : 0;
    ui_close();
  };
  ui.frames(2, declare);
  const RECT j = rect(jump);
  EXPECT_GE(j.w, 74);
  EXPECT_GE(j.h, 30);
  move(j.cx(), j.cy());
  // Hover and focus are both put on the row, so the colours checked next show that waiting wins
  // over either look.
  ui_focus_id(jump);
  ui.frames(2, declare);
  EXPECT_TRUE(ui_state(jump) & UI_HOVERED);
  EXPECT_TRUE(same_colour(element(jump)->style.border_colour, 0xD08A3C, 1));
  EXPECT_EQ(element(jump)->style.background.a, 0);
  EXPECT_EQ(speech_of(jump), "Jump, button, Press a key\xE2\x80\xA6");
  waiting = false;
  ui.frame(declare);
  // Pointer and focus have not moved, so the change of colours comes from the waiting flag alone.
  EXPECT_TRUE(same_colour(element(jump)->style.border_colour, 0xD4AA55, 0.7f));
  EXPECT_TRUE(same_colour(texts_below(jump)[0]->text_style.colour, 0xE6C675, 1));

  // A chosen choice row shows the waiting look; flag 8 takes it out of use.
  click(part);
  ui.frames(2, declare);
  EXPECT_EQ(clicks, 100);
  flags = UI_DISABLED;
  ui.frames(2, declare);
  EXPECT_EQ(speech_of(part), "A: confirm, button, A, not to be used now");
  click(part);
  ui.frames(2, declare);
  // The sum stays at 100, so the click on the disabled row was not counted.
  EXPECT_EQ(clicks, 100);
}

TEST(Lists, NearListRowsAndParts) {
  LISTS_UI ui;
  const UI_ID list = ui_id("near"), wolf = ui_id_indexed("near_row", 0), card = ui_id("card");
  int rows = 3, wolf_clicks = 0, a = 0, b = 0;
  auto declare = [&] {
    STYLE col = box(size_fixed(400), size_fit());
    ui_open(0, &col);
    near_list_open(list);
    for (int i = 0; i < rows; i++)
      wolf_clicks += list_row(ui_id_indexed("near_row", (uint32_t)i), 0xC9463C, i ? "Fox" : "Wolf",
                              i == 1 ? "" : "hostile", i == 0);
    near_list_close();
    // The parts are declared under the ids made from the card's id and these salts, which is where
    // part_clicked_a and part_clicked_b look; the card itself need not be an element.
    for (uint32_t salt : {0xC2B2AE35u, 0x27D4EB2Fu}) {
      STYLE s = box(size_fixed(50), size_fixed(20));
      s.role = 4;
      s.name = salt == 0xC2B2AE35u ? "Part A" : "Part B";
      ui_open(ui_part_id(card, salt), &s);
      ui_close();
    }
    a += part_clicked_a(card);
    b += part_clicked_b(card);
    ui_close();
  };
  ui.frames(2, declare);
  EXPECT_EQ(rect(list).h, 180);
  // A row without a note is heard by its name alone, with no comma left hanging, and it holds one
  // text instead of two.
  EXPECT_EQ(speech(), (std::vector<std::string>{"Near, list", "Wolf, hostile", "Fox", "Fox, hostile", "Part A, button",
                                                "Part B, button"}));
  const std::vector<const ELEMENT*> wolf_texts = texts_below(wolf);
  ASSERT_EQ(wolf_texts.size(), 2u);
  EXPECT_TRUE(same_colour(wolf_texts[0]->text_style.colour, 0xFF6A5A, 1));
  EXPECT_EQ(texts_below(ui_id_indexed("near_row", 1)).size(), 1u);
  click(wolf);
  ui.frames(2, declare);
  // The counter gathers the clicks of all rows, so 1 also shows that no other row answered.
  EXPECT_EQ(wolf_clicks, 1);
  click_named("Part B");
  ui.frames(2, declare);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);

  // Rows past its height make it scroll: a frame later it keeps room for
  // the bar, which is there.
  rows = 12;
  // The width is read before the next frame, while the last layout is still the one with three
  // rows.
  const float row_w = rect(wolf).w;
  // The first frame with twelve rows still has the old width, and the next one gives up 8 units to
  // the bar, so the test must step the frames singly.
  ui.frame(declare);
  EXPECT_EQ(rect(wolf).w, row_w);
  ui.frame(declare);
  EXPECT_EQ(rect(wolf).w, row_w - 8);
  EXPECT_EQ(access_with_id(ui_part_id(list, 0x5BD1E995u)).name, "Scroll");
}

}  // namespace
