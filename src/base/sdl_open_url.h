// The SDL layer's URL opening, kept apart from the rest of the layer.
#pragma once

namespace sdl3 {

// Hands url to the desktop's browser; false when that could not be started.
bool SDL_OpenURL(const char* url);

}  // namespace sdl3
