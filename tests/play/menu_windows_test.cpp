// The queue of UI actions and the game menu through the UI toolkit, with
// the real outbox: what opening and each kind of line send, the rows shown,
// Escape's steps, the party column and the foot.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/json.h"
#include "base/outbox.h"
#include "menus/menu_windows.h"
#include "menus/sound_settings.h"
#include "play/bars.h"
#include "session/sheet.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

void tell(const std::string& text) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  on_sheet_message(v);
}

std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

bool has_item(const char* name, ACCESS_ROLE role) {
  for (int i = 0; i < ui_access_count(); i++)
    if (ui_access_item(i).name == name && ui_access_item(i).role == role) return true;
  return false;
}

std::vector<std::string> actions() {
  std::vector<std::string> out;
  for (std::string text; pop_ui_action(text);) out.push_back(text);
  return out;
}

TEST(UiActions, FirstInFirstOut) {
  actions();
  std::string out = "untouched";
  EXPECT_FALSE(pop_ui_action(out));
  EXPECT_EQ(out, "untouched");
  push_ui_action("type:report Ann: rude");
  push_ui_action("profile:");
  push_ui_action("logout");
  EXPECT_EQ(actions(), (std::vector<std::string>{"type:report Ann: rude", "profile:", "logout"}));
  EXPECT_FALSE(pop_ui_action(out));
}

class GameMenu : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    reset_sheet();
    set_menu_open(0);
    menu_state() = MENU_STATE();
    set_audio_ready(false);
    outbox();
    actions();
  }
  void TearDown() override {
    set_menu_open(0);
    menu_state() = MENU_STATE();
    reset_sheet();
    outbox();
    actions();
  }
  void frames(int n = 1) { ui.frames(n, [] { draw_game_menu(); }); }
  // The lines' card scrolls: the wheel over it brings its end into view.
  void scroll_to_end() {
    const h::RECT card = h::rect(ui_id("menu"));
    h::move(card.cx(), card.cy());
    ui_push_wheel(-40);
    frames(2);
  }
  // Clicks the item (scrolled into view) and runs the frames that carry the
  // click out and show what it opened.
  void choose(const char* name) {
    if (h::access_index(name) < 0) scroll_to_end();
    h::click_named(name);
    frames(3);
  }
  // The menu's lines declared, seen or scrolled away.
  static int lines() {
    int n = 0;
    for (int i = 0; i < ui_element_count(); i++)
      for (uint32_t row = 0; row < 25; row++) n += ui_element_at(i)->id == ui_id_indexed("menu_line", row);
    return n;
  }
  static bool line_declared(uint32_t row) {
    for (int i = 0; i < ui_element_count(); i++)
      if (ui_element_at(i)->id == ui_id_indexed("menu_line", row)) return true;
    return false;
  }
};

TEST_F(GameMenu, OpeningAsksForThePartyOnce) {
  set_menu_open(1);
  set_menu_open(1);
  EXPECT_EQ(outbox(), std::vector<std::string>{"{\"t\":\"party_view\"}"});
  frames();
  EXPECT_EQ(lines(), 21) << "no wizard tools and no notices";
  EXPECT_TRUE(line_declared(24)) << "Log out";
  EXPECT_FALSE(line_declared(23)) << "Wizard tools";
  EXPECT_FALSE(line_declared(22)) << "Notices";
  EXPECT_TRUE(h::access_named("Items").state & UI_CHOSEN) << "the first line looks chosen at first";
  tell("{\"t\":\"stats\",\"wiz\":true}");
  frames();
  EXPECT_EQ(lines(), 22);
  scroll_to_end();
  EXPECT_GE(h::access_index("Wizard tools"), 0);
  EXPECT_GE(h::access_index("Log out"), 0);
}

// The menu opens on its first line: letters do not type into the party
// search before it, the first key shows the focus there and Down goes on to
// the next line.
TEST_F(GameMenu, OpensWithFocusOnItsFirstLine) {
  const UI_ID first = ui_id_indexed("menu_line", 0);
  set_menu_open(1);
  frames(2);
  EXPECT_EQ(ui_focus_holder(), first);
  h::type("ab");
  frames(2);
  EXPECT_EQ(menu_state().party_search, "");
  EXPECT_FALSE(ui_editing_any());
  h::key(UI_KEY_DOWN);
  frames();
  EXPECT_EQ(ui_focused_id(), first);
  h::key(UI_KEY_DOWN);
  frames();
  EXPECT_EQ(ui_focused_id(), ui_id_indexed("menu_line", 1));
  // Opened again while keys are in use, it starts on its first line again,
  // shown, and a letter still types nowhere. (Closed, it took the focus
  // with it: a key of the player's shows it again.)
  set_menu_open(0);
  frames();
  h::key(UI_KEY_TAB);
  frames();
  set_menu_open(1);
  frames(2);
  EXPECT_EQ(ui_focused_id(), first);
  h::type("c");
  frames(2);
  EXPECT_EQ(menu_state().party_search, "");
}

// Its lines scrolled to their end, the menu closed and opened again starts
// at its top with Items in sight and focused; given back by a window one of
// its lines opened, the lines stay where the player left them.
TEST_F(GameMenu, OpenedAgainItStartsAtItsTop) {
  const UI_ID list = ui_id("menu");
  set_menu_open(1);
  frames(2);
  scroll_to_end();
  const float end = ui_scroll_of(list);
  ASSERT_GT(end, 0.0f);
  ASSERT_LT(h::access_index("Items"), 0) << "scrolled out of sight";
  set_menu_open(0);
  frames();
  h::key(UI_KEY_TAB);
  frames();
  set_menu_open(1);
  frames(2);
  EXPECT_EQ(ui_scroll_of(list), 0.0f);
  EXPECT_GE(h::access_index("Items"), 0);
  EXPECT_EQ(ui_focused_id(), ui_id_indexed("menu_line", 0));
  scroll_to_end();
  choose("Bug/Suggestion");
  ASSERT_FALSE(menu_is_open());
  return_to_menu();
  frames(2);
  EXPECT_EQ(ui_scroll_of(list), end);
  EXPECT_EQ(ui_focus_holder(), ui_id_indexed("menu_line", 21));
}

TEST_F(GameMenu, WhatEachKindOfLineDoes) {
  // line, then what leaves, the UI action queued, and whether the menu stays
  const struct {
    const char* line;
    std::vector<std::string> sent;
    std::vector<std::string> queued;
    bool stays;
    int page;
  } cases[] = {
      {"Items", {"{\"t\":\"sheet\"}"}, {}, true, 1},
      {"Hired help", {"{\"t\":\"cmd\",\"text\":\"hires\"}"}, {}, true, 4},
      {"Quests", {"{\"t\":\"cmd\",\"text\":\"quests\"}"}, {}, false, 0},
      {"Factions", {"{\"t\":\"cmd\",\"text\":\"faction window\"}"}, {}, false, 0},
      {"View", {}, {"pane:view"}, false, 0},
      {"Profile", {}, {"profile:"}, false, 0},
      {"Sound & Voice", {}, {"set:Voice"}, false, 0},
      {"Log out", {}, {"logout"}, false, 0},
  };
  for (const auto& c : cases) {
    set_menu_open(1);
    frames();
    outbox();
    choose(c.line);
    EXPECT_EQ(outbox(), c.sent) << c.line;
    EXPECT_EQ(actions(), c.queued) << c.line;
    EXPECT_EQ(menu_is_open(), c.stays) << c.line;
    EXPECT_EQ(menu_state().page, c.page) << c.line;
    set_menu_open(0);
  }
  // With the settings window available the menu opens it itself.
  set_audio_ready(true);
  set_menu_open(1);
  frames();
  choose("Accessibility");
  EXPECT_TRUE(actions().empty());
  EXPECT_FALSE(menu_is_open());
  EXPECT_EQ(menu_state().last_line, 16);
}

TEST_F(GameMenu, EscapeLeavesTheBagThenThePageThenTheMenu) {
  // The chosen thing must be in the bag: a choice of nothing closes itself.
  tell("{\"t\":\"sheet\",\"inventory\":[{\"name\":\"Rope\",\"cat\":\"tools\"}]}");
  set_menu_open(1);
  frames();
  choose("Items");
  ASSERT_EQ(menu_state().page, 1);
  EXPECT_TRUE(has_item("Items", ROLE_WINDOW)) << "the page";
  EXPECT_TRUE(has_item("Items", ROLE_BUTTON)) << "the lines beside it";
  EXPECT_GE(h::access_index("Back"), 0);
  menu_state().bag_selection = "Rope";
  menu_state().discard_armed = true;
  h::key(UI_KEY_ESCAPE);
  frames(2);
  EXPECT_EQ(menu_state().bag_selection, "");
  EXPECT_FALSE(menu_state().discard_armed);
  EXPECT_EQ(menu_state().page, 1);
  choose("Back");
  EXPECT_EQ(menu_state().page, 0) << "the page's Back returns to the lines";
  EXPECT_TRUE(menu_is_open());
  h::key(UI_KEY_ESCAPE);
  frames(2);
  EXPECT_FALSE(menu_is_open());
  // The window's close button closes it from a page at once.
  set_menu_open(1);
  frames();
  choose("Equipment");
  ASSERT_EQ(menu_state().page, 2);
  choose("Close");
  EXPECT_FALSE(menu_is_open());
}

TEST_F(GameMenu, ThePartyColumn) {
  tell("{\"t\":\"stats\",\"name\":\"Wren\",\"level\":3,\"hp\":30,\"max_hp\":40,\"mp\":5,\"max_mp\":0,"
       "\"classes\":[{\"name\":\"Ranger\",\"level\":3}]}");
  set_menu_open(1);
  frames(2);
  // Alone: one card, one's own, and the note.
  EXPECT_TRUE(h::heard_anywhere("No one else is with you. Type party invite and a name to start a party."));
  EXPECT_TRUE(h::heard_anywhere("Lv 3 \xC2\xB7 Ranger \xC2\xB7 you"));
  EXPECT_TRUE(h::heard_anywhere("75%"));

  tell("{\"t\":\"party_view\",\"rows\":[{\"name\":\"Dana\",\"kind\":\"player\",\"role\":\"leader\",\"level\":7,"
       "\"hp\":0.456,\"online\":true},{\"name\":\"Anwen\",\"kind\":\"hire\",\"level\":0,\"hp\":1,\"online\":true},"
       "{\"name\":\"\xC3\xA5sa\",\"kind\":\"player\",\"hp\":0.2,\"online\":false},"
       "{\"name\":\"Brann\",\"kind\":\"player\",\"hp\":1,\"online\":true}]}");
  // search, then the count shown and the people found
  const struct {
    const char* search;
    const char* count;
    std::vector<const char*> found, missing;
  } cases[] = {
      {"", "4", {"Dana", "Anwen", "Brann"}, {}},
      {"AN", "3", {"Dana", "Anwen", "Brann"}, {}},
      {"wen", "1", {"Anwen"}, {"Dana", "Brann"}},
      {"\xC3\x85SA", "0", {}, {"Dana", "Anwen"}},
  };
  for (const auto& c : cases) {
    menu_state().party_search = c.search;
    frames(2);
    for (const char* name : c.found) EXPECT_TRUE(h::heard_anywhere(name)) << c.search << " " << name;
    for (const char* name : c.missing) EXPECT_FALSE(h::heard_anywhere(name)) << c.search << " " << name;
    EXPECT_EQ(h::heard_anywhere("No one in your party has a name like that."), std::string(c.count) == "0");
  }
  menu_state().party_search = "";
  frames(2);
  EXPECT_TRUE(h::heard_anywhere("Lv 7 \xC2\xB7 leader"));
  EXPECT_TRUE(h::heard_anywhere("46%"));
  EXPECT_TRUE(h::heard_anywhere("away"));
}

TEST_F(GameMenu, TheFoot) {
  tell("{\"t\":\"stats\",\"level\":-2,\"gold\":1523.5}");
  tell("{\"t\":\"room\",\"name\":\"Mossy Clearing\"}");
  // clock phase, then the time shown
  const struct {
    const char* phase;
    const char* time;
  } cases[] = {{"night", "\xE2\x98\xBE 03:07"}, {"Night", "\xE2\x98\x80 03:07"}, {"day", "\xE2\x98\x80 03:07"}};
  set_menu_open(1);
  for (const auto& c : cases) {
    tell(std::string("{\"t\":\"clock\",\"phase\":\"") + c.phase + "\",\"hour\":3,\"minute\":7}");
    frames();
    EXPECT_TRUE(h::heard_anywhere(c.time)) << c.phase;
  }
  EXPECT_TRUE(h::heard_anywhere("-2"));
  // What the bottom bar shows for the same amount (1,524), not truncated.
  EXPECT_TRUE(h::heard_anywhere("1,524"));
  EXPECT_FALSE(h::heard_anywhere("1,523"));
  EXPECT_TRUE(h::heard_anywhere("Mossy Clearing"));
}

TEST(MenuTexts, GoldAndPercent) {
  // One amount, what the menu and the bottom bar write for it: both round
  // to the nearest, halves to even as "%.0f" does, whatever the size; below
  // 0 the menu writes 0 and the bar keeps the sign.
  const struct {
    double amount;
    const char* menu;
    const char* bar;
  } gold[] = {{1523.5, "1,524", "1,524"},
              {0.5, "0", "0"},
              {2.5, "2", "2"},
              {1234.9, "1,235", "1,235"},
              {999.5, "1,000", "1,000"},
              {0.4, "0", "0"},
              {1234567, "1,234,567", "1,234,567"},
              {9007199254740993.0, "9,007,199,254,740,992", "9,007,199,254,740,992"},
              {1e19, "10,000,000,000,000,000,000", "10,000,000,000,000,000,000"},
              {0, "0", "0"},
              {-0.0, "0", "-0"},
              {-5, "0", "-5"},
              {-1500.5, "0", "-1,500"}};
  for (const auto& c : gold) {
    EXPECT_EQ(gold_text(c.amount), c.menu) << c.amount;
    EXPECT_EQ(format_thousands(c.amount), c.bar) << c.amount;
  }
  EXPECT_EQ(gold_text(std::nan("")), "0");
  EXPECT_EQ(gold_text(-1e300), "0");
  // The largest doubles of the world are written whole, as on the bar.
  EXPECT_EQ(gold_text(1e300), format_thousands(1e300));
  EXPECT_EQ(gold_text(1e300).size(), 301u + 100u);
  const struct {
    double fraction;
    const char* text;
  } percent[] = {{0.456, "46%"}, {1.7, "100%"}, {-0.2, "0%"}, {0.005, "1%"}, {0, "0%"}};
  for (const auto& c : percent) EXPECT_EQ(percent_text(c.fraction), c.text) << c.fraction;
  EXPECT_EQ(percent_text(std::nan("")), "0%");
}

}  // namespace
