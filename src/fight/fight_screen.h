// The graphic fight screen over the picture.
#pragma once

namespace y3d {

// now: the frame time in seconds.
void fight_screen(double now);

}  // namespace y3d
