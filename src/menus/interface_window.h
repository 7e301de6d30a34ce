// The interface window: the style of the interface's text and its size.
#pragma once

namespace y3d {

bool interface_window_open();
// section 1 puts the Text section first, any other the Layout section.
void open_interface_window(int section);
// Each frame; draws the window while it is open.
void draw_interface_window();

}  // namespace y3d
