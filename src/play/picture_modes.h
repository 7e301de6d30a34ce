// How the world is shown: the picture mode, the text view and voice, kept
// in four settings under one rule that never leaves the screen empty, and
// the camera rules of the two flat views (2D and isometric).
#pragma once

namespace y3d {

// 0 none, 1 3D, 2 the 2D view, 3 the isometric view.
int picture_mode();
// index 0..3 stores "none", "3d", "retro" or "hd".
void set_picture_mode(int index);
bool text_view_on();
void set_text_view(bool on);
bool voice_mode_on();
// On asks the world for its speech; off stops what is spoken.
void set_voice_mode(bool on);
bool voice_full_on();
// On also turns voice mode on.
void set_voice_full(bool on);
// With no picture, no text view and no full-screen voice, the text view
// comes on.
void keep_screen_filled();

// The yaw eased toward the isometric view's quarter-turn; time_step 0..0.1 s.
float ease_view_turn(float yaw, float time_step);
// True when the 2D or isometric view took the camera input (a drag turns
// the isometric land a quarter at a time, the wheel zooms).
bool zoom_and_turn_view(float turn, float pitch_change, float zoom_step);
// Sets the camera for the picture mode from the session's orbit.
void place_view_camera(float x, float height, float z, float yaw, float pitch, float distance, float fov);
// How far beyond the camera the fog begins to count.
float view_fog_margin(float distance);
// Figure heights are multiplied by it: tall enough to read in a flat view.
float view_height_scale();

// The isometric view's quarter-turn state, for tests.
struct VIEW_TURN {
  int quarter = 0;  // 0..3
  float drag = 0;   // sideways drag gathered toward the next quarter
};
VIEW_TURN& view_turn();

}  // namespace y3d
