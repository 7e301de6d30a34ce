// The fight menu's rules and state: who may be chosen in which mode, when
// the screen takes orders, and the small accessors the fight bar, the
// stage and the play screen read. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fight/battle.h"

namespace y3d {

// Whether the fighter may be chosen now in the fight menu's mode.
bool valid_target(const FIGHTER& fighter);
// In a battle with a menu open, a valid target and the input gate open.
bool fighter_clickable(const FIGHTER& fighter);
int32_t fight_my_side();
const std::string& my_fighter_id();
const std::string& current_fighter_id();
// Whether the text-first fight bar is shown this frame; a change forgets
// a click on my own fighter.
void set_fight_bar_shown(bool shown);
bool fight_bar_shown();
// The foe's choice being made and its key; false unless a foe thinks.
bool thinking_key(std::string& cmd, std::string& skill, std::string& key);
// The squares I may stride to while the move menu is open.
void copy_move_squares(std::vector<SQUARE>& out);

// The mode the preview panel goes back to.
void set_preview_return_mode(int32_t mode);
int32_t preview_return_mode();
const std::string& aimed_object_id();
void aim_at_object(const std::string& id);
// 1: the open menu is a card beside my fighter or an object; 0: the panel.
int32_t menu_style();
void set_menu_style(int32_t style);
// Whether the screen takes orders at now: 3.8 s after the fight began,
// after the playing effects, and 3 s after my last command.
bool fight_input_open(double now);

}  // namespace y3d
