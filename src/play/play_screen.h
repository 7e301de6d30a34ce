// The play screen: the login form before entering the world, then every
// piece drawn over the world, in one fixed order that is their stacking
// order; it carries out the UI actions and door requests other screens post.
#pragma once
#include <string>

namespace y3d {

// Declares the whole play screen for this frame.
void play_screen();
// Whether an entry door shows in place of the login form, or of the world's
// screen for a rebirth offered there; the door itself (draw_doors) comes
// after every window, over them.
bool play_screen_door();
// Carries out one UI action text; one that matches no action is dropped.
void run_ui_action(const std::string& action);

}  // namespace y3d
