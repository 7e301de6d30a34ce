// Positions of other players and creatures: each figure glides from where it
// was drawn to the newest position the world reported.
#pragma once

#include <string>

#include "base/json.h"

namespace y3d {

// "mobs_at" and "folk" into the two tables.
void read_mob_positions(const json::VALUE& message);
void read_folk_positions(const json::VALUE& message);
void clear_positions();

// In-out position in cells; returns whether the player walks, progress gets
// the glide's progress 0 .. 1.
bool folk_position(const std::string& name, float& x, float& y, float& h, float* progress);
// speed: the glide's seconds per cell (0 or less: 0.25).
void mob_position(int id, float& x, float& y, float& h, bool* walking, float speed);
bool mob_facing(int id, float& dx, float& dy);

// Entries in the tables, for tests.
size_t mob_entry_count();
size_t folk_entry_count();

}  // namespace y3d
