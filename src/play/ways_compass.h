// The Ways out compass beside the text pane.
#pragma once

namespace y3d {

// Placed right and bottom units from the view's right and bottom edges.
void draw_ways_compass(float right, float bottom, float yaw, double now, float size);

}  // namespace y3d
