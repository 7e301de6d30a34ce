// The door screens as a player meets them, with the real session, the
// game's screens every frame and the scripted world on loopback: the terms
// after a login that needs them, the password reset by code, and a rebirth
// offered in the world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../session/world_peer.h"
#include "../ui/ui_harness.h"
#include "base/outbox.h"
#include "launcher/doors.h"
#include "launcher/look.h"
#include "net/connection.h"
#include "session/session.h"
#include "ui/chrome.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Compares whole texts, so a count of 1 also rules out a message sent twice, with another field or
// in another order.
int count(const std::vector<std::string>& texts, const std::string& text) {
  int n = 0;
  for (const std::string& t : texts) n += t == text;
  return n;
}

// Counts only texts that begin with the prefix; one that holds it further on does not count. It
// serves where the rest of a message is left open.
int count_prefix(const std::vector<std::string>& texts, const std::string& prefix) {
  int n = 0;
  for (const std::string& t : texts) n += t.rfind(prefix, 0) == 0;
  return n;
}

// One scripted world serves the whole suite, while each test gets its own harness and an ended
// session. A test reaches the login form with at_form or log_in, runs the session and the screens
// together with game_frames, and asks received_texts what arrived at the world.
class DoorScreensWorld : public ::testing::Test {
 protected:
  static WORLD_PEER world;
  // Null until SetUp has passed its port check. TearDown runs even when that check fails, and
  // deleting null does nothing.
  h::GAME_HARNESS* ui = nullptr;

  static void SetUpTestSuite() { world = start_world(); }
  static void TearDownTestSuite() { stop_world(world); }

  void SetUp() override {
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    end_session("");
    clear_door_requests();
    doors() = DOORS();
    look() = LOOK();
    // Tall enough that the rebirth door with its look step needs no scrolling.
    ui = new h::GAME_HARNESS(1280, 2400);
    // The result is dropped on purpose: reading takes the texts away, so a test's counts do not
    // include what an earlier one sent.
    received_texts(world, 50);
  }
  void TearDown() override {
    end_session("");
    clear_door_requests();
    delete ui;
  }
  // The query steers the scripted world. With "?cost=1500" its rebirth offer costs 1500 gold;
  // without one the price is 250.
  std::string address(const char* query = "") {
    return "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws" + query;
  }
  void at_form(const char* query, const char* name) {
    set_world(address(query).c_str(), name);
    ui->game_frames(3);
  }
  void click(const char* name, int frames = 2) {
    h::click_named(name);
    ui->game_frames(frames);
  }
  // No frame runs after the Enter key, so the login leaves during the caller's frames. A caller
  // must therefore wait for the screen it expects before it checks anything.
  void log_in(const char* query, const char* name, const char* password) {
    at_form(query, name);
    click("Your password");
    h::type(password);
    ui->game_frames(2);
    h::key(UI_KEY_ENTER);
  }
  // The rebirth door with the world's peoples in it, laid out as it stays.
  bool rebirth_shown() {
    if (!ui->game_frames_until([] { return window_heard("You are reborn") && h::access_index("Mossfolk") >= 0; }))
      return false;
    ui->game_frames(2);
    return true;
  }
  // In these tests the session's state is 1 at the login form, 2 while a login waits behind a door
  // and 3 in play. State 3 alone is not enough here, because a rebirth door can stand in place of
  // the play screen; the bar shows that the screen itself is drawn.
  bool in_world() {
    return ui->game_frames_until([] { return session_state() == 3 && h::access_index("The bar along the top") >= 0; });
  }
  // Whether a window of that title was heard (its title heading shares the name).
  static bool window_heard(const char* title) {
    for (int i = 0; i < ui_access_count(); i++)
      if (ui_access_item(i).role == ROLE_WINDOW && ui_access_item(i).name == title) return true;
    return false;
  }
  static bool disabled(const char* name) { return h::access_named(name).state & UI_DISABLED; }
};

// The class only declares this static member; without this definition the tests would not link.
WORLD_PEER DoorScreensWorld::world;

TEST_F(DoorScreensWorld, TermsOpenTitledByTheWorldAndAgreeingEnters) {
  log_in("", "Newcomer", "fresh");
  ASSERT_TRUE(ui->game_frames_until([] { return window_heard("The Oath of the Road"); })) << status_sentence();
  // The login is still under way: the door stands between it and the world, and the line stays
  // open behind it.
  EXPECT_EQ(session_state(), 2);
  EXPECT_TRUE(h::heard_anywhere("Do not sell what you did not earn."));
  EXPECT_FALSE(h::heard_anywhere("Asking the world for the terms..."));
  EXPECT_TRUE(disabled("Agree and continue")) << "the box is not ticked yet";
  // A click on the disabled button does nothing.
  click("Agree and continue", 3);
  EXPECT_EQ(doors().door_state, DOOR_TERMS);

  // Used only before the click below. Afterwards the item is looked up again, since this one need
  // not describe a later frame.
  const ACCESS_ITEM& box = h::access_named("I have read and agree to these terms.");
  EXPECT_EQ(box.role, ROLE_SWITCH);
  EXPECT_EQ(box.description, "Off");
  click("I have read and agree to these terms.", 3);
  EXPECT_EQ(h::access_named("I have read and agree to these terms.").description, "On");
  EXPECT_FALSE(disabled("Agree and continue"));
  // Throws away what was sent up to here, so that the texts read at the end hold only what
  // agreeing sent.
  received_texts(world, 50);
  // The door closes on the frame that reads the click; the next frame's
  // request sends the login, and the form says so until the world's answer
  // is read a frame later.
  click("Agree and continue", 3);
  EXPECT_FALSE(door_is_open());
  EXPECT_EQ(status_sentence(), "Entering the world...");
  EXPECT_TRUE(h::heard_anywhere("Entering the world..."));
  ASSERT_TRUE(in_world()) << status_sentence();
  const std::vector<std::string> texts = received_texts(world, 300);
  // The same name and password go out again with the number of the terms added, without the player
  // typing them a second time.
  EXPECT_EQ(count(texts, "{\"t\":\"login\",\"name\":\"Newcomer\",\"password\":\"fresh\",\"terms\":3}"), 1)
      << testing::PrintToString(texts);
}

TEST_F(DoorScreensWorld, BackAndEscapeInTheTermsEndTheSession) {
  for (int way = 0; way < 3; way++) {
    SCOPED_TRACE(way);
    log_in("", "Newcomer", "fresh");
    ASSERT_TRUE(ui->game_frames_until([] { return window_heard("The Oath of the Road"); })) << status_sentence();
    if (way == 0)
      click("Back");
    else if (way == 1)
      h::key(UI_KEY_ESCAPE), ui->game_frames(2);
    else
      h::click(window_close_id(ui_id("door_terms"))), ui->game_frames(2);
    // The session needs some frames to end, so the test waits for both the state and the form's
    // button before it checks the rest.
    ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 1 && h::access_index("Enter") >= 0; }));
    EXPECT_FALSE(door_is_open());
    // 0 is a closed line; the reset tests wait for 2, an open one.
    EXPECT_EQ(net::line_state(), 0);
    // Leaving by choice is no failure, so the form shows no sentence about it.
    EXPECT_EQ(status_sentence(), "");
  }
}

TEST_F(DoorScreensWorld, ForgotPasswordWalksTheCodeReset) {
  at_form("", "Ann");
  click("Forgot password", 3);
  ASSERT_TRUE(window_heard("Yorvane"));
  EXPECT_EQ(h::access_named("Name").role, ROLE_TEXT_BOX);
  EXPECT_EQ(h::access_named("Name").description, "Ann");
  EXPECT_LT(h::access_index("Code"), 0) << "no code was sent yet";
  // The door is drawn before its line is open. Asking for a code too early would only bring the
  // sentence that the world could not be reached.
  ASSERT_TRUE(ui->game_frames_until([] { return net::line_state() == 2; }));
  // Enter in the name field asks for a code.
  click("Name");
  h::key(UI_KEY_ENTER);
  // The two new fields appear only when the world has answered, not on the key itself.
  ASSERT_TRUE(ui->game_frames_until([] { return h::access_index("New password") >= 0; }));
  EXPECT_TRUE(h::heard_anywhere("If that character has an email address, a code is on its way (look in spam too). "
                                "Enter it with your new password."));
  EXPECT_EQ(h::access_named("Set my new password").role, ROLE_BUTTON);

  click("Code");
  h::type("424242");
  click("New password");
  h::type("oak leaves");
  ui->game_frames(2);
  EXPECT_FALSE(h::heard_anywhere("oak leaves")) << "the new password is never heard";
  std::vector<std::string> texts = received_texts(world, 200);
  EXPECT_EQ(count(texts, "{\"t\":\"reset_ask\",\"name\":\"Ann\"}"), 1) << testing::PrintToString(texts);
  EXPECT_EQ(count_prefix(texts, "{\"t\":\"login\""), 0) << "the reset line carries no login";
  // The last click and typing were in the password field, so Enter there sends the reset as the
  // button would. The test of the wrong code uses the button instead.
  h::key(UI_KEY_ENTER);
  ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 1 && h::access_index("Enter") >= 0; }));
  // The read before took the earlier texts away, so this one holds only what the Enter key sent.
  texts = received_texts(world, 200);
  EXPECT_EQ(count(texts, "{\"t\":\"reset_do\",\"name\":\"Ann\",\"code\":\"424242\",\"password\":\"oak leaves\"}"), 1)
      << testing::PrintToString(texts);
  EXPECT_EQ(net::line_state(), 0);
  EXPECT_TRUE(h::heard_anywhere("Your password is changed. Log in with your new one."));
  // The name given at the reset door is still in the login form, so only the new password has to
  // be typed.
  EXPECT_EQ(h::access_named("Your character's name").description, "Ann");
  // The password must not stay in the doors' state once it has been used.
  EXPECT_TRUE(doors().reset_password.empty());
}

TEST_F(DoorScreensWorld, AWrongCodeIsShownInTheMessageLine) {
  at_form("", "Ann");
  click("Forgot password", 3);
  ASSERT_TRUE(ui->game_frames_until([] { return net::line_state() == 2; }));
  click("Send me a code");
  ASSERT_TRUE(ui->game_frames_until([] { return h::access_index("Code") >= 0; }));
  click("Code");
  // The scripted world refuses this code; the one it accepts is 424242.
  h::type("111111");
  click("New password");
  h::type("x");
  click("Set my new password");
  ASSERT_TRUE(ui->game_frames_until([] { return h::heard_anywhere("That code is not right."); }));
  EXPECT_EQ(h::access_named("That code is not right.").role, ROLE_TEXT);
  // A refusal leaves the door open with its fields, so the player can try another code.
  EXPECT_EQ(doors().door_state, DOOR_RESET);
}

TEST_F(DoorScreensWorld, RebirthInTheWorldCostsGoldAndEndsOnTheWorldsWord) {
  log_in("?cost=1500", "Wren", "wren");
  ASSERT_TRUE(in_world()) << status_sentence();
  // The scripted world answers this command with a rebirth offer.
  send_command("rebirth");
  ASSERT_TRUE(rebirth_shown());
  EXPECT_TRUE(rebirth_in_world());
  EXPECT_LT(h::access_index("The bar along the top"), 0) << "the door stands in place of the in-world screen";
  EXPECT_EQ(h::access_named("Be reborn for 1,500 gold").role, ROLE_BUTTON);
  EXPECT_EQ(h::access_named("Not now").role, ROLE_BUTTON);
  // The offered people is the chosen card.
  EXPECT_TRUE(h::access_named("Mossfolk").state & UI_CHOSEN);
  EXPECT_FALSE(h::access_named("Humans").state & UI_CHOSEN);
  received_texts(world, 50);
  click("Be reborn for 1,500 gold", 3);
  std::vector<std::string> texts = received_texts(world, 300);
  // The whole message is compared, which pins the order of its keys, two decimals for each measure
  // (0.70, not 0.7), an empty text for no highlights, and the people written twice: at the top and
  // at the end of the appearance.
  EXPECT_EQ(count(texts,
                  "{\"t\":\"rebirth_done\",\"people\":\"mossfolk\",\"appearance\":{\"outfit\":\"Ranger\",\"gender\":"
                  "\"feminine\",\"height\":0.70,\"muscle\":0.30,\"arms\":0.50,\"hands\":0.40,\"feet\":0.60,\"skin\":"
                  "\"#304830\",\"hair_style\":\"bun\",\"hair\":\"#d0a040\",\"highlights\":\"\",\"highlight_style\":"
                  "\"tips\",\"eyes\":\"#60a040\",\"face\":\"round\",\"facial_hair\":\"none\",\"marks\":\"freckles\","
                  "\"features\":[\"horns\",\"tail\"],\"people\":\"mossfolk\"}}"),
            1)
      << testing::PrintToString(texts);
  // The world's rebirth_end closes it and the world is back.
  ASSERT_TRUE(ui->game_frames_until([] { return h::access_index("The bar along the top") >= 0; }));
  EXPECT_FALSE(door_is_open());
}

// One login serves all three rounds. Cancelling leaves the player in play, so the next round can
// ask for a rebirth at once.
TEST_F(DoorScreensWorld, NotNowEscapeAndCloseCancelARebirth) {
  log_in("", "Wren", "wren");
  ASSERT_TRUE(in_world()) << status_sentence();
  for (int way = 0; way < 3; way++) {
    SCOPED_TRACE(way);
    // Without this, a cancel from the round before could be counted in this one.
    received_texts(world, 50);
    send_command("rebirth");
    ASSERT_TRUE(rebirth_shown());
    EXPECT_EQ(h::access_named("Be reborn for 250 gold").role, ROLE_BUTTON);
    if (way == 0)
      click("Not now");
    else if (way == 1)
      h::key(UI_KEY_ESCAPE), ui->game_frames(2);
    else
      h::click(window_close_id(ui_id("door_reborn"))), ui->game_frames(2);
    ASSERT_TRUE(ui->game_frames_until([] { return h::access_index("The bar along the top") >= 0; }));
    std::vector<std::string> texts = received_texts(world, 300);
    // Exactly one: a way out that cancelled twice would fail here as much as one that only closed
    // the door.
    EXPECT_EQ(count(texts, "{\"t\":\"rebirth_cancel\"}"), 1) << testing::PrintToString(texts);
    EXPECT_EQ(session_state(), 3);
  }
}

TEST_F(DoorScreensWorld, ARebirthBeforeEnteringHasNoWayOutButTheChoice) {
  // For this character the world answers the login itself with a rebirth, so the session stays at
  // 2 until the choice is made.
  log_in("", "Reborn", "again");
  ASSERT_TRUE(rebirth_shown()) << status_sentence();
  EXPECT_EQ(session_state(), 2);
  EXPECT_EQ(h::access_named("Be reborn").role, ROLE_BUTTON);
  EXPECT_LT(h::access_index("Not now"), 0);
  EXPECT_LT(h::access_index("Close"), 0) << "nothing but the choice leaves this door";
  h::key(UI_KEY_ESCAPE);
  ui->game_frames(3);
  EXPECT_TRUE(window_heard("You are reborn"));
  // Another people, then the choice: the world lets the character in.
  click("Humans", 3);
  EXPECT_TRUE(h::access_named("Humans").state & UI_CHOSEN);
  received_texts(world, 50);
  click("Be reborn");
  ASSERT_TRUE(in_world()) << status_sentence();
  EXPECT_FALSE(door_is_open());
  std::vector<std::string> texts = received_texts(world, 300);
  // Before entering, the choice leaves as "reincarnate"; in the world it is "rebirth_done". Only
  // the start is compared, enough to show that the clicked people replaced the offered one.
  EXPECT_EQ(count_prefix(texts, "{\"t\":\"reincarnate\",\"people\":\"humans\",\"appearance\":{\"outfit\":\"Ranger\""), 1)
      << testing::PrintToString(texts);
}

// What the world says out of turn while the character plays: a reset's
// answers and a rebirth's end are no door's, so play goes on; a refusal that
// asks for the terms ends the session as any refusal in the world does, with
// no terms door behind the play screen.
TEST_F(DoorScreensWorld, AnswersNobodyAskedForLeaveThePlayAlone) {
  log_in("", "Wren", "wren");
  ASSERT_TRUE(in_world()) << status_sentence();
  for (const char* message : {"{\"t\":\"reset\",\"ok\":true,\"done\":true}",
                              "{\"t\":\"reset\",\"ok\":true,\"sent\":true}", "{\"t\":\"rebirth_end\"}"})
    send_command((std::string("unasked ") + message).c_str());
  // A marker: the world answers in order, so once this line is in the log the three messages
  // before it have been read. Without it the checks below could pass simply because nothing had
  // come yet.
  send_command("after them");
  ASSERT_TRUE(ui->game_frames_until([] {
    for (const LOG_LINE& line : session().log)
      if (line.text == "You: after them") return true;
    return false;
  }));
  // Gives a door opened by mistake a few frames to appear.
  ui->game_frames(3);
  EXPECT_EQ(session_state(), 3) << status_sentence();
  EXPECT_EQ(net::line_state(), 2);
  EXPECT_FALSE(door_is_open());
  // The second message would move an open reset door on to its code fields; with no such door it
  // must leave no trace, or the next reset could start at the wrong stage.
  EXPECT_FALSE(doors().reset_code_sent);
  EXPECT_GE(h::access_index("The bar along the top"), 0);

  send_command("unasked {\"t\":\"auth\",\"ok\":false,\"need_terms\":true}");
  ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 1; }));
  // The refusal brings no sentence of its own, so the general one is shown at the form.
  EXPECT_EQ(status_sentence(), "The world would not let you in.");
  EXPECT_FALSE(door_is_open());
}

}  // namespace
