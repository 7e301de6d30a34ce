// The entry doors' screens: terms, rebirth and password reset, and the
// character creator through draw_creator_door.
#pragma once
#include <cstdint>
#include <string>

#include "launcher/doors.h"

namespace y3d {

// The open door's screen, in place of the login form (or over the world
// for a rebirth in the world), declared after every window it stands over.
void draw_doors();
// Before the windows a door stands over are declared: the last frame's
// Escape is the door's, and they no longer see it.
void take_escape_for_door();
// Escape was pressed for the door (taken for it or not).
bool door_escape_pressed();

// "1,234,567": the gold a rebirth costs, grouped in threes.
std::string grouped_number(int64_t value);

// Queues a door's request for the line; when the line is not open the
// door's message line says so, since the world will never answer.
void send_from_door(DOOR_REQUEST request, std::string& message_line);

}  // namespace y3d
