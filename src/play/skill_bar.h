// The ten-slot skill bar at the foot of the picture.
#pragma once

namespace y3d {

// in_fight: the slots send fight commands.
void draw_skill_bar(bool in_fight);

}  // namespace y3d
