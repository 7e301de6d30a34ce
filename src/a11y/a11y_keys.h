// Keys told to screen readers, as toolkits tell them: each press and
// release goes to the registry's device event controller first, and a key
// that a reader consumes (its own commands) goes no further into the game.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "base/sdl_layer.h"

namespace y3d {

// A key as the registry's listeners read it: X keysym and keycode, the X
// modifier mask, and the text of the key (the character it types, else the
// keysym's name).
struct A11Y_KEY {
  bool pressed = true;
  uint32_t keysym = 0;   // 0 when the key has none known here
  uint32_t keycode = 0;  // X keycode (evdev + 8); 0 when unknown
  uint32_t modifiers = 0;
  std::string text;
  bool is_text = false;  // it types a character
};
A11Y_KEY a11y_key_of(sdl3::SDL_Keycode key, sdl3::SDL_Scancode scancode, sdl3::SDL_Keymod mod, bool pressed);

// Upkeep once per pass, before the pass's key events: joins the
// accessibility bus when accessibility is switched on (with a connection of
// its own, apart from the bridge's), and learns from the registry whether
// any reader listens for keys, counting them again when the registry (and
// no one else) says its listeners changed. It never waits for an answer.
void pump_a11y_keys();
// Whether the keys' connection is up.
bool a11y_keys_connected();
// How many readers listen for keys, as last counted; -1 while the registry
// has not told.
int a11y_key_listeners();
// Tells the readers of the key; true when one consumed it. Waits for the
// answer at most a short while, and asks nothing while no reader listens
// or accessibility is off. A key left unanswered makes the keys of the
// next seconds go to the readers without a wait, and to the game.
bool a11y_key_consumed(const A11Y_KEY& key);
// Closes the keys' connection.
void stop_a11y_keys();

}  // namespace y3d
