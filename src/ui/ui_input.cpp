#include "ui/ui_input.h"

// The UI has no elements yet: input has nothing to reach, no text field is
// edited and nothing is hit.
namespace y3d {

void ui_push_pointer(bool, float, float) {}
void ui_push_button_down(bool, float, float) {}
void ui_push_button_up(bool, float, float) {}
void ui_push_leave() {}
void ui_push_wheel(float) {}
void ui_push_key(int) {}
void ui_push_char(uint32_t) {}
void ui_push_gamepad(uint32_t, float, float, float) {}
bool ui_editing_any() { return false; }
bool ui_hit_at(float, float) { return false; }

}  // namespace y3d
