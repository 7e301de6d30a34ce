// The name plates drawn over the figures.
#pragma once
#include "session/creatures.h"

namespace y3d {

// Draws the label's plate at its screen point; now: the frame time.
void name_plates(const PLATE_LABEL& label, double now);
// Forgets the bar values the plates remember between frames.
void clear_plate_bars();

}  // namespace y3d
