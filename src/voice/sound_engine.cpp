#include "voice/sound_engine.h"

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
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

// What one channel's sound may hold once decoded. A cue or a spoken
// sentence lasts seconds, and 16 MiB is 87 s of 48 kHz stereo 16-bit sound;
// a tune loops within a few minutes, and may take the decoder's whole six.
uint64_t decoded_bound(int channel) { return channel == 1 ? max_sound_bytes : 16ull << 20; }

// What a fetch for the channel may bring. PCM decodes to its own size or
// more and compressed sound to far more, so a larger body could only be a
// sound too long to keep; the MiB over is for the answer's head and the
// file's own heads and tags.
uint64_t fetch_bound(int channel) { return decoded_bound(channel) + (1ull << 20); }

// Loads and prefetches share a few loader threads instead of taking one
// each: a world can name sounds far faster than a slow server answers them.
// One of them is kept for speech, so cues and tunes that never arrive cannot
// hold the voice back.
constexpr int max_loaders = 4;
constexpr size_t max_waiting_prefetches = 8;

// The load a channel waits for; a newer play or a stop retires it by
// advancing the channel's generation, and it is dropped unfetched.
struct WAITING_LOAD {
  bool wanted = false;
  int32_t generation = 0;
  uint64_t order = 0;  // loads start oldest first
  std::string url;
};

// A prefetch's fetch takes the bound of the channel that will play it.
struct WAITING_PREFETCH {
  int channel;
  std::string url;
};

// One loader's task: a channel's load, or a prefetch (channel is then the
// channel that will play it, and prefetch is set).
struct LOAD_JOB {
  int channel = 0;
  int32_t generation = 0;
  bool prefetch = false;
  std::string url;
};

// Only a load for channel 0 may take the loader kept for speech.
bool is_speech(const LOAD_JOB& job) { return job.channel == 0 && !job.prefetch; }

// Engine state lives for the process: detached loaders and SDL's audio
// thread may still reach it while the program ends.
struct ENGINE {
  bool audio_tried = false;
  sdl3::SDL_AudioDeviceID device = 0;
  // Also guards the loads and prefetches waiting and the loader counts.
  std::mutex channel_lock;
  SOUND_CHANNEL channels[channel_count];
  WAITING_LOAD waiting[channel_count];
  std::deque<WAITING_PREFETCH> prefetches;
  uint64_t next_order = 0;
  int loaders = 0;
  int loaders_not_speaking = 0;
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

void load_sound(int channel, int32_t generation, const std::string& url) {
  ENGINE& e = engine();
  SOUND_CHANNEL& c = e.channels[channel];
  auto samples = std::make_shared<SAMPLES>();
  std::vector<uint8_t> body;
  std::string type;
  bool loaded = net::cache_get(url, body, type);
  if (!loaded && net::http_get(url, body, type, fetch_bound(channel))) {
    net::cache_put(url, body, type);
    loaded = true;
  }
  // A play superseded while its sound was fetched is not worth decoding.
  if (c.generation.load() != generation) return;
  if (loaded) loaded = decode_sound(body, type, *samples, decoded_bound(channel));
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

void prefetch(int channel, const std::string& url) {
  std::vector<uint8_t> body;
  std::string type;
  if (net::http_get(url, body, type, fetch_bound(channel))) net::cache_put(url, body, type);
  net::release_pending(url);
}

// Under the channel lock. Speech first, then the oldest load still wanted,
// then the oldest prefetch; false when nothing may start now.
bool take_job(ENGINE& e, LOAD_JOB& job) {
  WAITING_LOAD* oldest = nullptr;
  for (int channel = 0; channel < channel_count; channel++) {
    WAITING_LOAD& w = e.waiting[channel];
    if (w.wanted && w.generation != e.channels[channel].generation.load()) w = WAITING_LOAD{};
    if (!w.wanted || (oldest && oldest->order < w.order)) continue;
    oldest = &w;
    if (channel == 0) break;
  }
  const bool speech = oldest == &e.waiting[0];
  if (!speech && e.loaders_not_speaking >= max_loaders - 1) return false;
  if (oldest) {
    job = LOAD_JOB{(int)(oldest - e.waiting), oldest->generation, false, std::move(oldest->url)};
    *oldest = WAITING_LOAD{};
  } else if (!e.prefetches.empty()) {
    job = LOAD_JOB{e.prefetches.front().channel, 0, true, std::move(e.prefetches.front().url)};
    e.prefetches.pop_front();
  } else {
    return false;
  }
  if (!is_speech(job)) e.loaders_not_speaking++;
  return true;
}

// Under the channel lock: a job that could not start waits again at the
// head of its line.
void put_back(ENGINE& e, LOAD_JOB& job) {
  if (!is_speech(job)) e.loaders_not_speaking--;
  if (job.prefetch) {
    e.prefetches.push_front(WAITING_PREFETCH{job.channel, std::move(job.url)});
    return;
  }
  e.waiting[job.channel] = WAITING_LOAD{true, job.generation, 0, std::move(job.url)};
}

// Under the channel lock, when no loader is left to take them: every
// waiting load fails and every waiting prefetch is given up.
void fail_waiting(ENGINE& e) {
  for (int channel = 0; channel < channel_count; channel++) {
    WAITING_LOAD& w = e.waiting[channel];
    SOUND_CHANNEL& c = e.channels[channel];
    int32_t loading = 1;
    if (w.wanted && w.generation == c.generation.load()) c.state.compare_exchange_strong(loading, 4);
    w = WAITING_LOAD{};
  }
  for (const WAITING_PREFETCH& p : e.prefetches) net::release_pending(p.url);
  e.prefetches.clear();
}

void* run_loader(void* first) {
  ENGINE& e = engine();
  LOAD_JOB job = std::move(*static_cast<LOAD_JOB*>(first));
  delete static_cast<LOAD_JOB*>(first);
  for (;;) {
    if (job.prefetch)
      prefetch(job.channel, job.url);
    else
      load_sound(job.channel, job.generation, job.url);
    std::lock_guard<std::mutex> guard(e.channel_lock);
    if (!is_speech(job)) e.loaders_not_speaking--;
    if (!take_job(e, job)) {
      e.loaders--;
      return nullptr;
    }
  }
}

// Under the channel lock: starts loaders for what waits, up to the limit. A
// thread the system will not make is no failure of the program: the work
// waits for a loader already running or, with none, fails as a play would.
void start_loaders(ENGINE& e) {
  while (e.loaders < max_loaders) {
    auto* job = new LOAD_JOB();
    if (!take_job(e, *job)) {
      delete job;
      return;
    }
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = pthread_attr_init(&attributes) == 0;
    if (started) {
      started = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                pthread_create(&thread, &attributes, run_loader, job) == 0;
      pthread_attr_destroy(&attributes);
    }
    if (!started) {
      put_back(e, *job);
      delete job;
      if (e.loaders == 0) fail_waiting(e);
      return;
    }
    e.loaders++;
  }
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
  e.waiting[channel] = WAITING_LOAD{true, generation, e.next_order++, url};
  start_loaders(e);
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

void prefetch_url(const char* url, int channel) {
  if (!valid_channel(channel) || !is_http_url(url)) return;
  std::string own(url);
  if (!net::claim_pending(own)) return;
  ENGINE& e = engine();
  std::lock_guard<std::mutex> guard(e.channel_lock);
  // Only the newest few are worth fetching ahead; the oldest is let go.
  e.prefetches.push_back(WAITING_PREFETCH{channel, std::move(own)});
  if (e.prefetches.size() > max_waiting_prefetches) {
    net::release_pending(e.prefetches.front().url);
    e.prefetches.pop_front();
  }
  start_loaders(e);
}

void pin_sound_url(const char* url, bool pinned) {
  if (!url || !*url) return;
  net::pin_url(url, pinned);
}

}  // namespace y3d::sound
