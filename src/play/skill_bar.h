// The ten-slot skill bar at the foot of the picture, and the text view's
// ability bar.
#pragma once

namespace y3d {

// in_fight: the slots send fight commands.
void draw_skill_bar(bool in_fight);
// The text view's ability bar and its chooser.
void draw_ability_bar();

}  // namespace y3d
