// The Views window, where the player chooses the picture, the text view and
// voice; closing it by itself sends the player back to the game menu.
#pragma once

namespace y3d {

// 1 while the Views window is open.
bool open_view_window();
// Opens (1) or closes (0) it; closing here raises no views-closed.
void set_open_view_window(int open);
// True once after the window closed itself; the call clears it.
bool take_views_closed();
// The window closed itself and the menu has not yet come back for it.
bool views_closed_pending();
// Declares the window while it is open.
void draw_views_window();

}  // namespace y3d
