// The short names the program gives keys; bindings, the held-key set and
// the "keys" message all use them.
#pragma once
#include <string>

#include "base/sdl_layer.h"

namespace y3d {

// The name of a key from a key event; empty for a key the program does not use.
std::string key_name(sdl3::SDL_Keycode key, sdl3::SDL_Scancode scancode);

}  // namespace y3d
