// The speech client: fetches spoken sentences from the world's speech service.
#pragma once

namespace y3d {

// Keeps the world address against which relative speech audio addresses are
// made absolute. A null address counts as empty.
void set_tts_base(const char* address);

}  // namespace y3d
