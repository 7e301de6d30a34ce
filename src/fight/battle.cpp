#include "fight/battle.h"

// No battle is modelled yet: no message is taken and no fight is ever on.
namespace y3d {

bool on_battle_message(const json::VALUE&, double) { return false; }
bool fight_view_active() { return false; }
bool in_battle() { return false; }

const std::vector<FIGHTER>& fight_fighters() {
  static const std::vector<FIGHTER>* none = new std::vector<FIGHTER>();
  return *none;
}

bool in_fight_by_name(const char*) { return false; }
bool me_on_square() { return false; }
float fighter_ground_z(const FIGHTER&) { return 0; }
void turn_fight_camera(float, float) {}
bool my_turn() { return false; }
bool fight_camera(FIGHT_CAMERA&, double, float) { return false; }

void fight_area_bounds(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, float& top) {
  x0 = y0 = x1 = y1 = 0;
  top = 0;
}
void mark_fight_squares(double) {}
void reset_battle() {}
void forget_stage_textures() {}

}  // namespace y3d
