// The entry doors' screens: terms, rebirth and password reset, and the
// character creator through draw_creator_door.
#pragma once
#include <cstdint>
#include <string>

namespace y3d {

// The open door's screen, in place of the login form (or over the world
// for a rebirth in the world).
void draw_doors();

// "1,234,567": the gold a rebirth costs, grouped in threes.
std::string grouped_number(int64_t value);

// Queues a door's message for the line; when the line is not open the
// door's message line says so, since the world will never answer.
void send_from_door(const std::string& message, std::string& message_line);

}  // namespace y3d
