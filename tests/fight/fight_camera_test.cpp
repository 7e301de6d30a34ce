// The fight camera: the diagonal it comes in along, how far it stands, how
// it eases, and the clock of the fight view.
#include "fight/fight_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fight_fixture.h"

namespace y3d::test {
namespace {

using FightCamera = FightTest;

constexpr float pi = (float)M_PI;

// My side at (0, 0) and (2, 0), the other side moved by (dx, dy) from them.
std::string two_sides(int dx, int dy) {
  // Each side's second fighter stands two squares along x from its first, so the middles of the
  // two sides differ by exactly (dx, dy), and a case can name the line between the sides directly.
  return fighter("me", 1, 0, 0) + "," + fighter("ally", 1, 2, 0) + "," + fighter("f1", 2, dx, dy) + "," +
         fighter("f2", 2, 2 + dx, dy);
}

TEST_F(FightCamera, ComesInAlongTheDiagonalNearestTheLineBetweenTheSides) {
  // Expected yaws are odd multiples of pi/4, so (3, -1), which lies on no diagonal, shares pi/4
  // with (4, -4). The yaw is compared unwrapped: (0, -5) expects 3 * pi / 4 and (-5, 0) expects -5
  // * pi / 4, which face the same way but differ by a full turn.
  struct {
    int dx, dy;
    float yaw;
  } cases[] = {
      {5, 0, -pi / 4},      // a tie that rounds away from zero
      {0, -5, 3 * pi / 4},  //
      {-5, 0, -5 * pi / 4},  //
      {0, 5, -3 * pi / 4},   //
      {4, -4, pi / 4},       //
      {3, -1, pi / 4},       //
  };
  for (const auto& c : cases) {
    // A fresh battle makes each case a new fight. Later snapshots of one fight keep the camera's
    // targets, so the yaw of the case before would otherwise carry over.
    battle() = BATTLE();
    ASSERT_TRUE(offer(snapshot(two_sides(c.dx, c.dy)), 1.0));
    FIGHT_POSE pose;
    ASSERT_TRUE(fight_camera(pose, 1.0, 0.016f));
    EXPECT_NEAR(pose.yaw, c.yaw, 1e-5f) << c.dx << "," << c.dy;
    EXPECT_FLOAT_EQ(pose.pitch, 0.56f);
    EXPECT_FLOAT_EQ(pose.fov, 30.0f);
  }
  // One side alone.
  battle() = BATTLE();
  // With no other side there is no line to follow, and the yaw falls back to pi/4 wherever the
  // allies stand.
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0) + "," + fighter("ally", 1, 9, 9)), 1.0));
  FIGHT_POSE pose;
  ASSERT_TRUE(fight_camera(pose, 1.0, 0.016f));
  EXPECT_NEAR(pose.yaw, pi / 4, 1e-6f);
}

TEST_F(FightCamera, StandsBackToSeeEveryFighter) {
  // The distances fit 7.75 + 0.95 * extent: 8 gives 15.35, and 30 gives 36.25, which is cut to 34.
  // The same line gives 11.55 at an extent of 4, so a spread of 2 squares or a single placed
  // fighter is framed as if it were 4.
  struct {
    std::string fighters;
    float distance;
  } cases[] = {
      {fighter("me", 1, 0, 0) + "," + fighter("f", 2, 2, 1), 11.55f},   // 3 by 2 squares
      {fighter("me", 1, 0, 0) + "," + fighter("f", 2, 8, 3), 15.35f},   // extent 8
      {fighter("me", 1, 0, 0) + "," + fighter("f", 2, 30, 4), 34.0f},   // 36.25, limited
      {fighter("me", 1, 0, 0) + "," + fighter("f", 2, 1000000000, 0), 34.0f},  // far beyond
      {fighter("me", 1, 0, 0) + ",{\"id\":\"far\",\"side\":2,\"alive\":true}", 11.55f},  // unplaced: not framed
  };
  for (const auto& c : cases) {
    battle() = BATTLE();
    ASSERT_TRUE(offer(snapshot(c.fighters), 1.0));
    FIGHT_POSE pose;
    // A dt of 0 still yields the full distance because a fight's first frame jumps to its targets
    // instead of easing.
    ASSERT_TRUE(fight_camera(pose, 1.0, 0.0f));
    EXPECT_NEAR(pose.distance, c.distance, 1e-4f) << c.fighters;
  }
}

TEST_F(FightCamera, TurnsAndZoomsWithinLimits) {
  ASSERT_TRUE(offer(snapshot(two_sides(4, -4)), 1.0));
  FIGHT_POSE pose;
  ASSERT_TRUE(fight_camera(pose, 1.0, 0.0f));
  // Both arguments are added to the targets, and the distance is held between 7 and 34. The limit
  // applies to the stored value, so the excess of -100 is forgotten and the next +3 counts from 7,
  // giving 10.
  turn_fight_camera(0.5f, 40.0f);
  EXPECT_FLOAT_EQ(battle().target_distance, 34.0f);
  EXPECT_NEAR(battle().target_yaw, pi / 4 + 0.5f, 1e-6f);
  turn_fight_camera(0, -100.0f);
  EXPECT_FLOAT_EQ(battle().target_distance, 7.0f);
  turn_fight_camera(0, 3.0f);
  EXPECT_FLOAT_EQ(battle().target_distance, 10.0f);
  // The player's turn holds through later snapshots of the fight.
  ASSERT_TRUE(offer(snapshot(two_sides(4, -4)), 2.0));
  // The frame after the new snapshot must not recompute the distance from the fighters either.
  ASSERT_TRUE(fight_camera(pose, 2.0, 0.0f));
  EXPECT_FLOAT_EQ(battle().target_distance, 10.0f);
}

TEST_F(FightCamera, EasesByTheFrameTime) {
  // My turn: the focus lies between me and the middle of everyone.
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0) + "," + fighter("f", 2, 4, 0) + "," +
                                 fighter("dead", 2, 1, 5, "\"alive\":false"),
                             "{\"id\":\"me\",\"my_turn\":true}"),
                    1.0));
  float fx = 0, fy = 0, fz = 0;
  // Squares count from their centres: mine is 0.5, the middle of the living is 2.5, so x is 1.5.
  // The dead fighter in row 5 is left out, or y would rise above 0.5.
  ASSERT_TRUE(fight_camera_focus(fx, fy, fz));
  EXPECT_FLOAT_EQ(fx, (0 + 2.5f + 0.5f) * 0.5f);
  EXPECT_FLOAT_EQ(fy, (0 + 0.5f + 0.5f) * 0.5f);
  EXPECT_FLOAT_EQ(fz, (0.0f + 1.0f) / 2 + 0.9f) << "mean ground height + 0.9";
  FIGHT_POSE first;
  ASSERT_TRUE(fight_camera(first, 1.0, 0.016f));
  EXPECT_FLOAT_EQ(first.x, fx) << "a new fight's camera jumps straight to its focus";

  turn_fight_camera(1.0f, 6.0f);
  FIGHT_POSE still;
  // The clock moves on by 0.1 here while dt is 0, which shows that easing follows dt alone.
  ASSERT_TRUE(fight_camera(still, 1.1, 0.0f));
  EXPECT_FLOAT_EQ(still.yaw, first.yaw) << "dt 0 moves nothing";
  EXPECT_FLOAT_EQ(still.distance, first.distance);

  // The foe's turn: the focus moves toward the foe.
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0) + "," + fighter("f", 2, 4, 0, "\"name\":\"Fen\""),
                             "{\"id\":\"me\",\"my_turn\":false}", "\"current\":\"f\""),
                    2.0));
  ASSERT_TRUE(fight_camera_focus(fx, fy, fz));
  EXPECT_FLOAT_EQ(fx, (4 + 2.5f + 0.5f) * 0.5f);
  FIGHT_POSE next;
  // Position and distance close a share k = 1 - exp(-5.6 * dt) of their gap, about 0.9963 for one
  // second: the distance goes from 11.55 to about 17.53 on its way to 17.55. The yaw must land
  // within 1e-5, which that share would miss by 0.0037.
  ASSERT_TRUE(fight_camera(next, 2.0, 1.0f));
  float k = 1 - std::exp(-5.6f);
  EXPECT_NEAR(next.yaw, first.yaw + 1.0f, 1e-5f) << "a long frame turns all the way";
  EXPECT_NEAR(next.distance, first.distance + 6.0f * k, 1e-4f) << "but moves only by k";
  EXPECT_NEAR(next.x, first.x + (fx - first.x) * k, 1e-4f);
  EXPECT_LT(next.x, fx);

  FIGHT_POSE small;
  // A tenth of a second closes about 43% of what is left, measured from the previous pose and not
  // from the first.
  ASSERT_TRUE(fight_camera(small, 2.1, 0.1f));
  float k2 = 1 - std::exp(-0.56f);
  EXPECT_NEAR(small.distance, next.distance + (first.distance + 6.0f - next.distance) * k2, 1e-4f);
}

TEST_F(FightCamera, StaysSixPointNineSecondsAfterTheEndByItsOwnClock) {
  ASSERT_TRUE(offer(snapshot(two_sides(3, 0)), 1.0));
  FIGHT_POSE pose;
  ASSERT_TRUE(fight_camera(pose, 1.0, 0.016f));
  ASSERT_TRUE(offer("{\"t\":\"battle_end\",\"winner\":1}", 100.0));
  struct {
    double now;
    bool active;
  } frames[] = {{100.0, true}, {106.9, true}, {107.0, false}, {106.5, true}};
  for (const auto& f : frames) {
    // This call must come first in the loop: the three checks below take no time of their own and
    // answer for the time last given here. The last row steps back from 107.0 to 106.5 and the
    // view returns, so expiry is worked out from the time and does not erase the fight.
    EXPECT_EQ(fight_camera(pose, f.now, 0.016f), f.active) << f.now;
    EXPECT_EQ(fight_view_active(), f.active) << f.now;
    EXPECT_EQ(me_on_square(), f.active) << f.now;
    EXPECT_EQ(fight_fighters().empty(), !f.active) << f.now;
  }
}

TEST_F(FightCamera, FightsWithoutSquaresOrAfterAResetNeverMoveIt) {
  FIGHT_POSE pose;
  EXPECT_FALSE(fight_camera(pose, 1.0, 0.016f)) << "no fight";
  // These fighters have no squares, so there is nothing to frame; camera_placed stays false until
  // a snapshot brings positions.
  ASSERT_TRUE(offer(snapshot("{\"id\":\"me\",\"alive\":true},{\"id\":\"f\",\"side\":2,\"alive\":true}"), 1.0));
  EXPECT_FALSE(fight_camera(pose, 1.0, 0.016f));
  EXPECT_FALSE(battle().camera_placed);
  ASSERT_TRUE(offer(snapshot(two_sides(3, 0)), 2.0));
  ASSERT_TRUE(fight_camera(pose, 2.0, 0.016f));
  reset_battle();
  EXPECT_FALSE(fight_camera(pose, 2.1, 0.016f));
  EXPECT_FALSE(battle().camera_placed);
}

}  // namespace
}  // namespace y3d::test
