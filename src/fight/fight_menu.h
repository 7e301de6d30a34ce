// The fight menu's rules: which fighter may be chosen in which mode.
#pragma once
#include "fight/battle.h"

namespace y3d {

// Whether the fighter may be chosen now in the fight menu's mode.
bool valid_target(const FIGHTER& fighter);
// Whether the text-first fight bar is shown this frame.
void set_fight_bar_shown(bool shown);

}  // namespace y3d
