// The door screens in the real toolkit without a line to the world: what
// each door declares and how its buttons, keys and close button turn into
// state and requests, the door widgets' layout, and the sentence a door
// shows when its message cannot leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../session/fixture.h"
#include "../ui/ui_harness.h"
#include "base/json.h"
#include "launcher/door_screens.h"
#include "launcher/door_widgets.h"
#include "launcher/doors.h"
#include "launcher/look.h"
#include "ui/chrome.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// A door shows this sentence when its message finds no open line. The tests look it up by its
// exact text, so the two must stay the same.
const char* const UNREACHED = "The world could not be reached. Try again.";

// The doors, the look and its facing are state shared by the whole process, so each test starts
// from fresh ones. A test draws the doors with frames(), hands them the world's messages with
// take() and offer(), and reads what they want done from the request queue with requests().
class DoorScreens : public ::testing::Test {
 protected:
  h::UI_HARNESS* ui = nullptr;

  void SetUp() override {
    doors() = DOORS();
    look() = LOOK();
    look_facing() = 0;
    // Tall enough that the rebirth door with its look step needs no scrolling.
    ui = new h::UI_HARNESS(1280, 2400);
    ASSERT_TRUE(h::UI_HARNESS::use_built_fonts());
  }
  void TearDown() override {
    // SetUp does not empty the queue, so a request left here would turn up in the next test's
    // requests().
    clear_door_requests();
    delete ui;
  }
  // Draws the doors and nothing else. No session runs beside them, so requests stay queued until a
  // test reads them.
  void frames(int n) { ui->frames(n, [] { draw_doors(); }); }
  // Two frames are enough for a click to change the state and queue its requests. What the doors
  // draw because of it comes a frame later, so checks on the screen after a click pass 3.
  void click(const char* name, int n = 2) {
    h::click_named(name);
    frames(n);
  }
  // A text that does not parse fails the test but returns only from this helper, so the test goes
  // on without the message.
  static void take(const std::string& text) {
    json::VALUE v;
    ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
    on_door_message(v);
  }
  // A rebirth offer enters by its own function, not through on_door_message as the other answers
  // do.
  static void offer(const std::string& text) {
    json::VALUE v;
    ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
    on_rebirth_offer(v);
  }
  // Whether a window of that title was heard (its title heading shares the name).
  static bool window_heard(const char* title) {
    for (int i = 0; i < ui_access_count(); i++)
      if (ui_access_item(i).role == ROLE_WINDOW && ui_access_item(i).name == title) return true;
    return false;
  }
  // Empties the queue as it reads, so a second call gives only what was queued since the first.
  // The tests that loop over cases rely on this to start each round with nothing left over.
  static std::vector<DOOR_REQUEST> requests() {
    std::vector<DOOR_REQUEST> out;
    DOOR_REQUEST r;
    while (pop_door_request(r)) out.push_back(r);
    return out;
  }
};

TEST(DoorNumbers, GoldIsGroupedInThrees) {
  // 999 and 1000 stand on either side of the first comma, and 123456 and 1234567 have a full and a
  // short first group. The negative values check that the sign is not counted as a digit.
  // INT32_MIN is there because its positive counterpart does not fit in 32 bits.
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {{0, "0"},         {999, "999"},           {1000, "1,000"},         {1500, "1,500"},
               {123456, "123,456"}, {1234567, "1,234,567"}, {-1500, "-1,500"},
               {INT32_MIN, "-2,147,483,648"}};
  for (const auto& c : cases) EXPECT_EQ(grouped_number(c.value), c.text) << c.value;
}

// Two things hold the button back: an empty box and terms that have not come. The box is ticked
// first, so the first half shows the missing terms alone keeping it disabled. The second half
// delivers them, and the button works without a second tick.
TEST_F(DoorScreens, TermsCannotBeAgreedBeforeTheWorldSentThem) {
  open_terms_door();
  frames(2);
  EXPECT_TRUE(window_heard("Before you enter"));
  EXPECT_TRUE(h::heard_anywhere("Asking the world for the terms..."));
  click("I have read and agree to these terms.");
  EXPECT_TRUE(doors().terms_agreed);
  EXPECT_TRUE(h::access_named("Agree and continue").state & UI_DISABLED) << "ticked, but nothing came yet";
  click("Agree and continue", 3);
  EXPECT_EQ(doors().door_state, DOOR_TERMS);
  EXPECT_TRUE(requests().empty());

  // The creator's message carries the terms too: its title replaces "Before you enter" and its
  // lines replace the sentence about asking.
  take(fixture_text("creator_info"));
  frames(2);
  EXPECT_TRUE(window_heard("The Oath of the Road"));
  EXPECT_FALSE(h::heard_anywhere("Asking the world for the terms..."));
  for (const char* line : {"Be kind to other travellers.", "The world may change without notice."})
    EXPECT_EQ(h::access_named(line).role, ROLE_TEXT) << line;
  EXPECT_FALSE(h::access_named("Agree and continue").state & UI_DISABLED);
  click("Agree and continue");
  EXPECT_EQ(doors().door_state, DOOR_NONE);
  EXPECT_TRUE(doors().terms_accepted);
  const std::vector<DOOR_REQUEST> sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, DOOR_LOGIN_TERMS);
  // The request carries the number of the terms agreed to and no text. In the test with the
  // scripted world the same 3 leaves in the login as "terms":3.
  EXPECT_EQ(sent[0].number, 3);
  EXPECT_EQ(sent[0].text, "");
}

TEST_F(DoorScreens, TermsFromTheCreatorGoBackToIt) {
  take(fixture_text("creator_info"));
  // Back, Escape and the close button return at once; agreeing ticks the
  // creator's box.
  for (int way = 0; way < 4; way++) {
    SCOPED_TRACE(way);
    open_creator_door();
    DOORS& d = doors();
    // These two fields are set by hand to stand for a visit from the creator: the door then has a
    // state to return to, and agreeing must not send a login.
    d.terms_return_state = DOOR_CREATOR;
    d.terms_from_login = false;
    d.terms_agreed = false;
    d.door_state = DOOR_TERMS;
    frames(2);
    if (way == 0) {
      click("Back");
    } else if (way == 1) {
      h::key(UI_KEY_ESCAPE);
      frames(2);
    } else if (way == 2) {
      h::click(window_close_id(ui_id("door_terms")));
      frames(2);
    } else {
      click("I have read and agree to these terms.");
      click("Agree and continue");
    }
    EXPECT_EQ(d.door_state, DOOR_CREATOR);
    // True only for way 3, which ticks and agrees. The three ways back must leave the creator's
    // box unticked.
    EXPECT_EQ(d.creator_agreed, way == 3);
    EXPECT_TRUE(requests().empty());
  }
}

// Blanks in front are kept and those behind are cut, so "  Ann  " leaves as "  Ann". Three blanks
// are cut to nothing and then count as an empty name, for which no message is queued. The quoted
// name checks that its quotes are escaped in the JSON.
TEST_F(DoorScreens, TheResetNameLosesTrailingBlanksOnly) {
  const struct {
    const char* typed;
    const char* sent;  // null: nothing leaves
  } cases[] = {{"  Ann  ", "{\"t\":\"reset_ask\",\"name\":\"  Ann\"}"},
               {"Ann", "{\"t\":\"reset_ask\",\"name\":\"Ann\"}"},
               {"Ann \"the\" Bold", "{\"t\":\"reset_ask\",\"name\":\"Ann \\\"the\\\" Bold\"}"},
               {"   ", nullptr},
               {"", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    open_reset_door(c.typed);
    frames(2);
    click("Send me a code");
    const std::vector<DOOR_REQUEST> sent = requests();
    if (!c.sent) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, DOOR_SEND);
    EXPECT_EQ(sent[0].text, c.sent);
  }
}

// The reset door and the rebirth door are tried in turn. The offer between them clears the
// sentence, so the second sighting can only come from the second click.
TEST_F(DoorScreens, AMessageThatCannotLeaveSaysSoAndIsStillQueued) {
  // No line is open in this test.
  open_reset_door("Ann");
  frames(2);
  // The click is read in the second frame, shown from the third.
  click("Send me a code", 3);
  EXPECT_EQ(requests().size(), 1u);
  EXPECT_EQ(h::access_named(UNREACHED).role, ROLE_TEXT);

  offer(fixture_text("reincarnate"));
  frames(2);
  EXPECT_FALSE(h::heard_anywhere(UNREACHED)) << "a new offer starts with an empty message line";
  click("Be reborn", 3);
  EXPECT_EQ(requests().size(), 1u);
  EXPECT_TRUE(h::heard_anywhere(UNREACHED));
}

TEST_F(DoorScreens, TheResetDoorAsHeard) {
  open_reset_door("Ann");
  frames(2);
  EXPECT_TRUE(window_heard("Yorvane"));
  EXPECT_TRUE(h::heard_anywhere("Enter your name. If your character has an email address, we will send a code to it."));
  EXPECT_EQ(h::access_named("Name").role, ROLE_TEXT_BOX);
  EXPECT_EQ(h::access_named("Send me a code").role, ROLE_BUTTON);
  EXPECT_EQ(h::access_named("Back").role, ROLE_BUTTON);
  EXPECT_EQ(h::access_named("Close").role, ROLE_BUTTON);
  // A negative index means that nothing of that name was heard.
  EXPECT_LT(h::access_index("New password"), 0);

  take("{\"t\":\"reset\",\"ok\":true,\"sent\":true}");
  // Both fields are filled straight in the state. The code is then heard as its box's description,
  // while the password must not be heard in any item.
  doors().reset_password = "hidden words";
  doors().reset_code = "424242";
  frames(2);
  EXPECT_EQ(h::access_named("Code").role, ROLE_TEXT_BOX);
  EXPECT_EQ(h::access_named("Code").description, "424242");
  EXPECT_EQ(h::access_named("New password").role, ROLE_TEXT_BOX);
  EXPECT_FALSE(h::heard_anywhere("hidden")) << "the new password is never heard";
  EXPECT_EQ(h::access_named("Set my new password").role, ROLE_BUTTON);
}

TEST_F(DoorScreens, BackEscapeAndCloseLeaveTheResetDoor) {
  for (int way = 0; way < 3; way++) {
    SCOPED_TRACE(way);
    open_reset_door("Ann");
    frames(2);
    if (way == 0) {
      click("Back");
    } else if (way == 1) {
      h::key(UI_KEY_ESCAPE);
      frames(2);
      EXPECT_FALSE(window_heard("Yorvane")) << "nothing is declared in the frame that leaves";
    } else {
      h::click(window_close_id(ui_id("door_reset")));
      frames(2);
    }
    const std::vector<DOOR_REQUEST> sent = requests();
    // Only the first request is pinned down: it ends the session, and both its texts are empty.
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, DOOR_END_SESSION);
    EXPECT_EQ(sent[0].text, "");
    EXPECT_EQ(sent[0].second_text, "");
  }
}

TEST_F(DoorScreens, TheRebirthButtonNamesItsPrice) {
  take(fixture_text("creator_info"));
  // A price is named only for a rebirth in the world, so the last offer shows none although it has
  // a cost. A missing cost counts as 0, and a fraction is cut, not rounded: 1234567.9 gives
  // 1,234,567.
  const struct {
    const char* offer;
    const char* label;
  } cases[] = {{"{\"t\":\"reincarnate\",\"inworld\":true,\"cost\":1500}", "Be reborn for 1,500 gold"},
               {"{\"t\":\"reincarnate\",\"inworld\":true}", "Be reborn for 0 gold"},
               {"{\"t\":\"reincarnate\",\"inworld\":true,\"cost\":1234567.9}", "Be reborn for 1,234,567 gold"},
               {"{\"t\":\"reincarnate\",\"cost\":1500}", "Be reborn"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offer);
    offer(c.offer);
    frames(2);
    EXPECT_EQ(h::access_named(c.label).role, ROLE_BUTTON);
  }
}

// The offered id matches neither card, so no card is chosen, yet the id must go back as it came.
// Its quote also checks the escaping in both places where the people is written.
TEST_F(DoorScreens, AnUnknownOfferedPeopleIsSentUnchanged) {
  take(fixture_text("creator_info"));
  offer("{\"t\":\"reincarnate\",\"inworld\":true,\"people\":\"stone\\\"kin\"}");
  frames(2);
  for (const char* card : {"Humans", "Mossfolk"}) {
    EXPECT_EQ(h::access_named(card).role, ROLE_BUTTON) << card;
    EXPECT_FALSE(h::access_named(card).state & UI_CHOSEN) << card;
  }
  click("Be reborn for 0 gold");
  std::vector<DOOR_REQUEST> sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  // A search from position 0 can match only at the start, so this tests a prefix. The look between
  // it and the ending below is left open.
  EXPECT_EQ(sent[0].text.rfind("{\"t\":\"rebirth_done\",\"people\":\"stone\\\"kin\",\"appearance\":{\"outfit\":", 0), 0u)
      << sent[0].text;
  const std::string end = "],\"people\":\"stone\\\"kin\"}}";
  EXPECT_EQ(sent[0].text.compare(sent[0].text.size() - end.size(), end.size(), end), 0) << sent[0].text;
  // A card chooses its people for the next choice.
  click("Humans", 3);
  // The door is still open after its request went out, so a card still works and replaces the
  // unknown id.
  EXPECT_EQ(doors().rebirth.people, "humans");
  EXPECT_TRUE(h::access_named("Humans").state & UI_CHOSEN);
}

// This offer comes before the player is in the world, so the door has no close button and Escape
// must neither close it nor queue a request.
TEST_F(DoorScreens, EscapeBeforeEnteringLeavesTheRebirthOpen) {
  offer(fixture_text("reincarnate"));
  frames(2);
  h::key(UI_KEY_ESCAPE);
  frames(2);
  EXPECT_TRUE(window_heard("You are reborn"));
  EXPECT_LT(h::access_index("Close"), 0);
  EXPECT_TRUE(requests().empty());
}

// ---- The door widgets ----

TEST_F(DoorScreens, AnEmptyMessageLineKeepsItsHeight) {
  for (const char* text : {"", "That did not work."}) {
    ui->frame([&] {
      STYLE s;
      s.width = size_fixed(400);
      ui_open(ui_id("probe"), &s);
      door_message(text);
      ui_close();
    });
    ui->frame([&] {
      STYLE s;
      s.width = size_fixed(400);
      ui_open(ui_id("probe"), &s);
      door_message(text);
      ui_close();
    });
    // The probe holds only the message line, so its height is that line's. A line that shrank when
    // empty would make the door jump once a sentence appears.
    EXPECT_GE(h::rect(ui_id("probe")).h, 20) << text;
    EXPECT_EQ(h::heard_anywhere("That did not work."), *text != 0);
  }
}

// Five cards make a full row of four and a row with one. If each row shared out its own width, the
// lone fifth card would stretch across the whole row.
TEST_F(DoorScreens, PeopleCardsKeepOneWidthInAShortLastRow) {
  for (int i = 0; i < 5; i++) {
    PEOPLE_ENTRY p;
    p.id = "p" + std::to_string(i);
    p.name = "People " + std::to_string(i);
    doors().peoples.push_back(p);
  }
  auto declare = [] {
    STYLE s;
    s.width = size_fixed(800);
    ui_open(0, &s);
    people_picker("door_people", 4);
    ui_close();
  };
  ui->frames(2, declare);
  const h::RECT first = h::rect(ui_id_indexed("door_people", 0)), fifth = h::rect(ui_id_indexed("door_people", 4));
  EXPECT_GT(first.w, 100);
  EXPECT_NEAR(fifth.w, first.w, 1) << "the fifth card is as wide as the others";
  EXPECT_NEAR(fifth.x, first.x, 1) << "it starts the second row";
  EXPECT_GT(fifth.y, first.y + first.h);
  EXPECT_TRUE(h::access_named("People 4").state & UI_CHOSEN);
  EXPECT_FALSE(h::access_named("People 0").state & UI_CHOSEN);
  // -2 is neither a card nor the -1 passed in as the chosen one, so a 2 can only come from the
  // picker. The lambda overwrites it each frame, and the second frame, which reads the click, has
  // the last word.
  int picked = -2;
  h::click(ui_id_indexed("door_people", 2));
  ui->frames(2, [&] {
    STYLE s;
    s.width = size_fixed(800);
    ui_open(0, &s);
    picked = people_picker("door_people", -1);
    ui_close();
  });
  EXPECT_EQ(picked, 2);
}

// The two bytes before "toile" are one accented letter in UTF-8 and must pass unchanged while the
// ASCII letters after them become capitals. The note beside "Email" is a text of its own and keeps
// its small letters.
TEST_F(DoorScreens, FieldLabelsAreCapitalsOfAsciiLettersOnly) {
  ui->frames(2, [] {
    field_label("Hair style");
    field_label("Email", " (optional)");
    field_label("\xC3\xa9toile 9");
  });
  std::vector<std::string> shown;
  for (const ELEMENT* e : h::UI_HARNESS::texts()) shown.push_back(e->text);
  EXPECT_EQ(shown, (std::vector<std::string>{"HAIR STYLE", "EMAIL", " (optional)", "\xC3\xa9TOILE 9"}));
}

}  // namespace
