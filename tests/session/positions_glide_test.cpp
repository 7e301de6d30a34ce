// Other players and creatures glide between reported positions; the clock is
// the movement clock, set by hand here.
#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "session/movement.h"
#include "session/positions.h"

namespace {

using namespace y3d;

bool offer(const std::string& text) {
  json::VALUE v;
  EXPECT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  return handle_position_message(v);
}

class Positions : public ::testing::Test {
 protected:
  void SetUp() override { reset_movement(); }
  void TearDown() override { reset_movement(); }
  void at(double t) { reset_move_clock(t); }
};

struct MOB_AT {
  float x = 0, y = 0, h = 0;
  bool walking = false;
};

MOB_AT mob(int id, float x, float y, float h, float speed = 0) {
  MOB_AT m{x, y, h, false};
  mob_position(id, m.x, m.y, m.h, &m.walking, speed);
  return m;
}

TEST_F(Positions, CreatureGlidesAQuarterSecondPerCell) {
  at(100);
  MOB_AT m = mob(9, 5, 3, 0);  // first sight: placed, not glided
  EXPECT_FLOAT_EQ(m.x, 5);
  EXPECT_FALSE(m.walking);
  float dx = 0, dy = 0;
  EXPECT_TRUE(mob_facing(9, dx, dy));
  EXPECT_EQ(dx, 1);

  m = mob(9, 6, 3, 0);  // one cell east: 0.25 s
  EXPECT_FLOAT_EQ(m.x, 5);
  EXPECT_TRUE(m.walking);
  at(100.125);
  m = mob(9, 6, 3, 0);
  EXPECT_NEAR(m.x, 5.5f, 1e-4);
  at(100.25);
  m = mob(9, 6, 3, 0);
  EXPECT_FLOAT_EQ(m.x, 6);
  EXPECT_TRUE(m.walking);  // the walk pose outlasts the arrival by 0.15 s
  at(100.41);
  EXPECT_FALSE(mob(9, 6, 3, 0).walking);

  m = mob(9, 6, 3.5f, 0);  // half a cell north: the minimum 0.15 s
  at(100.41 + 0.075);
  EXPECT_NEAR(mob(9, 6, 3.5f, 0).y, 3.25f, 1e-4);
  EXPECT_TRUE(mob_facing(9, dx, dy));
  EXPECT_FLOAT_EQ(dx, 0);
  EXPECT_FLOAT_EQ(dy, 1);

  at(101);
  m = mob(9, 7, 3.5f, 0, 0.5f);  // a slower creature: 0.5 s per cell
  at(101.25);
  EXPECT_NEAR(mob(9, 7, 3.5f, 0, 0.5f).x, 6.5f, 1e-4);

  at(102);
  m = mob(9, 10, 3.5f, 0);  // exactly three cells still glides
  EXPECT_FLOAT_EQ(m.x, 7);
  m = mob(9, 10.5f, 3.5f, 0);  // beyond three cells: a jump
  EXPECT_FLOAT_EQ(m.x, 10.5f);
  EXPECT_FALSE(mob_facing(12345, dx, dy));
}

TEST_F(Positions, ReportsLeadTheCreatureAndOldOnesExpire) {
  at(50);
  EXPECT_TRUE(offer(R"({"t":"mobs_at","zone":"moor","l":[[7,1664,896,256],[8,0,0,0],[9,1,2]]})"));
  EXPECT_EQ(mob_entry_count(), 2u);  // [9,1,2] is too short
  MOB_AT m = mob(7, 2, 2, 0);        // far from the caller but fresh: the report wins
  EXPECT_FLOAT_EQ(m.x, 6);
  EXPECT_FLOAT_EQ(m.y, 3);
  EXPECT_FLOAT_EQ(m.h, 1);
  EXPECT_TRUE(offer(R"({"t":"mobs_at","zone":"moor","l":[[7,1920,896,256]]})"));
  m = mob(7, 2, 2, 0);  // a fresh step glides in 0.15 s
  at(50.075);
  EXPECT_NEAR(mob(7, 2, 2, 0).x, 6.5f, 1e-4);

  // Neither asked for nor reported for over 10 s: gone at the next report.
  at(60.2);
  EXPECT_TRUE(offer(R"({"t":"mobs_at","zone":"moor","l":[[7,1920,896,256]]})"));
  EXPECT_EQ(mob_entry_count(), 1u);
  // Another zone starts an empty table.
  EXPECT_TRUE(offer(R"({"t":"mobs_at","zone":3,"l":[]})"));
  EXPECT_EQ(mob_entry_count(), 0u);
}

TEST_F(Positions, PlayersGlideAndUseTheirFinePosition) {
  at(10);
  // "folk" is read here and still left for the world store.
  EXPECT_FALSE(offer(R"({"t":"folk","zone_id":4,"at":[10,20,0],"others":[{"name":"Tobin","dx":1},{"name":"Ash","dx":-1,"dy":2,"fine":[128,64,0]}]})"));
  EXPECT_EQ(folk_entry_count(), 2u);

  float x = 11, y = 20, h = 0, progress = 0;
  EXPECT_FALSE(folk_position("Tobin", x, y, h, &progress));  // placed at first sight
  EXPECT_FLOAT_EQ(x, 11);
  x = 12, y = 20;
  EXPECT_TRUE(folk_position("Tobin", x, y, h, &progress));
  EXPECT_FLOAT_EQ(x, 11);
  at(10.125);
  x = 12, y = 20;
  folk_position("Tobin", x, y, h, &progress);
  EXPECT_NEAR(x, 11.5f, 1e-4);
  EXPECT_NEAR(progress, 0.5f, 1e-4);
  at(10.25 + 0.1);
  x = 12, y = 20;
  EXPECT_TRUE(folk_position("Tobin", x, y, h, &progress));  // arrived, still in the walk pose
  at(10.25 + 0.2);
  x = 12, y = 20;
  EXPECT_FALSE(folk_position("Tobin", x, y, h, &progress));

  // Within its cell, the fine position places the player.
  x = 9, y = 22, h = 0;
  folk_position("Ash", x, y, h, nullptr);
  EXPECT_FLOAT_EQ(x, 9);
  EXPECT_FLOAT_EQ(y, 21.75f);

  // A message without Tobin drops him; when he comes back he is placed afresh.
  EXPECT_FALSE(offer(R"({"t":"folk","zone_id":4,"at":[10,20,0],"others":[{"name":"Ash","dx":-1,"dy":2}]})"));
  EXPECT_EQ(folk_entry_count(), 1u);
  x = 11, y = 20;
  EXPECT_FALSE(folk_position("Tobin", x, y, h, nullptr));
  EXPECT_FLOAT_EQ(x, 11);
  // A message without "at" changes nothing.
  EXPECT_FALSE(offer(R"({"t":"folk","zone_id":5,"others":[]})"));
  EXPECT_EQ(folk_entry_count(), 2u);
  // Another zone with the same names still starts every glide afresh.
  EXPECT_FALSE(offer(R"({"t":"folk","zone_id":5,"at":[10,20,0],"others":[{"name":"Tobin","dx":1}]})"));
  x = 14, y = 20;
  folk_position("Tobin", x, y, h, nullptr);
  EXPECT_FLOAT_EQ(x, 14);
}

TEST_F(Positions, OnlyWalkingMessagesAreTaken) {
  EXPECT_FALSE(offer(R"({"t":"text","text":"hello"})"));
  EXPECT_FALSE(offer(R"({"t":5})"));
  EXPECT_FALSE(offer(R"([1,2,3])"));
  EXPECT_TRUE(offer(R"({"t":"mobs_at"})"));
  EXPECT_TRUE(offer(R"({"t":"me","n":3})"));
  EXPECT_TRUE(offer(R"({"t":"rooms","ow":1})"));
  reset_movement();
  EXPECT_EQ(movement_grid(), -1);
}

}  // namespace
