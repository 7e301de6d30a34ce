/*
 * Runs the camera once per frame in two steps: a fight's first frame places it outright, and later
 * frames ease it toward target values kept in the shared BATTLE. Player input changes only those
 * targets, so a turn or zoom shows up through the easing in fight_camera. Both steps take the
 * point to look at from fight_camera_focus.
 */
#include "fight/fight_camera.h"

#include <cmath>

#include "fight/battle.h"

namespace y3d {
namespace {

constexpr double quarter_turn = M_PI / 2;

// Along the grid diagonal nearest the line from my side to the other side.
void frame_fight(BATTLE& b) {
  double count[2] = {0, 0}, sum_x[2] = {0, 0}, sum_y[2] = {0, 0};
  double low_x = 1e9, low_y = 1e9, high_x = -1e9, high_y = -1e9;
  for (const FIGHTER& f : b.fighters) {
    if (!f.placed) continue;
    int group = f.side == b.my_side ? 0 : 1;
    count[group] += 1;
    sum_x[group] += f.x;
    sum_y[group] += f.y;
    low_x = std::fmin(low_x, f.x);
    low_y = std::fmin(low_y, f.y);
    high_x = std::fmax(high_x, f.x);
    high_y = std::fmax(high_y, f.y);
  }
  double angle = 0;
  if (count[0] > 0 && count[1] > 0) {
    double dx = sum_x[1] / count[1] - sum_x[0] / count[0];
    double dy = sum_y[1] / count[1] - sum_y[0] / count[0];
    // Rows are negated because world depth runs against grid y. Taking off 45 degrees lets the
    // rounding pick a quarter turn, and adding it back lands on a diagonal: foes due east give
    // -45, which is -0.5 quarters, rounds to -1 and ends at -45 degrees.
    angle = std::atan2(-dy, dx) - M_PI / 4;
  }
  // std::round takes halves away from zero.
  double yaw = std::round(angle / quarter_turn) * quarter_turn + M_PI / 4;
  double extent = std::fmax(high_x - low_x, high_y - low_y);
  // An extent of 10 squares gives 15 * 0.95 + 3 = 17.25. With nobody placed the extent is hugely
  // negative and the inner minimum of 9 yields 11.55.
  double distance = std::fmin(std::fmax(std::fmax(extent + 5, 9.0) * 0.95 + 3, 7.0), 34.0);
  b.target_yaw = b.camera_yaw = (float)yaw;
  b.target_distance = b.camera_distance = (float)distance;
  float x = 0, y = 0, z = 0;
  if (fight_camera_focus(x, y, z)) {
    b.focus_x = x;
    b.focus_y = y;
    b.focus_z = z;
  }
  b.camera_placed = true;
}

}  // namespace

bool fight_camera(FIGHT_POSE& pose, double now, float dt) {
  BATTLE& b = battle();
  b.last_frame_time = now;
  if (!b.in_battle && now - b.ended_at >= 7.0) return false;
  if (!b.on_squares) return false;
  if (!b.camera_placed) frame_fight(b);

  // The exponential makes the easing independent of frame rate: at 60 frames a second k is about
  // 0.09.
  float k = 1.0f - std::exp(-5.6f * dt);
  float x = 0, y = 0, z = 0;
  if (fight_camera_focus(x, y, z)) {
    b.focus_x += (x - b.focus_x) * k;
    b.focus_y += (y - b.focus_y) * k;
    b.focus_z += (z - b.focus_z) * k;
  }
  // Yaw eases faster, capped at 1 so that a long frame cannot overshoot.
  b.camera_yaw += (b.target_yaw - b.camera_yaw) * std::fmin(2.5f * k, 1.0f);
  b.camera_distance += (b.target_distance - b.camera_distance) * k;

  pose.x = b.focus_x;
  pose.y = b.focus_y;
  pose.height = b.focus_z;
  pose.yaw = b.camera_yaw;
  pose.pitch = 0.56f;
  pose.distance = b.camera_distance;
  pose.fov = 30;
  return true;
}

void turn_fight_camera(float yaw_step, float distance_step) {
  BATTLE& b = battle();
  b.target_yaw += yaw_step;
  b.target_distance = std::fmin(std::fmax(b.target_distance + distance_step, 7.0f), 34.0f);
}

bool take_fight_orbit(float yaw_step, float, float distance_step) {
  if (!fight_view_active()) return false;
  turn_fight_camera(yaw_step, distance_step);
  return true;
}

bool fight_camera_focus(float& x, float& y, float& z) {
  const BATTLE& b = battle();
  const FIGHTER* actor = nullptr;
  if (b.my_turn) {
    for (const FIGHTER& f : b.fighters) {
      if (f.id != b.my_id) continue;
      if (f.placed) actor = &f;
      break;
    }
  }
  if (!actor) {
    for (const FIGHTER& f : b.fighters) {
      if (f.placed && f.alive && f.name == b.current_name) {
        actor = &f;
        break;
      }
    }
  }
  double sum_x = 0, sum_y = 0, sum_z = 0, count = 0;
  for (const FIGHTER& f : b.fighters) {
    if (!f.placed || !f.alive) continue;
    sum_x += f.x + 0.5;
    sum_y += f.y + 0.5;
    sum_z += fighter_ground_z(f);
    count += 1;
  }
  if (count == 0) return false;
  double mean_x = sum_x / count, mean_y = sum_y / count;
  z = (float)(sum_z / count + 0.9);
  if (actor) {
    // The 0.5 moves the actor to its square's centre: actor 2 and mean 6.5 give 4.5.
    mean_x = (actor->x + mean_x + 0.5) * 0.5;
    mean_y = (actor->y + mean_y + 0.5) * 0.5;
  }
  x = (float)mean_x;
  y = (float)mean_y;
  return true;
}

}  // namespace y3d
