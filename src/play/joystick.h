// The on-screen joystick and the gamepad's walk over the HUD's regions.
#pragma once
#include "ui/ui_frame.h"

namespace y3d {

// Fills x and y (-1 to 1); true when either is not 0.
bool joystick_vector(float& x, float& y);
void draw_joystick(float yaw);
void draw_gamepad_focus();
// Leaves the gamepad's focus walk; true when it was on.
bool leave_gamepad_focus();
// Gives the keyboard focus to the text entry id.
void focus_text_entry(UI_ID id);

}  // namespace y3d
