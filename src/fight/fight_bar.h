// The text-first fight bar inside the text pane.
#pragma once

namespace y3d {

// now: the frame time in seconds.
void fight_bar(double now);
// True while a sub-list or aiming owns Escape.
bool fight_bar_busy();
// The squares grid for display only, while a fight on squares is on.
void show_fight_squares();

}  // namespace y3d
