// The layout of the material picture, shared word for word with the world
// pass's ground rules (render/shaders/ground_data.glsl).
#pragma once

namespace y3d {
#include "render/shaders/ground_data.glsl"
}  // namespace y3d
