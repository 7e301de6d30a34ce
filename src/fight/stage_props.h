// The fight's objects on the stage (rocks, stones, trees and bushes painted
// pixel by pixel and kept as pictures) and the sprite, ring, bar and glow
// drawing the figures share. Main thread only.
#pragma once
#include <string>

namespace y3d {

// Forgets the prop rectangles of the last stage frame.
void clear_stage_prop_rects();
// The device rectangle (x, y, width, height) of the first prop drawn this
// frame with the object id; false when none.
bool stage_prop_rect(const std::string& id, float out[4]);

}  // namespace y3d
