// The character creator: choose a people, shape the look, give a name, a
// password and maybe an email, agree to the terms, and register with the
// world. Nothing in the login form opens it; open_creator_door does.
#pragma once

namespace y3d {

// The creator's window, declared each frame while its door is open.
void draw_creator_door();

}  // namespace y3d
