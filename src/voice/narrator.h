// The narrator: world messages read aloud, and voice mode's own steps.
#pragma once

#include "base/json.h"

namespace y3d {

// Sees every dispatched world message, second after the speech client.
int voice_hear_message(const json::VALUE& message);
void voice_tick(double now);
bool full_voice_on();
void reset_voice();

}  // namespace y3d
