// The play screen's share of the session's tick, placed by the program
// among the session's own steps: the menu the screen asked for, the yaw of
// the flat views, the camera (the fight's or the view's), and the beings
// of the play view placed each frame with their name plates and target
// entries. Main thread only.
#pragma once
#include <string>

namespace y3d {

// Opens the game menu in the world when the play screen asked for it or the
// Views window closed itself; the request is cleared in every case.
void open_requested_menu(double now);
// The camera yaw eased toward the isometric view's quarter-turn.
void ease_view_yaw(double now);
// The fight camera while it frames a fight in a picture, else the view's
// camera from the session's orbit, eased indoors.
void place_camera(double now);

// A person's facing text ("ne", "southwest", "up") as a facing index: 0
// east, counter-clockwise; 6 when it names no direction.
int person_facing_index(const std::string& facing);

// The figures before the plates are emptied: the player's own figure
// (unless it stands on a fight square) and the fighters.
void place_own_and_fighters(double now);
// After the zone props, outside the fight camera: the other persons and
// the creatures, each with its plate, every creature offered to the target
// panel.
void place_persons_and_creatures(double now);

}  // namespace y3d
