// The session against the scripted world on loopback, over a real line.
#include "base/bindings.h"
#include "frame/login_file.h"
#include "base/settings.h"
#include "net/connection.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "session/sheet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include "fixture.h"
#include "world_peer.h"

namespace {

using namespace y3d;

class SessionWorld : public ::testing::Test {
 protected:
  static WORLD_PEER world;
  float now = 1;

  static void SetUpTestSuite() { world = start_world(); }
  static void TearDownTestSuite() { stop_world(world); }

  void SetUp() override {
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    end_session("");
    reset_settings();
    reset_keys();
    reset_pad_buttons();
    take_bindings_dirty();
    session().villager_chat = -1;
    // What an earlier test left in the world's output is not this test's.
    while (!world_line(world, 50).empty()) {
    }
  }

  void TearDown() override { end_session(""); }

  std::string address(const char* query = "") {
    return "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws" + query;
  }

  bool tick_until(const std::function<bool()>& done) { return tick_session_until(now, done); }

  void tick_for(int ms) { tick_session_for(now, ms); }

  bool login(const char* name, const char* password, const char* query = "") {
    set_world(address(query).c_str(), name);
    start_connecting(password);
    return session_state() == 2;
  }
};

WORLD_PEER SessionWorld::world;

TEST_F(SessionWorld, EntersAndTakesTheSheetFamily) {
  ASSERT_TRUE(login("Aldric", "moss\"and\\oak"));
  ASSERT_TRUE(tick_until([] { return session_state() == 3 && game_clock().valid && !session().log.empty(); }))
      << status_sentence();
  EXPECT_EQ(character_name(), "Aldric of Greenwood");
  EXPECT_EQ(status_sentence(), "");

  std::vector<std::string> got = received_texts(world, 300);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "{\"t\":\"login\",\"name\":\"Aldric\",\"password\":\"moss\\\"and\\\\oak\"}");
  EXPECT_EQ(got[1], "{\"t\":\"view\",\"radius\":48,\"deltas\":2}");
  // The world sent bindings and agreed on villager chat: nothing goes back.
  EXPECT_EQ(got.size(), 2u);

  EXPECT_EQ(player_stats().name, "Aldric of Greenwood");
  EXPECT_EQ(people_name(), "Elves");
  EXPECT_EQ(player_sheet().inventory.size(), 3u);
  EXPECT_EQ(current_room().name, "Mossy Clearing");
  EXPECT_EQ(current_party().size(), 3u);
  EXPECT_EQ(game_clock().hour, 19);
  EXPECT_EQ(key_of_action("north"), "ArrowUp");
  EXPECT_EQ(pad_button_mapping(0), 1);
  EXPECT_EQ(session().log.back().text, "Tobin says: Welcome to the clearing, traveller.");
}

TEST_F(SessionWorld, WorldWithoutBindingsGetsOurs) {
  bind_key("map", "F3");
  take_bindings_dirty();
  ASSERT_TRUE(login("Wren", "wren", "?keys=none"));
  ASSERT_TRUE(tick_until([] { return session_state() == 3 && !session().log.empty(); }));
  tick_for(100);
  std::vector<std::string> got = received_texts(world, 300);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2], write_bindings());
  EXPECT_NE(got[2].find("\"map\":\"F3\""), std::string::npos);
}

TEST_F(SessionWorld, NeedTermsKeepsTheLineOpenWithoutAView) {
  ASSERT_TRUE(login("Newcomer", "fresh"));
  ASSERT_TRUE(tick_until([] { return status_sentence().empty(); }));
  tick_for(300);
  EXPECT_EQ(session_state(), 2);
  EXPECT_EQ(net::line_state(), 2);
  std::vector<std::string> got = received_texts(world, 200);
  // The terms door that opened asks for the terms, and nothing else goes.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].find("\"t\":\"login\""), std::string::npos);
  EXPECT_EQ(got[1], "{\"t\":\"creator_info\"}");
}

TEST_F(SessionWorld, RefusedLoginsEndWithTheirSentence) {
  struct {
    const char* name;
    const char* password;
    const char* sentence;
  } cases[] = {
      {"Resting", "sleep", "Your character is resting; come back after the next full moon."},
      {"Silent", "hush", "The world would not let you in."},
      {"Aldric", "wrong", "That name and password do not match."},
  };
  for (auto& c : cases) {
    ASSERT_TRUE(login(c.name, c.password));
    ASSERT_TRUE(tick_until([] { return session_state() == 1; })) << c.name;
    EXPECT_EQ(status_sentence(), c.sentence);
    EXPECT_EQ(net::line_state(), 0);
  }
}

TEST_F(SessionWorld, LostLinesGiveTheSessionsSentence) {
  ASSERT_TRUE(login("Wren", "wren", "?after=close"));
  ASSERT_TRUE(tick_until([] { return session_state() == 1; }));
  EXPECT_EQ(status_sentence(), "The line to the world was lost.");
  // The log outlives the session; the next login empties it.
  EXPECT_FALSE(session().log.empty());

  ASSERT_TRUE(login("Wren", "wren", "?login=close"));
  EXPECT_TRUE(session().log.empty());
  ASSERT_TRUE(tick_until([] { return session_state() == 1; }));
  EXPECT_EQ(status_sentence(), "The world closed the line.");

  // Dropped without a close frame the line failed: its own sentence shows.
  ASSERT_TRUE(login("Wren", "wren", "?after=drop"));
  ASSERT_TRUE(tick_until([] { return session_state() == 1; }));
  EXPECT_EQ(status_sentence(), "The line to the world broke.");
}

TEST_F(SessionWorld, UnreachableWorld) {
  // A port the world is not on: bind one, learn it, and let it go.
  WORLD_PEER gone = start_world();
  int port = gone.port;
  stop_world(gone);
  set_world(("ws://127.0.0.1:" + std::to_string(port) + "/play/ws").c_str(), "Wren");
  start_connecting("wren");
  ASSERT_TRUE(tick_until([] { return session_state() == 1; }));
  EXPECT_FALSE(status_sentence().empty());
  EXPECT_NE(status_sentence(), "Reaching the world...");
}

TEST_F(SessionWorld, BurstSpreadsOverFrames) {
  ASSERT_TRUE(login("Wren", "wren", "?burst=450"));
  ASSERT_TRUE(tick_until([] { return session().login_sent; }));
  // Let everything arrive before the next frame takes any of it.
  bool sent = false;
  for (std::string line; !sent && !(line = world_line(world, 10000)).empty();)
    sent = line.find("\"event\": \"entered\"") != std::string::npos;
  ASSERT_TRUE(sent);
  // Everything the world sent before it told of the entry (auth, the sheet
  // and setting messages, the greeting, 450 lines, the rooms and the
  // player) waits before the first frame, however slow the line's thread
  // is on a busy machine. Its answers to the client's first requests may
  // join them or come later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (net::line_waiting() < 462 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GE(net::line_waiting(), 462u);
  // At most 200 messages a frame. Where the world's answers to what the
  // client asked at entry fall among the burst's lines depends on how busy
  // the machine is, so the frames are judged by what they took, not by
  // which lines they logged.
  std::vector<size_t> waiting;
  for (int i = 0; i < 4; i++) {
    now += 0.016f;
    session_tick(now);
    waiting.push_back(net::line_waiting());
  }
  EXPECT_GE(waiting[0], 262u);
  EXPECT_GE(waiting[1], 62u);
  EXPECT_EQ(waiting[2], 0u);
  EXPECT_EQ(session().log.size(), 400u);
  // The burst's lines the log keeps follow each other up to the last.
  std::vector<int> burst;
  for (const LOG_LINE& l : session().log)
    if (l.text.rfind("Burst line ", 0) == 0) burst.push_back(std::atoi(l.text.c_str() + 11));
  ASSERT_GE(burst.size(), 390u);
  EXPECT_EQ(burst.back(), 449);
  for (size_t i = 1; i < burst.size(); i++) ASSERT_EQ(burst[i], burst[i - 1] + 1) << i;
}

TEST_F(SessionWorld, EveryEntryWritesLoginTxt) {
  char tmpl[] = "/tmp/y3d-login.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string kept = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  std::string path = dir + "/yorvane/login.txt";
  // The main loop's rule: on every change into state 3, login.txt.
  int entries = 0, previous = session_state();
  auto step = [&] {
    int now_state = session_state();
    if (now_state == 3 && previous != 3) {
      save_login_on_entry();
      entries++;
    }
    previous = now_state;
    return false;
  };
  ASSERT_TRUE(login("Wren", "wren"));
  ASSERT_TRUE(tick_until([&] { return step() || entries == 1; }));
  std::string text;
  {
    std::ifstream f(path);
    std::getline(f, text, '\0');
  }
  EXPECT_EQ(text, address() + "\nWren\n");
  std::remove(path.c_str());

  // Leaving and coming back is a second entry: login.txt is written again.
  end_session("");
  step();
  start_connecting("wren");
  ASSERT_TRUE(tick_until([&] { return step() || entries == 2; }));
  EXPECT_TRUE(std::ifstream(path).good());
  EXPECT_EQ(entries, 2);
  if (old) {
    setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(SessionWorldTls, EntersOverTls) {
  // The client trusts the process's test CA through OpenSSL's default paths,
  // which it reads once per process.
  ASSERT_FALSE(y3d::test::test_certificates().empty());
  WORLD_PEER world = start_world(y3d::test::tls_arguments("localhost"));
  ASSERT_GT(world.port, 0);
  end_session("");
  set_world(("wss://localhost:" + std::to_string(world.port) + "/play/ws").c_str(), "Aldric");
  start_connecting("moss\"and\\oak");
  float now = 1;
  for (int i = 0; i < 2500 && session_state() == 2; i++) {
    session_tick(now += 0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(session_state(), 3) << status_sentence();
  std::vector<std::string> got = received_texts(world, 300, 2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "{\"t\":\"login\",\"name\":\"Aldric\",\"password\":\"moss\\\"and\\\\oak\"}");
  end_session("");
  // The line's thread frees its TLS session as it closes; the process must
  // not end under it, or the sanitizer takes the half-freed session for a leak.
  EXPECT_TRUE(world_saw_close(world));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  stop_world(world);
}

}  // namespace
