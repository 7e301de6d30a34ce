// The interface window: text filters and the layout of the HUD.
#pragma once

namespace y3d {

bool interface_window_open();
// section 1 puts the Text section first, 0 the Layout section.
void open_interface_window(int section);
void draw_interface_window();

}  // namespace y3d
