// The session: which world, which character, and how far the login got.
#pragma once
#include <string>

namespace y3d {

// SESSION_STATE as a plain int; 3 is "in the world".
void set_world(const char* address, const char* name);
void enter_world(const char* name, const char* password);
void set_save_password_mode(int mode);
void set_password(const char* text);
std::string take_password_to_save();
int session_state();
const std::string& world_address();
const std::string& character_name();

}  // namespace y3d
