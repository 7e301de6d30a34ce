// What one sound may cost: a sound that decodes past the engine's limit is
// refused before it is decoded whole, whatever its coding, and a WAV's chunk
// heads cannot make SDL allocate more than the body holds. The heap is
// watched while a body decodes: its peak and its largest block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../net/peer.h"
#include "../peers/http_peer_process.h"
#include "net/url_cache.h"
#include "voice/music_cues.h"
#include "voice/sound_decode.h"
#include "voice/sound_engine.h"
#include "voice/speech_client.h"
#include "voice/speech_messages.h"
#include "voice_fixtures.h"

namespace y3d {
namespace {

using sound::DECODED_SOUND;
using sound::max_sound_bytes;

constexpr int64_t MiB = 1 << 20;

// The growth of the heap while armed, from every thread and library:
// through the sanitizer's allocator hooks its peak and its largest block;
// without the sanitizer, the peak of the resident set.
struct HEAP_WATCH {
  std::atomic<bool> armed{false};
  std::atomic<int64_t> now{0}, peak{0}, largest{0};
  int64_t resident_before = 0;
};

// Constant-initialised: the hooks run inside malloc and may not allocate.
constinit HEAP_WATCH watch;

HEAP_WATCH& heap() { return watch; }

int64_t resident_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
  return 0;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator interface (g++ ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*on_malloc)(const volatile void*, size_t),
                                              void (*on_free)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

constexpr bool blocks_watched = true;

void on_malloc(const volatile void*, size_t size) {
  HEAP_WATCH& h = heap();
  if (!h.armed.load(std::memory_order_relaxed)) return;
  const int64_t n = h.now.fetch_add((int64_t)size) + (int64_t)size;
  for (int64_t p = h.peak.load(); n > p && !h.peak.compare_exchange_weak(p, n);) {
  }
  for (int64_t l = h.largest.load(); (int64_t)size > l && !h.largest.compare_exchange_weak(l, (int64_t)size);) {
  }
}

void on_free(const volatile void* p) {
  HEAP_WATCH& h = heap();
  if (p && h.armed.load(std::memory_order_relaxed))
    h.now.fetch_sub((int64_t)__sanitizer_get_allocated_size(p));
}

[[maybe_unused]] const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
#else
constexpr bool blocks_watched = false;
#endif

void arm_heap() {
  HEAP_WATCH& h = heap();
  h.now = h.peak = h.largest = 0;
  // Resets the resident set's peak to what is resident now.
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
  h.resident_before = resident_kib("VmRSS:") * 1024;
  h.armed = true;
}

// The heap's growth at its peak since arm_heap.
int64_t heap_peak() {
  HEAP_WATCH& h = heap();
  h.armed = false;
  return blocks_watched ? h.peak.load() : resident_kib("VmHWM:") * 1024 - h.resident_before;
}

// Silent MPEG-1 layer III frames at 32 kbit/s, 48 kHz stereo: 96 bytes each
// that decode to 1152 stereo 16-bit frames (4608 bytes), 48 to 1.
std::vector<uint8_t> silent_mpeg(size_t frames) {
  std::vector<uint8_t> body(frames * 96, 0);
  for (size_t at = 0; at < body.size(); at += 96) {
    body[at] = 0xFF;
    body[at + 1] = 0xFB;
    body[at + 2] = 0x14;
  }
  return body;
}

constexpr size_t mpeg_frame_out = 4608;

TEST(SoundLimits, MpegStopsDecodingOnceTheSoundPassesTheLimit) {
  struct CASE {
    const char* what;
    size_t frames;
    bool plays;
  } cases[] = {
      {"a second", 42, true},
      {"six minutes, just within", (size_t)(max_sound_bytes / mpeg_frame_out) - 1, true},
      {"one frame past the limit", (size_t)(max_sound_bytes / mpeg_frame_out) + 1, false},
      {"40 MiB of frames: 1.9 GiB of sound", (size_t)(40 * MiB / 96), false},
  };
  for (const CASE& c : cases) {
    const std::vector<uint8_t> body = silent_mpeg(c.frames);
    DECODED_SOUND out;
    arm_heap();
    const bool decoded = sound::decode_sound(body, "audio/mpeg", out);
    const int64_t peak = heap_peak();
    EXPECT_EQ(decoded, c.plays) << c.what;
    // The sound grows by doubling up to the limit (so half of it is held
    // twice at most), beside the decoder's own buffers.
    EXPECT_LT(peak, (int64_t)max_sound_bytes * 3 / 2 + 8 * MiB) << c.what;
    if (!c.plays) continue;
    EXPECT_EQ(out.layout.format, sdl3::SDL_AUDIO_S16LE) << c.what;
    EXPECT_EQ(out.layout.channels, 2) << c.what;
    EXPECT_EQ(out.layout.freq, 48000) << c.what;
    EXPECT_GE(out.bytes.size(), (c.frames - 2) * mpeg_frame_out) << c.what;
    EXPECT_LE(out.bytes.size(), c.frames * mpeg_frame_out) << c.what;
    EXPECT_EQ(std::count(out.bytes.begin(), out.bytes.end(), 0), (ptrdiff_t)out.bytes.size()) << c.what;
  }
}

// A canonical WAV with present bytes of data, its data chunk claiming the
// length given (0: the present one); fmt as given (16 bytes, or 20 with
// samples per block).
std::vector<uint8_t> wav_with(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t block, uint16_t bits,
                              uint16_t samples_per_block, uint32_t claimed, size_t present, uint8_t fill) {
  const uint32_t fmt_length = samples_per_block ? 20 : 16;
  std::vector<uint8_t> w(12 + 8 + fmt_length + 8, 0);
  auto put32 = [&](size_t at, uint32_t x) { std::memcpy(&w[at], &x, 4); };
  auto put16 = [&](size_t at, uint16_t x) { std::memcpy(&w[at], &x, 2); };
  std::memcpy(&w[0], "RIFF", 4);
  put32(4, (uint32_t)std::min<uint64_t>(0xFFFFFFFFu, w.size() - 8 + present));
  std::memcpy(&w[8], "WAVEfmt ", 8);
  put32(16, fmt_length);
  put16(20, tag);
  put16(22, channels);
  put32(24, rate);
  put32(28, rate * block);
  put16(32, block);
  put16(34, bits);
  if (samples_per_block) {
    put16(36, 2);
    put16(38, samples_per_block);
  }
  std::memcpy(&w[20 + fmt_length], "data", 4);
  put32(24 + fmt_length, claimed ? claimed : (uint32_t)present);
  w.resize(w.size() + present, fill);
  return w;
}

TEST(SoundLimits, AWavIsMeasuredFromItsHeadsBeforeSdlAllocates) {
  struct CASE {
    const char* what;
    std::vector<uint8_t> body;
    bool plays;
    size_t bytes;  // decoded, when it plays
  } cases[] = {
      {"16-bit PCM whose data claims 4 GiB and holds 4800 frames",
       wav_with(1, 2, 48000, 4, 16, 0, 0xFFFFFFF0u, 4800 * 4, 0x11), true, 4800 * 4},
      {"24-bit PCM, widened to 32 bits", wav_with(1, 1, 8000, 3, 24, 0, 300, 300, 0x22), true, 400},
      {"IMA ADPCM, four blocks of 505 samples", wav_with(0x11, 1, 8000, 256, 4, 505, 1024, 1024, 0), true,
       4 * 505 * 2},
      {"16-bit PCM holding more than the limit", wav_with(1, 2, 48000, 4, 16, 0, 0, max_sound_bytes + 4, 0), false,
       0},
      {"IMA ADPCM that would decode four times past the limit",
       wav_with(0x11, 1, 8000, 256, 4, 505, 0, max_sound_bytes / 4 + 256, 0), false, 0},
      {"mu-law that would double past the limit", wav_with(7, 1, 8000, 1, 8, 0, 0, max_sound_bytes / 2 + 2, 0),
       false, 0},
  };
  for (CASE& c : cases) {
    DECODED_SOUND out;
    arm_heap();
    const bool decoded = sound::decode_sound(c.body, "audio/wav", out);
    const int64_t peak = heap_peak();
    EXPECT_EQ(decoded, c.plays) << c.what;
    if (blocks_watched) {
      // Never a block sized by a claim: at most the sound kept and SDL's
      // copy of it.
      EXPECT_LE(heap().largest.load(), (int64_t)std::max<size_t>(c.bytes, 64 * 1024)) << c.what;
    }
    EXPECT_LE(peak, (int64_t)(2 * c.bytes) + 8 * MiB) << c.what;
    if (c.plays) {
      EXPECT_EQ(out.bytes.size(), c.bytes) << c.what;
    }
  }
}

// Waits as a frame loop would, for up to a minute.
template <typename F>
bool limits_wait_for(F done) {
  for (int i = 0; i < 6000; i++) {
    if (done()) return true;
    usleep(10000);
  }
  return done();
}

// What a channel keeps once decoded: a cue or a sentence far less than a
// tune. Each body is in the URL cache, so only decoding decides.
TEST(SoundLimits, ACueOrASentenceDecodesToLessThanATune) {
  const std::vector<uint8_t> twelve = silent_mpeg((size_t)(12 * MiB / mpeg_frame_out));
  const std::vector<uint8_t> seventeen = silent_mpeg((size_t)(17 * MiB / mpeg_frame_out));
  const std::vector<uint8_t> pcm = wav_with(1, 2, 48000, 4, 16, 0, 0, 16 * MiB + 4, 0);
  struct CASE {
    const char* what;
    const std::vector<uint8_t>& body;
    const char* type;
    int channel;
    bool plays;
  } cases[] = {
      {"a cue of 12 MiB", twelve, "audio/mpeg", 2, true},
      {"a cue of 17 MiB", seventeen, "audio/mpeg", 3, false},
      {"a tune of 17 MiB", seventeen, "audio/mpeg", 1, true},
      {"a cue of 16 MiB and a frame", pcm, "audio/wav", 7, false},
      {"a sentence of 16 MiB and a frame", pcm, "audio/wav", 0, false},
      {"a tune of 16 MiB and a frame", pcm, "audio/wav", 1, true},
  };
  int n = 0;
  for (const CASE& c : cases) {
    const std::string url = "http://127.0.0.1:9/decoded-" + std::to_string(n++);
    net::cache_put(url, c.body, c.type);
    sound::play_sound(c.channel, url.c_str(), c.channel == 1, 1);
    EXPECT_TRUE(limits_wait_for([&] { return sound::sound_state(c.channel) >= 2; })) << c.what;
    EXPECT_EQ(sound::sound_state(c.channel), c.plays ? 2 : 4) << c.what;
    sound::stop_sound(c.channel);
  }
}

// Answers that claim more than a channel's sound may hold are refused from
// their heads, before any of the claim is allocated; twelve cues at once
// cost no more than one. A cue just within its bound is fetched and plays.
TEST(SoundLimits, AnAnswerLargerThanItsSoundIsRefusedFromItsHead) {
  test::HTTP_PEER peer = test::start_http_peer(false);
  ASSERT_GT(peer.port, 0);
  const std::string length = "http://127.0.0.1:" + std::to_string(peer.port) + "/length?send=0&promise=";
  const std::vector<int> twelve_cues = {2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7};
  struct CASE {
    const char* what;
    std::vector<int> channels;
    bool prefetch;
    uint64_t promise;
  } cases[] = {
      {"a cue of 250 MiB", {2}, false, 262144000},
      {"twelve cues of 250 MiB", twelve_cues, false, 262144000},
      {"a cue of 17 MiB", {5}, false, 17 * MiB},
      {"a tune of 250 MiB", {1}, false, 262144000},
      {"a tune of 65 MiB", {1}, false, 65 * MiB},
      {"a sentence of 250 MiB", {0}, false, 262144000},
      {"a sentence of 17 MiB", {0}, false, 17 * MiB},
      {"a tune of 250 MiB fetched ahead", {1}, true, 262144000},
      {"a sentence of 17 MiB fetched ahead", {0}, true, 17 * MiB},
  };
  int n = 0;
  for (const CASE& c : cases) {
    std::vector<std::string> urls;
    arm_heap();
    for (int channel : c.channels) {
      urls.push_back(length + std::to_string(c.promise) + "&n=" + std::to_string(n++));
      if (c.prefetch)
        sound::prefetch_url(urls.back().c_str(), channel);
      else
        sound::play_sound(channel, urls.back().c_str(), channel == 1, 1);
    }
    // A prefetch is over once its URL can be claimed again.
    std::vector<bool> over(urls.size(), false);
    EXPECT_TRUE(limits_wait_for([&] {
      for (size_t i = 0; i < urls.size(); i++) {
        if (!over[i]) over[i] = c.prefetch ? net::claim_pending(urls[i]) : sound::sound_state(c.channels[i]) == 4;
        if (!over[i]) return false;
      }
      return true;
    })) << c.what;
    const int64_t peak = heap_peak();
    for (const std::string& url : urls) {
      if (c.prefetch) net::release_pending(url);
      EXPECT_FALSE(net::is_cached(url)) << c.what;
    }
    if (blocks_watched) {
      EXPECT_LT(heap().largest.load(), 1 * MiB) << c.what;
    }
    EXPECT_LT(peak, 16 * MiB) << c.what;
  }
  test::stop_http_peer(peer);

  char path[] = "/tmp/y3d-cue-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  {
    const std::vector<uint8_t> body = wav_with(1, 2, 48000, 4, 16, 0, 0, 15 * MiB, 0x10);
    ASSERT_EQ(write(fd, body.data(), body.size()), (ssize_t)body.size());
    close(fd);
  }
  test::PEER cue = test::start_peer_script("../voice/body_peer.py", {path, "audio/wav"});
  unlink(path);  // read once the peer has started
  ASSERT_GT(cue.port, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(cue.port) + "/sounds/world/long.wav";
  sound::play_sound(6, url.c_str(), false, 1);
  EXPECT_TRUE(limits_wait_for([] { return sound::sound_state(6) >= 2; }));
  EXPECT_EQ(sound::sound_state(6), 2) << "a cue of 15 MiB plays";
  sound::stop_sound(6);
  test::stop_peer(cue);
}

// A room's tune and a voice's sentence, each a 40 MiB body of silent frames
// fetched over HTTP: the channel fails, having held no more than the body's
// copies and one sound's worth of decoded bytes.
TEST(SoundLimits, ARoomTuneAndASentenceOfFortyMibFailOverHttp) {
  char path[] = "/tmp/y3d-tune-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  {
    const std::vector<uint8_t> body = silent_mpeg((size_t)(40 * MiB / 96));
    ASSERT_EQ(write(fd, body.data(), body.size()), (ssize_t)body.size());
    close(fd);
  }
  test::PEER peer = test::start_peer_script("../voice/body_peer.py", {path, "audio/mpeg"});
  ASSERT_GT(peer.port, 0);
  const std::string base = "ws://127.0.0.1:" + std::to_string(peer.port) + "/";

  reset_sound();
  set_sound_base(base.c_str());
  arm_heap();
  on_music_message(test::parse(R"({"t":"room","zone":"meadow","tune":"endless hum"})"));
  int state = 0;
  for (int i = 0; i < 12000 && (state = sound::sound_state(1)) == 1; i++) usleep(10000);
  int64_t peak = heap_peak();
  EXPECT_EQ(state, 4) << "the tune is refused";
  EXPECT_EQ(test::peer_line(peer, 5000), "/sounds/world/endless%20hum.wav");
  // The fetch's buffer, the cache's and the loader's copies of the body, and
  // at most the limit decoded: hundreds of MiB, never the 1.9 GiB it holds.
  EXPECT_LT(peak, 512 * MiB);

  set_tts_base(base.c_str());
  set_tts_choice("", 0, 0);
  reset_speech();
  on_tts_message(test::parse(R"({"t":"tts_info","on":true})"));
  say_now("Listen.", false);
  std::string sent, m;
  while (take_tts_message(m)) sent = m;
  const int id = (int)test::parse(sent).number("id", 0);
  arm_heap();
  on_tts_message(test::parse("{\"t\":\"tts\",\"id\":" + std::to_string(id) + ",\"url\":\"/speech/1.mp3\"}"));
  double clock = 1;
  for (int i = 0; i < 12000 && tts_speaking(); i++, clock += 0.01) {
    tts_tick(clock);
    usleep(10000);
  }
  peak = heap_peak();
  EXPECT_FALSE(tts_speaking());
  EXPECT_EQ(speech_notice(), "The voice's sound could not be played.");
  EXPECT_EQ(test::peer_line(peer, 5000), "/speech/1.mp3");
  EXPECT_LT(peak, 512 * MiB);

  test::stop_peer(peer);
  unlink(path);
  reset_sound();
}

}  // namespace
}  // namespace y3d
