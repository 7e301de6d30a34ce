// The Views window's open flag, as the session and the frame see it.
#pragma once

namespace y3d {

bool open_view_window();
void set_open_view_window(int open);
// True once after the window was closed; the call clears it.
bool take_views_closed();

}  // namespace y3d
