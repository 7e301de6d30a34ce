// Movement prediction: the player's own walking simulated on the walk grid,
// the inputs sent in "move" messages and corrected by the world's "me".
#pragma once

#include <string>

#include "base/json.h"

namespace y3d {

struct WALKER_BODY;

// True when it took a walking message ("rooms", "me", "mobs_at"; "folk" is
// read but left for the world store too).
bool handle_position_message(const json::VALUE& message);
void reset_movement();

// The walking input, already turned by the view's yaw.
void set_move_input(bool run, bool jump, float x, float y);
void step_movement(double now);
void flush_moves();
// "rooms": builds or updates the walk grid of the zone.
void apply_walk_rooms(const json::VALUE& message);
void apply_move_reply(const json::VALUE& message);
// True when a walk grid, a body and an applied reply exist.
bool movement_ready();
// The visible position; false without a body.
bool own_position(float& x, float& y, float& z);
void reset_move_clock(double now);
bool own_on_ground();
bool own_in_air();
// Whether the visible position changed in the last 0.12 s; age gets how long ago.
bool own_moved_recently(double* age);
int own_facing();

// For tests and the other figures: the movement clock, the walk grid index
// (-1 none), the inputs not yet acknowledged and the current body.
double movement_clock();
int movement_grid();
int pending_move_count();
bool own_body(WALKER_BODY& body);

}  // namespace y3d
