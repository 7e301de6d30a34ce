// The player's ten quick slots, kept in the setting "skill_bar": the HUD's
// skill bar at the foot of the picture, the text view's ability bar, and
// the chooser that fills a slot with a known ability.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "play/hud_model.h"

namespace y3d {

using SKILL_BAR = std::array<std::string, 10>;

// The owner's slots; ten free ones when the stored bar is someone else's.
SKILL_BAR load_skill_bar(const std::string& owner);
// False, with the stored bar unchanged, when a slot holds "|" or the
// settings store refuses the text.
bool save_skill_bar(const std::string& owner, const SKILL_BAR& slots);
// The current player's bar; ten free slots without a player name.
SKILL_BAR skill_bar_slots();
// Stores the first ten texts (padded with free slots) as the current
// player's bar; false when there is no player name or it was refused.
bool set_skill_bar_slots(const std::vector<std::string>& slots);
void use_skill_slot(const std::string& text, bool in_fight);

// in_fight: the slots send fight commands.
void draw_skill_bar(bool in_fight);
// A slot's bound key: uses slot 0..9 as the skill bar drawn in the last
// frame would; false when no bar was drawn then.
bool use_skill_slot_key(int slot);
// Whether the HUD's skill bar is declared in this frame.
bool skill_bar_declared();
void draw_ability_bar();
void draw_skill_chooser(SKILL_BAR& slots, const std::string& owner, float side);
void draw_ability_icon(const ABILITY& ability);
// Up to three initials, each a whole character.
std::string ability_initials(const std::string& text);
// The slot the chooser is open for; -1 when closed.
int skill_chooser_slot();

}  // namespace y3d
