// The party and enemy columns of plates beside the fight.
#pragma once

namespace y3d {

// One column: my side, or the living fighters of the other sides.
void draw_plates(bool enemies);

}  // namespace y3d
