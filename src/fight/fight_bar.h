// The text-first fight bar inside the text pane, and what it hands the chat
// line: every answer goes there as an event, typed in before it leaves.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fight/battle.h"

namespace y3d {

// now: the frame time in seconds.
void fight_bar(double now);
// True in a battle while a list is open or the bar aims.
bool fight_bar_busy();
// The squares grid for display only, while a fight on squares is on.
void show_fight_squares();

// ---- Events to the chat line ----
// kind 0 type and send, 1 type, 2 take back, 3 echo.
void post_fight_bar_event(int32_t kind, const std::string& text);
// The oldest event; false (outputs untouched) when none waits.
bool pop_fight_bar_event(int32_t& kind, std::string& text);

// ---- Aiming ----
// An action waiting for the player to name its target.
struct FIGHT_AIM {
  bool aiming = false;
  bool at_foe = true;   // the target is of another side
  std::string command;  // "attack", "skill NAME" or "use NAME"
  std::string label;    // how the prompt names the action
};
const FIGHT_AIM& fight_aim();
// Closes any list, ends the aim and has the chat line type and send text.
void send_from_fight_bar(const std::string& text);
// Types the command and its join word and waits for a fighter.
void begin_fight_aim(bool at_foe, const std::string& command, const std::string& label);
// Takes back what begin_fight_aim typed, then ends the aim.
void cancel_fight_aim();
// Sends the aimed command at the fighter; nothing when not aiming.
void aim_at_fighter(const FIGHTER& fighter);
// Ends any aiming; the chat line calls it after every submit.
void clear_fight_aim();
// The answer to a skill chosen in the bar: sent at once, or aimed.
void use_skill_from_bar(const SKILL& skill);

// ---- Whom a command can name ----
// Living fighters of my side (friends) or of the others, in fight order.
std::vector<const FIGHTER*> fight_targets(bool friends);
// The near, whole parts of living foes.
std::vector<std::pair<const FIGHTER*, const FIGHTER_PART*>> part_targets();
// The word a command names the fighter by: its name when no other living
// fighter of its side shares it (lower case for a creature), else its
// place among them.
std::string fighter_reference(const FIGHTER& fighter);
// A typed fight command with its target named the way the world knows it.
std::string resolve_typed_command(const std::string& text);

}  // namespace y3d
