// The camera rules of the play screen's picture modes.
#pragma once

namespace y3d {

// True when the 2D or isometric view took the camera input.
bool zoom_and_turn_view(float yaw_step, float pitch_step, float distance_step);
// How far beyond the camera the fog begins to count.
float view_fog_margin(float distance);

}  // namespace y3d
