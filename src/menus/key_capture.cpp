#include "menus/key_capture.h"

#include "base/bindings.h"

namespace y3d {

// Neither the settings window's capture nor the play screen's keys exist
// yet, so nothing takes a key or a button.
bool handle_bound_key(const char*) { return false; }
bool handle_pad_button(int) { return false; }

std::string key_for_action(const char* action) { return key_of_action(action); }
int logical_pad_button(int slot) { return pad_button_reverse(slot); }

}  // namespace y3d
