// The HUD's copy of what the world says about the player's surroundings.
#pragma once

#include "base/json.h"

namespace y3d {

// Sees every dispatched world message, fourth in line.
int hud_read_message(const json::VALUE& message);

}  // namespace y3d
