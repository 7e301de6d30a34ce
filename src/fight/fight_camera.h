// The fight camera: while a fight on squares is shown in the 3D picture it
// frames the fight from a diagonal of the grid, stands back far enough to
// see every fighter and drifts toward the one acting. It is also the clock
// that decides how long a fight stays in view after its end.
#pragma once

namespace y3d {

// Focus in squares (0.5 = a square's centre) and world height; the caller
// looks at world (x, height, -y).
struct FIGHT_POSE {
  float x = 0, y = 0, height = 0;
  float yaw = 0;  // radians
  float pitch = 0.56f;
  float distance = 14;
  float fov = 30;  // degrees
};

// True when the pose is valid this frame; dt is the frame's seconds.
bool fight_camera(FIGHT_POSE& pose, double now, float dt);
// The player's turn and zoom; the distance stays within 7..34.
void turn_fight_camera(float yaw_step, float distance_step);
// While the fight view is active it takes the camera's orbit steps (the
// pitch is its own); false otherwise.
bool take_fight_orbit(float yaw_step, float pitch_step, float distance_step);
// Between the acting fighter and the middle of the living placed ones;
// false when none is placed and alive.
bool fight_camera_focus(float& x, float& y, float& z);

}  // namespace y3d
