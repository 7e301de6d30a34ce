#include "play/play_screen.h"

// The play screen is not built yet: it declares nothing and never holds
// the gamepad's focus.
namespace y3d {

void play_screen() {}
bool gamepad_focus_active() { return false; }

}  // namespace y3d
