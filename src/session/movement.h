// Movement prediction and the positions of others, as the tick reaches them.
#pragma once

#include "frame/json.h"

namespace y3d {

// True when it took a walking message ("rooms", "me", "mobs_at", "folk").
bool handle_position_message(const json::VALUE& message);
void reset_movement();

}  // namespace y3d
