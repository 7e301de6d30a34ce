// Movement prediction and the positions of others, as the tick reaches them.
#pragma once

#include "frame/json.h"

namespace y3d {

// True when it took a walking message ("rooms", "me", "mobs_at", "folk").
bool handle_position_message(const json::VALUE& message);
void reset_movement();

// The walking input, already turned by the view's yaw.
void set_move_input(bool run, bool jump, float x, float y);
void step_movement(double now);
// True when a walk grid, a body and an applied reply exist.
bool movement_ready();
// The visible position; false without a body.
bool own_position(float& x, float& y, float& z);
void reset_move_clock(double now);
bool own_on_ground();
bool own_in_air();
int own_facing();

}  // namespace y3d
