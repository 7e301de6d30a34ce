#include "voice/sound_decode.h"

#include <dlfcn.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace y3d::sound {

namespace {

struct DECODER {
  bool tried = false;
  bool available = false;
  decltype(&mpg123_new) new_handle = nullptr;
  decltype(&mpg123_delete) delete_handle = nullptr;
  decltype(&mpg123_format_none) format_none = nullptr;
  decltype(&mpg123_format) format = nullptr;
  decltype(&mpg123_open_feed) open_feed = nullptr;
  decltype(&mpg123_feed) feed = nullptr;
  decltype(&mpg123_read) read = nullptr;
  decltype(&mpg123_getformat) getformat = nullptr;
};

// Lives for the process: detached loaders may still decode while it ends.
struct DECODER_STATE {
  std::mutex lock;
  DECODER decoder;
};

DECODER_STATE& decoder_state() {
  static DECODER_STATE* state = new DECODER_STATE();
  return *state;
}

// Under the decoder lock. The bundled copy beside the program is looked for
// only under an absolute base path: a relative one would load whatever the
// working folder holds.
void load_decoder(DECODER& d) {
  d.tried = true;
  void* handle = nullptr;
  const char* base = sdl3::SDL_GetBasePath();
  if (base && base[0] == '/') handle = dlopen((std::string(base) + "lib/libmpg123.so.0").c_str(), RTLD_NOW);
  if (!handle) handle = dlopen("libmpg123.so.0", RTLD_NOW);
  if (!handle) return;
  struct SYMBOL {
    const char* name;
    void** slot;
  };
  const SYMBOL symbols[] = {
      {"mpg123_new", reinterpret_cast<void**>(&d.new_handle)},
      {"mpg123_delete", reinterpret_cast<void**>(&d.delete_handle)},
      {"mpg123_format_none", reinterpret_cast<void**>(&d.format_none)},
      {"mpg123_format", reinterpret_cast<void**>(&d.format)},
      {"mpg123_open_feed", reinterpret_cast<void**>(&d.open_feed)},
      {"mpg123_feed", reinterpret_cast<void**>(&d.feed)},
      {"mpg123_read", reinterpret_cast<void**>(&d.read)},
      {"mpg123_getformat", reinterpret_cast<void**>(&d.getformat)},
  };
  bool all = true;
  for (const SYMBOL& s : symbols) all = (*s.slot = dlsym(handle, s.name)) != nullptr && all;
  d.available = all;
  if (void* init = dlsym(handle, "mpg123_init")) reinterpret_cast<decltype(&mpg123_init)>(init)();
}

bool decoder_ready() {
  DECODER_STATE& s = decoder_state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.decoder.tried) load_decoder(s.decoder);
  return s.decoder.available;
}

bool decode_wav(const std::vector<uint8_t>& body, uint64_t limit, DECODED_SOUND& out) {
  sdl3::SDL_IOStream* io = sdl3::SDL_IOFromConstMem(body.data(), body.size());
  if (!io) return false;
  // Refused from its chunk heads, before SDL decodes anything.
  const int64_t bound = sdl3::wav_decoded_bound(io);
  if (bound < 0 || (uint64_t)bound > limit) {
    sdl3::SDL_CloseIO(io);
    return false;
  }
  uint8_t* buffer = nullptr;
  uint32_t length = 0;
  if (!sdl3::SDL_LoadWAV_IO(io, true, &out.layout, &buffer, &length)) return false;
  const bool kept = length <= limit;
  if (kept) out.bytes.assign(buffer, buffer + length);
  sdl3::SDL_free(buffer);
  return kept;
}

bool decode_mpeg(const std::vector<uint8_t>& body, uint64_t limit, DECODED_SOUND& out) {
  if (body.empty() || !decoder_ready()) return false;
  // Read only after decoder_ready answered true under the lock; never
  // written again.
  const DECODER& d = decoder_state().decoder;
  mpg123_handle* h = d.new_handle(nullptr, nullptr);
  if (!h) return false;
  d.format_none(h);
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    d.format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  long rate = 0;
  int channels = 0, encoding = 0;
  bool have_format = false, whole = false;
  // Fed a piece at a time, so the decoder holds no second copy of the body.
  constexpr size_t feed_piece = 65536;
  size_t fed = 0;
  auto feed_more = [&] {
    const size_t n = std::min(feed_piece, body.size() - fed);
    const bool ok = d.feed(h, body.data() + fed, n) == MPG123_OK;
    fed += n;
    return ok;
  };
  if (d.open_feed(h) == MPG123_OK && feed_more()) {
    std::vector<uint8_t> piece(65536);
    for (;;) {
      size_t done = 0;
      const int result = d.read(h, piece.data(), piece.size(), &done);
      done = std::min(done, piece.size());
      // A sound longer than any this program plays ends here, before the
      // rest of it is decoded.
      if (done > limit - out.bytes.size()) break;
      // Doubling from 64 KiB meets the limit exactly: never more room than it.
      if (out.bytes.size() + done > out.bytes.capacity())
        out.bytes.reserve(std::min<size_t>(limit, std::max<size_t>(65536, out.bytes.capacity() * 2)));
      out.bytes.insert(out.bytes.end(), piece.data(), piece.data() + done);
      if (result == MPG123_OK) continue;
      if (result == MPG123_NEW_FORMAT) {
        have_format = d.getformat(h, &rate, &channels, &encoding) == MPG123_OK;
        continue;
      }
      if (result == MPG123_NEED_MORE && fed < body.size()) {
        if (feed_more()) continue;
        break;
      }
      whole = true;  // the end of what was fed
      break;
    }
  }
  d.delete_handle(h);
  if (!whole || !have_format || rate <= 0 || rate > 768000 || channels <= 0 || channels > 8 || out.bytes.empty())
    return false;
  out.layout = sdl3::SDL_AudioLayout{sdl3::SDL_AUDIO_S16LE, channels, (int)rate};
  return true;
}

}  // namespace

bool decode_sound(const std::vector<uint8_t>& body, const std::string& content_type, DECODED_SOUND& out,
                  uint64_t limit) {
  out = DECODED_SOUND{};
  limit = std::min(limit, max_sound_bytes);
  const bool wav = content_type.find("wav") != std::string::npos ||
                   (body.size() > 12 && std::memcmp(body.data(), "RIFF", 4) == 0 &&
                    std::memcmp(body.data() + 8, "WAVE", 4) == 0);
  const bool decoded = wav ? decode_wav(body, limit, out) : decode_mpeg(body, limit, out);
  // Whole frames only: a stream takes nothing else.
  const int64_t frame = (int64_t)(out.layout.format & 0xFFu) / 8 * out.layout.channels;
  if (!decoded || frame <= 0) {
    out = DECODED_SOUND{};
    return false;
  }
  out.bytes.resize(out.bytes.size() / (size_t)frame * (size_t)frame);
  return true;
}

}  // namespace y3d::sound
