#include "session/movement.h"

// Nothing is predicted yet: walking messages pass on unclaimed.
namespace y3d {

bool handle_position_message(const json::VALUE&) { return false; }
void reset_movement() {}
void set_move_input(bool, bool, float, float) {}
void step_movement(double) {}
bool movement_ready() { return false; }
bool own_position(float&, float&, float&) { return false; }
void reset_move_clock(double) {}
bool own_on_ground() { return false; }
bool own_in_air() { return false; }
int own_facing() { return 6; }

}  // namespace y3d
