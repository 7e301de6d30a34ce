// The round map buttons both views share (turn, zoom, fit), and the zone
// view of one level of one zone.
#pragma once
#include "livemap/world_map.h"

namespace y3d {

// With no zone the buttons act on the world view (turning, zooming about the
// canvas centre, fitting); with one, on the zone view being drawn, whose
// "Zoom out" at its fitted size goes back to the world view in the window.
void draw_map_controls(const MAP_ZONE* zone, float width, float height);
// A bound key pressing one of the window's round buttons (0 turn left,
// 1 turn right, 2 zoom in, 3 zoom out): it acts at the window's next
// drawing of its buttons, as a click would; a button not drawn then drops it.
void press_map_control(int slot);

// The zone view of the selected level in width × height UI units: zone is
// the selected zone of the view being drawn (the window's, or the embedded
// map's while it draws).
void draw_zone_view(MAP_ZONE& zone, float width, float height, double now);

}  // namespace y3d
