// The game menu's pages: Items, Equipment, Skills & stats, Hired help and
// Notices, each beside the menu lines.
#pragma once

namespace y3d {

// The page menu_state ().page names, in the menu's screen.
void draw_menu_page();

}  // namespace y3d
