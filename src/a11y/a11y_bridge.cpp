#include "a11y/a11y_bridge.h"

// The bridge is not built yet: it stays off.
namespace y3d {

void start_a11y(sdl3::SDL_Window*) {}
void pump_a11y() {}
void stop_a11y() {}

}  // namespace y3d
