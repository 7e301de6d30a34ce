// The side column through the real toolkit and session records: the width
// threshold and the toggle tab, the room's words folded to a teaser and
// opened for 30 seconds, the Here card's filters, rows and commands, the
// You card, and cards floated out of the panel into their windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/json.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "menus/near_window.h"
#include "play/float_cards.h"
#include "play/hud_model.h"
#include "play/side_column.h"
#include "play/target_panel.h"
#include "session/sheet.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Hands one message to both readers, the sheet and the HUD's model, as no connection runs here to
// do it. A failed parse returns from this helper only; the test that called it goes on.
void tell(const std::string& text) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  on_sheet_message(v);
  hud_read_message(v);
}

// Popping empties the queue, so each call returns just what was sent since the last one. SetUp and
// TearDown call it for that effect alone.
std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

// Escapes quotes and backslashes only, so words with line breaks or other control characters must
// not be passed in. UTF-8 bytes go through unchanged.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The last argument is raw JSON put in before the closing brace, so it must start with a comma;
// left empty, the room has neither things nor people.
void tell_room(const std::string& name, const std::string& words, const std::string& rest = "") {
  tell("{\"t\":\"room\",\"name\":" + quoted(name) + ",\"desc\":" + quoted(words) + rest + "}");
}

// Declared in the last frame (a rectangle outlives its element by a frame).
bool drawn(UI_ID id) { return h::element(id) != nullptr; }

// Matches the whole text, not a part of it, and returns the first match or null.
const ELEMENT* text_element(const std::string& text) {
  for (const ELEMENT* e : h::UI_HARNESS::texts())
    if (e->text == text) return e;
  return nullptr;
}

std::vector<std::string> texts_under(UI_ID id) {
  std::vector<std::string> out;
  for (const ELEMENT* e : h::texts_below(id)) out.push_back(e->text);
  return out;
}

void column_frame(h::UI_HARNESS& ui, int n = 1) {
  for (int i = 0; i < n; i++) {
    // The clock is moved by hand, 16 ms a frame, so the 30 second fold depends on what a test adds
    // and not on how fast the machine runs.
    h::fake_time() += 0.016;
    ui.frame([] {
      draw_side_panel();
      draw_side_column();
    });
  }
}

// The sheet, the selection near the player and the outbox outlive a test, so they are cleared on
// both sides of it; the harness is new each time.
struct SideColumn : ::testing::Test {
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    reset_sheet();
    clear_near_selection();
    outbox();
  }
  void TearDown() override {
    clear_near_selection();
    reset_sheet();
    outbox();
  }
  void frames(int n = 1) { column_frame(ui, n); }
  // Two frames to see the click, one more to draw what it changed.
  void press(UI_ID id) {
    // The element has to be laid out before the click, which aims at the rectangle it was last
    // given.
    frames(2);
    h::click(id);
    frames(3);
  }
};

// A plain test and not the fixture, since each case needs a harness of its own width.
TEST(SideColumnWidth, ThresholdTabAndFloatedCards) {
  struct CASE {
    int width;
    // The stored setting the case starts from; the next fields are what must be drawn for it.
    bool shown;
    bool panel, tab;
    const char* tab_name;
    const char* glyph;
    float tab_right;  // the tab's right edge
  };
  // 1099 and 1100 stand on either side of the threshold. The tab's right edge touches the panel's
  // left when the panel is open, 1280 - 330 = 950, and the window's own edge when it is hidden.
  const CASE cases[] = {
      {1099, true, false, false, "", "", 0},
      {1100, true, true, true, "Hide the side panel", "\xE2\x80\xBA", 1100 - 330},
      {1100, false, false, true, "Show the side panel", "\xE2\x80\xB9", 1100},
      {1280, true, true, true, "Hide the side panel", "\xE2\x80\xBA", 1280 - 330},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.shown ? " shown" : " hidden"));
    h::UI_HARNESS ui{c.width, 720};
    ASSERT_TRUE(ui.use_built_fonts());
    set_setting_number("side_shown", c.shown ? 1 : 0);
    // A card's key, then its window's x and y. It is set in every case, so the narrow one can show
    // that the entry is ignored but not erased.
    set_setting_text("card_float", "you:40,120");
    column_frame(ui, 2);
    EXPECT_EQ(drawn(ui_id("hud_side")), c.panel);
    if (c.panel) {
      EXPECT_EQ(h::rect(ui_id("hud_side")).w, 330);
      EXPECT_EQ(h::rect(ui_id("hud_side")).x, c.width - 330);
    }
    const UI_ID tab = ui_id("hud_side_toggle");
    ASSERT_EQ(drawn(tab), c.tab);
    // Narrow, nothing floats and no window opens; the setting keeps them.
    EXPECT_EQ(card_is_floated("you"), c.width >= 1100);
    EXPECT_EQ(drawn(ui_id("hud_float_window_you")), c.width >= 1100);
    EXPECT_EQ(setting_text("card_float"), "you:40,120");
    // The narrow case has no tab to click, so the turn-over below is left out for it.
    if (!c.tab) continue;
    const h::RECT r = h::rect(tab);
    EXPECT_EQ(r.w, 18);
    EXPECT_EQ(r.h, 54);
    EXPECT_EQ(r.x + r.w, c.tab_right);
    EXPECT_EQ(h::access_with_id(tab).name, c.tab_name);
    EXPECT_EQ(texts_under(tab), std::vector<std::string>{c.glyph});
    h::click(tab);
    column_frame(ui, 3);
    EXPECT_EQ(setting_on("side_shown"), !c.shown) << "the tab turns the setting over";
    EXPECT_EQ(drawn(ui_id("hud_side")), !c.shown);
    // The same id is asked again: the tab stays one element, and only its name and place change
    // with the setting.
    EXPECT_EQ(h::access_with_id(tab).name, c.shown ? "Show the side panel" : "Hide the side panel");
  }
}

// The rule these cases pin down: up to 160 bytes show whole; longer words are cut at the last
// space past byte 80, or at 160 if there is none. Then closing punctuation and spaces go, and a
// UTF-8 character is never split.
TEST_F(SideColumn, RoomWordsShowWholeOrATeaserCutSafely) {
  const std::string a80(80, 'a');
  struct CASE {
    const char* what;
    std::string words;
    size_t kept;  // bytes before the ellipsis; 0: shown whole
  };
  // Its only space is at 50, too early to cut at, so the first 160 of its 251 bytes are kept.
  const std::string spaced = std::string(50, 'w') + " " + std::string(200, 'x');
  // Positions count from 0. In the comma case 50 + 1 + 107 puts the comma at 158 and the space at
  // 159, and both go, leaving 158. In the two-byte case the character fills 159 and 160, so a cut
  // at 160 would halve it and 159 bytes are kept. The three-byte one starts at 158 and is dropped
  // whole.
  const CASE cases[] = {
      {"160 bytes show whole", std::string(100, 'a') + " " + std::string(59, 'b'), 0},
      {"161 bytes get a teaser at the last space", std::string(100, 'a') + " " + std::string(60, 'b'), 100},
      {"a last space at 50 is too early: cut at 160", spaced, 160},
      {"a comma and a space before the cut go", std::string(50, 'w') + " " + std::string(107, 'x') + ", " +
                                                     std::string(60, 'y'),
       158},
      {"a space at 81 is taken", a80 + "b " + std::string(100, 'c'), 81},
      {"a space at 80 is not", a80 + " " + std::string(100, 'c'), 160},
      {"a full stop and a semicolon before a cut at 160 go",
       std::string(50, 'w') + " " + std::string(107, 'x') + ".;" + std::string(60, 'y'), 158},
      {"a character across byte 160 is kept whole",
       std::string(50, 'w') + " " + std::string(108, 'x') + "\xC3\xA9" + std::string(40, 'z'), 159},
      {"a three-byte character ending at 160",
       std::string(50, 'w') + " " + std::string(107, 'x') + "\xE2\x80\x94" + std::string(40, 'z'), 158},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    tell_room("Mill House", c.words);
    frames(2);
    const UI_ID button = ui_id("hud_room_words");
    EXPECT_TRUE(text_element("Mill House")) << "the room's name";
    // Words short enough to show whole are plain text with no button around them, since there is
    // nothing to open.
    if (c.kept == 0) {
      EXPECT_FALSE(drawn(button));
      EXPECT_TRUE(text_element(c.words));
      continue;
    }
    ASSERT_TRUE(drawn(button));
    EXPECT_EQ(h::access_with_id(button).name, "Read all of this place's words");
    EXPECT_EQ(texts_under(button), std::vector<std::string>{c.words.substr(0, c.kept) + " \xE2\x80\xA6"});
    EXPECT_EQ(h::rect(button).w, 274) << "the column's width less the paddings";
  }
}

TEST_F(SideColumn, OpenedWordsFoldAfterThirtySecondsAndInAnotherRoom) {
  // 49 + 150 = 199 bytes, past the 160 limit, so the room starts with a teaser and a button.
  const std::string words = "The mill wheel turns slowly over the dark water, " + std::string(150, 'm');
  tell_room("Mill House", words);
  const UI_ID button = ui_id("hud_room_words");
  press(button);
  // Open, the button holds the words and "less"; folded, just the teaser. The checks below tell
  // the two apart by counting 2 or 1.
  EXPECT_EQ(texts_under(button), (std::vector<std::string>{words, "less"}));
  EXPECT_EQ(h::access_with_id(button).name, "Show less of this place's words");
  // The frames drawn since the press add only hundredths of a second, so 29 stays under the limit
  // and the 1.5 added next goes over it.
  h::fake_time() += 29;
  frames(1);
  EXPECT_EQ(texts_under(button).size(), 2u) << "still open after 29 seconds";
  h::fake_time() += 1.5;
  frames(1);
  EXPECT_EQ(texts_under(button).size(), 1u) << "folded by itself after 30 seconds";

  press(button);
  ASSERT_EQ(texts_under(button).size(), 2u);
  press(button);
  EXPECT_EQ(texts_under(button).size(), 1u) << "the button folds them again";

  press(button);
  // The words are the same and only the name differs, so the name alone must be enough to fold
  // them.
  tell_room("Mill Yard", words);
  frames(2);
  EXPECT_EQ(texts_under(button).size(), 1u) << "another room shows folded";
  tell_room("Mill House", words + ".");
  frames(2);
  EXPECT_EQ(texts_under(button).size(), 1u) << "other words show folded";
}

TEST_F(SideColumn, HereFiltersRowsAndNothingHere) {
  const std::string chest_and_wolf =
      ",\"things\":[{\"name\":\"Oak chest\",\"base\":\"chest\",\"verbs\":[\"open\"]},"
      "{\"name\":\"Grey wolf\",\"hostile\":true}]";
  const std::string people = ",\"people\":[\"Mirelle\",\"Tobin\"]";
  struct CASE {
    std::string rest;
    // 0 lists everything, 2 the things and 3 the people; 1 leaves out both kinds used here.
    int filter;
    std::vector<std::string> rows;
  };
  const std::vector<std::string> none{"Nothing here."};
  const CASE cases[] = {
      {chest_and_wolf + people, 0, {"Oak chest", "Grey wolf", "Mirelle", "Tobin"}},
      {chest_and_wolf + people, 1, none},
      {chest_and_wolf + people, 2, {"Oak chest", "Grey wolf"}},
      {chest_and_wolf + people, 3, {"Mirelle", "Tobin"}},
      {people, 0, {"Mirelle", "Tobin"}},
      {people, 2, none},
      {"", 0, none},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.filter) + c.rest);
    tell_room("Lane", "", c.rest);
    // The chips' ids are numbered from 100, so filter 2 is pressed through index 102.
    press(ui_id_indexed("hud_here_filter", 100 + (uint32_t)c.filter));
    // Things come before people, each in the order the message gave them; an empty list shows one
    // line in place of rows.
    EXPECT_EQ(texts_under(ui_id("hud_here_list")), c.rows);
    // Only the chosen chip wears the chosen outline.
    const COLOUR chosen = h::element(ui_id_indexed("hud_here_filter", 100 + (uint32_t)c.filter))->style.border_colour;
    for (int i = 0; i < 4; i++) {
      const COLOUR o = h::element(ui_id_indexed("hud_here_filter", 100 + (uint32_t)i))->style.border_colour;
      // The chosen chip is compared with itself and must match; the other three must differ in red
      // or green.
      EXPECT_EQ(o.r == chosen.r && o.g == chosen.g, i == c.filter) << i;
    }
  }
  tell_room("Lane", "", chest_and_wolf);
  press(ui_id_indexed("hud_here_filter", 100));
  // The wolf's hostile flag alone makes its name red; the chest, which has none, gets the plain
  // colour.
  EXPECT_TRUE(h::same_colour(text_element("Grey wolf")->text_style.colour, 0xFF6A5A, 1)) << "hostile";
  EXPECT_TRUE(h::same_colour(text_element("Oak chest")->text_style.colour, 0xE9E5D8, 1));
}

TEST_F(SideColumn, HereRowsLookAndSelect) {
  tell_room("Lane", "",
            ",\"things\":[{\"name\":\"Oak chest\",\"base\":\"chest\",\"verbs\":[\"open\"]}],"
            "\"people\":[\"Mirelle\"]");
  press(ui_id_indexed("hud_here_filter", 100));
  // Things and people are numbered apart, each from 0, so Mirelle is person 0 though her row is
  // the second.
  const UI_ID person = ui_id_indexed("hud_here_person", 0), thing = ui_id_indexed("hud_here_thing", 0);
  const std::string look = "{\"t\":\"cmd\",\"text\":\"look Mirelle\"}";
  press(person);
  // Reading the outbox also empties it, so the check after the next press sees only that press's
  // look.
  EXPECT_EQ(outbox(), std::vector<std::string>{look});
  EXPECT_TRUE(h::element(ui_id("near_person"))) << "the person's card opens";
  press(person);
  EXPECT_EQ(outbox(), std::vector<std::string>{look}) << "the look goes again";
  EXPECT_FALSE(h::element(ui_id("near_person"))) << "the second press closes the card";

  press(thing);
  EXPECT_TRUE(outbox().empty()) << "a thing's row sends nothing";
  EXPECT_TRUE(h::element(ui_id("near_thing")));
  press(thing);
  EXPECT_FALSE(h::element(ui_id("near_thing")));

  // A long press that lands on a being's row selects it without a look.
  const h::RECT r = h::rect(person);
  // The last press closed the selection, so a card seen after this can come only from the long
  // press at the centre of Mirelle's row.
  note_long_press(r.cx(), r.cy());
  frames(2);
  EXPECT_TRUE(h::element(ui_id("near_person")));
  EXPECT_TRUE(outbox().empty());
}

TEST_F(SideColumn, YouCard) {
  struct CASE {
    const char* stats;
    // The lines expected below the float button and the heading. Numbers round to the nearest
    // whole, 1234.4 to 1234 and 56.6 to 57; a rested value of 0 drops its bracket, an empty people
    // drops its line, and no classes brings the hint.
    std::vector<std::string> texts;
  };
  const CASE cases[] = {
      {"{\"t\":\"stats\",\"name\":\"Wren\",\"people\":\"Hill folk\",\"xp\":1234.4,\"rested\":56.6,"
       "\"classes\":[{\"name\":\"Ranger\",\"level\":3},{\"name\":\"Cook\",\"level\":12}]}",
       {"Wren", "One of the Hill folk", "Ranger 3", "Cook 12", "Experience: 1234 (rested: +57)"}},
      {"{\"t\":\"stats\",\"name\":\"Tam\",\"people\":\"\",\"xp\":7,\"rested\":0,\"classes\":[]}",
       {"Tam", "No guild yet. Type choose to pick one.", "Experience: 7"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.stats);
    tell(c.stats);
    frames(2);
    std::vector<std::string> texts = texts_under(ui_id("hud_you"));
    // Stops the test here if the card is missing, as the next lines index and erase the first two
    // texts.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "\xE2\xA7\x89") << "the float button";
    EXPECT_EQ(texts[1], "YOU") << "the heading";
    texts.erase(texts.begin(), texts.begin() + 2);
    EXPECT_EQ(texts, c.texts);
    EXPECT_TRUE(text_element("Playing as " + c.texts[0]));
  }
}

TEST_F(SideColumn, FloatedCardsLeaveThePanelForTheirWindows) {
  tell_room("Lane", "", ",\"people\":[\"Mirelle\"]");
  tell("{\"t\":\"stats\",\"name\":\"Wren\"}");
  // Entries are parted by semicolons. All four cards are floated at once, yet the panel itself
  // must still be drawn.
  set_setting_text("card_float", "here:40,120;you:400,60;map:500,300;near:20,400");
  frames(2);
  const ELEMENT* panel = h::element(ui_id("hud_side"));
  ASSERT_TRUE(panel);
  for (const char* key : {"here", "near", "map", "you"}) {
    SCOPED_TRACE(key);
    const UI_ID card = ui_id((std::string("hud_") + key).c_str());
    const UI_ID window = ui_id((std::string("hud_float_window_") + key).c_str());
    ASSERT_TRUE(drawn(window));
    bool in_panel = false, in_window = false;
    // A card keeps its id wherever it is drawn, so searching both trees is what tells a moved card
    // from a copied one.
    for (const ELEMENT* e : h::below(panel)) in_panel |= e->id == card;
    for (const ELEMENT* e : h::below(h::element(window))) {
      in_window |= e->id == card;
      EXPECT_NE(e->name, "Float in its own window") << "no float button inside a window";
    }
    EXPECT_FALSE(in_panel);
    EXPECT_TRUE(in_window);
  }
  // The window stands at the stored x, 400, without being shifted.
  EXPECT_EQ(h::rect(ui_id("hud_float_window_you")).x, 400);
  EXPECT_TRUE(text_element("Mirelle")) << "the Here card fills its window";

  // With no entries left every card must return to the panel, with no restart needed.
  set_setting_text("card_float", "");
  frames(2);
  for (const char* key : {"here", "near", "map", "you"}) {
    const UI_ID card = ui_id((std::string("hud_") + key).c_str());
    bool in_panel = false;
    for (const ELEMENT* e : h::below(h::element(ui_id("hud_side")))) in_panel |= e->id == card;
    EXPECT_TRUE(in_panel) << key;
  }
}

TEST_F(SideColumn, AFloatButtonOpensTheWindowNearTheCard) {
  // The top bar's height limits how high a window may open, so it must be set before the first
  // frame for the offsets below to hold.
  ui_set_bars(34, 26);
  tell_room("Lane", "A short lane.");  // the room card above keeps Here clear of the top
  frames(2);
  const h::RECT card = h::rect(ui_id("hud_here"));
  ASSERT_GT(card.w, 0);
  const UI_ID button = ui_id("hud_float_button_here");
  // The button is measured while the card is still docked; once floated, the card has no such
  // button.
  const h::RECT b = h::rect(button);
  EXPECT_EQ(b.x + b.w, card.x + card.w - 8) << "8 in from the card's right";
  EXPECT_EQ(b.y, card.y + 8);
  press(button);
  ASSERT_TRUE(card_is_floated("here"));
  const h::RECT window = h::rect(ui_id("hud_float_window_here"));
  EXPECT_EQ(window.x, card.x - 40);
  EXPECT_EQ(window.y, card.y - 24) << "24 above: the top bar's 34 less the 10 added";
  // The fixture does not reset the bars, so they go back to 0 here for the tests that follow.
  ui_set_bars(0, 0);
}

}  // namespace
