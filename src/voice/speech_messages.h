// The speech client's share of the world's messages and its frame step.
#pragma once

#include "base/json.h"

namespace y3d {

// Sees every dispatched world message first.
int on_tts_message(const json::VALUE& message);
void tts_tick(double now);

}  // namespace y3d
