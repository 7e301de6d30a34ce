// The fight on the world's own ground: the fighters' squares and the squares
// to move to are marked on the terrain, and the box of ground the fight
// covers is cut out for the battle board.
#pragma once
#include <cstdint>

namespace y3d {

// This frame's marks.
void mark_fight_squares(double now);
// The fight box: an inclusive range of squares, at least 11 wide, and the
// height its land is cut at.
void fight_area_bounds(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, float& top);

}  // namespace y3d
