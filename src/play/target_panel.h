// The target panel: the chosen target's card and the keys that pick one.
#pragma once

namespace y3d {

// allowed: targets may be picked in this frame's view.
void draw_target_panel(bool allowed);

}  // namespace y3d
