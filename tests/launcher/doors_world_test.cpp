// The doors against the scripted world on loopback, over a real line: the
// creator information asked once per need, the door claiming the replies
// meant for it, rebirth offers before entering and in the world, resets.
#include "base/json.h"
#include "launcher/doors.h"
#include "launcher/look.h"
#include "net/connection.h"
#include "session/receive_loop.h"
#include "session/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "../session/world_peer.h"

namespace {

using namespace y3d;

// One scripted world serves the whole suite, while the session, the doors and the look are renewed
// for each test. Tests wait by ticking the session until a condition holds, because replies arrive
// over a real socket at no fixed moment.
class DoorsWorld : public ::testing::Test {
 protected:
  static WORLD_PEER world;
  float now = 1;

  static void SetUpTestSuite() { world = start_world(); }
  static void TearDownTestSuite() { stop_world(world); }

  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test tries to connect to a
    // missing port.
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    end_session("");
    doors() = DOORS();
    look() = LOOK();
    // What an earlier test left in the world's output is not this test's.
    while (!world_line(world, 50).empty()) {
    }
  }

  void TearDown() override {
    end_session("");
    clear_door_requests();
  }

  std::string address(const char* query = "") {
    return "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws" + query;
  }

  bool tick_until(const std::function<bool()>& done) { return tick_session_until(now, done); }

  void tick_for(int ms) { tick_session_for(now, ms); }

  // State 2 means the session is still on its way in; the tests below wait for 3, when the
  // character is in the world.
  void login(const char* name, const char* password, const char* query = "") {
    set_world(address(query).c_str(), name);
    start_connecting(password);
    ASSERT_EQ(session_state(), 2);
  }

  // The line opened with the login held back, as "Forgot password" does.
  void open_without_login() {
    // Marking the login as sent before the line opens keeps the session from sending one. The
    // state is set by hand because start_connecting, which would normally lead there, is not
    // called.
    set_world(address().c_str(), "");
    SESSION& s = session();
    s.login_sent = true;
    s.state = 2;
    net::open_line(s.world_address.c_str());
    ASSERT_TRUE(tick_until([] { return net::line_state() == 2; }));
  }

  static void send(const std::string& text) { ASSERT_TRUE(net::send_line(text.data(), text.size(), true)) << text; }

  static int count(const std::vector<std::string>& texts, const std::string& text) {
    int n = 0;
    for (const std::string& t : texts) n += t == text;
    return n;
  }
};

WORLD_PEER DoorsWorld::world;

// Compared byte for byte with what the world received, so spacing and key order matter.
const std::string ask = "{\"t\":\"creator_info\"}";

TEST_F(DoorsWorld, NeedTermsAsksForTheCreatorInfoOnceAndKeepsTheLine) {
  login("Newcomer", "fresh");
  // Both conditions are needed: the door can be open while the creator information is still on its
  // way, and the checks below read that information.
  ASSERT_TRUE(tick_until([] { return door_is_open() && !needs_creator_info(); })) << status_sentence();
  EXPECT_EQ(doors().door_state, DOOR_TERMS);
  EXPECT_TRUE(doors().terms_from_login);
  EXPECT_EQ(doors().terms.version, 3);
  EXPECT_EQ(doors().peoples.size(), 2u);
  // Long enough for a repeated ask or a dropped line to show. The world must then have received
  // two texts, the login and a single ask.
  tick_for(5000);
  EXPECT_EQ(session_state(), 2);
  EXPECT_EQ(net::line_state(), 2);
  EXPECT_EQ(status_sentence(), "");
  std::vector<std::string> got = received_texts(world, 200);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].find("\"t\":\"login\""), std::string::npos);
  EXPECT_EQ(got[1], ask);
  EXPECT_EQ(got[1].size(), 20u);

  // Agreeing logs in again with the terms read from the world.
  send("{\"t\":\"login\",\"name\":\"Newcomer\",\"password\":\"fresh\",\"terms\":" +
       std::to_string(doors().terms.version) + "}");
  ASSERT_TRUE(tick_until([] { return session_state() == 3; })) << status_sentence();
  EXPECT_FALSE(door_is_open());
  EXPECT_EQ(character_name(), "Newcomer");
}

TEST_F(DoorsWorld, AnOfferBeforeTheReplyAsksOnceMoreAfterItNever) {
  // The query makes the scripted world leave the first ask unanswered, so the offer arrives while
  // the information is still missing.
  login("Newcomer", "fresh", "?creator_info=second");
  ASSERT_TRUE(tick_until([] { return session().creator_info_asked; }));
  tick_for(200);
  EXPECT_TRUE(needs_creator_info()) << "the first ask goes unanswered";
  send("{\"t\":\"cmd\",\"text\":\"rebirth\"}");
  ASSERT_TRUE(tick_until([] { return doors().door_state == DOOR_REBIRTH && !needs_creator_info(); }));
  EXPECT_EQ(doors().rebirth.people, "mossfolk");
  EXPECT_EQ(look().outfit, "Ranger");

  // The second offer brings the same data as the first, so a turned figure serves as the marker:
  // the offer sets the facing back to 0.
  look_facing() = 3;
  send("{\"t\":\"cmd\",\"text\":\"rebirth\"}");
  ASSERT_TRUE(tick_until([] { return look_facing() == 0; })) << "the second offer arrives";
  tick_for(300);
  std::vector<std::string> got = received_texts(world, 200);
  // The first offer caused a second ask because no reply had come. By the second offer the
  // information is there, so the count stays at 2.
  EXPECT_EQ(count(got, ask), 2) << "once before the offer, once after it";
  EXPECT_EQ(session_state(), 2);
}

TEST_F(DoorsWorld, ARebirthDoorBeforeEnteringClaimsTheRefusal) {
  login("Reborn", "again");
  ASSERT_TRUE(tick_until([] { return doors().door_state == DOOR_REBIRTH && !needs_creator_info(); }));
  EXPECT_FALSE(rebirth_in_world());
  EXPECT_EQ(doors().rebirth.cost, 250);

  send("{\"t\":\"reincarnate\",\"people\":\"giants\",\"appearance\":" + write_look_json("giants") + "}");
  ASSERT_TRUE(tick_until([] { return !doors().rebirth_error.empty(); }));
  EXPECT_EQ(doors().rebirth_error, "That people cannot be chosen.");
  // Further ticks give the session time to react. Since the door claimed the refusal, the session
  // must stay in state 2 with its line open, which is what lets the next choice go out on the same
  // line.
  tick_for(300);
  EXPECT_EQ(session_state(), 2) << status_sentence();
  EXPECT_EQ(net::line_state(), 2);
  EXPECT_EQ(doors().door_state, DOOR_REBIRTH);

  send("{\"t\":\"reincarnate\",\"people\":\"mossfolk\",\"appearance\":" + write_look_json("mossfolk") + "}");
  ASSERT_TRUE(tick_until([] { return session_state() == 3; })) << status_sentence();
  EXPECT_FALSE(door_is_open());
  EXPECT_EQ(character_name(), "Reborn");
}

TEST_F(DoorsWorld, RebirthInTheWorldEndsWithTheWorldsWord) {
  login("Wren", "wren");
  ASSERT_TRUE(tick_until([] { return session_state() == 3; }));
  send("{\"t\":\"cmd\",\"text\":\"rebirth\"}");
  ASSERT_TRUE(tick_until([] { return rebirth_in_world(); }));
  // Sending the choice does not close the door. The test waits for the world's reply to do it, and
  // the session stays in the world throughout; cancelling below works the same way.
  send("{\"t\":\"rebirth_done\",\"people\":\"humans\",\"appearance\":" + write_look_json("humans") + "}");
  ASSERT_TRUE(tick_until([] { return !door_is_open(); }));
  EXPECT_EQ(session_state(), 3);

  send("{\"t\":\"cmd\",\"text\":\"rebirth\"}");
  ASSERT_TRUE(tick_until([] { return rebirth_in_world(); }));
  send("{\"t\":\"rebirth_cancel\"}");
  ASSERT_TRUE(tick_until([] { return !door_is_open(); }));
  EXPECT_EQ(session_state(), 3);
}

TEST_F(DoorsWorld, ResetRepliesReachTheResetDoor) {
  // The line comes first, since the reset requests are sent on it without any login.
  open_without_login();
  open_reset_door("Wren");
  send("{\"t\":\"reset_ask\",\"name\":\"\"}");
  ASSERT_TRUE(tick_until([] { return !doors().reset_error.empty(); }));
  EXPECT_EQ(doors().reset_error, "That did not work.");

  send("{\"t\":\"reset_ask\",\"name\":\"Wren\"}");
  ASSERT_TRUE(tick_until([] { return doors().reset_code_sent; }));
  // The successful reply also clears the error left by the empty name.
  EXPECT_EQ(doors().reset_error, "");

  send("{\"t\":\"reset_do\",\"name\":\"Wren\",\"code\":\"1\",\"password\":\"new\"}");
  ASSERT_TRUE(tick_until([] { return !doors().reset_error.empty(); }));
  EXPECT_EQ(doors().reset_error, "That code is not right.");

  send("{\"t\":\"reset_do\",\"name\":\"Wren\",\"code\":\"424242\",\"password\":\"new\"}");
  // The finished reset shows up as a queued request, so the queue is what to wait for; the error
  // from the wrong code is no sign of it.
  ASSERT_TRUE(tick_until([] { return !doors().door_requests.empty(); }));
  DOOR_REQUEST r;
  ASSERT_TRUE(pop_door_request(r));
  EXPECT_EQ(r.kind, DOOR_END_SESSION);
  EXPECT_EQ(r.second_text, "Wren");
  EXPECT_EQ(session_state(), 2) << "the play screen ends the session, not the reply";
  std::vector<std::string> got = received_texts(world, 200);
  EXPECT_EQ(count(got, ask), 1) << "an open door asks for the creator information";
  EXPECT_EQ(got[0].find("\"t\":\"login\""), std::string::npos) << "no login on this line";
}

TEST_F(DoorsWorld, RegisterRefusalStaysInTheCreatorDoor) {
  open_without_login();
  open_creator_door();
  // The registration quotes the terms version, which is 0 until the world's information has been
  // read.
  ASSERT_TRUE(tick_until([] { return !needs_creator_info(); }));
  // Builds the registration by hand with the look as it stands now, so each call reflects the
  // current look and the version passed in.
  auto register_text = [](const char* name, int terms) {
    return std::string("{\"t\":\"register\",\"name\":\"") + name + "\",\"password\":\"pw\",\"terms\":" +
           std::to_string(terms) + ",\"people\":\"humans\",\"email\":\"\",\"appearance\":" + write_look_json("humans") +
           "}";
  };
  send(register_text("Wren", doors().terms.version));
  ASSERT_TRUE(tick_until([] { return !doors().creator_error.empty(); }));
  EXPECT_EQ(doors().creator_error, "That name is taken.");
  // Leaves time for the session to act on the refusal, had the door not claimed it.
  tick_for(200);
  EXPECT_EQ(session_state(), 2);
  EXPECT_EQ(doors().door_state, DOOR_CREATOR);

  // The refusal left the line and the door open, so another name can be tried without connecting
  // again; this time entering closes the door.
  send(register_text("Tamsin", doors().terms.version));
  ASSERT_TRUE(tick_until([] { return session_state() == 3; })) << status_sentence();
  EXPECT_FALSE(door_is_open());
  EXPECT_EQ(character_name(), "Tamsin");
}

}  // namespace
