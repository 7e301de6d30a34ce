// The short names the program gives keys; bindings, the held-key set and
// the "keys" message all use them.
#pragma once
#include <string>

#include "base/sdl_layer.h"

namespace y3d {

// The name of a key from a key event; empty for a key the program does not use.
std::string key_name(sdl3::SDL_Keycode key, sdl3::SDL_Scancode scancode);

// The keys held down now, as the main loop's window events report them;
// the screens ask too (Shift with a bound key). Main thread only.
void hold_key(const std::string& name);
void release_key(const std::string& name);
// Losing the window's focus forgets them all.
void release_all_keys();
// False for a null or empty name.
bool key_held(const char* name);

}  // namespace y3d
