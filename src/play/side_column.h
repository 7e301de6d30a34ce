// The side column at the right edge of a wide window, its side panel over
// the text pane, and the picture's minimap placed beside it.
#pragma once

namespace y3d {

void draw_side_panel();
void draw_side_column();
void place_picture_minimap();

}  // namespace y3d
