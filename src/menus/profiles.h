// The profile window, as far as the session and the play screen reach it.
#pragma once
#include <string>

#include "base/json.h"

namespace y3d {

// The world address the profile pictures are fetched from.
void set_profile_world(const char* address);
// Asks the world for the profile of name; an empty name is one's own.
void open_profile(const std::string& name);
bool profile_is_open();
// A "profile" message from the world; no profile window is shown yet.
void read_profile(const json::VALUE& message);

}  // namespace y3d
