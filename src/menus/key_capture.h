// Keys and gamepad buttons as the settings window and the play screen take
// them, and the settings window's Keys and Controller tabs that rebind them
// by capture: a row is clicked and the next key or button pressed is taken.
#pragma once
#include <string>

namespace y3d {

// A fresh key press; true when the key capture, the target panel or a play
// action bound to it took it.
bool handle_bound_key(const char* name);
// A physical pad slot newly pressed; true when it was taken.
bool handle_pad_button(int slot);
// The key name bound to an action.
std::string key_for_action(const char* action);
// The logical button assigned to a physical slot, -1 when none.
int logical_pad_button(int slot);

// The settings window's Keys and Controller tabs.
void draw_keys_tab();
void draw_controller_tab();
// Ends a pending key or button capture.
void cancel_captures();
bool capture_pending();

}  // namespace y3d
