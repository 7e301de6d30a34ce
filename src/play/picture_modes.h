// The camera rules of the play screen's picture modes.
#pragma once

namespace y3d {

// 0 none, 1 3D, 2 the 2D view, 3 the isometric view.
int picture_mode();
void set_picture_mode(int mode);
// Figures' heights in the flat views, 1 in 3D.
float view_height_scale();
bool text_view_on();
void set_text_view(bool on);
bool voice_mode_on();
void set_voice_mode(bool on);
// The yaw eased toward the isometric view's quarter-turn.
float ease_view_turn(float yaw, float time_step);
// Sets the camera for the picture mode from the session's orbit.
void place_view_camera(float x, float height, float z, float yaw, float pitch, float distance, float fov);
// True when the 2D or isometric view took the camera input.
bool zoom_and_turn_view(float yaw_step, float pitch_step, float distance_step);
// How far beyond the camera the fog begins to count.
float view_fog_margin(float distance);

}  // namespace y3d
