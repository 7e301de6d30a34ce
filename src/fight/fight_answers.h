// Answers to my turn: the command that chooses a fighter under the menu's
// mode, the world's odds asked before an act on another side, and the
// squares of the fighters that may be chosen. Main thread only.
#pragma once
#include <string>

#include "fight/battle.h"

namespace y3d {

// "skill NAME ID", "use ITEM [on ID]" or "attack ID"; changes nothing.
std::string fight_command(const FIGHTER& fighter);
// Remembers the planned act, asks the world for its odds and shows them (mode 7).
void request_preview(const FIGHTER& fighter);
// A fighter chosen from a zone, a tag or a target list: an act on another
// side is previewed first, anything else is sent at once.
void choose_fighter(const FIGHTER& fighter, double now);
// Brings the squares of the foes that may be chosen into view.
void show_target_squares();
// After every command of the fight screen and its menus.
void command_bookkeeping(double now);

}  // namespace y3d
