// A whole fight against the scripted world, through the session's real
// line and claim chain: the model, the effects, the camera, the marks and
// the end lines it leaves, and the log that still gets every fight line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../session/world_peer.h"
#include "base/outbox.h"
#include "fight/battle.h"
#include "net/outbox_flush.h"
#include "render/render_records.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "world/camera.h"
#include "world/frame_sprites.h"

namespace {

using namespace y3d;

// Drives the client's session against one scripted world that the whole suite shares. Each test
// logs in, sends commands as a player would and runs ticks until the battle model shows the
// world's answer, then checks the model. The session and the battle are global, so the session is
// ended both before and after each test; otherwise one test would begin in another's fight.
class FightWorld : public ::testing::Test {
 protected:
  static WORLD_PEER world;
  // The session's clock in seconds. Only tick_until moves it, so between two waits no session time
  // passes.
  double now = 1;

  static void SetUpTestSuite() { world = start_world(); }
  static void TearDownTestSuite() { stop_world(world); }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so without a world a test fails
    // here at once and not after a long wait.
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    end_session("");
  }
  void TearDown() override { end_session(""); }

  // The query picks how the world begins: "?fight=0" puts the player straight into a fight, an
  // empty one leaves the player outside until "fight" is sent.
  void login(const char* query) {
    std::string address = "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws" + query;
    set_world(address.c_str(), "Wren");
    start_connecting("wren");
  }

  // Frames as the main loop runs them, until done() or about ten seconds.
  bool tick_until(const std::function<bool()>& done) {
    // 5000 passes with a 2 ms sleep make at least ten real seconds, while the session's clock
    // moves on by 5000 * 0.016 = 80 s.
    for (int i = 0; i < 5000; i++) {
      now += 0.016;
      session_tick((float)now);
      // What a test or the tick has queued goes out here, so a command sent before the wait leaves
      // in its first pass.
      flush_outbox();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  static std::vector<std::string> end_lines() {
    std::vector<std::string> lines;
    // Taking a line removes it, so a second call returns just the lines that came since the first.
    for (std::string line; take_fight_end_line(line);) lines.push_back(line);
    return lines;
  }

  // The marks the last frame handed to the world view, by kind.
  static std::vector<int> mark_kinds() {
    FRAME_SCENE scene = {};
    put_shadows_and_marks(scene, camera().target);
    std::vector<int> kinds;
    // The kind travels as a float in the fourth component of a mark. The kinds are sorted so that
    // a check doesn't depend on the order in which the marks were put.
    for (int i = 0; i < scene.mark_count; i++) kinds.push_back((int)scene.marks[i][3]);
    std::sort(kinds.begin(), kinds.end());
    return kinds;
  }

  static bool logged(const std::string& text, const std::string& kind) {
    for (const LOG_LINE& line : session().log)
      if (line.text == text && line.kind == kind) return true;
    return false;
  }
};

WORLD_PEER FightWorld::world;

TEST_F(FightWorld, AWholeFight) {
  login("?fight=0");
  ASSERT_TRUE(tick_until([] { return session_state() == 3 && in_battle() && session().fight_camera; }))
      << status_sentence();
  // A reference to the live model: after each later wait, b shows the new state without being
  // fetched again.
  const BATTLE& b = battle();
  ASSERT_EQ(b.fighters.size(), 5u);
  EXPECT_EQ(b.my_id, "p1");
  EXPECT_EQ(b.my_side, 1);
  EXPECT_TRUE(b.my_turn);
  EXPECT_TRUE(b.on_squares);
  EXPECT_EQ(b.reach_squares.size(), 5u) << "the entry that is no square is skipped";
  EXPECT_EQ(b.skills.size(), 5u);
  EXPECT_EQ(b.skills[1].cost_text, "6 stamina");
  EXPECT_EQ(b.items.size(), 2u);
  EXPECT_EQ(b.queue.size(), 5u);
  EXPECT_EQ(b.current_name, "Wren");
  EXPECT_EQ(b.fighters[4].tier, "boss");
  EXPECT_EQ(b.fighters[4].look_key, "warden");
  EXPECT_EQ(b.fighters[1].status, std::vector<std::string>{"ward"});
  EXPECT_EQ(b.fighters[0].x, 40);
  EXPECT_EQ(b.fighters[0].y, -20);
  EXPECT_TRUE(me_on_square());

  // The picture follows the fight: along a diagonal, the marks on the squares.
  ASSERT_TRUE(tick_until([] { return std::fabs(camera().yaw - battle().camera_yaw) < 1e-6f; }));
  EXPECT_NEAR(camera().yaw, -M_PI / 4, 1e-5);
  EXPECT_FLOAT_EQ(camera().fov, 30.0f);
  EXPECT_EQ(mark_kinds(), (std::vector<int>{2, 2, 2, 3, 3}));

  // A preview: the world's late reply for another target is dropped.
  battle().preview_act = "attack";
  // The act and target on show are set by hand before the request, since the reply is kept or
  // dropped by comparing it with them.
  battle().preview_target = "wolf#1";
  battle().preview_name = "Attack";
  send_text("{\"t\":\"preview\",\"act\":\"attack\",\"target\":\"wolf#1\"}");
  ASSERT_TRUE(tick_until([] { return battle().preview.present; }));
  EXPECT_EQ(b.preview.target_name, "Grey Wolf");
  EXPECT_EQ(b.preview.hit, 82);
  EXPECT_TRUE(b.preview.has_counter);

  send_command("attack wolf#1");
  // my_turn alone would not do: it is still true from before the command until the world's answer
  // arrives. The round number shows that the answer is in.
  ASSERT_TRUE(tick_until([] { return battle().my_turn && battle().round == 2; }));
  std::vector<std::string> floated;
  for (const FLOAT_TEXT& t : b.float_texts) floated.push_back(t.anchor + " " + t.text + " " + t.label);
  // Anchor, text and label are joined with spaces, so a text without a label ends in one: "Tobin
  // Miss ". The order is that in which the model added them.
  EXPECT_EQ(floated, (std::vector<std::string>{"Grey Wolf -7 CRITICAL!", "Tobin Miss ", "Grave Warden +90 MIGHTY HEAL!",
                                               "Wren +Poison ", "Wren -4 "}));
  EXPECT_EQ(b.turned_foe_id, "wolf#1");
  EXPECT_EQ(b.fighters[0].status, std::vector<std::string>{"poison"});
  // The lines were only looked at: the log has them all.
  EXPECT_TRUE(logged("Wren's firebolt scorches the Grey Wolf for 7.", "battle|crit|fire"));
  EXPECT_TRUE(logged("The Grey Wolf snaps at Tobin and misses.", "battle|miss|"));

  // The wolves fall in three more blows, and the Warden flees.
  for (const char* blow : {"attack wolf#1", "attack wolf#2"}) {
    // A copy, because b.round itself changes when the answer arrives and could then never equal
    // itself plus one.
    const int32_t round = b.round;
    send_command(blow);
    ASSERT_TRUE(tick_until([&] { return battle().my_turn && battle().round == round + 1; })) << blow;
  }
  EXPECT_FALSE(b.fighters[2].alive);
  EXPECT_EQ(b.fighters[3].hp, 2);
  send_command("attack wolf#2");
  // This blow ends the fight, so there is no next round to wait for; the wait is for the fight to
  // close and the spoils to be there.
  ASSERT_TRUE(tick_until([] { return !in_battle() && !battle().spoils.lines.empty(); }));
  EXPECT_EQ(end_lines(), (std::vector<std::string>{"Victory!", "+140 experience", "+35 gold", "Found: Wolf pelt",
                                                   "Found: Grave lantern shard", "Found: Bone whistle",
                                                   "Found: Copper ring", "The Grave Warden flees into the mist.",
                                                   "Tobin is level 5 now."}));
  EXPECT_TRUE(logged("The Grey Wolf falls.", "battle|down|"));
  // The last picture of the fight stays a while, without marks.
  EXPECT_TRUE(fight_view_active());
  EXPECT_TRUE(session().fight_camera);
  EXPECT_TRUE(mark_kinds().empty());
}

TEST_F(FightWorld, TurnByTurnAnswers) {
  login("?fight=0");
  ASSERT_TRUE(tick_until([] { return my_turn(); })) << status_sentence();
  const BATTLE& b = battle();
  // A step, then the facing question, answered.
  send_command("north 1");
  ASSERT_TRUE(tick_until([] { return my_turn() && battle().choosing_facing; }));
  // North raises y: the fighter started at y = -20 and one step leads to -19.
  EXPECT_EQ(b.fighters[0].y, -19);
  EXPECT_TRUE(b.reach_squares.empty()) << "moved this turn";
  send_command("face east");
  ASSERT_TRUE(tick_until([] { return my_turn() && battle().round == 2; }));
  EXPECT_FALSE(b.choosing_facing);
  // Facings are numbered from east, which is 0.
  EXPECT_EQ(b.fighters[0].facing, 0);
  EXPECT_EQ(b.reach_squares.size(), 5u);

  // Each answer uses up a turn, so the round rises by one every time. The entries run in one fight
  // and build on each other's state; a new or moved entry can change the hit points and counts
  // expected of those after it.
  const struct {
    const char* said;
    std::function<bool()> done;
  } answers[] = {
      {"guard", [] { return battle().fighters[0].status.back() == "guard"; }},
      {"use Healing Draught on p2", [] { return battle().fighters[1].hp == 65 && battle().items[0].count == 1; }},
      {"skill Firebolt warden", [] { return battle().fighters[4].hp == 185; }},
      {"attack o2",
       [] {
         const std::vector<FIGHT_OBJECT>& o = battle().objects;
         // The size shows that just one object went, the search that it was the one attacked.
         return o.size() == 4 && std::none_of(o.begin(), o.end(), [](const FIGHT_OBJECT& x) { return x.id == "o2"; });
       }},
      {"endturn", [] { return true; }},
  };
  for (const auto& a : answers) {
    const int32_t round = b.round;
    send_command(a.said);
    ASSERT_TRUE(tick_until([&] { return my_turn() && battle().round == round + 1; })) << a.said;
    EXPECT_TRUE(a.done()) << a.said;
  }
  EXPECT_TRUE(in_battle());
}

TEST_F(FightWorld, StartedByCommandEndedByFlight) {
  login("");
  // Waiting for a log line as well as the state makes sure the world has already spoken before the
  // absence of a fight is checked.
  ASSERT_TRUE(tick_until([] { return session_state() == 3 && !session().log.empty(); })) << status_sentence();
  EXPECT_FALSE(in_battle());
  send_command("fight");
  ASSERT_TRUE(tick_until([] { return my_turn(); }));
  send_command("flee");
  ASSERT_TRUE(tick_until([] { return !in_battle(); }));
  EXPECT_EQ(end_lines(), std::vector<std::string>{"You got away!"});
  EXPECT_TRUE(battle().spoils.lines.empty());

  // The session's end forgets the fight at once.
  end_session("");
  // Unlike a won fight, whose last picture stays for a while, an ended session leaves neither view
  // nor fighters.
  EXPECT_FALSE(fight_view_active());
  EXPECT_TRUE(battle().fighters.empty());
}

}  // namespace
