// Music that follows the zone, the time of day and the fight, and sound cues.
#pragma once

#include "base/json.h"

namespace y3d {

// Sees every dispatched world message, fifth in line.
int on_music_message(const json::VALUE& message);
void sound_tick(double now);
void reset_sound();
// The world address against which sound and music addresses are made.
void set_sound_base(const char* address);

}  // namespace y3d
