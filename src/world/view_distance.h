// The adaptive view distance: how many chunks of terrain are kept and drawn
// around the player, shrunk while frames run slow.
#pragma once

namespace y3d {

// 6 on Vulkan, 4 otherwise.
int auto_view_distance();
// The effective distance in chunks.
int view_distance_chunks();
// The radius in cells out to which far land is kept.
float far_view_cells();
// Once a frame, with the time since the previous frame.
void adapt_view_distance(double frame_ms);

}  // namespace y3d
