// The world store's props and the generated decor, placed each frame as
// sprites, lamp-post shapes, shadows and lights.
#pragma once
#include <cstdint>

namespace y3d {

// Once a frame in the world, around the focus.
void place_zone_props(int32_t centre_height, bool inside, float focus_x, float focus_y, float yaw, double now);
// Session end (pictures kept) or a new land file (pictures forgotten).
void reset_zone_props(bool forget_pictures);

}  // namespace y3d
