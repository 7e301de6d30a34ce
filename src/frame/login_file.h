// login.txt: the world address and the character name of the last entry
// into the world, and the start-up steps of game mode that use it.
#pragma once
#include <string>

namespace y3d {

// The address line and name line of a login.txt text; false (both empty)
// when the text holds no line feed.
bool parse_login_text(const std::string& text, std::string& address, std::string& name);
// Hands the session its world, name and saved password, and logs in at once
// for "--login=name:password". Answers whether such a login was given.
bool start_game_login(const std::string& joined);
// On entry into the world: writes login.txt and stores a password the
// session handed out for saving.
void save_login_on_entry();

}  // namespace y3d
