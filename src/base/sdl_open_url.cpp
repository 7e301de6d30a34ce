/*
 * Turns the zero that SDL's global function returns for success into true.
 */
#include "base/sdl_open_url.h"

#include <SDL.h>

namespace sdl3 {

bool SDL_OpenURL(const char* url) { return ::SDL_OpenURL(url) == 0; }

}  // namespace sdl3
