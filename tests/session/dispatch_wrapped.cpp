// The receive loop against a scripted line: every handler and the line are
// wrapped at link time, so the test sees who was offered each message, in
// which order, and what the session sent.
#include "base/bindings.h"
#include "base/json.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "menus/menu_windows.h"
#include "play/views_window.h"
#include "net/connection.h"
#include "play/chat_line.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "session/sheet.h"
#include "session/world_store.h"
#include "ui/ui_edit.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using y3d::json::VALUE;
using y3d::net::LINE_MESSAGE;

#define WRAP(ret, name, mangled, params) \
  ret real_##name params __asm__("__real_" mangled); \
  ret wrap_##name params __asm__("__wrap_" mangled);

// The return type is not part of these mangled names, so the linker cannot notice a wrong one
// here; keep it equal to the handler's own declaration.
WRAP(int, tts, "_ZN3y3d14on_tts_messageERKNS_4json5VALUEE", (const VALUE&))
WRAP(int, hear, "_ZN3y3d18voice_hear_messageERKNS_4json5VALUEE", (const VALUE&))
WRAP(int, sheet, "_ZN3y3d16on_sheet_messageERKNS_4json5VALUEE", (const VALUE&))
WRAP(int, hud, "_ZN3y3d16hud_read_messageERKNS_4json5VALUEE", (const VALUE&))
WRAP(int, music, "_ZN3y3d16on_music_messageERKNS_4json5VALUEE", (const VALUE&))
WRAP(bool, bindings, "_ZN3y3d21read_bindings_messageERKNS_4json5VALUEE", (const VALUE&))
WRAP(bool, far_land, "_ZN3y3d19on_far_land_messageERKNS_4json5VALUEE", (const VALUE&))
WRAP(bool, door, "_ZN3y3d15on_door_messageERKNS_4json5VALUEE", (const VALUE&))
WRAP(bool, bug, "_ZN3y3d10on_bug_ackERKNS_4json5VALUEE", (const VALUE&))
WRAP(bool, battle, "_ZN3y3d17on_battle_messageERKNS_4json5VALUEEd", (const VALUE&, double))
WRAP(bool, position, "_ZN3y3d23handle_position_messageERKNS_4json5VALUEE", (const VALUE&))
WRAP(void, auth, "_ZN3y3d7on_authERKNS_4json5VALUEE", (const VALUE&))
WRAP(void, rebirth, "_ZN3y3d16on_rebirth_offerERKNS_4json5VALUEE", (const VALUE&))
WRAP(void, text, "_ZN3y3d16add_text_messageERKNS_4json5VALUEE", (const VALUE&))
WRAP(void, folk, "_ZN3y3d10apply_folkERKNS_4json5VALUEE", (const VALUE&))
WRAP(void, mobs, "_ZN3y3d7on_mobsERKNS_4json5VALUEE", (const VALUE&))
WRAP(int, view, "_ZN3y3d15on_view_messageERKNS_4json5VALUEE", (const VALUE&))
WRAP(int, frame, "_ZN3y3d15read_view_frameEPKhm", (const uint8_t*, size_t))
WRAP(bool, door_open, "_ZN3y3d12door_is_openEv", ())
WRAP(bool, needs_info, "_ZN3y3d18needs_creator_infoEv", ())
WRAP(void, open_line, "_ZN3y3d3net9open_lineEPKc", (const char*))
WRAP(void, close_line, "_ZN3y3d3net10close_lineEv", ())
WRAP(bool, send_line, "_ZN3y3d3net9send_lineEPKvmb", (const void*, size_t, bool))
WRAP(bool, receive_line, "_ZN3y3d3net12receive_lineERNS0_12LINE_MESSAGEE", (LINE_MESSAGE&))
WRAP(int32_t, line_state, "_ZN3y3d3net10line_stateEv", ())
WRAP(const char*, line_error, "_ZN3y3d3net10line_errorEv", ())

namespace {

// Everything the wrappers read or write. Assigning a fresh SCRIPTED_LINE resets it in one step, so
// a new field needs a default value here.
struct SCRIPTED_LINE {
  std::vector<std::string> calls;  // "handler:t" in call order
  std::deque<LINE_MESSAGE> inbox;
  std::vector<std::string> sent;
  // 0 is closed, 1 opening, 2 open and 3 failed; error is the text that goes with a failure.
  int32_t state = 0;
  std::string error;
  std::string claimer;  // the claim-chain member that takes every message
  int view_answer = 1;  // what a "mini" message is answered with
  int frame_answer = 2;
  bool door_open = false, needs_info = false;
  int opened = 0;
};

// Global because the wrappers are free functions with fixed signatures and have no other way to
// reach the running test.
SCRIPTED_LINE line;

std::string type_of(const VALUE& v) { return v.text("t", "?"); }

// Writes entries such as "tts:text", the form that calls_of() takes apart again.
int record(const char* who, const VALUE& v) {
  line.calls.push_back(std::string(who) + ":" + type_of(v));
  return 0;
}

// Records before deciding, so the claimer itself also appears in the call order. An empty claimer
// matches no name, which leaves the decision to the real handler.
bool claims(const char* who, const VALUE& v) {
  record(who, v);
  return line.claimer == who;
}

}  // namespace

// The wrappers from here to bindings record and then run the real handler, so its effects on the
// session can be checked as well.
int wrap_tts(const VALUE& v) { record("tts", v); return real_tts(v); }
int wrap_hear(const VALUE& v) { record("hear", v); return real_hear(v); }
int wrap_sheet(const VALUE& v) { record("sheet", v); return real_sheet(v); }
int wrap_hud(const VALUE& v) { record("hud", v); return real_hud(v); }
int wrap_music(const VALUE& v) { record("music", v); return real_music(v); }
bool wrap_bindings(const VALUE& v) { record("bindings", v); return real_bindings(v); }
// When the test names this handler as claimer, the || skips the real one: the message counts as
// taken but has no other effect.
bool wrap_far_land(const VALUE& v) { return claims("far_land", v) || real_far_land(v); }
bool wrap_door(const VALUE& v) { return claims("door", v) || real_door(v); }
bool wrap_bug(const VALUE& v) { return claims("bug", v) || real_bug(v); }
bool wrap_battle(const VALUE& v, double now) { return claims("battle", v) || real_battle(v, now); }
bool wrap_position(const VALUE& v) { return claims("position", v) || real_position(v); }
void wrap_auth(const VALUE& v) { record("auth", v); real_auth(v); }
void wrap_rebirth(const VALUE& v) { record("rebirth", v); real_rebirth(v); }
void wrap_text(const VALUE& v) { record("text", v); real_text(v); }
void wrap_folk(const VALUE& v) { record("folk", v); real_folk(v); }
void wrap_mobs(const VALUE& v) { record("mobs", v); real_mobs(v); }
// Does not call the real reader, so queued "mini" messages leave the world store alone. Answering
// 0 for other types lets them go on to the handlers.
int wrap_view(const VALUE& v) {
  record("view", v);
  return type_of(v) == "mini" ? line.view_answer : 0;
}
// A binary frame has no "t" to record, so its length stands in for the type, as in "frame:4".
int wrap_frame(const uint8_t*, size_t length) {
  line.calls.push_back("frame:" + std::to_string(length));
  return line.frame_answer;
}
bool wrap_door_open() { return line.door_open; }
bool wrap_needs_info() { return line.needs_info; }
// Stops at 1, opening; a test sets state 2 itself when it wants the line to be open.
void wrap_open_line(const char*) {
  line.opened++;
  line.state = 1;
}
void wrap_close_line() { line.state = 0; }
// Refuses binary data and anything offered before the line is open, so an entry in sent also
// proves that it was a text sent at the right time.
bool wrap_send_line(const void* data, size_t length, bool text) {
  if (!text || line.state != 2) return false;
  line.sent.emplace_back((const char*)data, length);
  return true;
}
// Hands messages out whatever the line's state is, since a closed line may still have some
// waiting. Each one taken leaves the inbox, so its size tells how many the session has not yet
// taken.
bool wrap_receive_line(LINE_MESSAGE& message) {
  if (line.inbox.empty()) return false;
  message = std::move(line.inbox.front());
  line.inbox.pop_front();
  return true;
}
int32_t wrap_line_state() { return line.state; }
const char* wrap_line_error() { return line.error.c_str(); }

namespace {

using namespace y3d;

// Kind 1 is a text message and kind 0 a binary frame.
void queue(const std::string& text, int kind = 1) {
  LINE_MESSAGE m;
  m.kind = kind;
  m.bytes.assign(text.begin(), text.end());
  line.inbox.push_back(std::move(m));
}

// Lists who was called for one message type, in order: for "text", the entry "view:text" gives
// "view". The colon just before the type must match too, so a longer type that merely ends the
// same way is left out.
std::vector<std::string> calls_of(const std::string& type) {
  std::vector<std::string> out;
  for (const std::string& c : line.calls)
    if (c.size() > type.size() && c.compare(c.size() - type.size(), type.size(), type) == 0 &&
        c[c.size() - type.size() - 1] == ':')
      out.push_back(c.substr(0, c.size() - type.size() - 1));
  return out;
}

// Starts each test with a closed line and default settings. The session, settings and bindings are
// global, so whatever a test changes there has to be undone in SetUp.
class Dispatch : public ::testing::Test {
 protected:
  float now = 1;

  void SetUp() override {
    // Comes before the line is replaced, because ending a session may still call the wrapped line
    // functions and change its state.
    end_session("");
    line = SCRIPTED_LINE();
    reset_settings();
    reset_keys();
    reset_pad_buttons();
    // Reads and drops the changed mark, so that resetting the keys is not taken for a change by
    // the player and sent to the world.
    take_bindings_dirty();
    set_save_password_mode(0);
    session().villager_chat = -1;
  }

  // Advances the clock by 16 ms and runs one session frame. Sending and receiving happen inside
  // it, so a queued message has no effect until the next tick.
  void tick() {
    now += 0.016f;
    session_tick(now);
  }

  // Logs in through the scripted line and stops in the world.
  void enter() {
    set_world("ws://127.0.0.1:1/play/ws", "Wren");
    start_connecting("pa\"ss\\word");
    // State 2 is logging in and 3 is in the world. The first tick sends the login over the open
    // line, and the second takes the world's answer.
    ASSERT_EQ(session_state(), 2);
    line.state = 2;
    tick();
    queue("{\"t\":\"auth\",\"ok\":true}");
    tick();
    ASSERT_EQ(session_state(), 3);
    // Forgets the login traffic, so that tests can count from zero.
    line.calls.clear();
    line.sent.clear();
  }
};

// The handlers asked after "view". The first six pass an ordinary message on; the last five, from
// far_land, can claim it and end the chain.
const std::vector<std::string> offer_order = {"tts",      "hear", "sheet", "hud",    "music",
                                              "bindings", "far_land", "door", "bug", "battle", "position"};

TEST_F(Dispatch, LoginThenViewRequest) {
  set_world("ws://127.0.0.1:1/play/ws", "Wren");
  set_password("typed");
  start_connecting("pa\"ss\\word");
  EXPECT_EQ(line.opened, 1);
  EXPECT_EQ(status_sentence(), "Reaching the world...");
  tick();  // the line is still opening: nothing is sent
  EXPECT_TRUE(line.sent.empty());
  line.state = 2;
  tick();
  // A second tick on the open line must not send the login again.
  tick();
  ASSERT_EQ(line.sent.size(), 1u);
  // The quote and the backslash in the password are escaped, so they cannot end the JSON string
  // early.
  EXPECT_EQ(line.sent[0], "{\"t\":\"login\",\"name\":\"Wren\",\"password\":\"pa\\\"ss\\\\word\"}");
  EXPECT_EQ(status_sentence(), "Entering the world...");
  // The typed password is dropped once the login is sent; the copy in login_password goes when the
  // world lets the player in.
  EXPECT_TRUE(session().typed_password.empty());
  queue("{\"t\":\"auth\",\"ok\":true}");
  tick();
  EXPECT_EQ(session_state(), 3);
  EXPECT_EQ(status_sentence(), "");
  EXPECT_EQ(character_name(), "Wren");
  ASSERT_EQ(line.sent.size(), 2u);
  EXPECT_EQ(line.sent[1], "{\"t\":\"view\",\"radius\":48,\"deltas\":2}");
  EXPECT_TRUE(session().login_password.empty());
}

TEST_F(Dispatch, EveryHandlerInTheFixedOrderThenTheSessionsOwn) {
  enter();
  queue("{\"t\":\"stats\",\"name\":\"Wren\",\"hp\":5,\"people\":\"Dwarves\"}");
  queue("{\"t\":\"text\",\"kind\":\"say\",\"text\":\"Hello.\"}");
  queue("{\"t\":\"mobs\",\"list\":[{\"x\":1,\"y\":2,\"name\":\"Boar\"}]}");
  queue("{\"t\":\"folk\"}");
  queue("{\"t\":\"something_new\"}");
  tick();
  std::vector<std::string> expected = {"view"};
  expected.insert(expected.end(), offer_order.begin(), offer_order.end());
  EXPECT_EQ(calls_of("stats"), expected);
  // Past the full chain one more handler is called, chosen by type; the last entry is swapped for
  // each message that has one.
  expected.push_back("text");
  EXPECT_EQ(calls_of("text"), expected);
  expected.back() = "mobs";
  EXPECT_EQ(calls_of("mobs"), expected);
  expected.back() = "folk";
  EXPECT_EQ(calls_of("folk"), expected);
  // An unknown type is still offered to the whole chain but has no handler of its own at the end.
  expected.pop_back();
  EXPECT_EQ(calls_of("something_new"), expected);

  EXPECT_EQ(people_name(), "Dwarves");
  EXPECT_EQ(player_stats().hp, 5);
  ASSERT_FALSE(session().log.empty());
  EXPECT_EQ(session().log.back().text, "Hello.");
  ASSERT_EQ(session().mobs.size(), 1u);
  EXPECT_EQ(session().mobs[0].name, "Boar");

  // A "stats" message without "people" must keep the name learned earlier instead of clearing it.
  queue("{\"t\":\"stats\",\"hp\":6}");
  tick();
  EXPECT_EQ(people_name(), "Dwarves");
}

TEST_F(Dispatch, FirstClaimerEndsTheChain) {
  const std::vector<std::string> chain = {"far_land", "door", "bug", "battle", "position"};
  enter();
  for (size_t i = 0; i < chain.size(); i++) {
    line.calls.clear();
    line.claimer = chain[i];
    size_t lines = session().log.size();
    // Uses a "text" message because an unclaimed one would add a line to the log; an unchanged log
    // size shows that the claim stopped it.
    queue("{\"t\":\"text\",\"text\":\"claimed\"}");
    tick();
    std::vector<std::string> expected = {"view", "tts", "hear", "sheet", "hud", "music", "bindings"};
    // The slice includes the claimer: for i = 1 it adds far_land and door, and nothing after them.
    expected.insert(expected.end(), chain.begin(), chain.begin() + i + 1);
    EXPECT_EQ(calls_of("text"), expected) << chain[i];
    EXPECT_EQ(session().log.size(), lines) << chain[i];
  }
}

TEST_F(Dispatch, AtMostTwoHundredMessagesAFrame) {
  enter();
  for (int i = 0; i < 450; i++) queue(i % 7 ? "{\"t\":\"text\",\"text\":\"x\"}" : "not json at all");
  std::vector<size_t> left;
  for (int i = 0; i < 4; i++) {
    tick();
    left.push_back(line.inbox.size());
  }
  // Messages that fail to parse count toward the 200 as well: 450 goes to 250, then 50, then 0.
  EXPECT_EQ(left, (std::vector<size_t>{250, 50, 0, 0}));
  size_t offered = 0;
  for (const std::string& c : line.calls) offered += c == "tts:text";
  // i % 7 is 0 for 0, 7 and so on up to 448, which makes 65 unparsable messages.
  EXPECT_EQ(offered, 450u - 65u);  // unparsable texts reach nobody
}

// A text with a long list no reader wants, as a hostile world sends one.
std::string padded_text(const std::string& said, size_t bytes) {
  // Adds ",0" until the closing "]}" brings the text to one or two bytes under the wanted size.
  std::string t = "{\"t\":\"text\",\"kind\":\"say\",\"text\":\"" + said + "\",\"pad\":[0";
  while (t.size() + 4 < bytes) t += ",0";
  return t + "]}";
}

// A message too large to parse in a frame's share is parsed beside the
// frames; the messages behind it wait in their order, and a frame parses at
// most about a megabyte of them itself.
TEST_F(Dispatch, ALargeMessageIsReadBesideTheFramesAndTheRestKeepTheirOrder) {
  enter();
  queue("{\"t\":\"text\",\"text\":\"first\"}");
  queue(padded_text("large", size_t(4) << 20));
  queue("{\"t\":\"text\",\"text\":\"after\"}");
  // 204,800 letters: five such lines stay under 1,048,576 bytes and the sixth passes it, which
  // ends the frame's share.
  const std::string long_line(200 << 10, 'x');
  for (int i = 0; i < 12; i++) queue("{\"t\":\"text\",\"text\":\"" + long_line + "\"}");
  std::vector<size_t> left;
  // The large message is parsed in real time rather than in ticks, so the loop waits by the clock,
  // with a limit in case the inbox never empties.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!line.inbox.empty() && std::chrono::steady_clock::now() < give_up) {
    const size_t before = line.inbox.size();
    tick();
    // Frames that only wait for the large message take nothing and are left out, so each entry is
    // a frame that made progress.
    if (line.inbox.size() != before) left.push_back(line.inbox.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(line.inbox.empty());
  // The large one was taken alone in its frame; the long lines at most six
  // a frame (a megabyte and the line that passes it).
  ASSERT_GE(left.size(), 3u);
  // 15 messages were queued; "first" and the large one are gone and 13 wait behind it.
  EXPECT_EQ(left[0], 13u);
  // Seven rather than six, since the short "after" can share a frame with six long lines.
  for (size_t i = 1; i < left.size(); i++) EXPECT_LE(left[i - 1] - left[i], 7u) << i;
  std::vector<std::string> said;
  for (const LOG_LINE& l : session().log) said.push_back(l.text.substr(0, 5));
  ASSERT_EQ(said.size(), 15u);
  EXPECT_EQ(said[0], "first");
  EXPECT_EQ(said[1], "large");
  EXPECT_EQ(said[2], "after");
  EXPECT_EQ(said[3], "xxxxx");
}

TEST_F(Dispatch, ViewsGoToTheWorldStoreOnly) {
  enter();
  queue("{\"t\":\"mini\",\"full\":1}");
  // Answer 3 makes the session ask for the whole view again, seen in the added "full":1.
  line.view_answer = 3;
  tick();
  EXPECT_EQ(calls_of("mini"), (std::vector<std::string>{"view"}));
  ASSERT_EQ(line.sent.size(), 1u);
  EXPECT_EQ(line.sent[0], "{\"t\":\"view\",\"radius\":48,\"deltas\":2,\"full\":1}");

  line.sent.clear();
  line.calls.clear();
  queue(std::string("\x01\x04{}", 4), 0);
  queue(std::string("\x01\x04", 2), 0);
  line.frame_answer = 3;
  tick();
  EXPECT_EQ(line.calls, (std::vector<std::string>{"frame:4", "frame:2"}));
  // One request for each of the two frames answered with 3.
  EXPECT_EQ(line.sent.size(), 2u);
}

// A refusal stops the receive loop at once, in the same tick, so the two texts queued behind it
// stay in the inbox.
TEST_F(Dispatch, RefusalEndsTheSessionInsideTheLoop) {
  set_world("ws://127.0.0.1:1/play/ws", "Wren");
  start_connecting("pw");
  line.state = 2;
  tick();
  queue("{\"t\":\"auth\",\"ok\":false,\"error\":\"Not today.\"}");
  queue("{\"t\":\"text\",\"text\":\"after\"}");
  queue("{\"t\":\"text\",\"text\":\"after\"}");
  tick();
  EXPECT_EQ(session_state(), 1);
  EXPECT_EQ(status_sentence(), "Not today.");
  EXPECT_EQ(line.inbox.size(), 2u);
  EXPECT_EQ(line.state, 0);  // the session closed the line
  tick();  // state 1: nothing more is taken
  EXPECT_EQ(line.inbox.size(), 2u);
  EXPECT_EQ(status_sentence(), "Not today.");

  start_connecting("pw");
  line.state = 2;
  tick();
  line.calls.clear();
  // A number is not accepted as a yes for "ok", and an "error" that is not text gives way to the
  // general sentence.
  queue("{\"t\":\"auth\",\"ok\":0,\"error\":7}");
  tick();
  EXPECT_EQ(status_sentence(), "The world would not let you in.");
}

// The closed line and the waiting refusal meet in one tick. The world's own reason has to win over
// the sentence for a lost line.
TEST_F(Dispatch, RefusalIsNotOverwrittenByTheLineLoss) {
  enter();
  line.state = 0;  // read before the loop: closed
  queue("{\"t\":\"auth\",\"ok\":false,\"error\":\"Banished.\"}");
  tick();
  EXPECT_EQ(status_sentence(), "Banished.");
}

// An answer asking for terms is neither a yes nor a refusal: the session stays in state 2, and
// further ticks send neither a second login nor a view request.
TEST_F(Dispatch, NeedTermsKeepsTheLineOpenWithoutAView) {
  set_world("ws://127.0.0.1:1/play/ws", "Wren");
  start_connecting("pw");
  line.state = 2;
  tick();
  line.sent.clear();
  queue("{\"t\":\"auth\",\"need_terms\":true}");
  tick();
  tick();
  EXPECT_EQ(session_state(), 2);
  EXPECT_EQ(status_sentence(), "");
  EXPECT_EQ(line.state, 2);
  EXPECT_TRUE(line.sent.empty());
}

TEST_F(Dispatch, LineLossSentences) {
  // A closed line (0) gets a sentence that depends on whether the player was already in the world.
  // A failed one (3) shows the line's own error, or a general sentence when that is empty.
  struct {
    bool in_world;
    int32_t line_state;
    const char* error;
    const char* sentence;
  } cases[] = {
      {false, 0, "", "The world closed the line."},
      {true, 0, "", "The line to the world was lost."},
      {false, 3, "The world's name could not be found.", "The world's name could not be found."},
      {true, 3, "", "The world could not be reached."},
  };
  for (auto& c : cases) {
    end_session("");
    line = SCRIPTED_LINE();
    if (c.in_world) {
      enter();
    } else {
      set_world("ws://127.0.0.1:1/play/ws", "Wren");
      start_connecting("pw");
    }
    line.state = c.line_state;
    line.error = c.error;
    tick();
    EXPECT_EQ(session_state(), 1) << c.sentence;
    EXPECT_EQ(status_sentence(), c.sentence);
  }
}

// The password can be taken once after a successful login, and only while the setting is on. The
// name in the answer replaces the typed one, here "wren" by "Wren".
TEST_F(Dispatch, AuthRenamesAndHandsOutThePasswordOnce) {
  set_setting_number("save_password", 1);
  set_save_password_mode(1);
  set_world("ws://127.0.0.1:1/play/ws", "wren");
  start_connecting("secret");
  line.state = 2;
  tick();
  queue("{\"t\":\"auth\",\"ok\":true,\"name\":\"Wren\"}");
  tick();
  EXPECT_EQ(character_name(), "Wren");
  EXPECT_EQ(take_password_to_save(), "secret");
  EXPECT_EQ(take_password_to_save(), "");

  // A name that would break login.txt into other lines is not taken.
  end_session("");
  start_connecting("secret");
  line.state = 2;
  tick();
  // The doubled backslash leaves \n for the JSON reader, which turns it into a real line break
  // inside the name. The login still succeeds, with the old name kept.
  queue("{\"t\":\"auth\",\"ok\":true,\"name\":\"Evil\\nwss://elsewhere\"}");
  tick();
  EXPECT_EQ(session_state(), 3);
  EXPECT_EQ(character_name(), "Wren");
  // Empties the password kept from this login, so the last check sees only what the login with the
  // setting off leaves behind.
  take_password_to_save();

  // With the setting off nothing is handed out.
  set_setting_number("save_password", 0);
  end_session("");
  start_connecting("secret");
  line.state = 2;
  tick();
  queue("{\"t\":\"auth\",\"ok\":true}");
  tick();
  EXPECT_EQ(session_state(), 3);
  EXPECT_EQ(character_name(), "Wren");
  EXPECT_EQ(take_password_to_save(), "");
}

// Ticks without a change send nothing, and one change is sent once however many ticks follow.
TEST_F(Dispatch, BindingsGoToTheWorldOncePerChange) {
  enter();
  tick();
  EXPECT_TRUE(line.sent.empty());
  bind_key("map", "k");
  tick();
  tick();
  ASSERT_EQ(line.sent.size(), 1u);
  EXPECT_EQ(line.sent[0], write_bindings());
  // A world without bindings for the character gets ours.
  line.sent.clear();
  queue("{\"t\":\"keys\"}");
  tick();
  EXPECT_EQ(line.sent.size(), 1u);
}

// A value coming from the world changes the setting and is not echoed back; a later change by the
// player is sent once.
TEST_F(Dispatch, VillagerChatFollowsTheWorldThenThePlayer) {
  enter();
  set_setting_number("villager_chat", 1);
  queue("{\"t\":\"villager_chat\",\"on\":false}");
  tick();
  EXPECT_EQ(setting_number("villager_chat"), 0);
  EXPECT_TRUE(line.sent.empty());
  set_setting_number("villager_chat", 1);
  tick();
  tick();
  ASSERT_EQ(line.sent.size(), 1u);
  EXPECT_EQ(line.sent[0], "{\"t\":\"villager_chat\",\"on\":true}");
}

TEST_F(Dispatch, CreatorInfoAskedOncePerOffer) {
  enter();
  // Both answers stay true for the whole test, so asking only once depends on what the session
  // remembers. A "reincarnate" message makes it ask again.
  line.door_open = line.needs_info = true;
  tick();
  tick();
  EXPECT_EQ(line.sent, (std::vector<std::string>{"{\"t\":\"creator_info\"}"}));
  queue("{\"t\":\"reincarnate\"}");
  tick();
  tick();
  EXPECT_EQ(calls_of("reincarnate").back(), "rebirth");
  EXPECT_EQ(line.sent.size(), 2u);
}

TEST_F(Dispatch, MenuRequestOpensTheMenuOnlyInTheWorld) {
  set_world("ws://127.0.0.1:1/play/ws", "Wren");
  start_connecting("pw");
  session().menu_request = true;
  tick();
  EXPECT_FALSE(menu_is_open());
  // A request made before entering the world is used up without effect, so the menu does not pop
  // open later at login.
  EXPECT_FALSE(session().menu_request);

  end_session("");
  line = SCRIPTED_LINE();
  enter();
  // The Views window closing itself (Escape) asks for the menu; the end of
  // a session closing it does not (below).
  set_open_view_window(1);
  ui_push_key(UI_KEY_ESCAPE);
  // The bound of three frames keeps the test from hanging if the window never reacts to the key.
  for (int i = 0; i < 3 && open_view_window(); i++) {
    ui_begin_frame(640, 480);
    draw_views_window();
    ui_end_frame();
  }
  ASSERT_FALSE(open_view_window());
  tick();
  EXPECT_TRUE(menu_is_open());
  // Closing the menu and ticking again shows that the request was spent when the menu opened.
  set_menu_open(0);
  tick();
  EXPECT_FALSE(menu_is_open());
  session().menu_request = true;
  tick();
  EXPECT_TRUE(menu_is_open());
  set_menu_open(0);
  set_open_view_window(1);
  end_session("");
  line = SCRIPTED_LINE();
  enter();
  tick();
  EXPECT_FALSE(menu_is_open());
}

// A radius of 1 gives a square of 2 * 1 + 1 = 3 rows with 3 cells each, centred on x, y.
std::string small_view(int vseq, int x, int y) {
  return "{\"t\":\"mini\",\"vseq\":" + std::to_string(vseq) + ",\"blockview\":true,\"at\":[" + std::to_string(x) +
         "," + std::to_string(y) + ",0],\"zone_id\":\"vale\",\"radius\":1,\"rows\":[\"aaa\",\"aaa\",\"aaa\"]}";
}

TEST_F(Dispatch, WalkCommandsWithoutAWalkGrid) {
  enter();
  std::string out;
  // The outbox is global, so commands already waiting in it are thrown away before counting.
  while (pop_outbox(out)) {
  }
  std::string view = small_view(1, 10, 20);
  // Calls the overload that takes text, which is a different symbol from the wrapped one, so this
  // view does reach the world store.
  ASSERT_EQ(on_view_message(view.data(), view.size()), 1);
  set_key_direction(1, 0);  // east on the keys, seen from the default yaw
  std::vector<std::string> sent;
  // Six ticks within half a second give three steps: a held direction repeats at a set pace, not
  // once a frame.
  for (float t : {10.0f, 10.1f, 10.2f, 10.25f, 10.3f, 10.5f}) {
    session_tick(t);
    while (pop_outbox(out)) sent.push_back(out);
  }
  EXPECT_EQ(sent, std::vector<std::string>(3, "{\"t\":\"cmd\",\"text\":\"se\"}"));
  EXPECT_EQ(session().facing, 7);

  set_menu_open(1);
  session_tick(11);
  std::vector<std::string> held;
  while (pop_outbox(out)) held.push_back(out);
  EXPECT_EQ(held, std::vector<std::string>{"{\"t\":\"party_view\"}"}) << "the menu asks for the party; no step";
  set_menu_open(0);
  // Typing in the chat line holds the walk too.
  ASSERT_TRUE(focus_chat_line());
  session_tick(11.5f);
  EXPECT_FALSE(pop_outbox(out));
  // Editing ends before the direction is released, so the last check shows that the release stops
  // the walk and not the chat line.
  ui_stop_editing();
  set_key_direction(0, 0);
  session_tick(12);
  EXPECT_FALSE(pop_outbox(out));
}

// The first view places the camera target directly. A step of one cell, 10 to 11, is eased over
// frames, while four cells at once, 11 to 15, move target and focus there in a single tick.
TEST_F(Dispatch, CameraEasesButSnapsOnAJump) {
  enter();
  std::string view = small_view(1, 10, 20);
  ASSERT_EQ(on_view_message(view.data(), view.size()), 1);
  session_tick(20);
  EXPECT_EQ(session().target_x, 10);
  EXPECT_EQ(session().target_y, 20);
  view = small_view(2, 11, 20);
  ASSERT_EQ(on_view_message(view.data(), view.size()), 1);
  session_tick(20.016f);
  EXPECT_GT(session().target_x, 10);
  EXPECT_LT(session().target_x, 11);
  view = small_view(3, 15, 20);
  ASSERT_EQ(on_view_message(view.data(), view.size()), 1);
  session_tick(20.032f);
  EXPECT_EQ(session().target_x, 15);
  EXPECT_EQ(session().focus_x, 15);
}

// focus_chat_line() refuses outside the world, under an open menu and when the line is already
// being edited. Ending the session also ends the editing, so no text field keeps the keyboard.
TEST_F(Dispatch, ChatLineTakesTheCursorOnlyInTheWorld) {
  set_world("ws://127.0.0.1:1/play/ws", "Wren");
  EXPECT_FALSE(focus_chat_line());
  enter();
  set_menu_open(1);
  EXPECT_FALSE(focus_chat_line());
  set_menu_open(0);
  ASSERT_TRUE(focus_chat_line());
  EXPECT_TRUE(ui_editing(ui_id("play_chat_line")));
  EXPECT_FALSE(focus_chat_line());  // already editing
  end_session("");
  EXPECT_FALSE(ui_editing_any());
}

TEST_F(Dispatch, DamagedMessagesAreSafe) {
  enter();
  // A fixed seed repeats the same damage on every run, so a failure can be reproduced.
  std::mt19937 random(5);
  const char* names[] = {"stats", "sheet", "room", "clock", "party_view", "keys", "villager_chat", "text", "near"};
  std::string mobs = "{\"t\":\"mobs\",\"z\":3,\"list\":[{\"id\":\"boar\",\"x\":1e300,\"y\":-7,\"cm\":-1,"
                     "\"ms\":1e308,\"hp\":\"x\",\"mhp\":-1e300},{\"x\":1,\"y\":2,\"u\":-1e300}]}";
  std::vector<std::string> texts = {mobs};
  for (const char* name : names) texts.push_back(fixture_text(name));
  // Mostly characters with a meaning in JSON, plus two bytes that are not valid UTF-8. The picks
  // below use sizeof - 1 to leave out the terminating zero.
  const char bytes[] = "{}[]\",:\\0-e.tnf\x80\xff";
  for (const std::string& text : texts) {
    for (int i = 0; i < 150; i++) {
      std::string damaged = text;
      int changes = 1 + (int)(random() % 4);
      // Erasing can use up a short text, and an empty one would make the modulo below divide by
      // zero.
      for (int c = 0; c < changes && !damaged.empty(); c++) {
        size_t at = random() % damaged.size();
        switch (random() % 3) {
          case 0: damaged[at] = bytes[random() % (sizeof bytes - 1)]; break;
          case 1: damaged.erase(at, 1 + random() % 8); break;
          default: damaged.insert(at, 1, bytes[random() % (sizeof bytes - 1)]); break;
        }
      }
      queue(damaged);
    }
  }
  // 10 texts with 150 variants each make 1500 messages, at least 8 ticks at 200 a frame; 20 leaves
  // room.
  for (int i = 0; i < 20 && !line.inbox.empty(); i++) tick();
  EXPECT_TRUE(line.inbox.empty());
  EXPECT_EQ(session_state(), 3);
}

TEST_F(Dispatch, IncompleteLoginChangesOnlyTheSentence) {
  set_world("ws://127.0.0.1:1/play/ws", "Wren");
  start_connecting("");
  EXPECT_EQ(session_state(), 1);
  EXPECT_EQ(status_sentence(), "Write the world's address, your character's name and your password.");
  EXPECT_EQ(line.opened, 0);
  // An empty address falls back to the default one, but a null name becomes an empty name, so a
  // password alone still does not open the line.
  set_world("", nullptr);
  EXPECT_EQ(world_address(), default_world_address());
  EXPECT_EQ(character_name(), "");
  start_connecting("pw");
  EXPECT_EQ(line.opened, 0);
}

}  // namespace
