// What the rest of the program asks of the fights: the battle model's
// message handler, its flags and fighters, the fight camera and squares.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"

namespace y3d {

struct FIGHTER {
  std::string name;
  std::string kind;  // a creature's picture key
  bool creature = false, alive = false, placed = false;
  int32_t x = 0, y = 0;
  int32_t facing = 0;
  int32_t size = 1;
};

struct FIGHT_CAMERA {
  float x = 0, y = 0, height = 0;
  float yaw = 0, pitch = 0.56f, distance = 14, fov = 30;
};

// True when the battle model took the message.
bool on_battle_message(const json::VALUE& message, double now);
bool fight_view_active();
bool in_battle();
const std::vector<FIGHTER>& fight_fighters();
bool in_fight_by_name(const char* name);
bool me_on_square();
float fighter_ground_z(const FIGHTER& fighter);
void turn_fight_camera(float yaw_step, float distance_step);
bool my_turn();
// True while the fight camera is in force, with camera filled.
bool fight_camera(FIGHT_CAMERA& camera, double now, float time_step);
// The fight box in cells and the height its top is cut at.
void fight_area_bounds(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, float& top);
void mark_fight_squares(double now);
void reset_battle();
void forget_stage_textures();

}  // namespace y3d
