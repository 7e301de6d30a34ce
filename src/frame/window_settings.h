// The game window: made with the renderer that starts on it, and fitted to
// the settings window_mode and resolution.
#pragma once
#include "base/sdl_layer.h"

namespace y3d {

// Reads "%dx%d"; true when both were read.
bool read_size(const char* text, int* width, int* height);
// Makes the hidden window and starts a renderer on it: Vulkan first when
// try_vulkan, then OpenGL ES 3.0 (4x multisampling, then none). Null when
// neither starts; the window made last is then handed back in *failed (or
// null) for the message box.
sdl3::SDL_Window* open_game_window(int width, int height, bool launcher, bool try_vulkan,
                                   sdl3::SDL_Window** failed);
// After the Vulkan device was lost: a new OpenGL ES window of the lost
// one's size and place with its renderer, as at a start where Vulkan failed,
// and the lost window closed. Null, as open_game_window, when none starts.
sdl3::SDL_Window* reopen_with_gles(sdl3::SDL_Window* lost, bool launcher, sdl3::SDL_Window** failed);
// Applies window_mode and resolution to the frame's window when they
// changed since the last call.
void apply_window_settings();

}  // namespace y3d
