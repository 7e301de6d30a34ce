// The play screen: the login form, then everything drawn over the world.
#pragma once

namespace y3d {

// Declares the whole play screen for this frame.
void play_screen();
// True while the gamepad focus mode is on and an element holds the focus.
bool gamepad_focus_active();

}  // namespace y3d
