// The on-screen joystick and the gamepad's walk over the HUD's regions.
#pragma once
#include "ui/ui_frame.h"

namespace y3d {

// The walking vector of the on-screen pad, x right and y up, inside the
// unit circle; true when either is not 0.
bool joystick_vector(float& x, float& y);
// Reads the pointer on the pad and declares it with its eight direction
// badges turned by the view's yaw (radians).
void draw_joystick(float yaw);
// Runs the region button's walk and declares its highlight and hint card.
void draw_gamepad_focus();
// True while the walk is on and some element shows the focus.
bool gamepad_focus_active();
// Leaves the gamepad's focus walk; true when it was on.
bool leave_gamepad_focus();
// Starts editing the text entry id with its whole text selected, unless
// some field is being edited already; the walk ends.
void focus_text_entry(UI_ID id);

// What the last draw_joystick read (for tests and the HUD's own checks).
struct JOYSTICK_STATE {
  float vector[2];  // x right, y up
  float offset[2];  // knob from the centre in pad radii, x right, y down
  bool held;
  int lit;  // screen direction 0..7 (0 up, clockwise), -1 none
};
JOYSTICK_STATE joystick_state();
// The walk's current row (-1 none) and whether it is on.
int gamepad_walk_region();

}  // namespace y3d
