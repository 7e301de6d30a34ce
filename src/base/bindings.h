// The key bound to each input action, the gamepad's button map, and their
// exchange with the world in the "keys" message.
#pragma once
#include <cstdint>
#include <string>

#include "base/json.h"

namespace y3d {

// The key bound now; empty for an unbound action or one not in the table.
const std::string& key_of_action(const char* name);
// The first action of mode (null or empty meaning "play") bound to key.
const char* action_for_key(const char* key, const char* mode);
// "+" and "_" as their unshifted keys, a single capital as its letter.
std::string normalise_key(const char* key);
// How a key name is shown to the player.
std::string key_caption(const char* key);
// At most 16 bytes: empty, one printable byte, or a letter and letters/digits.
bool key_name_valid(const char* key);
// Binds action to the normalised key, taking it from the mode's others.
void bind_key(const char* action, const char* key);
void reset_keys();

int pad_button_mapping(int logical);
int pad_button_reverse(int physical);
// Swaps so that the map stays a permutation of the 16 slots.
void swap_pad_button(int logical, int physical);
void reset_pad_buttons();

// {"t":"keys","keys":{...},"buttons":{...}}
std::string write_bindings();
// Applies a "keys" message; false when its "t" is not "keys".
bool read_bindings_message(const json::VALUE& message);
// Answers whether the bindings must go to the world, and clears it.
bool take_bindings_dirty();
uint32_t bindings_version();

// Lines of what differs from the defaults.
std::string write_bindings_text();
void read_bindings_text(const std::string& text);

}  // namespace y3d
