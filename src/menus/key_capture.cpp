#include "menus/key_capture.h"

#include "base/bindings.h"
#include "play/target_panel.h"

namespace y3d {

// The settings window's capture does not exist yet: keys and buttons go
// straight to the target panel.
bool handle_bound_key(const char* name) { return target_keys(name); }
bool handle_pad_button(int slot) { return target_gamepad_button(slot); }

std::string key_for_action(const char* action) { return key_of_action(action); }
int logical_pad_button(int slot) { return pad_button_reverse(slot); }

}  // namespace y3d
