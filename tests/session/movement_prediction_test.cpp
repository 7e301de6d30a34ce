// Prediction without a line: walking on the grid, replies that acknowledge,
// replay and correct, zone changes and the limits. Sends go nowhere here; the
// messages themselves are checked against the scripted world.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/json.h"
#include "session/movement.h"
#include "session/walker.h"

namespace {

using namespace y3d;

std::string base64(const uint8_t* bytes, size_t n) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < n; i += 3) {
    uint32_t v = (uint32_t)bytes[i] << 16 | (i + 1 < n ? (uint32_t)bytes[i + 1] << 8 : 0) | (i + 2 < n ? bytes[i + 2] : 0);
    out += alphabet[v >> 18 & 63];
    out += alphabet[v >> 12 & 63];
    out += i + 1 < n ? alphabet[v >> 6 & 63] : '=';
    out += i + 2 < n ? alphabet[v & 63] : '=';
  }
  return out;
}

// Nine by nine cells of floor (chunks 0 .. 2), air above, a corner far away.
std::string field_rooms(const char* key) {
  uint8_t solid[54];
  for (int i = 0; i < 27; i++) solid[2 * i] = 1, solid[2 * i + 1] = 0;
  std::string floor = base64(solid, 54);
  std::string rooms;
  for (int cx = 0; cx <= 2; cx++)
    for (int cy = 0; cy <= 2; cy++) {
      char room[160];
      std::snprintf(room, sizeof room, "%s[%d,%d,-1,\"%s\"],[%d,%d,0],[%d,%d,1]", rooms.empty() ? "" : ",", cx, cy,
                    floor.c_str(), cx, cy, cx, cy);
      rooms += room;
    }
  return std::string("{\"t\":\"rooms\",\"ow\":") + key + ",\"corner\":[100,200,5],\"kinds\":[[1,1,256,0]],\"rooms\":[" +
         rooms + "]}";
}

const char* start_me = R"({"t":"me","n":0,"b":[1152,1152,0,0,0,0,1,0,0,0,0,0]})";

void offer(const std::string& text) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  handle_position_message(v);
}

class Prediction : public ::testing::Test {
 protected:
  double t = 1000;
  void SetUp() override {
    reset_movement();
    offer(field_rooms("7"));
    offer(start_me);
    step_movement(t);
    ASSERT_TRUE(movement_ready());
  }
  void TearDown() override { reset_movement(); }
  // A hair over 1/60 s, so that every frame runs exactly one step.
  void frames(int n, float x, float y, double dt = 1.0 / 60 + 1e-7) {
    set_move_input(false, false, x, y);
    for (int i = 0; i < n; i++) {
      t += dt;
      step_movement(t);
    }
  }
  WALKER_BODY body() {
    WALKER_BODY b;
    own_body(b);
    return b;
  }
  float visible_x() {
    float x = 0, y = 0, z = 0;
    own_position(x, y, z);
    return x;
  }
};

TEST(PredictionStart, AReplyBeforeTheRoomsIsAppliedAfterThem) {
  reset_movement();
  offer(start_me);
  EXPECT_FALSE(movement_ready());
  float x = 0, y = 0, z = 0;
  EXPECT_FALSE(own_position(x, y, z));
  offer(field_rooms("\"moor\""));
  EXPECT_TRUE(movement_ready());
  ASSERT_TRUE(own_position(x, y, z));
  EXPECT_FLOAT_EQ(x, 100 + 4);
  EXPECT_FLOAT_EQ(y, 200 + 4);
  EXPECT_FLOAT_EQ(z, 5);
  EXPECT_TRUE(own_on_ground());
  EXPECT_FALSE(own_in_air());
  reset_movement();
  EXPECT_FALSE(movement_ready());
  EXPECT_EQ(own_facing(), 6);
}

TEST_F(Prediction, WalksAtOnceAndReplaysWhatWasNotAcknowledged) {
  frames(6, 1, 0);
  EXPECT_EQ(body().x, 1152 + 6 * 17);
  EXPECT_EQ(pending_move_count(), 6);
  EXPECT_EQ(own_facing(), 0);
  // The world applied three and agrees: the other three replay to the same place.
  offer(R"({"t":"me","n":3,"b":[1203,1152,0,0,0,0,1,0,0,0,6,0]})");
  EXPECT_EQ(pending_move_count(), 3);
  EXPECT_EQ(body().x, 1152 + 6 * 17);
  // Standing still records nothing.
  frames(5, 0, 0);
  EXPECT_EQ(pending_move_count(), 3);
  frames(1, 0, 1);
  EXPECT_EQ(own_facing(), 2);
  frames(1, -1, 0);
  EXPECT_EQ(own_facing(), 4);
}

TEST_F(Prediction, ACorrectionFadesAndALargeOneSnaps) {
  frames(3, 1, 0);
  frames(1, 0, 0);
  float before = visible_x();
  // The world puts the body a quarter cell further east.
  offer(R"({"t":"me","n":3,"b":[1267,1152,0,0,0,0,1,0,0,0,6,0]})");
  EXPECT_FLOAT_EQ(visible_x(), before);  // no jump
  float last = before;
  for (int i = 0; i < 9; i++) {
    frames(1, 0, 0);
    float now = visible_x();
    EXPECT_GT(now, last);
    last = now;
  }
  EXPECT_GT(last, before + 0.15f);
  frames(1, 0, 0, 0.2);  // a frame of 0.15 s or more leaves nothing to fade
  EXPECT_FLOAT_EQ(visible_x(), 100 + 1267 / 256.0f - 0.5f);

  // More than three cells: straight there.
  offer(R"({"t":"me","n":3,"b":[2200,1152,0,0,0,0,1,0,0,0,6,0]})");
  EXPECT_FLOAT_EQ(visible_x(), 100 + 2200 / 256.0f - 0.5f);
}

TEST_F(Prediction, AtMostSixHundredInputsWait) {
  frames(80, 1, 0, 1.0 / 6);  // about ten steps a frame, against the field's edge after a while
  EXPECT_EQ(pending_move_count(), 600);
  // The oldest were dropped: acknowledging the first hundred drops nothing more.
  offer(R"({"t":"me","n":100,"b":[1152,1152,0,0,0,0,1,0,0,0,6,0]})");
  EXPECT_EQ(pending_move_count(), 600);
  offer(R"({"t":"me","n":100000,"b":[1152,1152,0,0,0,0,1,0,0,0,6,0]})");
  EXPECT_EQ(pending_move_count(), 0);
}

TEST_F(Prediction, AGapRunsNoStepsAndAFightClockPilesNothingUp) {
  frames(1, 1, 0, 0.3);
  EXPECT_EQ(body().x, 1152);
  EXPECT_EQ(pending_move_count(), 0);
  t += 0.1;
  reset_move_clock(t);
  frames(1, 1, 0, 0.0);
  EXPECT_EQ(body().x, 1152);
  frames(1, 1, 0);
  EXPECT_EQ(body().x, 1152 + 17);
  // What is seen runs a step behind the body: it moves on the next frame.
  frames(1, 1, 0);
  double age = -1;
  EXPECT_TRUE(own_moved_recently(&age));
  EXPECT_EQ(age, 0);
  frames(10, 0, 0);
  EXPECT_FALSE(own_moved_recently(&age));
}

TEST_F(Prediction, ADeviceSlowerThanFourFramesASecondStillWalks) {
  frames(1, 1, 0);
  int before = body().x;
  // The first long gap is taken for a hitch; the ones after it each run at
  // most a sixth of a second of steps.
  frames(1, 1, 0, 0.4);
  EXPECT_EQ(body().x, before);
  frames(1, 1, 0, 0.4);
  EXPECT_EQ(body().x, before + 10 * 17);
  frames(1, 1, 0, 0.3);
  EXPECT_GE(body().x, before + 20 * 17);
  // An ordinary frame between long ones makes the next long one a hitch again.
  frames(1, 1, 0);
  int walked = body().x;
  frames(1, 1, 0, 2.0);
  EXPECT_EQ(body().x, walked);
}

TEST_F(Prediction, StillFreezesUntilTheNextInput) {
  frames(2, 1, 0);
  offer(R"({"t":"me","n":1,"still":true,"b":[1152,1152,400,0,0,0,8,0,0,0,0,0]})");
  EXPECT_EQ(pending_move_count(), 0);
  frames(5, 0, 0);  // held in the air by the world: no falling
  EXPECT_EQ(body().z, 400);
  frames(1, 1, 0);
  EXPECT_EQ(body().x, 1152 + 17);
  EXPECT_LT(body().z, 400);
}

TEST_F(Prediction, SameZoneKeepsTheGridANewZoneStartsOver) {
  frames(4, 1, 0);
  int grid = movement_grid();
  offer(field_rooms("7"));
  EXPECT_EQ(movement_grid(), grid);
  EXPECT_TRUE(movement_ready());
  EXPECT_EQ(pending_move_count(), 4);
  offer(field_rooms("7.0"));  // the same key written as a number with a fraction
  EXPECT_TRUE(movement_ready());
  offer(field_rooms("\"7b\""));
  EXPECT_FALSE(movement_ready());
  EXPECT_EQ(pending_move_count(), 0);
  offer(start_me);
  EXPECT_TRUE(movement_ready());
  frames(1, 1, 0);
  EXPECT_EQ(pending_move_count(), 1);
}

TEST_F(Prediction, BlockedCellsStopTheWalker) {
  // Cells (5, 4, 0) and (5, 4, 1) lie in an air chunk sent without ids.
  offer(R"({"t":"me","n":0,"blocked":[[5,4,0],[5,4,1]]})");
  frames(10, 1, 0);
  EXPECT_EQ(body().x, 5 * 256 - 65);
  EXPECT_EQ(body().level, 0);
}

TEST_F(Prediction, MangledMessagesAreSafe) {
  const std::string texts[] = {field_rooms("7"), start_me,
                               R"({"t":"me","n":2,"still":1,"blocked":[[1,2,3]],"b":[1,2,3,4,5,6,7,8,9,10,11,12]})"};
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 300; round++) {
    std::string text = texts[round % 3];
    for (int k = 0; k < 4; k++) {
      size_t at = next() % text.size();
      const char swaps[] = "0123456789-.e,[]{}\"\\AZ+/=";
      text[at] = swaps[next() % (sizeof swaps - 1)];
    }
    json::VALUE v;
    if (json::parse(text.data(), text.size(), v)) handle_position_message(v);
    frames(1, 0.5f, -0.5f);
    // Whatever came, the queue keeps its bound and the body stays a place.
    ASSERT_GE(pending_move_count(), 0);
    ASSERT_LE(pending_move_count(), 600);
    float x = 0, y = 0, z = 0;
    if (own_position(x, y, z)) {
      ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << text;
    }
  }
  // Nothing mangled lingers: a new zone and a clean reply walk as at start
  // (the stick let go first, or the long hold above would run).
  offer(field_rooms("\"after\""));
  offer(start_me);
  ASSERT_TRUE(movement_ready());
  frames(1, 0, 0);
  frames(1, 1, 0);
  EXPECT_EQ(body().x, 1152 + 17);
  EXPECT_EQ(body().y, 1152);
  EXPECT_EQ(pending_move_count(), 1);
}

TEST_F(Prediction, HostileRoomsAndRepliesAreSafe) {
  const char* hostile[] = {
      R"({"t":"rooms","ow":7,"corner":[1e300,-1e300,"x"],"kinds":[[1e12,3],[],5,[70000,1]],"rooms":[[1e300,-1e300,1e300,"!!!!"],[1,1,1,"QUJD"],[1,1,1,""],7,[]],"drop":[[1e300],3]})",
      R"({"t":"me","n":1e300,"blocked":[[1e300,-1e300,0],5,[]],"b":[1e300,-1e300,1e300,-1e300,1e300,-1e300,1e300,-1e300,1e300,-1e300,1e300,-1e300]})",
      R"({"t":"me","n":-1e300,"b":[1,2,3]})",
      R"({"t":"rooms","ow":[1,2]})",
      R"({"t":"me","b":"x"})",
  };
  for (const char* text : hostile) {
    offer(text);
    frames(3, 1, 1);
  }
  // Base64 of fewer than 54 bytes leaves the chunk as it was.
  reset_movement();
  offer(field_rooms("9"));
  offer(R"({"t":"rooms","ow":9,"rooms":[[0,0,-1,"QUJD"]]})");
  offer(start_me);
  frames(1, 0, 0);  // the first call after a reset runs no time
  frames(1, 1, 0);
  EXPECT_EQ(body().x, 1152 + 17);
  EXPECT_TRUE(own_on_ground());
}

}  // namespace
