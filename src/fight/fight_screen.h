// The graphic fight screen over the picture: tags and status icons over
// the fighters, floating fight texts, the order of turns and the round
// line, the plates, the menus of my turn, the preview, and the opening
// and end banners.
#pragma once

namespace y3d {

// now: the frame time in seconds.
void fight_screen(double now);
// The plates' easing factor of this frame.
float fight_plates_ease();
// A world point in window pixels; false behind the camera or off the view.
bool project_on_screen(float x, float y, float z, float out[2]);

}  // namespace y3d
