// The accessibility bridge: the UI's accessibility list served to screen
// readers on the desktop's accessibility bus.
#pragma once

namespace sdl3 {
struct SDL_Window;
}

namespace y3d {

// Prepares the bridge for the window; it stays off without libdbus.
void start_a11y(sdl3::SDL_Window* window);
// One pass of the bridge's work; once per pass that runs a frame.
void pump_a11y();
// Closes the bus connection and drops the cached items.
void stop_a11y();

}  // namespace y3d
