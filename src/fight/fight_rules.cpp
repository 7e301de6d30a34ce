/*
 * Decides who may be chosen and when orders are taken, reading battle() and a small menu state of
 * its own. fighter_clickable joins valid_target with the time gate of fight_input_open, and
 * copy_move_squares asks the same gate. Both use last_frame_time, which fight_screen must set
 * before they are asked in a frame.
 */
#include "fight/fight_rules.h"

namespace y3d {
namespace {

struct MENU_STATE {
  bool bar_shown = false;
  std::string aimed_object;
  int32_t return_mode = 0;
  int32_t style = 0;
};

// Made on first use and never destroyed, so the references handed out from it stay valid until the
// program ends.
MENU_STATE& menu() {
  static MENU_STATE* m = new MENU_STATE();
  return *m;
}

const FIGHTER* mine() {
  const BATTLE& b = battle();
  for (const FIGHTER& f : b.fighters)
    if (f.id == b.my_id) return &f;
  return nullptr;
}

}  // namespace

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
      // -1 means no skill is selected. The sign is tested before the cast, and both tests come
      // before the list is indexed.
      if (b.selected_skill < 0 || (size_t)b.selected_skill >= b.skills.size()) return false;
      const SKILL& skill = b.skills[(size_t)b.selected_skill];
      // An ally skill takes any living fighter of my side, myself included, with no test of reach.
      if (skill.target == "ally") return !foe;
      return foe && (skill.melee ? fighter.reach_near : fighter.reach_shot);
    }
    case 5:
      return !foe;
    default:
      return false;
  }
}

bool fighter_clickable(const FIGHTER& fighter) {
  const BATTLE& b = battle();
  // Mode 0 is shut out here although valid_target accepts foes within reach in it.
  return b.in_battle && b.menu_mode != 0 && valid_target(fighter) && fight_input_open(b.last_frame_time);
}

int32_t fight_my_side() { return battle().my_side; }
const std::string& my_fighter_id() { return battle().my_id; }
const std::string& current_fighter_id() { return battle().current_id; }

void set_fight_bar_shown(bool shown) {
  if (shown != menu().bar_shown) battle().fighter_clicked = false;
  menu().bar_shown = shown;
}

bool fight_bar_shown() { return menu().bar_shown; }

bool thinking_key(std::string& cmd, std::string& skill, std::string& key) {
  const BATTLE& b = battle();
  if (!b.in_battle || b.my_turn || b.thinking_cmd.empty()) return false;
  cmd = b.thinking_cmd;
  skill = b.thinking_skill;
  // For fighter g1 in round 3 with attack and no skill this gives g1:3:attack: and the round keeps
  // the same choice distinct later on.
  key = b.current_id + ":" + std::to_string(b.round) + ":" + cmd + ":" + skill;
  return true;
}

void copy_move_squares(std::vector<SQUARE>& out) {
  // Cleared before the tests, so each early return leaves the caller an empty list and no squares
  // from an earlier call.
  out.clear();
  const BATTLE& b = battle();
  if (!b.in_battle || !b.my_turn || b.menu_mode != 6 || !fight_input_open(b.last_frame_time)) return;
  const FIGHTER* own = mine();
  if (!own || !own->placed) return;
  for (const SQUARE& s : b.reach_squares)
    if (s.x != own->x || s.y != own->y) out.push_back(s);
}

void set_preview_return_mode(int32_t mode) { menu().return_mode = mode; }
int32_t preview_return_mode() { return menu().return_mode; }
const std::string& aimed_object_id() { return menu().aimed_object; }
void aim_at_object(const std::string& id) { menu().aimed_object = id; }
int32_t menu_style() { return menu().style; }
void set_menu_style(int32_t style) { menu().style = style; }

bool fight_input_open(double now) {
  const BATTLE& b = battle();
  // All three must hold: with a fight begun at 100 and a command sent at 110, orders open at 113,
  // or later if effects still play.
  return now - b.fight_started_at >= 3.8 && !(now < b.effects_until) && now - b.command_sent_at >= 3;
}

}  // namespace y3d
