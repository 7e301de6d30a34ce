// The fight menu's rules: which fighter may be chosen in which mode.
#pragma once
#include "fight/battle.h"

namespace y3d {

// Whether the fighter may be chosen now in the fight menu's mode.
bool valid_target(const FIGHTER& fighter);

}  // namespace y3d
