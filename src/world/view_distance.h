// The adaptive view distance: how many chunks of terrain the player sees,
// chosen in the settings (0 automatic) and shrunk while frames run slow.
#pragma once

namespace y3d {

// 6 on Vulkan, 4 otherwise.
int auto_view_distance();
// The setting view_distance as a whole number; automatic below 1.
int chosen_view_distance();
// The effective distance D in chunks: the chosen one (at most 16) less the
// reduction, never lowered below 3 (or below the chosen one when smaller).
int view_distance_chunks();
// D x 32: the radius in cells out to which far land is kept.
float far_view_cells();
// Once a frame, with the time since the previous frame in ms.
void adapt_view_distance(double frame_ms);

// The monotonic clock in seconds that spaces the adaptations; null puts
// the real one back. For tests.
void view_distance_use_clock(double (*clock)());
// Forgets the reduction and the average, as at start. For tests.
void reset_view_distance();

}  // namespace y3d
