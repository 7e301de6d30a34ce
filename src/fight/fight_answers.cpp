/*
 * Turns the choice of a fighter into a command, read from the menu's mode and its selected entry.
 * A fighter of another side is first previewed: the command is stored in the battle record, the
 * world is asked for its odds and the menu goes to mode 7. A choice made in that mode sends the
 * stored command. Items, in mode 5, skip the preview.
 */
#include "fight/fight_answers.h"

#include <vector>

#include "base/outbox.h"
#include "fight/fight_menu.h"
#include "fight/fight_stage.h"

namespace y3d {
namespace {

// The index is checked against the list each time, since a new snapshot may have shortened it.
bool skill_meant(const BATTLE& b) {
  return b.menu_mode == 3 && b.selected_skill >= 0 && (size_t)b.selected_skill < b.skills.size();
}

}  // namespace

std::string fight_command(const FIGHTER& fighter) {
  const BATTLE& b = battle();
  if (b.menu_mode == 3 && b.selected_skill >= 0) {
    if ((size_t)b.selected_skill < b.skills.size())
      return "skill " + b.skills[(size_t)b.selected_skill].name + " " + fighter.id;
    return "attack " + fighter.id;
  }
  if (b.menu_mode == 5 && b.selected_skill >= 0 && (size_t)b.selected_skill < b.items.size()) {
    const std::string& item = b.items[(size_t)b.selected_skill].name;
    return fighter.id == b.my_id ? "use " + item : "use " + item + " on " + fighter.id;
  }
  return "attack " + fighter.id;
}

void request_preview(const FIGHTER& fighter) {
  BATTLE& b = battle();
  const bool skill = skill_meant(b);
  // Built while menu_mode still holds the mode the player chose in; after the switch to 7 below,
  // fight_command would answer with a plain attack.
  b.preview_command = fight_command(fighter);
  b.preview_act = skill ? b.skills[(size_t)b.selected_skill].id : "attack";
  b.preview_name = skill ? b.skills[(size_t)b.selected_skill].name : "Attack";
  set_preview_return_mode(b.menu_mode);
  b.preview_target = fighter.id;
  // Emptied so that odds for an earlier target are not shown for this one while the reply is
  // awaited.
  b.preview = PREVIEW();
  std::string text = "{\"t\":\"preview\",\"act\":\"";
  json_escape_into(text, b.preview_act);
  text += "\",\"target\":\"";
  json_escape_into(text, b.preview_target);
  text += "\"}";
  send_text(text.c_str());
  b.menu_mode = 7;
  if (fighter.placed) set_stage_path({SQUARE{fighter.x, fighter.y}});
}

void command_bookkeeping(double now) {
  BATTLE& b = battle();
  b.command_sent_at = now;
  b.menu_mode = 0;
  b.selected_skill = -1;
}

void choose_fighter(const FIGHTER& fighter, double now) {
  BATTLE& b = battle();
  b.fighter_clicked = true;
  std::string answer;
  if (b.menu_mode == 7) {
    answer = b.preview_command;
  } else if (b.menu_mode != 5 && fighter.side != b.my_side) {
    request_preview(fighter);
    return;
  } else {
    answer = fight_command(fighter);
  }
  send_command(answer.c_str());
  command_bookkeeping(now);
}

void show_target_squares() {
  const BATTLE& b = battle();
  std::vector<SQUARE> squares;
  for (const FIGHTER& f : b.fighters)
    if (f.placed && f.side != b.my_side && valid_target(f)) squares.push_back(SQUARE{f.x, f.y});
  if (!squares.empty()) set_stage_path(squares);
}

}  // namespace y3d
