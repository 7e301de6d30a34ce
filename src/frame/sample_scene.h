// Sample mode's small self-made world, the backdrop of the UI sample pages
// and of line mode.
#pragma once

namespace y3d {

// Builds the scene once and selects UI page 1.
void build_sample_scene();
// Poses the scene for time t and runs one frame.
void step_sample_scene(float t);

}  // namespace y3d
