// Any fetched body, under a WAV and under an MPEG content type, must decode
// or be refused without reading outside it or allocating what its heads
// claim; a decoded sound is whole frames of a playable format, within the
// engine's limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "voice/sound_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> body(data, data + size);
  for (const char* type : {"audio/wav", "audio/mpeg"}) {
    y3d::sound::DECODED_SOUND out;
    if (!y3d::sound::decode_sound(body, type, out)) continue;
    const sdl3::SDL_AudioLayout& l = out.layout;
    const size_t frame = (l.format & 0xFFu) / 8 * (size_t)l.channels;
    if (frame == 0 || l.freq <= 0 || out.bytes.size() % frame != 0 || out.bytes.size() > y3d::sound::max_sound_bytes)
      __builtin_trap();
  }
  return 0;
}
