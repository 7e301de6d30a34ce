// The scripted world that scripts/run shows a new user tells the truth, met
// as a player meets it, through the real session: the key bindings the
// player changes come back at the next login, from a world started again
// on the same record too; a fight's skills say what the player's figures
// allow and take what they cost; a victory's gold and experience reach the
// player's sheet.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../session/world_peer.h"
#include "base/bindings.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "net/connection.h"
#include "net/outbox_flush.h"
#include "session/session.h"
#include "session/sheet.h"

namespace {

using namespace y3d;

class ScriptedWorld : public ::testing::Test {
 protected:
  WORLD_PEER world;
  std::string dir;
  double now = 1;

  void SetUp() override {
    char tmpl[] = "/tmp/y3d-world.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    end_session("");
    reset_settings();
    reset_keys();
    reset_pad_buttons();
    take_bindings_dirty();
  }
  void TearDown() override {
    end_session("");
    stop_world(world);
    reset_keys();
    take_bindings_dirty();
    std::system(("rm -rf '" + dir + "'").c_str());
  }

  // A world that records what it receives in this test's folder.
  void start() {
    stop_world(world);
    world = start_world({"--record", dir + "/record"});
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
  }

  // Frames as the main loop runs them, until done() or about ten seconds;
  // what the world tells of its frames is read as they come.
  bool tick_until(const std::function<bool()>& done, int frames = 5000) {
    for (int i = 0; i < frames; i++) {
      now += 0.016;
      session_tick((float)now);
      flush_outbox();
      while (!world_line(world, 0).empty()) {
      }
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  bool enter(const char* query = "") {
    end_session("");
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws" + query).c_str(), "Wren");
    start_connecting("wren");
    return tick_until([] { return session_state() == 3 && !session().log.empty(); });
  }

  // What the world recorded receiving.
  std::string record() {
    std::ifstream f(dir + "/record");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(ScriptedWorld, KeysThePlayerChangedComeBackAtTheNextLogin) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(enter()) << status_sentence();
  EXPECT_EQ(key_of_action("interact"), "e") << "the world's own bindings first";
  bind_key("map", "F3");
  bind_key("interact", "g");
  ASSERT_TRUE(tick_until([&] { return record().find("\"map\\\":\\\"F3\\\"") != std::string::npos; }))
      << "the changed bindings went to the world";

  // A program started afresh holds the defaults; the world's win.
  const auto fresh_program = [] {
    end_session("");
    reset_keys();
    take_bindings_dirty();
    ASSERT_EQ(key_of_action("map"), "m");
  };
  fresh_program();
  ASSERT_TRUE(enter()) << status_sentence();
  EXPECT_TRUE(tick_until([] { return key_of_action("map") == "F3"; }, 500));
  EXPECT_EQ(key_of_action("interact"), "g");

  // A world started again on the same record has kept them beside it.
  fresh_program();
  struct stat kept {};
  EXPECT_EQ(stat((dir + "/record.keys.json").c_str(), &kept), 0);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(enter()) << status_sentence();
  EXPECT_TRUE(tick_until([] { return key_of_action("map") == "F3"; }, 500));
  EXPECT_EQ(key_of_action("interact"), "g");

  // Another character still gets the world's own.
  fresh_program();
  set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws").c_str(), "Aldric");
  start_connecting("moss\"and\\oak");
  ASSERT_TRUE(tick_until([] { return session_state() == 3 && !session().log.empty(); })) << status_sentence();
  EXPECT_TRUE(tick_until([] { return key_of_action("interact") == "e"; }, 500));
  EXPECT_EQ(key_of_action("map"), "m");
}

// A world left behind with lines still unread speaks no more: the next
// session, with another world, hears only its own.
TEST_F(ScriptedWorld, TheNextSessionHearsNothingTheLastLineLeftUnread) {
  ASSERT_NO_FATAL_FAILURE(start());
  set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?burst=3000").c_str(), "Wren");
  start_connecting("wren");
  ASSERT_TRUE(tick_until([] { return session_state() == 3; })) << status_sentence();
  // Unread on the line: the session ticks no more.
  for (int i = 0; i < 500 && net::line_waiting() < 1000; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GT(net::line_waiting(), 0u);
  const WORLD_PEER left = world;
  world = WORLD_PEER{};
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(enter()) << status_sentence();
  tick_until([] { return false; }, 100);
  for (const LOG_LINE& line : session().log) EXPECT_EQ(line.text.rfind("Burst line", 0), std::string::npos) << line.text;
  WORLD_PEER old = left;
  stop_world(old);
}

TEST_F(ScriptedWorld, SkillsFollowTheFiguresAndAVictoryPaysTheSheet) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(enter("?fight=0&turn=600")) << status_sentence();
  ASSERT_TRUE(tick_until([] { return my_turn(); }));
  const double gold = player_stats().gold, xp = player_stats().xp;

  // Each skill is usable exactly when the figures the fight shows cover
  // its cost; one that does not say so says why.
  const auto me = [] { return battle().fighters[0]; };
  const auto skill = [](const char* name) -> const SKILL& {
    for (const SKILL& s : battle().skills)
      if (s.name == name) return s;
    static const SKILL none;
    return none;
  };
  EXPECT_EQ(me().mp, 30);
  EXPECT_EQ(me().max_mp, 40);
  struct {
    const char* name;
    bool usable;
    const char* why;
  } skills[] = {{"Firebolt", true, ""}, {"Frost Nova", true, ""}, {"Mend", true, ""},
                {"Starfall", false, "Not enough spirit."}};
  for (const auto& c : skills) {
    EXPECT_EQ(skill(c.name).ok, c.usable) << c.name;
    EXPECT_EQ(skill(c.name).why, c.why) << c.name;
  }

  // Frost Nova takes its 12 spirit and 4 stamina, and bites every foe.
  send_command("skill Frost Nova");
  ASSERT_TRUE(tick_until([] { return my_turn() && battle().round == 2; }));
  EXPECT_EQ(me().mp, 30 - 12);
  EXPECT_EQ(me().sp, 20 - 4);
  EXPECT_EQ(battle().fighters[2].hp, 30 - 9) << "the grey wolf";
  EXPECT_EQ(battle().fighters[3].hp, 26 - 9) << "the lean wolf";

  // The wolves fall to three blows more; the spoils reach the sheet.
  for (const char* blow : {"attack wolf#1", "attack wolf#1", "attack wolf#2"}) {
    const int32_t round = battle().round;
    send_command(blow);
    ASSERT_TRUE(tick_until([&] { return !in_battle() || (my_turn() && battle().round == round + 1); })) << blow;
  }
  ASSERT_TRUE(tick_until([] { return !in_battle(); }));
  EXPECT_TRUE(tick_until([&] { return player_stats().gold == gold + 35; }, 1000)) << player_stats().gold;
  EXPECT_EQ(player_stats().xp, xp + 140);
  EXPECT_EQ(player_stats().name, "Wren") << "the rest of the sheet as it was";
}

}  // namespace
