#include "fight/fight_menu.h"

namespace y3d {

bool valid_target(const FIGHTER& fighter) {
  const BATTLE& b = battle();
  if (!fighter.alive || !b.my_turn || b.choosing_facing) return false;
  bool foe = fighter.side != b.my_side;
  switch (b.menu_mode) {
    case 7:
      return fighter.id == b.preview_target;
    case 0:
    case 1:
      return foe && fighter.reach_hit;
    case 3: {
      if (b.selected_skill < 0 || (size_t)b.selected_skill >= b.skills.size()) return false;
      const SKILL& skill = b.skills[(size_t)b.selected_skill];
      if (skill.target == "ally") return !foe;
      return foe && (skill.melee ? fighter.reach_near : fighter.reach_shot);
    }
    case 5:
      return !foe;
    default:
      return false;
  }
}

// The fight menu does not yet place itself by the fight bar.
void set_fight_bar_shown(bool) {}

}  // namespace y3d
