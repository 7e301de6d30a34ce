// The entry doors' screens: terms, rebirth and password reset.
#pragma once

namespace y3d {

// The open door's screen, in place of the login form (or over the world
// for a rebirth in the world).
void draw_doors();

}  // namespace y3d
