// What lies over the zones of the world canvas: sky stairs, the pantheon's
// emblem, the night tint, the sun and moon badge, the sky arc, dungeon and
// city markers, zone titles with their weather, the other players and the
// player. Drawn last by the canvas; reads the live map's state only.
#pragma once
#include <cstdint>

namespace y3d {

void draw_map_labels();
// The canvas point where the placement's title goes: the first of a few
// points of the zone that shows its own land, else its centre.
void zone_label_anchor(int32_t placement, float& x, float& y);
// The shown text of a weather word; empty for a word not known.
const char* weather_label(const char* kind);

}  // namespace y3d
