// The session's one step per frame: login, the received messages through
// the program's tables, the end of a lost line, then the tick's steps. The
// session's own handlers and steps are below, for the program to place
// among the other areas' in its tables.
#pragma once
#include "base/json.h"

namespace y3d {

// now: seconds since the main loop began.
void session_tick(float now);

// A "villager_chat" message sets the setting of that name.
void note_villager_chat(const json::VALUE& message);
// A rebirth offer makes the tick ask for the creator information again.
void ask_creator_info_again(const json::VALUE& message);
// A "stats" message with "people" renames the player's people.
void note_people_name(const json::VALUE& message);

// In the world: changed key bindings and the villager-chat setting go to
// the world.
void send_changed_settings(double now);
// Walking: movement prediction, or walk commands without a walk grid.
void walk_player(double now);
// The focus and the camera's follow point.
void follow_player(double now);
// The zone props, or none under the fight camera.
void place_props(double now);

}  // namespace y3d
