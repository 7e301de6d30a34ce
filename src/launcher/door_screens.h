// The entry doors' screens: terms, rebirth and password reset, and the
// character creator through draw_creator_door.
#pragma once
#include <cstdint>
#include <string>

#include "launcher/doors.h"

namespace y3d {

// The open door's screen, in place of the login form (or over the world
// for a rebirth in the world).
void draw_doors();

// "1,234,567": the gold a rebirth costs, grouped in threes.
std::string grouped_number(int64_t value);

// Queues a door's request for the line; when the line is not open the
// door's message line says so, since the world will never answer.
void send_from_door(DOOR_REQUEST request, std::string& message_line);

}  // namespace y3d
