// The play screen's top and bottom bars.
#pragma once

namespace y3d {

// The view action the bars asked for since the last call (1 text view, 2
// the 2D view, 3 isometric, 4 3D, 5 voice), 0 for none.
int take_bar_view_action();

}  // namespace y3d
