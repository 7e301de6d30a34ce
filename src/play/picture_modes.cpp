#include "play/picture_modes.h"

// Only the 3D view exists yet: the camera input is the session's own.
namespace y3d {

bool zoom_and_turn_view(float, float, float) { return false; }
float view_fog_margin(float distance) { return distance; }

}  // namespace y3d
