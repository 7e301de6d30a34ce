// Keys and gamepad buttons as the settings window and the play screen take
// them.
#pragma once
#include <string>

namespace y3d {

// A fresh key press; true when the key capture or the play screen took it.
bool handle_bound_key(const char* name);
// A physical pad slot newly pressed; true when it was taken.
bool handle_pad_button(int slot);
// The key name bound to an action.
std::string key_for_action(const char* action);
// The logical button assigned to a physical slot, -1 when none.
int logical_pad_button(int slot);

}  // namespace y3d
