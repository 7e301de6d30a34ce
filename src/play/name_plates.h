// The name plates drawn over the figures.
#pragma once

namespace y3d {

// Forgets the bar values the plates remember between frames.
void clear_plate_bars();

}  // namespace y3d
