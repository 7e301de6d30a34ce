// The character creator in the real toolkit, opened as the doors open it
// (nothing in the login form does): the waiting page, the people cards and
// what a people shows, the one local refusal, the register message and its
// trimming, the terms and back, and a shorter list of peoples while open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../session/fixture.h"
#include "../ui/ui_harness.h"
#include "base/json.h"
#include "launcher/door_screens.h"
#include "ui/chrome.h"
#include "launcher/doors.h"
#include "launcher/figure_preview.h"
#include "launcher/look.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Each test starts with the creator open and no world behind it. Messages from the world are
// handed in with take(), and results are read from three places: what the last frame put on
// screen, the door state in doors(), and the queue of requests that requests() empties.
class CreatorDoor : public ::testing::Test {
 protected:
  h::UI_HARNESS* ui = nullptr;

  // The door state and the look are globals shared by every test in the program, so both are
  // replaced before the door opens. If the fonts fail to load, the assertion returns before the
  // door opens and gtest skips the test body, but TearDown still runs and frees the harness.
  void SetUp() override {
    doors() = DOORS();
    look() = LOOK();
    ui = new h::UI_HARNESS(1280, 2400);
    ASSERT_TRUE(h::UI_HARNESS::use_built_fonts());
    open_creator_door();
  }
  // Requests a test left unread would otherwise be counted by the next one.
  void TearDown() override {
    clear_door_requests();
    clear_preview_draws();
    delete ui;
  }
  void frames(int n) { ui->frames(n, [] { draw_doors(); }); }
  // Read in the frame after it, shown in the one after that.
  void click(const char* name) {
    h::click_named(name);
    frames(3);
  }
  // The click comes first because h::type names no field: the text goes wherever the focus is.
  void type_into(const char* field, const char* text) {
    click(field);
    h::type(text);
    frames(2);
  }
  // A failed assertion here returns from take() only; the calling test goes on without the
  // message.
  static void take(const std::string& text) {
    json::VALUE v;
    ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
    on_door_message(v);
  }
  // Popping empties the queue, so each call returns just what was asked since the one before. An
  // empty result therefore speaks for that stretch of the test alone.
  static std::vector<DOOR_REQUEST> requests() {
    std::vector<DOOR_REQUEST> out;
    DOOR_REQUEST r;
    while (pop_door_request(r)) out.push_back(r);
    return out;
  }
};

TEST_F(CreatorDoor, BeforeThePeoplesArriveOnlyTheNoteAndBack) {
  frames(2);
  EXPECT_TRUE(h::heard_anywhere("Asking the world for the peoples..."));
  EXPECT_EQ(h::access_named("Who are you?").role, ROLE_HEADING);
  EXPECT_EQ(h::access_named("Back").role, ROLE_BUTTON);
  // A negative index means that no element has that name.
  EXPECT_LT(h::access_index("Begin"), 0);
  EXPECT_LT(h::access_index("Name"), 0);
  click("Back");
  const std::vector<DOOR_REQUEST> sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, DOOR_END_SESSION);
  EXPECT_EQ(sent[0].text, "");
}

TEST_F(CreatorDoor, APeopleShowsItsGiftsAndTheForm) {
  take(fixture_text("creator_info"));
  frames(2);
  EXPECT_EQ(h::access_named("Humans").role, ROLE_BUTTON);
  EXPECT_LT(h::access_index("Begin"), 0) << "no people chosen yet";
  EXPECT_LT(h::access_index("Preview of your character"), 0);
  click("Mossfolk");
  // The choice is a position in the list of peoples, counted from 0, so Mossfolk is the second.
  EXPECT_EQ(doors().creator_people, 1);
  EXPECT_TRUE(h::access_named("Mossfolk").state & UI_CHOSEN);
  EXPECT_TRUE(h::heard_anywhere("Slow to anger, slower to forget."));
  std::vector<std::string> shown;
  for (const ELEMENT* e : h::UI_HARNESS::texts()) shown.push_back(e->text);
  // Captures the list by reference, so after the refill further down it answers for the newer
  // frame. It compares whole texts: "14" must be drawn as a text of its own.
  auto has = [&](const char* text) {
    for (const std::string& s : shown)
      if (s == text) return true;
    return false;
  };
  for (const char* text : {"Strength", "14", "Vitality", "13", "Rooted", "passive", "Spore Cloud", "Blinds those nearby."})
    EXPECT_TRUE(has(text)) << text;
  EXPECT_EQ(h::access_named("Preview of your character").role, ROLE_PICTURE);
  for (const char* field : {"Name", "Password", "Email"}) EXPECT_EQ(h::access_named(field).role, ROLE_TEXT_BOX) << field;
  EXPECT_EQ(h::access_named("I have read and agree to the terms.").role, ROLE_SWITCH);
  for (const char* button : {"Read the terms", "Begin", "Back"}) EXPECT_EQ(h::access_named(button).role, ROLE_BUTTON);

  // A people without attributes: its tagline, no panel.
  take("{\"t\":\"creator_info\",\"peoples\":[{\"id\":\"wisp\",\"name\":\"Wisps\",\"tagline\":\"Here, then gone.\"},"
       "{\"id\":\"x\",\"name\":\"Other\"}]}");
  frames(2);
  // The choice is kept by position and not by id: 1 meant Mossfolk before and means Other now.
  EXPECT_EQ(doors().creator_people, 1) << "the index still lies in the new list";
  click("Wisps");
  EXPECT_TRUE(h::heard_anywhere("Here, then gone."));
  shown.clear();
  for (const ELEMENT* e : h::UI_HARNESS::texts()) shown.push_back(e->text);
  EXPECT_FALSE(has("Strength"));
}

TEST_F(CreatorDoor, AShorterListWhileOpenLeavesNoPeopleChosen) {
  take(fixture_text("creator_info"));
  frames(2);
  click("Mossfolk");
  take("{\"t\":\"creator_info\",\"peoples\":[{\"id\":\"humans\",\"name\":\"Humans\"}]}");
  frames(2);
  // Position 1 lies past the end of a list of one, so the choice is dropped and not moved to
  // Humans. The form goes with it.
  EXPECT_EQ(doors().creator_people, -1);
  EXPECT_FALSE(h::access_named("Humans").state & UI_CHOSEN);
  EXPECT_LT(h::access_index("Begin"), 0);
}

// Name and password stay empty throughout, yet the message shown is about the terms. Enter in a
// field and the Begin button are both held back by the unticked box.
TEST_F(CreatorDoor, AnUntickedBoxIsTheOneRefusal) {
  take(fixture_text("creator_info"));
  frames(2);
  click("Humans");
  type_into("Email", "a@b.c");
  h::key(UI_KEY_ENTER);
  frames(3);
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(h::access_named("Please agree to the terms to create a character.").role, ROLE_TEXT);
  click("Begin");
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(doors().door_state, DOOR_CREATOR);
}

TEST_F(CreatorDoor, RegisterTrimsTheNameBothSidesAndTheEmailOnTheRight) {
  take(fixture_text("creator_info"));
  frames(2);
  click("Mossfolk");
  type_into("Name", "  Fern  ");
  // Spaces at both ends and quotes inside show that a password is sent untrimmed, with its quotes
  // escaped for JSON.
  type_into("Password", " moss and \"oak\" ");
  type_into("Email", "  fern@moss.example  ");
  EXPECT_FALSE(h::heard_anywhere("oak")) << "the password is never heard";
  click("I have read and agree to the terms.");
  click("Begin");
  const std::vector<DOOR_REQUEST> sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, DOOR_SEND_AS);
  EXPECT_EQ(sent[0].second_text, "Fern");
  // Comparing the whole text fixes the order of the members too. The email keeps its two leading
  // spaces and loses the two trailing ones. The appearance comes from the same writer the test
  // calls, so this checks that it is included for the right people, not what it holds.
  EXPECT_EQ(sent[0].text, "{\"t\":\"register\",\"name\":\"Fern\",\"password\":\" moss and \\\"oak\\\" \",\"terms\":3,"
                          "\"people\":\"mossfolk\",\"email\":\"  fern@moss.example\",\"appearance\":" +
                              write_look_json(look(), "mossfolk") + "}");
  EXPECT_TRUE(doors().terms_accepted);
  // No line in this test: the message could not leave, and the door says so.
  EXPECT_TRUE(h::heard_anywhere("The world could not be reached. Try again."));
}

TEST_F(CreatorDoor, TheTermsReturnTickedOrAsTheyWere) {
  take(fixture_text("creator_info"));
  frames(2);
  click("Humans");
  click("Read the terms");
  EXPECT_EQ(doors().door_state, DOOR_TERMS);
  EXPECT_TRUE(h::heard_anywhere("Be kind to other travellers."));
  // Back on the terms page returns to the creator, unlike Back on the creator itself, which asks
  // for the session to end.
  click("Back");
  EXPECT_EQ(doors().door_state, DOOR_CREATOR);
  EXPECT_FALSE(doors().creator_agreed);
  click("Read the terms");
  // This switch belongs to the terms page and says "these terms"; the one on the creator says "the
  // terms". Agreeing here must turn that other one on.
  click("I have read and agree to these terms.");
  click("Agree and continue");
  EXPECT_EQ(doors().door_state, DOOR_CREATOR);
  EXPECT_TRUE(doors().creator_agreed);
  EXPECT_EQ(h::access_named("I have read and agree to the terms.").description, "On");
  EXPECT_TRUE(requests().empty());
}

TEST_F(CreatorDoor, EscapeAndCloseEndTheSession) {
  take(fixture_text("creator_info"));
  // Both ways run against one open door: the request to end the session is only queued here, so
  // the window is still there to be closed on the second pass.
  for (int way = 0; way < 2; way++) {
    frames(2);
    if (way == 0)
      h::key(UI_KEY_ESCAPE);
    else
      h::click(window_close_id(ui_id("door_creator")));
    frames(2);
    const std::vector<DOOR_REQUEST> sent = requests();
    ASSERT_EQ(sent.size(), 1u) << way;
    EXPECT_EQ(sent[0].kind, DOOR_END_SESSION);
  }
}

}  // namespace
