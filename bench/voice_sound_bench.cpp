// The sound engine's hot paths: one mixer period with eight channels
// playing (a long loop re-queuing among them), an MP3 decoded through the
// engine beside a bare libmpg123 loop over the same bytes, and the speech
// client's frame step with a full queue. Sounds are made with sox and lame;
// audio goes to SDL's dummy driver. The run ends with the MP3 ratio.
#include <benchmark/benchmark.h>
#include "brief.h"
#include <mpg123.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "base/sdl_layer.h"
#include "net/url_cache.h"
#include "ratio_reporter.h"
#include "voice/sound_engine.h"
#include "voice/speech_client.h"
#include "voice/speech_messages.h"

namespace {

using namespace y3d;
using clock_type = std::chrono::steady_clock;

// sox_args: the output's options, then " | " and the synth effect.
std::vector<uint8_t> made_sound(const std::string& sox_args, bool mp3) {
  // mkdtemp overwrites the X's in place, so this has to be a writable array. If no folder can be
  // made, the empty result tells callers there is no sound.
  char folder[] = "/tmp/y3d-bench-sound.XXXXXX";
  if (!mkdtemp(folder)) return {};
  std::string dir = folder, wav = dir + "/s.wav", out = mp3 ? dir + "/s.mp3" : wav;
  // "-r 44100 -c 2 -b 16 | synth 0.4 sine 300" is cut at the bar, so the options land before the
  // WAV's path and the effect after it, the order sox expects. The 3 skipped below is the length
  // of " | ".
  size_t bar = sox_args.find(" | ");
  if (bar == std::string::npos) return {};
  std::string command = "sox -n " + sox_args.substr(0, bar) + " " + wav + " " + sox_args.substr(bar + 3) + " 2>/dev/null";
  if (mp3) command += " && lame --silent " + wav + " " + out;
  std::vector<uint8_t> bytes;
  // The && makes lame depend on sox, so a failure of either gives a non-zero status and leaves
  // bytes empty.
  if (std::system(command.c_str()) == 0) {
    std::ifstream f(out, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::system(("rm -rf " + dir).c_str());
  return bytes;
}

// Polls against a steady clock and yields instead of sleeping, so the wait ends soon after the
// state changes. A timeout returns false, which callers report as a failed start.
bool wait_for_state(int channel, sound::SOUND_STATE want, double seconds) {
  auto end = clock_type::now() + std::chrono::duration<double>(seconds);
  while (clock_type::now() < end) {
    if (sound::sound_state(channel) == want) return true;
    std::this_thread::yield();
  }
  return false;
}

// Eight looping channels: six short effects at 44.1 kHz 16-bit (converted
// as they are pulled), a 48 kHz float one, and a 12 s loop whose re-queue
// copies the whole sound.
bool start_eight_channels() {
  const char* sounds[] = {"-r 44100 -c 2 -b 16 | synth 0.4 sine 300",  "-r 44100 -c 2 -b 16 | synth 0.7 sine 420",
                          "-r 44100 -c 1 -b 16 | synth 0.3 square 200", "-r 22050 -c 1 -b 16 | synth 0.5 sine 660",
                          "-r 44100 -c 2 -b 16 | synth 1.1 saw 110",    "-r 44100 -c 2 -b 16 | synth 0.9 sine 880",
                          "-r 48000 -c 2 -e floating-point -b 32 | synth 0.6 sine 500",
                          "-r 44100 -c 2 -b 16 | synth 12 sine 250"};
  for (int channel = 0; channel < 8; channel++) {
    std::vector<uint8_t> wav = made_sound(sounds[channel], false);
    if (wav.empty()) return false;
    std::string url = "http://127.0.0.1:9/bench-" + std::to_string(channel) + ".wav";
    // The body must be in the cache before play_sound names its URL. The URL serves only as a key
    // here, since the benchmark starts no server behind it.
    net::cache_put(url, wav, "audio/wav");
    sound::play_sound(channel, url.c_str(), true, 0.8f);
    // Waiting on each channel in turn means all eight have started before the first period is
    // timed.
    if (!wait_for_state(channel, 2, 10)) return false;
  }
  return true;
}

void BM_mixer_period_eight_channels(benchmark::State& state) {
  // Set before the first sound call, because SDL reads the driver's name when its audio starts.
  // The 1 replaces a value already in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!start_eight_channels()) {
    state.SkipWithError("the eight sounds did not start (sox, or no audio device)");
    return;
  }
  // 1024 stereo frames make 2048 floats, passed below as 8192 bytes.
  std::vector<float> period(1024 * 2);
  double worst = 0;
  for (auto _ : state) {
    auto start = clock_type::now();
    bool mixed = sdl3::mix_audio_device_period(period.data(), (int)(period.size() * 4));
    double took = std::chrono::duration<double>(clock_type::now() - start).count();
    if (!mixed) {
      state.SkipWithError("no audio device");
      break;
    }
    benchmark::DoNotOptimize(period.data());
    // The mean over many periods would hide a rare slow one, such as a period in which the long
    // loop is queued again, so the worst is kept too.
    worst = std::max(worst, took);
    // UseManualTime needs this in each iteration; only the mixing call counts.
    state.SetIterationTime(took);
  }
  state.counters["worst_ms"] = worst * 1000;
  for (int channel = 0; channel < 8; channel++) sound::stop_sound(channel);
}
BENCHMARK(BM_mixer_period_eight_channels)->UseManualTime()->Iterations(bench_iterations(20000))->Unit(benchmark::kMicrosecond);

// Made on the first call and kept until the process ends, so both MP3 benchmarks decode identical
// bytes and their times can be compared. A failed making is kept as well, as an empty vector.
const std::vector<uint8_t>& ten_seconds_mp3() {
  static const std::vector<uint8_t>* mp3 =
      new std::vector<uint8_t>(made_sound("-r 44100 -c 2 -b 16 | synth 10 sine 440 sine 554", true));
  return *mp3;
}

// From play to playing: the cached body decoded whole on the loader thread.
void BM_mp3_through_engine(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::vector<uint8_t>& mp3 = ten_seconds_mp3();
  const std::string url = "http://127.0.0.1:9/bench-tone.mp3";
  net::cache_put(url, mp3, "audio/mpeg");
  for (auto _ : state) {
    sound::play_sound(6, url.c_str(), false, 0.0f);
    if (!wait_for_state(6, 2, 10)) {
      state.SkipWithError("the MP3 did not play (libmpg123?)");
      break;
    }
    state.PauseTiming();
    // Stopped outside the timing, and needed before the next play: a channel still in state 2
    // could satisfy the next wait before the new decode is done.
    sound::stop_sound(6);
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)mp3.size());
}
BENCHMARK(BM_mp3_through_engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_mp3_bare_libmpg123(benchmark::State& state) {
  const std::vector<uint8_t>& mp3 = ten_seconds_mp3();
  // clear() keeps the capacity, so pcm pays for its growth mainly in the first iteration.
  std::vector<uint8_t> piece(65536), pcm;
  for (auto _ : state) {
    pcm.clear();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    // Drops all the output formats, then allows only the one the MP3 was made in, so the decoder
    // has no other to choose.
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_open_feed(h);
    mpg123_feed(h, mp3.data(), mp3.size());
    for (;;) {
      size_t done = 0;
      int result = mpg123_read(h, piece.data(), piece.size(), &done);
      // Appended before the result is checked, since the last read can hand over bytes along with
      // a code that ends the loop. Ten seconds are 44100 * 4 * 10 = 1,764,000 bytes, about 27
      // pieces.
      pcm.insert(pcm.end(), piece.data(), piece.data() + done);
      // MPG123_NEW_FORMAT only announces the format, so reading goes on. With the whole file fed
      // at once, a request for more input means the end.
      if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
    }
    mpg123_delete(h);
    benchmark::DoNotOptimize(pcm.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)mp3.size());
}
BENCHMARK(BM_mp3_bare_libmpg123)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A sentence playing, three ahead with their addresses, 40 texts waiting.
void BM_tts_tick_forty_pending(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<uint8_t> wav = made_sound("-r 22050 -c 1 -b 16 | synth 30 sine 300", false);
  json::VALUE info;
  const std::string text = "{\"t\":\"tts_info\",\"on\":1,\"default\":{\"voice\":\"af_x\",\"speed\":1,\"pause\":0.2}}";
  if (wav.empty() || !json::parse(text.data(), text.size(), info)) {
    state.SkipWithError("no sound or tts_info");
    return;
  }
  set_tts_base("ws://127.0.0.1:9/play/ws");
  on_tts_message(info);
  say_now("The gate creaks open. A cold wind blows in. Someone waits beyond. The torches gutter.", false);
  for (int i = 0; i < 40; i++)
    say_queued(("Line " + std::to_string(i) + " of the story goes on. And then it ends.").c_str(), false);
  // Answer each sentence asked for with one cached sound, as the world would.
  double now = 1;
  tts_tick(now);
  std::string m;
  // Takes messages until none are left; those of another type than "tts" are passed over.
  while (take_tts_message(m)) {
    json::VALUE asked;
    if (!json::parse(m.data(), m.size(), asked) || std::string(asked.text("t", "")) != "tts") continue;
    // The id goes back in the reply to tie it to its sentence, and also gives each sentence its
    // own cache key.
    std::string url = "http://127.0.0.1:9/speech/" + std::to_string((int64_t)asked.number("id", 0)) + ".wav";
    net::cache_put(url, wav, "audio/wav");
    std::string reply = "{\"t\":\"tts\",\"id\":" + std::to_string((int64_t)asked.number("id", 0)) + ",\"url\":\"" + url + "\"}";
    json::VALUE v;
    if (json::parse(reply.data(), reply.size(), v)) on_tts_message(v);
  }
  // A second tick at the same time lets the client act on the replies before the wait on channel
  // 0.
  tts_tick(now);
  if (!wait_for_state(0, 2, 10)) {
    state.SkipWithError("the first sentence did not play");
    return;
  }
  for (auto _ : state) {
    // The client's clock moves one 60 Hz frame per tick, however fast the loop really runs.
    now += 1.0 / 60;
    tts_tick(now);
  }
  // Empties the messages queued during the timed ticks.
  while (take_tts_message(m)) {
  }
  stop_speech();
}
BENCHMARK(BM_tts_tick_forty_pending)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Names carry their options ("/min_time:..."): match on the front.
  auto time_of = [&](const std::string& front) {
    // rfind with position 0 can match only at the start of the name, so this is a prefix test, and
    // the first match wins.
    for (const auto& [name, ns] : reporter.ns)
      if (name.rfind(front, 0) == 0) return ns;
    // Zero stands for a benchmark that left no time, for instance one filtered out on the command
    // line; the ratio is then not printed.
    return 0.0;
  };
  double engine = time_of("BM_mp3_through_engine"), bare = time_of("BM_mp3_bare_libmpg123");
  if (engine > 0 && bare > 0)
    std::printf("\nMP3 decode through the engine / bare libmpg123: %.2f (goal <= 1.2)\n", engine / bare);
  benchmark::Shutdown();
  // The goal is only printed: a ratio above 1.2 does not change the exit code.
  return 0;
}
