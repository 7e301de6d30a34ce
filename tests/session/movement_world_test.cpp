// Walking against the scripted world on loopback: the session tick predicts,
// the world records every "move" and answers with "me".
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iomanip>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/bindings.h"
#include "base/outbox.h"
#include "net/outbox_flush.h"
#include "base/settings.h"
#include "net/connection.h"
#include "session/movement.h"
#include "session/positions.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "session/walker.h"
#include "world_peer.h"

namespace {

using namespace y3d;

// The scripted world's grid: corner and the body's first cell.
const float corner_x = 36, corner_y = -24;
const int32_t start_x = 4 * 256 + 128;

class MovementWorld : public ::testing::Test {
 protected:
  static WORLD_PEER world;
  // A hair over 1/60 s a frame, so that every frame runs one step.
  double now = 1;
  const double frame = 1.0 / 60 + 1e-5;

  static void SetUpTestSuite() { world = start_world(); }
  static void TearDownTestSuite() { stop_world(world); }

  void SetUp() override {
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    end_session("");
    reset_settings();
    reset_keys();
    session().villager_chat = -1;
    while (!world_line(world, 50).empty()) {
    }
  }
  void TearDown() override {
    set_key_direction(0, 0);
    set_stick_axes(0, 0);
    end_session("");
  }

  // No leftover time from the frames before: n frames run exactly n steps.
  void fresh_clock() { reset_move_clock((float)now); }
  void tick(int frames = 1) {
    for (int i = 0; i < frames; i++) {
      now += frame;
      session_tick((float)now);
    }
  }
  // Ticks, letting the line carry replies, until done() or about five seconds.
  bool tick_until(const std::function<bool()>& done) {
    for (int i = 0; i < 2500; i++) {
      tick();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool enter(const char* query = "") {
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws" + query).c_str(), "Wren");
    start_connecting("wren");
    session().yaw = 0;  // keys walk straight along the grid's axes
    return tick_until([] { return session_state() == 3 && !session().log.empty(); });
  }
  // The "move" texts the world received since the last call.
  std::vector<std::string> moves(int quiet_ms = 200) {
    std::vector<std::string> out;
    for (const std::string& text : received_texts(world, quiet_ms))
      if (text.rfind("{\"t\":\"move\"", 0) == 0) out.push_back(text);
    return out;
  }
  int32_t body_x() {
    WALKER_BODY b;
    return own_body(b) ? b.x : -1;
  }
  float visible_x() {
    float x = 0, y = 0, h = 0;
    own_position(x, y, h);
    return x;
  }
};

WORLD_PEER MovementWorld::world;

// Ready, and the tick walks: the view is held (the clock runs from 1 here).
bool walking() { return movement_ready() && movement_clock() > 0; }

TEST_F(MovementWorld, AHeldKeyWalksAtOnceAndLeavesInThrees) {
  ASSERT_TRUE(enter());
  ASSERT_TRUE(tick_until(walking));
  moves(100);
  set_key_direction(1, 0);
  tick(7);
  EXPECT_EQ(body_x(), start_x + 7 * 17);  // walked before any reply
  set_key_direction(0, 0);
  tick(3);
  std::vector<std::string> got = moves();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "{\"t\":\"move\",\"l\":[[1,127,0,0,3]]}");
  EXPECT_EQ(got[1], "{\"t\":\"move\",\"l\":[[4,127,0,0,3]]}");
  EXPECT_EQ(got[2], "{\"t\":\"move\",\"l\":[[7,127,0,0,1]]}");  // the player stopped
  // The world's replies acknowledge everything: nothing waits, nothing moved.
  ASSERT_TRUE(tick_until([] { return pending_move_count() == 0; }));
  EXPECT_EQ(body_x(), start_x + 7 * 17);
  EXPECT_FLOAT_EQ(visible_x(), corner_x + (start_x + 7 * 17) / 256.0f - 0.5f);
  // Standing still sends nothing at all.
  tick(30);
  EXPECT_TRUE(moves(100).empty());
}

TEST_F(MovementWorld, AFirmlyHeldStickRunsByItselfAHalfHeldOneNever) {
  ASSERT_TRUE(enter());
  ASSERT_TRUE(tick_until(walking));
  moves(100);
  struct CASE {
    float tilt;
    bool runs;
  } cases[] = {{0.8f, true}, {0.6f, false}};
  for (const CASE& c : cases) {
    fresh_clock();
    set_stick_axes(0, c.tilt);  // north, then back south
    tick(60);
    set_stick_axes(0, 0);
    tick(2);
    bool ran = false;
    int steps = 0;
    for (const std::string& text : moves()) {
      json::VALUE v;
      ASSERT_TRUE(json::parse(text.data(), text.size(), v));
      for (const json::VALUE& run : v.get("l").items) {
        EXPECT_EQ(run.items[2].number_value, (double)lroundf(127 * c.tilt));
        if ((int)run.items[3].number_value & 1) ran = true;
        steps += (int)run.items[4].number_value;
      }
    }
    EXPECT_EQ(steps, 60);
    EXPECT_EQ(ran, c.runs) << c.tilt;
    set_stick_axes(0, -c.tilt);
    tick(60);
    set_stick_axes(0, 0);
    tick(2);
    moves();
  }
}

TEST_F(MovementWorld, CorrectionsGlideAndFarOnesSnap) {
  ASSERT_TRUE(enter());
  ASSERT_TRUE(tick_until(walking));
  set_key_direction(1, 0);
  tick(3);
  set_key_direction(0, 0);
  ASSERT_TRUE(tick_until([] { return pending_move_count() == 0; }));
  tick(2);
  float before = visible_x();
  int32_t at = body_x();

  send_command("push");
  flush_outbox();
  ASSERT_TRUE(tick_until([&] { return body_x() == at + 64; }));
  float first = visible_x();
  ASSERT_EQ(body_x(), at + 64) << before << " " << first;
  EXPECT_LT(first, before + 0.125f);  // most of a quarter cell still to go
  EXPECT_GT(first, before) << std::setprecision(9) << first << " " << before;
  tick(60);
  EXPECT_NEAR(visible_x(), before + 0.25f, 0.002f);

  send_command("push far");
  flush_outbox();
  ASSERT_TRUE(tick_until([&] { return body_x() == at + 64 + 1024; }));
  EXPECT_FLOAT_EQ(visible_x(), before + 0.25f + 4);
}

TEST_F(MovementWorld, TheWorldStopsTheBody) {
  ASSERT_TRUE(enter());
  ASSERT_TRUE(tick_until(walking));
  set_key_direction(1, 0);
  tick(2);  // two inputs wait, unsent
  set_key_direction(0, 0);
  EXPECT_EQ(pending_move_count(), 2);
  send_command("hold");
  flush_outbox();
  ASSERT_TRUE(tick_until([] { return pending_move_count() == 0; }));
  // The world's body stands where it was; idle frames send nothing.
  EXPECT_EQ(body_x(), start_x);
  moves(50);
  tick(20);
  EXPECT_TRUE(moves(100).empty());
  set_key_direction(1, 0);
  tick(3);
  set_key_direction(0, 0);
  std::vector<std::string> got = moves();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "{\"t\":\"move\",\"l\":[[3,127,0,0,3]]}");
}

TEST_F(MovementWorld, ANewZoneStartsTheInputsAgain) {
  ASSERT_TRUE(enter());
  ASSERT_TRUE(tick_until(walking));
  set_key_direction(1, 0);
  tick(3);
  set_key_direction(0, 0);
  ASSERT_TRUE(tick_until([] { return pending_move_count() == 0; }));
  send_command("zone");
  flush_outbox();
  ASSERT_TRUE(tick_until([&] { return body_x() == start_x; }));
  moves(100);
  set_key_direction(0, 1);
  tick(3);
  set_key_direction(0, 0);
  tick(1);
  std::vector<std::string> got = moves();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "{\"t\":\"move\",\"l\":[[1,0,127,0,3]]}");
}

TEST_F(MovementWorld, AReplyBeforeTheRoomsWaitsForThem) {
  ASSERT_TRUE(enter("?walk=late"));
  // Only an empty move keeps the world informed until the grid arrives.
  ASSERT_TRUE(tick_until([] { return movement_ready(); }));
  std::vector<std::string> got = moves();
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(got[0], "{\"t\":\"move\",\"l\":[]}");
  float x = 0, y = 0, h = 0;
  ASSERT_TRUE(own_position(x, y, h));
  EXPECT_FLOAT_EQ(x, corner_x + 4);
  EXPECT_FLOAT_EQ(y, corner_y + 4);
}

TEST_F(MovementWorld, WithoutAGridAnEmptyMoveEveryTwoSeconds) {
  ASSERT_TRUE(enter("?walk=none"));
  // The first empty move leaves as soon as the view is held.
  ASSERT_TRUE(tick_until([&] { return !moves(5).empty(); }));
  tick(150);  // 2.5 s
  std::vector<std::string> got = moves();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "{\"t\":\"move\",\"l\":[]}");
  EXPECT_FALSE(movement_ready());
}

TEST_F(MovementWorld, OthersArePlacedFromTheirReports) {
  ASSERT_TRUE(enter());
  send_command("others");
  flush_outbox();
  ASSERT_TRUE(tick_until([] { return mob_entry_count() == 2 && folk_entry_count() == 1; }));
  float x = 0, y = 0, h = 0;
  bool walking = true;
  mob_position(11, x, y, h, &walking, 0);
  EXPECT_FLOAT_EQ(x, 43);
  EXPECT_FLOAT_EQ(y, -19);
  EXPECT_FLOAT_EQ(h, 3);
  EXPECT_FALSE(walking);
  x = 42, y = -19, h = 3;
  folk_position("Tobin", x, y, h, nullptr);
  EXPECT_FLOAT_EQ(x, 42 + 0.25f - 0.5f);
  EXPECT_FLOAT_EQ(y, -19 + 0.75f - 0.5f);
}

}  // namespace
