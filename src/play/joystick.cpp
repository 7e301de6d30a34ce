#include "play/joystick.h"

// No joystick is drawn yet, so it is never pushed; the gamepad walks no
// regions.
namespace y3d {

bool joystick_vector(float& x, float& y) {
  x = y = 0;
  return false;
}

void draw_joystick(float) {}
void draw_gamepad_focus() {}
bool leave_gamepad_focus() { return false; }
void focus_text_entry(UI_ID) {}

}  // namespace y3d
