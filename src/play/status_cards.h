// The HUD's status cards with their buffs rows, and the HUD compass.
#pragma once

namespace y3d {

void draw_status_cards();
// yaw: the view's yaw in radians.
void draw_hud_compass(float yaw);

}  // namespace y3d
