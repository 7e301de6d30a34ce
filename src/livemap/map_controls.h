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

// Which map the walking keys pan: 1 the window's, while it is open and no
// other control shows the focus; 2 the embedded map, while its view shows
// the focus; 0 none.
int map_with_keys();
// Whether a map that takes the walking keys as it gets the focus is on
// screen: a focus that moves onto it or off it changes where they go.
bool map_can_take_keys();
// The walking keys held over the map that has them: the way (x east, y
// north, each -1 to 1) for that many seconds. The map's next drawing moves
// what it shows as a drag of the pointer would, the way's side coming
// into sight.
void pan_map_by_keys(float x, float y, float seconds);
// The keys' pan for the map being drawn (the embedded one while it draws),
// in UI units of its view; false, with nothing, when there is none.
bool take_key_pan(float& dx, float& dy);

// The zone view of the selected level in width × height UI units: zone is
// the selected zone of the view being drawn (the window's, or the embedded
// map's while it draws).
void draw_zone_view(MAP_ZONE& zone, float width, float height, double now);

}  // namespace y3d
