// The glowing golden ring under the chosen target.
#pragma once

namespace y3d {

// A custom leaf's drawing: rect is x, y, w, h in pixels; user points to
// one float, the ring's alpha.
void draw_target_ring(const float* rect, void* user);

}  // namespace y3d
