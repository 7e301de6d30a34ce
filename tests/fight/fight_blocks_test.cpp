// The fight screen's building blocks through the real toolkit: panels as
// windows named by their titles, choice buttons by labels with their notes,
// the keyboard's highlight against the pointer, the grid's filling, the
// overlays, the turn strip and the unit frames, as a screen reader finds
// them and as they are drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "fight/fight_blocks.h"
#include "menus/pointer_panel.h"
#include "ui/chrome.h"
#include "ui/ui_access.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

const char* const arrow_left = "\xE2\x97\x82", *const arrow_right = "\xE2\x96\xB8";

class FightBlocks : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override { ASSERT_TRUE(ui.use_built_fonts()); }
};

bool has_text_below(UI_ID id, const std::string& text) {
  for (const ELEMENT* e : h::texts_below(id))
    if (e->text == text) return true;
  return false;
}

TEST_F(FightBlocks, PanelsAreWindowsAndChoicesAreButtonsWithNotes) {
  const UI_ID dock = ui_id("fight_menu"), card = ui_id("fight_tip"), grid = ui_id("fight_grid");
  const UI_ID guard = ui_id("guard"), flee = ui_id("flee");
  bool pressed = false;
  auto declare = [&] {
    open_menu_panel(dock, "Your turn", "Round 2");
    pressed = choice_button(guard, "Guard", "halves the next blow", false) || pressed;
    panel_note("Nobody is within reach. Move closer first.");
    close_menu_panel();
    open_popup_card(card, "Skills", nullptr, true, 300, 300);
    choice_button(flee, "Flee", nullptr, true);
    close_choice_grid();
    open_choice_grid(grid, "Items", nullptr, 640, 600, 300);
    for (uint32_t i = 0; i < 3; i++) choice_button(ui_id_indexed("cell", i), "Draught", "x2", false);
    close_choice_grid();
    close_choice_grid();  // with nothing open: nothing happens
  };
  ui.frames(2, declare);
  for (auto [id, name] : {std::pair{dock, "Your turn"}, std::pair{card, "Skills"}, std::pair{grid, "Items"}}) {
    EXPECT_EQ(h::access_with_id(id).role, ROLE_WINDOW) << name;
    EXPECT_EQ(h::access_with_id(id).name, name);
  }
  EXPECT_EQ(h::access_with_id(guard).role, ROLE_BUTTON);
  EXPECT_EQ(h::access_with_id(guard).name, "Guard");
  EXPECT_EQ(h::access_with_id(guard).description, "halves the next blow");
  EXPECT_TRUE(h::heard_anywhere("Nobody is within reach. Move closer first."));
  // The card's title in capitals, its glyph pointing left at the point it is right of.
  EXPECT_TRUE(has_text_below(card, "SKILLS"));
  EXPECT_TRUE(has_text_below(card, arrow_left));
  EXPECT_EQ(h::rect(card).x, 300 + 14);
  // The docked panel stands 19 units from the right edge, centred.
  EXPECT_EQ(h::rect(dock).x + h::rect(dock).w, 1280 - 19);
  EXPECT_EQ(h::rect(dock).w, 250);
  // The grid's body and the dock's are their derived ids.
  EXPECT_TRUE(h::shown(ui_part_id(dock, 0x51DE)));
  EXPECT_TRUE(h::shown(ui_part_id(grid, 0x71B0)));
  // Two columns: the third cell's row is filled with an empty cell, so it
  // is as wide as the first.
  h::RECT a = h::rect(ui_id_indexed("cell", 0)), b = h::rect(ui_id_indexed("cell", 1)),
          c = h::rect(ui_id_indexed("cell", 2));
  EXPECT_EQ(a.y, b.y);
  EXPECT_GT(b.x, a.x);
  EXPECT_EQ(a.x, c.x);
  EXPECT_GT(c.y, a.y);
  EXPECT_LT(c.w, 300 - 24 - 12) << "the last cell shares its row";
  // The grid's bottom is centred on its point.
  EXPECT_EQ(h::rect(grid).y + h::rect(grid).h, 600);

  h::click(guard);
  ui.frame(declare);
  ui.frame(declare);
  EXPECT_TRUE(pressed);
}

TEST_F(FightBlocks, DisabledChoicesAndTheKeyboardHighlight) {
  const UI_ID card = ui_id("fight_tip"), one = ui_id("one"), off = ui_id("off");
  bool off_pressed = false;
  auto declare = [&] {
    open_popup_card(card, "Your turn", nullptr, false, 900, 300);
    choice_button(one, "Attack", nullptr, false);
    ui_set_flags(off, UI_DISABLED);
    off_pressed = choice_button(off, "Items", "0", false) || off_pressed;
    close_choice_grid();
  };
  ui.frames(2, declare);
  EXPECT_TRUE(has_text_below(card, arrow_right)) << "the card left of its point points right";
  // Disabled: drawn at 45%, never highlighted, no press even when clicked.
  const ELEMENT* label = nullptr;
  for (const ELEMENT* e : h::texts_below(off))
    if (e->text == "Items") label = e;
  ASSERT_NE(label, nullptr);
  EXPECT_NEAR(label->text_style.colour.a, 0.45f, 1e-4);
  h::click(off);
  ui.frames(2, declare);
  EXPECT_FALSE(off_pressed);
  EXPECT_FALSE(has_text_below(off, arrow_right));

  // Focus reached by the keyboard highlights while the pointer is away...
  h::move(10, 10);
  ui.frame(declare);
  ui_set_focus(one);
  h::key(UI_KEY_TAB);
  h::key(UI_KEY_BACK_TAB);
  ui.frames(2, declare);
  ASSERT_EQ(ui_focused_id(), one);
  EXPECT_TRUE(has_text_below(one, arrow_right));
  // ...and not while the pointer rests inside the card.
  h::RECT r = h::rect(card);
  h::move(r.x + 3, r.y + 3);
  ui.frames(2, declare);
  EXPECT_EQ(ui_focused_id(), one);
  EXPECT_FALSE(has_text_below(one, arrow_right));
}

TEST_F(FightBlocks, OverlaysTintAndBanner) {
  const UI_ID tag = ui_id("fight_tag"), mark = ui_id("fight_mark"), zone = ui_id("fight_object");
  bool tag_clicked = false;
  float rule = 1.4f, tint = 1.7f;
  auto declare = [&] {
    tag_clicked = draw_fight_tag(tag, "Grey Wolf", true, 400, 300, 308, 0.5f) || tag_clicked;
    stage_marker(mark, "1 east, 0 north", 600, 400);
    stage_target_zone(zone, "Mossy boulder", 800, 400, 40, 30);
    screen_tint(0x000000, tint);
    const char* lines[2] = {"+140 experience", "Found: Wolf pelt"};
    const uint32_t colours[2] = {0xffe9a0, 0xa6dcc4};
    fight_banner("Victory!", lines, colours, 2, 0xffd27a, 0.46f, 1, 1, rule);
  };
  ui.frames(2, declare);
  // A tag 8 pixels high is 12 units high; its meter is amber at one half.
  EXPECT_EQ(h::rect(tag).h, 12);
  EXPECT_EQ(h::rect(tag).y, 300);
  EXPECT_TRUE(ui.drew_colour(0xF0B43C));
  EXPECT_EQ(h::access_with_id(tag).name, "Grey Wolf");
  EXPECT_EQ(h::rect(mark).w, 16) << "an idle marker";
  EXPECT_EQ(h::access_with_id(zone).name, "Mossy boulder");
  EXPECT_EQ(h::rect(zone).w, 40);
  EXPECT_EQ(h::access_named("Victory!").role, ROLE_HEADING);
  EXPECT_TRUE(ui.drew_colour(0x000000, 1)) << "a tint above 1 fills at 1";
  // The rules are as long as the band at a share above 1.
  int rules = 0;
  for (int i = 0; i < ui_element_count(); i++) {
    const ELEMENT* e = ui_element_at(i);
    if (e->kind == 0 && e->h == 2 && e->w == 1280) rules++;
  }
  EXPECT_EQ(rules, 2);

  h::move(600, 400);
  ui.frames(2, declare);
  EXPECT_EQ(h::rect(mark).w, 22) << "a marker under the pointer grows";
  h::click(tag);
  ui.frames(2, declare);
  EXPECT_TRUE(tag_clicked);

  tint = 0;
  rule = 0.5f;
  ui.frame(declare);
  EXPECT_FALSE(ui.drew_colour(0x000000, 1)) << "no tint at 0";
}

TEST_F(FightBlocks, TurnOrderNamesAndEntries) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"Wren", "Wren"},
      {"Ninebytes", "Ninebytes"},
      {"Tenbytes10", "Tenbytes."},
      // The eighth byte starts a character: the cut steps back before it.
      {"a\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", "a\xC3\x84\xC3\x84\xC3\x84."},
  };
  for (const auto& c : cases) {
    char out[16];
    short_turn_name(c.name, out);
    EXPECT_STREQ(out, c.shown) << c.name;
  }
  ui.frame([] {
    open_turn_order(ui_id("fight_strip"));
    turn_order_entry("Wren", -1, false, true, true, 0, 0, 1, 1);
    turn_order_marker();
    turn_order_entry("Grave Warden", -1, true, false, false, 0, 0, 1, 1);
    turn_order_entry("Tobin", -1, false, false, false, 0, 0, 1, 1);
    bold_label("Round 2  \xC2\xB7  Your turn", 0xFFE9A8);
  });
  EXPECT_EQ(h::access_named("The order of turns").role, ROLE_WINDOW);
  EXPECT_EQ(h::access_named("Grave Warden").role, ROLE_TEXT);
  EXPECT_TRUE(has_text_below(ui_id("fight_strip"), "You"));
  EXPECT_TRUE(has_text_below(ui_id("fight_strip"), "Grave Wa."));
  EXPECT_TRUE(has_text_below(ui_id("fight_strip"), "G")) << "no picture: the initial";
  EXPECT_TRUE(has_text_below(ui_id("fight_strip"), "Round 2  \xC2\xB7  Your turn"));
  EXPECT_TRUE(ui.drew_colour(0xFFE36A)) << "the current fighter's border";
  EXPECT_TRUE(ui.drew_colour(0xFFE9A8, 0.55f)) << "the marker";
  // The strip's column centres its children along it, not across: the
  // round line, narrower than the entries' row, starts at its left edge.
  const ELEMENT* strip = h::element(ui_id("fight_strip"));
  ASSERT_NE(strip, nullptr);
  const ELEMENT* line = nullptr;
  for (const ELEMENT* e : h::texts_below(ui_id("fight_strip")))
    if (std::string(e->text) == "Round 2  \xC2\xB7  Your turn") line = e;
  ASSERT_NE(line, nullptr);
  EXPECT_LT(line->w + 20, strip->w);
  EXPECT_FLOAT_EQ(line->x, strip->x);
  // An entry's portrait stands at the end of its column, centred down it.
  const ELEMENT* entry = h::named("Grave Warden");
  ASSERT_NE(entry, nullptr);
  const ELEMENT* portrait = h::below(entry).at(0);
  EXPECT_FLOAT_EQ(portrait->w, 34);
  EXPECT_FLOAT_EQ(portrait->x + portrait->w, entry->x + entry->w);
}

TEST_F(FightBlocks, UnitFramesBarsTagsAndDimming) {
  const float text_box[4] = {34, 9, 170, 21}, health_box[4] = {35, 27, 168, 33};
  ui.width = 2000;
  ui.frame([&] {
    open_unit_frames(ui_id("fight_foes"), "Enemies", "2", true);
    draw_unit_frame("Grave Warden", "180/200", PLATE_PICTURE{}, text_box, health_box, false, 44, 0.9f, -1, 0.4f,
                    true, false, "BOSS");
    draw_unit_frame("Raider", "down", PLATE_PICTURE{}, text_box, health_box, true, 44, 0, -1, -1, false, true,
                    "RAID");
    close_unit_frames();
  });
  EXPECT_EQ(unit_column_width(), 230) << "0.19 of 2000 is held at 230";
  h::RECT col = h::rect(ui_id("fight_foes"));
  EXPECT_EQ(col.w, 230);
  EXPECT_EQ(col.x + col.w, 2000 - 8);
  EXPECT_EQ(h::access_named("Grave Warden").role, ROLE_TEXT);
  EXPECT_EQ(h::access_named("Grave Warden").description, "180/200");
  EXPECT_TRUE(ui.drew_colour(0xFFB020)) << "BOSS is amber";
  EXPECT_TRUE(ui.drew_colour(0xC0303A)) << "RAID is red";
  EXPECT_TRUE(ui.drew_colour(0xFFF7A0)) << "the stamina bar";
  EXPECT_TRUE(ui.drew_colour(0xF2D81E)) << "its middle band: the bar's gradient";
  EXPECT_FALSE(ui.drew_colour(0xB8DCFF)) << "no spirit bar for -1";
  EXPECT_TRUE(ui.drew_colour(0x0C1210, 0.5f)) << "a dimmed frame's track at half alpha";
  EXPECT_TRUE(ui.drew_colour(0xFFE36A, 0.9f)) << "the current fighter's border";
  ui.width = 500;
  ui.frame([] {});
  EXPECT_EQ(unit_column_width(), 130) << "0.19 of 500 is raised to 130";
}

TEST_F(FightBlocks, PointerPanelAndChildIds) {
  EXPECT_EQ(ui_id_child(0x85EBCA6Bu), 1u);
  EXPECT_EQ(ui_id_child(0), (UI_ID)(0x85EBCA6Bu * 16777619u));
  EXPECT_EQ(ui_id_child(ui_id("profile")), ui_part_id(ui_id("profile"), 0x85EBCA6Bu)) << "one derivation";
  const UI_ID id = ui_id("fight_preview");
  for (bool right : {false, true}) {
    ui.frame([&] {
      open_vine_panel(id, "Attack \xE2\x86\x92 Grey Wolf", right, 640, 360, 280);
      close_vine_panel();
    });
    h::RECT r = h::rect(id);
    EXPECT_EQ(r.w, 280);
    EXPECT_EQ(right ? r.x : r.x + r.w, right ? 640 + 14 : 640 - 14);
    EXPECT_NEAR(r.cy(), 360, 1);
    EXPECT_EQ(h::access_with_id(id).role, ROLE_WINDOW);
    EXPECT_TRUE(has_text_below(id, "ATTACK \xE2\x86\x92 GREY WOLF"));
    EXPECT_TRUE(has_text_below(id, right ? arrow_left : arrow_right));
  }
}

}  // namespace
