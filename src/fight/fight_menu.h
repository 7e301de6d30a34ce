// The fight menu that answers my turn, mode by mode, and the facing
// compass. Main thread only, inside the UI frame.
#pragma once
#include "fight/battle.h"
#include "fight/fight_rules.h"
#include "ui/ui_frame.h"

namespace y3d {

// Opens the panel a menu page is drawn in, beside my fighter when it is
// on screen, else docked at the right edge; sets menu_style.
void open_fight_menu(const char* title);
// A control of the open menu: a choice cell on a card, a button and its
// note in the panel. True when pressed and not disabled. With a reason, a
// disabled control stays reachable by keys and readers, who hear the note
// and why it cannot be used.
bool menu_control(UI_ID id, const char* label, const char* note, bool emphasis, bool disabled,
                  const char* reason = nullptr);
void close_fight_menu();

void fight_menu(double now);
void skills_menu(double now);
void items_menu(double now);
void move_menu(double now);
void target_menu(double now);
void object_strike_menu(double now);
// The compass ring around a fighter on the stage; nothing without one.
void choose_facing(const FIGHTER& fighter, bool display_only, float alpha, double now);

}  // namespace y3d
