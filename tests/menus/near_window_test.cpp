// The Near window, its list and its cards through the real toolkit, with
// the real session records, outbox and UI action queue: the filters and
// their notes, choosing and unchoosing rows, Escape's steps, every button's
// command or action text, spells by rank, the near and far forms of a
// thing's card, and the Here list's card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/json.h"
#include "base/outbox.h"
#include "menus/menu_windows.h"
#include "menus/near_cards.h"
#include "menus/near_window.h"
#include "menus/profiles.h"
#include "play/target_panel.h"
#include "session/sheet.h"
#include "ui/lists.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Feeds a message to the session's own handler, as text from the world would reach it. The assert
// leaves only this function, so a text that does not parse fails the test while the caller goes on
// with the records as they were.
void tell(const std::string& text) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  on_sheet_message(v);
}

// Empties the queue as it reads, so a result holds only what was queued since the last call, and a
// second call at once gives nothing. Called with its result dropped, it serves as a reset.
std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}
std::vector<std::string> actions() {
  std::vector<std::string> out;
  for (std::string text; pop_ui_action(text);) out.push_back(text);
  return out;
}

// The words are joined in without escaping, so they must hold no quotes or backslashes. The result
// is compared letter for letter with what the outbox held, key order and spacing included.
std::string cmd(const std::string& text) { return "{\"t\":\"cmd\",\"text\":\"" + text + "\"}"; }

// Declared in the last frame.
bool drawn(UI_ID id) { return h::element(id) != nullptr; }

// Matches an element's whole text, so a sentence that merely contains the words does not count.
bool has_text(const std::string& text) {
  for (const ELEMENT* e : h::UI_HARNESS::texts())
    if (e->text == text) return true;
  return false;
}

// One entry of every kind the list classes, a far thing, a place with no
// way to it, and a player who also has no way (a player's card still opens).
const char* const ROOM_TEXT =
    "{\"t\":\"room\",\"name\":\"Lane\",\"people\":[\"Mirelle\",\"Tobin\"],"
    "\"things\":[{\"name\":\"Oak chest\",\"base\":\"chest\",\"verbs\":[\"open\"]},"
    "{\"name\":\"Old well\",\"away\":true}],"
    "\"near\":["
    "{\"name\":\"Fountain Court\",\"kind\":\"place\",\"where\":\"30 steps north\",\"dist\":30},"
    "{\"name\":\"Street lamp\",\"kind\":\"object\",\"where\":\"here\",\"verbs\":[\"look\",\"light\"]},"
    "{\"name\":\"Mirelle\",\"kind\":\"player\",\"where\":\"2 steps east\",\"no_way\":true},"
    "{\"name\":\"Sewer rat\",\"kind\":\"creature\",\"where\":\"3 steps south\",\"hostile\":true,\"dist\":3,"
    "\"verbs\":[\"fight\",\"look\"]},"
    "{\"name\":\"Old Tamsin\",\"kind\":\"npc\",\"where\":\"here\"},"
    "{\"name\":\"Something\",\"kind\":\"ghost\",\"where\":\"above\"},"
    "{\"name\":\"Cave mouth\",\"kind\":\"place\",\"where\":\"west\",\"no_way\":true}]}";

// The ranks of Mend stand apart, with Fire Wall between the second and third, so they must be
// gathered by name and not by being neighbours. Bless is not held and Aimed shot is a skill, which
// leaves two spells to cast: Mend and Fire Wall.
const char* const SHEET_TEXT =
    "{\"t\":\"sheet\",\"inventory\":[{\"name\":\"Red apple\"},{\"name\":\"Iron key\"}],"
    "\"known\":[{\"name\":\"Mend\",\"kind\":\"spell\",\"have\":true},"
    "{\"name\":\"Mend II\",\"kind\":\"spell\",\"have\":true},"
    "{\"name\":\"Fire Wall\",\"kind\":\"spell\",\"have\":true},"
    "{\"name\":\"Mend III\",\"kind\":\"spell\",\"have\":true},"
    "{\"name\":\"Bless\",\"kind\":\"spell\",\"have\":false},"
    "{\"name\":\"Aimed shot\",\"kind\":\"skill\",\"have\":true}]}";

// The index is the entry's place in the room's near list, whatever the filter hides: under filter
// 1 the rows shown are 0 and 6, not 0 and 1.
UI_ID row(uint32_t i) { return ui_id_indexed("near_row", i); }

// The records, the selection and both queues outlive a test, as they are reached through free
// functions, so they are put back before and after each one. Every test starts from the same room
// and sheet with both queues empty.
class NearWindow : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1600, 1000};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    reset_sheet();
    close_profile();
    set_near_open(0);
    clear_near_selection();
    tell(ROOM_TEXT);
    tell(SHEET_TEXT);
    // Drained after the records are told, so that a test's first check sees only what its own
    // presses queued.
    outbox();
    actions();
  }
  void TearDown() override {
    set_near_open(0);
    clear_near_selection();
    reset_sheet();
    outbox();
    actions();
  }
  void frames(int n = 1) { ui.frames(n, [] { draw_near_window(); }); }
  // Opens the window on a filter, the way a player does.
  void open(uint32_t filter = 0) {
    set_near_open(1);
    // The chips must have been laid out before one can be clicked. SetUp does not set the filter,
    // so pressing a chip here is what makes it known.
    frames(2);
    press(ui_id_indexed("near_filter", filter));
  }
  // Checks only that the element was declared, not that it is in sight: a row below the fold must
  // be scrolled to first. As in tell, a failed assert ends this helper but not the test that
  // called it.
  void press(UI_ID id) {
    ASSERT_TRUE(drawn(id)) << "nothing to press";
    h::click(id);
    frames(3);
  }
  void escape() {
    h::key(UI_KEY_ESCAPE);
    frames(2);
  }
  // A name is read only once its row is found on screen, so counting to 10 does not read past a
  // shorter list. A list of more than ten entries would need a higher bound.
  std::vector<std::string> rows_shown() {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < 10; i++)
      if (h::shown(row(i))) out.push_back(current_room().near[i].name);
    return out;
  }
};

TEST_F(NearWindow, FiltersShowTheirKindsAndTheNotesForNothing) {
  struct CASE {
    uint32_t filter;
    std::vector<std::string> rows;
  };
  // Filter 3 takes players, creatures and npcs, and also "Something", whose kind "ghost" belongs
  // to no other filter. The rows keep the order of the list the world sent.
  const CASE cases[] = {
      {0, {"Fountain Court", "Street lamp", "Mirelle", "Sewer rat", "Old Tamsin", "Something", "Cave mouth"}},
      {1, {"Fountain Court", "Cave mouth"}},
      {2, {"Street lamp"}},
      {3, {"Mirelle", "Sewer rat", "Old Tamsin", "Something"}},
  };
  open();
  for (const CASE& c : cases) {
    press(ui_id_indexed("near_filter", c.filter));
    EXPECT_EQ(rows_shown(), c.rows) << "filter " << c.filter;
    EXPECT_FALSE(has_text("Nothing within range.") || has_text("Nothing of that kind within range."));
  }
  // The marks: a row's first child is its coloured bar.
  const uint32_t marks[7] = {0xD6B25A, 0x9A9A8A, 0x6FCF9C, 0xC8584A, 0x6A8AE0, 0x9A9A8A, 0xD6B25A};
  // Back to the filter that shows all seven, since the loop ended on one that hides the places and
  // the lamp.
  press(ui_id_indexed("near_filter", 0));
  // Both places, 0 and 6, share a colour, and the ghost at 5 has the same one as the object at 1.
  // The player, the hostile creature and the npc each have their own.
  for (uint32_t i = 0; i < 7; i++) {
    const std::vector<const ELEMENT*> parts = h::below(h::element(row(i)));
    ASSERT_FALSE(parts.empty());
    EXPECT_TRUE(h::same_colour(parts[0]->style.background, marks[i], 1)) << current_room().near[i].name;
  }

  // This replaces the whole near list. With one creature left, the place and object filters are
  // empty while the list is not, which is the case for the "of that kind" note.
  tell("{\"t\":\"near\",\"near\":[{\"name\":\"Sewer rat\",\"kind\":\"creature\"}]}");
  for (uint32_t f : {1u, 2u}) {
    press(ui_id_indexed("near_filter", f));
    EXPECT_TRUE(has_text("Nothing of that kind within range.")) << f;
  }
  // With nothing in the list at all, the general note wins under every filter, also those that
  // would otherwise name the kind.
  tell("{\"t\":\"near\",\"near\":[]}");
  for (uint32_t f : {0u, 1u, 2u, 3u}) {
    press(ui_id_indexed("near_filter", f));
    EXPECT_TRUE(has_text("Nothing within range.")) << f;
    EXPECT_FALSE(has_text("Nothing of that kind within range."));
  }
}

TEST_F(NearWindow, ChoosingARowOpensItsCardAndChoosingAgainClosesIt) {
  open();
  // Clicked without press() to draw two frames instead of three: one takes the click, the next
  // lets the card find its place.
  h::click(row(1));
  ui.frame([] { draw_near_window(); });
  frames(1);  // the card settles beside its row one frame later
  EXPECT_EQ(near_selection(), "Street lamp");
  EXPECT_TRUE(drawn(ui_id("near_thing")));
  EXPECT_TRUE(h::heard_anywhere("Light"));

  press(row(1));
  EXPECT_EQ(near_selection(), "");
  EXPECT_FALSE(drawn(ui_id("near_thing")));

  // Another row moves the card and folds its sub-list.
  press(row(2));
  press(ui_id("near_person_emote"));
  // The mode is -1 while folded, 0 with the emotes open and 1 with the spells open.
  EXPECT_EQ(card_mode(), 0);
  press(row(0));
  EXPECT_EQ(near_selection(), "Fountain Court");
  EXPECT_EQ(card_mode(), -1);
  EXPECT_FALSE(drawn(ui_id("near_person")));

  // A long press on a row acts as a click.
  const h::RECT r = h::rect(row(1));
  // The same point serves for both presses, so the second one must find the row where it was, with
  // the card open beside it.
  note_long_press(r.cx(), r.cy());
  frames(2);
  EXPECT_EQ(near_selection(), "Street lamp");
  note_long_press(r.cx(), r.cy());
  frames(2);
  EXPECT_EQ(near_selection(), "");

  // A filter chip drops the card; so does the entry leaving the list.
  press(ui_id_indexed("near_filter", 3));
  EXPECT_EQ(near_selection(), "");
  press(row(3));
  // The new list no longer names the rat, so the selection has no entry left to point at.
  tell("{\"t\":\"near\",\"near\":[{\"name\":\"Street lamp\",\"kind\":\"object\"}]}");
  frames(2);
  EXPECT_EQ(near_selection(), "");
}

// Each Escape undoes one layer, the innermost first. From mode 1 on Mirelle, the first press gives
// mode -1 with her card still open, the second an empty selection, and the third a closed window.
TEST_F(NearWindow, EscapeFoldsThenClosesTheCardThenTheWindow) {
  open();
  press(row(2));
  press(ui_id("near_person_cast"));
  ASSERT_EQ(card_mode(), 1);
  escape();
  EXPECT_EQ(card_mode(), -1);
  EXPECT_EQ(near_selection(), "Mirelle");
  escape();
  EXPECT_EQ(near_selection(), "");
  EXPECT_TRUE(near_is_open());
  escape();
  EXPECT_FALSE(near_is_open());

  // Reopening shows no card; the close button closes the window too.
  open();
  press(row(2));
  // Closed from code with the card still open, so that the next open() would show it if the
  // selection outlived the window.
  set_near_open(0);
  open();
  EXPECT_EQ(near_selection(), "");
  press(ui_id("near_close"));
  EXPECT_FALSE(near_is_open());
  EXPECT_TRUE(outbox().empty()) << "nothing here talks to the world";
}

TEST_F(NearWindow, PersonCardButtonsSendTheirCommandsAndActions) {
  struct CASE {
    const char* button;
    std::string sent;    // to the world, or empty
    std::string action;  // for the play screen, or empty
  };
  const CASE cases[] = {
      {"near_person_look", cmd("look Mirelle"), ""},
      {"near_person_profile", "{\"t\":\"profile_get\",\"name\":\"Mirelle\"}", ""},
      {"near_person_whisper", "", "whisper:Mirelle"},
      {"near_person_trade", cmd("trade Mirelle"), ""},
      {"near_person_invite", cmd("party invite Mirelle"), ""},
      {"near_person_duel", cmd("challenge Mirelle"), ""},
      {"near_person_report", "", "type:report Mirelle "},
      {"near_person_block", cmd("ignore Mirelle"), ""},
  };
  open();
  for (const CASE& c : cases) {
    // Chosen anew for each button because the one before closed the card. Had it stayed open, this
    // press would close it and the next assert would fail.
    press(row(2));
    ASSERT_TRUE(drawn(ui_id("near_person"))) << "a player's card opens even with no way to them";
    press(ui_id(c.button));
    // Both queues are drained once a pass and kept, because reading empties them. Comparing whole
    // lists also catches a command sent twice, or one sent where only an action is due.
    const std::vector<std::string> sent = outbox(), posted = actions();
    EXPECT_EQ(sent, c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent}) << c.button;
    EXPECT_EQ(posted, c.action.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.action}) << c.button;
    EXPECT_EQ(near_selection(), "") << c.button << " closes the card";
  }
}

TEST_F(NearWindow, PersonCardSubListsEmotesSpellsAndGifts) {
  open();
  press(row(2));
  // Emote twice folds again; Cast while the emotes show swaps grids.
  press(ui_id("near_person_emote"));
  EXPECT_TRUE(drawn(ui_id("near_person_emotes")));
  press(ui_id("near_person_emote"));
  EXPECT_EQ(card_mode(), -1);
  EXPECT_FALSE(drawn(ui_id("near_person_emotes")));
  press(ui_id("near_person_emote"));
  press(ui_id("near_person_cast"));
  EXPECT_EQ(card_mode(), 1);
  EXPECT_FALSE(drawn(ui_id("near_person_emotes")));
  // Mend, Mend II and Mend III share the button "Mend". Fire Wall keeps both its words, since
  // "Wall" is no rank.
  EXPECT_EQ(h::access_with_id(ui_id_indexed("near_person_spell", 0)).name, "Mend");
  EXPECT_EQ(h::access_with_id(ui_id_indexed("near_person_spell", 1)).name, "Fire Wall");
  EXPECT_FALSE(drawn(ui_id_indexed("near_person_spell", 2))) << "ranks give one button; unheld spells none";
  press(ui_id_indexed("near_person_spell", 0));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("skill Mend Mirelle")});
  EXPECT_EQ(card_mode(), -1) << "an action folds the sub-list";

  press(row(2));
  press(ui_id("near_person_emote"));
  EXPECT_EQ(h::access_with_id(ui_id_indexed("near_person_gesture", 0)).name, "Wave");
  EXPECT_EQ(h::access_with_id(ui_id_indexed("near_person_gesture", 13)).name, "Comfort");
  // The label is capitalised for show, while the command carries the gesture in small letters.
  press(ui_id_indexed("near_person_gesture", 13));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("comfort Mirelle")});

  press(row(2));
  press(ui_id("near_person_give"));
  press(ui_id("near_person_gold"));
  EXPECT_TRUE(outbox().empty());
  // Gold sends no command yet, only a line for the play screen with the amount left out. "give "
  // is five characters long, so place 5 falls between the two blanks.
  EXPECT_EQ(actions(), std::vector<std::string>{"type@5:give  gold to Mirelle"});
  press(row(2));
  press(ui_id("near_person_give"));
  // Gifts are numbered as in the inventory, where 0 is the apple and 1 the key; gold has a button
  // of its own and takes no number.
  press(ui_id_indexed("near_person_gift", 1));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("give Iron key to Mirelle")});

  // No spells held: the grid says so.
  tell("{\"t\":\"sheet\",\"known\":[{\"name\":\"Bless\",\"kind\":\"spell\"}]}");
  press(row(2));
  press(ui_id("near_person_cast"));
  EXPECT_TRUE(has_text("You know no spells yet"));
}

TEST_F(NearWindow, ThingCardsNearAndFar) {
  struct CASE {
    uint32_t row;
    std::vector<std::pair<std::string, std::string>> buttons;  // label, command
    // Whether "Use item on" is expected as the last button, as on near things.
    bool use_item;
  };
  const CASE cases[] = {
      // Near: the verbs as they are, capitalised; items to use on it.
      {1, {{"Look", "look Street lamp"}, {"Light", "light Street lamp"}}, true},
      // Far: walk first; no button for walkto; Look stays a look.
      {3, {{"Walk there", "walkto Sewer rat"}, {"Go and fight", "walkto Sewer rat then fight"},
           {"Look", "look Sewer rat"}}, false},
      {0, {{"Walk there", "walkto Fountain Court"}, {"Look", "look Fountain Court"}}, false},
      {4, {{"Look", "look Old Tamsin"}}, true},
  };
  open();
  for (const CASE& c : cases) {
    // One pass for each button, since using a button closes the card. The full set of labels is
    // checked every time before the click.
    for (size_t b = 0; b < c.buttons.size(); b++) {
      press(row(c.row));
      ASSERT_TRUE(drawn(ui_id("near_thing")));
      // Gathered by role in the order they are declared, so a missing, extra or misplaced button
      // fails. Old Tamsin's entry names no verbs and its card still offers Look.
      std::vector<std::string> labels;
      for (const ELEMENT* e : h::below(h::element(ui_id("near_thing"))))
        if (e->style.role == ROLE_BUTTON) labels.push_back(e->name);
      std::vector<std::string> want;
      for (const auto& button : c.buttons) want.push_back(button.first);
      if (c.use_item) want.push_back("Use item on");
      EXPECT_EQ(labels, want) << current_room().near[c.row].name;
      h::click_named(c.buttons[b].first.c_str());
      frames(3);
      EXPECT_EQ(outbox(), std::vector<std::string>{cmd(c.buttons[b].second)});
      EXPECT_EQ(near_selection(), "");
    }
  }
  press(row(1));
  press(ui_id("near_thing_use"));
  press(ui_id_indexed("near_thing_item", 0));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("use Red apple on Street lamp")});
  // An empty inventory replaces the old one, so the item grid must show its note in place of
  // buttons.
  tell("{\"t\":\"sheet\",\"inventory\":[]}");
  press(row(1));
  press(ui_id("near_thing_use"));
  EXPECT_TRUE(has_text("You carry nothing"));
}

TEST_F(NearWindow, NoWayGivesOnlyALook) {
  open();
  // The seventh row lies below the list's fold.
  ui_set_scroll(ui_id("near_list"), 100000);
  frames(2);
  press(row(6));
  ASSERT_TRUE(drawn(ui_id("near_thing")));
  EXPECT_TRUE(has_text("No way through from here"));
  EXPECT_FALSE(drawn(ui_id("near_thing_walk")));
  press(ui_id("near_thing_look"));
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("look Cave mouth")});
  EXPECT_EQ(near_selection(), "");
}

TEST_F(NearWindow, HereListCardsShareTheSelection) {
  const UI_ID here0 = ui_id_indexed("here_row", 0), here1 = ui_id_indexed("here_row", 1);
  // Draws two rows in a box 200 wide as the Here list would, then the card that belongs to them,
  // then the Near window. The rows carry the ids given to select_near_target, so the card's row is
  // in the frame.
  auto here_frame = [&] {
    ui.frame([&] {
      STYLE s;
      s.width = size_fixed(200);
      ui_open(0, &s);
      list_row(here0, 0x9A9A8A, "Oak chest", "", false);
      list_row(here1, 0x6FCF9C, "Tobin", "", false);
      ui_close();
      draw_near_card();
      draw_near_window();
    });
  };
  open();
  press(row(1));
  // Made while the lamp's card is open, so this choice has to drop the Near selection. The last
  // argument tells a person from a thing, and so which of the two cards opens.
  select_near_target(here0, "Oak chest", false);
  here_frame();
  here_frame();
  EXPECT_EQ(near_selection(), "") << "a Here card and a Near card are never open together";
  ASSERT_TRUE(drawn(ui_id("near_thing")));
  EXPECT_EQ(h::access_named("Open").role, ROLE_BUTTON) << "titled with the name, commands with the base";
  h::click_named("Open");
  here_frame();
  here_frame();
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("open chest")});

  select_near_target(here1, "Tobin", true);
  here_frame();
  here_frame();
  EXPECT_TRUE(drawn(ui_id("near_person")));
  select_near_target(here1, "Tobin", true);
  here_frame();
  EXPECT_FALSE(drawn(ui_id("near_person"))) << "the same row twice closes its card";

  // The person leaves: the card goes, and the selection with it.
  select_near_target(here1, "Tobin", true);
  // The new room names only Mirelle, so Tobin is gone from its people. The frames that follow let
  // the card notice.
  tell("{\"t\":\"room\",\"people\":[\"Mirelle\"]}");
  here_frame();
  here_frame();
  EXPECT_FALSE(drawn(ui_id("near_person")));
  // The call tells whether it had a card to close. False shows that the choice itself was cleared,
  // not just left undrawn.
  EXPECT_FALSE(close_near_card()) << "nothing left to close";
}

// These functions depend only on their arguments, so the test needs neither the window nor the
// fixture.
TEST(NearCards, VerbLabelsAndSpellNames) {
  const struct {
    const char* verb;
    const char* target;
    const char* label;
  } labels[] = {
      {"take", "Gold coins", "collect"}, {"take", "a pile of GOLD", "collect"}, {"take", "gold", "collect"},
      {"take", "goldenrod", "pick up"},  {"take", "marigold", "pick up"},       {"take", "old gold2", "pick up"},
      {"take", "goldgold gold", "collect"}, {"take", "Rusty key", "pick up"},   {"open", "Gold chest", "open"},
  };
  // "take" becomes "collect" only where gold stands as a whole word, in capitals or not. A letter
  // or digit touching it spoils the match, as in "gold2", but the search goes on: "goldgold gold"
  // fails at its first word and matches at its last. Other verbs keep their own label.
  for (const auto& c : labels) EXPECT_EQ(verb_label(c.verb, c.target), c.label) << c.verb << " " << c.target;

  SHEET sheet;
  auto known = [&](const char* name, const char* kind, bool have) {
    KNOWN_ABILITY a;
    a.name = name, a.kind = kind, a.have = have;
    sheet.known.push_back(a);
  };
  // The highest rank comes first on purpose: the list must give plain "Ward" once, at the place
  // where its first rank stood.
  known("Ward III", "spell", true);
  known("Ward", "spell", true);
  known("Ward II", "spell", true);
  known("Fire Wall", "spell", true);
  // Neither this nor the next name ends in a rank: a blank with nothing after it and "IIx" both
  // stay as they are.
  known("Bolt ", "spell", true);
  known("Heal IIx", "spell", true);
  // This and the next two must stay out: a skill, a spell not held, and a kind written "Spell",
  // since the kind is matched with its capitals.
  known("Cure", "skill", true);
  known("Bless", "spell", false);
  known("Shield I", "Spell", true);
  EXPECT_EQ(card_spells(sheet), (std::vector<std::string>{"Ward", "Fire Wall", "Bolt ", "Heal IIx"}));
}

}  // namespace
