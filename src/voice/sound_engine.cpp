#include "voice/sound_engine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/sdl_layer.h"
#include "net/http_client.h"
#include "net/url_cache.h"
#include "voice/sound_decode.h"

namespace y3d::sound {

namespace {

// One decoded sound, shared by its loader and the channel that plays it.
using SAMPLES = DECODED_SOUND;

struct SOUND_CHANNEL {
  sdl3::SDL_AudioStream* stream = nullptr;
  // samples and loop change only under the stream's lock, which the audio
  // thread's get-callback also runs under.
  std::shared_ptr<SAMPLES> samples;
  bool loop = false;
  float volume = 1.0f;
  std::atomic<int32_t> generation{0};
  std::atomic<SOUND_STATE> state{0};
};

// Engine state lives for the process: detached loaders and SDL's audio
// thread may still reach it while the program ends.
struct ENGINE {
  bool audio_tried = false;
  sdl3::SDL_AudioDeviceID device = 0;
  std::mutex channel_lock;
  SOUND_CHANNEL channels[channel_count];
};

ENGINE& engine() {
  static ENGINE* e = new ENGINE();
  return *e;
}

bool valid_channel(int channel) { return channel >= 0 && channel < channel_count; }

bool is_http_url(const char* url) {
  return url && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

float limited_gain(float volume) { return volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume; }

// Re-queues a looping sound on SDL's audio thread, under the stream lock
// SDL already holds; it takes no other lock.
void refill_looping_sound(void* user_data, sdl3::SDL_AudioStream* stream, int, int total_amount) {
  auto* c = static_cast<SOUND_CHANNEL*>(user_data);
  if (!c->loop || !c->samples || c->samples->bytes.empty()) return;
  if (sdl3::SDL_GetAudioStreamQueued(stream) >= total_amount) return;
  sdl3::SDL_PutAudioStreamData(stream, c->samples->bytes.data(), (int)c->samples->bytes.size());
}

// Under the channel lock, once per run; a failure is final.
void start_audio(ENGINE& e) {
  e.audio_tried = true;
  if (!sdl3::SDL_InitSubSystem(sdl3::SDL_INIT_AUDIO)) return;
  e.device = sdl3::SDL_OpenAudioDevice(sdl3::SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, nullptr);
  if (e.device == 0) return;
  sdl3::SDL_AudioLayout layout{};
  if (!sdl3::SDL_GetAudioDeviceFormat(e.device, &layout, nullptr)) return;
  for (SOUND_CHANNEL& c : e.channels) {
    c.stream = sdl3::SDL_CreateAudioStream(&layout, &layout);
    if (!c.stream) continue;
    sdl3::SDL_SetAudioStreamGetCallback(c.stream, refill_looping_sound, &c);
    sdl3::SDL_BindAudioStream(e.device, c.stream);
  }
}

void load_sound(int channel, int32_t generation, std::string url) {
  ENGINE& e = engine();
  SOUND_CHANNEL& c = e.channels[channel];
  auto samples = std::make_shared<SAMPLES>();
  std::vector<uint8_t> body;
  std::string type;
  bool loaded = net::cache_get(url, body, type);
  if (!loaded && net::http_get(url, body, type)) {
    net::cache_put(url, body, type);
    loaded = true;
  }
  if (loaded) loaded = decode_sound(body, type, *samples);
  std::lock_guard<std::mutex> guard(e.channel_lock);
  if (c.generation.load() != generation || c.state.load() != 1) return;
  if (!loaded || !c.stream) {
    c.state.store(4);
    return;
  }
  sdl3::SDL_LockAudioStream(c.stream);
  sdl3::SDL_ClearAudioStream(c.stream);
  if (!sdl3::SDL_SetAudioStreamFormat(c.stream, &samples->layout, nullptr)) {
    sdl3::SDL_UnlockAudioStream(c.stream);
    c.state.store(4);
    return;
  }
  sdl3::SDL_SetAudioStreamGain(c.stream, limited_gain(c.volume));
  c.samples = samples;
  sdl3::SDL_PutAudioStreamData(c.stream, samples->bytes.data(), (int)samples->bytes.size());
  c.state.store(2);
  sdl3::SDL_UnlockAudioStream(c.stream);
}

}  // namespace

void play_sound(int channel, const char* url, bool loop, float volume) {
  if (!valid_channel(channel) || !url || !*url) return;
  ENGINE& e = engine();
  std::lock_guard<std::mutex> guard(e.channel_lock);
  SOUND_CHANNEL& c = e.channels[channel];
  int32_t generation = c.generation.fetch_add(1) + 1;
  if (!e.audio_tried) start_audio(e);
  if (e.device == 0 || !c.stream || !is_http_url(url)) {
    c.state.store(4);
    return;
  }
  sdl3::SDL_LockAudioStream(c.stream);
  sdl3::SDL_ClearAudioStream(c.stream);
  c.samples.reset();
  c.loop = loop;
  sdl3::SDL_UnlockAudioStream(c.stream);
  c.volume = volume;
  c.state.store(1);
  std::thread(load_sound, channel, generation, std::string(url)).detach();
}

void stop_sound(int channel) {
  if (!valid_channel(channel)) return;
  ENGINE& e = engine();
  std::lock_guard<std::mutex> guard(e.channel_lock);
  SOUND_CHANNEL& c = e.channels[channel];
  c.generation.fetch_add(1);
  c.state.store(0);
  if (!c.stream) return;
  sdl3::SDL_LockAudioStream(c.stream);
  sdl3::SDL_ClearAudioStream(c.stream);
  c.samples.reset();
  c.loop = false;
  sdl3::SDL_UnlockAudioStream(c.stream);
}

SOUND_STATE sound_state(int channel) {
  if (!valid_channel(channel)) return 0;
  SOUND_CHANNEL& c = engine().channels[channel];
  SOUND_STATE state = c.state.load();
  if (state != 2) return state;
  if (!c.stream || sdl3::SDL_GetAudioStreamQueued(c.stream) != 0 || sdl3::SDL_GetAudioStreamAvailable(c.stream) != 0)
    return 2;
  SOUND_STATE expected = 2;
  c.state.compare_exchange_strong(expected, 3);
  return c.state.load();
}

void set_sound_volume(int channel, float volume) {
  if (!valid_channel(channel)) return;
  ENGINE& e = engine();
  std::lock_guard<std::mutex> guard(e.channel_lock);
  SOUND_CHANNEL& c = e.channels[channel];
  c.volume = volume;
  if (c.stream) sdl3::SDL_SetAudioStreamGain(c.stream, limited_gain(volume));
}

float sound_volume(int channel) {
  if (!valid_channel(channel)) return 0;
  ENGINE& e = engine();
  std::lock_guard<std::mutex> guard(e.channel_lock);
  return e.channels[channel].volume;
}

void prefetch_url(const char* url) {
  if (!is_http_url(url)) return;
  std::string own(url);
  if (!net::claim_pending(own)) return;
  std::thread([own] {
    std::vector<uint8_t> body;
    std::string type;
    if (net::http_get(own, body, type)) net::cache_put(own, body, type);
    net::release_pending(own);
  }).detach();
}

void pin_sound_url(const char* url, bool pinned) {
  if (!url || !*url) return;
  net::pin_url(url, pinned);
}

}  // namespace y3d::sound
