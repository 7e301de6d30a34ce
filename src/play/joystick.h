// The on-screen joystick.
#pragma once

namespace y3d {

// Fills x and y (-1 to 1); true when either is not 0.
bool joystick_vector(float& x, float& y);

}  // namespace y3d
