// A fetched sound's body decoded to PCM: WAV through SDL, everything else as
// MPEG audio through libmpg123, loaded by name on first use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/sdl_layer.h"

namespace y3d::sound {

// The most decoded bytes one sound may hold: 64 MiB, six minutes of 44.1 kHz
// stereo 16-bit sound. A tune loops a few minutes at most and a spoken
// sentence lasts seconds, while eight channels may each hold a sound twice
// (its samples and what its stream queued). A longer sound is refused whole:
// a cut tune would loop with a jump.
constexpr uint64_t max_sound_bytes = 64ull << 20;

struct DECODED_SOUND {
  sdl3::SDL_AudioLayout layout{};
  std::vector<uint8_t> bytes;  // whole frames, interleaved
};

// WAV when the content type says "wav" or the body begins RIFF....WAVE,
// otherwise MPEG audio; false when neither decodes, or the sound would pass
// limit bytes (found out before that much is decoded). A limit above
// max_sound_bytes counts as max_sound_bytes.
bool decode_sound(const std::vector<uint8_t>& body, const std::string& content_type, DECODED_SOUND& out,
                  uint64_t limit = max_sound_bytes);

}  // namespace y3d::sound
