// The sound engine on SDL's disk driver, which writes exactly the samples
// the device played (48 kHz stereo float here), so the tests read back what
// a player would have heard.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "net/url_cache.h"
#include "../peers/http_peer_process.h"
#include "../support/without_library.h"
#include "voice/sound_engine.h"
#include "voice_fixtures.h"

namespace y3d {
namespace {

using sound::sound_state;

std::string disk_file() {
  static std::string* path = new std::string("/tmp/y3d-sound-" + std::to_string(getpid()) + ".raw");
  return *path;
}

size_t disk_size() {
  std::ifstream f(disk_file(), std::ios::binary | std::ios::ate);
  return f ? (size_t)f.tellg() / 8 * 8 : 0;
}

// Samples written since the mark.
std::vector<float> disk_since(size_t mark) {
  std::ifstream f(disk_file(), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<float> out;
  if (bytes.size() <= mark) return out;
  out.resize((bytes.size() - mark) / 4);
  std::memcpy(out.data(), bytes.data() + mark, out.size() * 4);
  return out;
}

// A 48 kHz stereo float WAV whose every sample differs: a ramp that tests
// can find exactly in the device's output.
std::vector<float> ramp_samples(uint32_t frames, float start, float gain);

std::vector<uint8_t> ramp_wav(uint32_t frames, float start) {
  std::vector<float> samples = ramp_samples(frames, start, 1);
  return test::make_wav(3, 2, 48000, 32, samples.data(), frames * 8);
}

std::vector<float> ramp_samples(uint32_t frames, float start, float gain) {
  std::vector<float> out(frames * 2);
  for (uint32_t i = 0; i < frames * 2; i++) out[i] = (start + (float)i / (float)(frames * 4)) * gain;
  return out;
}

size_t first_sound(const std::vector<float>& s) {
  for (size_t i = 0; i < s.size(); i++)
    if (s[i] != 0.0f) return i;
  return s.size();
}

// Polls the state as a frame loop would; the states seen, without repeats.
std::vector<int> states_until_settled(int channel, double seconds) {
  std::vector<int> seen;
  for (double t = 0; t < seconds; t += 0.005) {
    int s = sound_state(channel);
    if (seen.empty() || seen.back() != s) seen.push_back(s);
    if (s == 3 || s == 4 || s == 0) break;
    usleep(5000);
  }
  return seen;
}

// On a busy machine a load can end before the first look, so a play is seen
// from loading or from playing on; its states only ever go forward.
bool goes_forward_from_loading(const std::vector<int>& seen) {
  return !seen.empty() && (seen.front() == 1 || seen.front() == 2) && std::is_sorted(seen.begin(), seen.end());
}

// The engine opens the audio device once a run, with whatever driver is
// named then: every test of this program plays through the disk driver, so
// these can read back what was played whichever test opened it first.
const bool disk_audio = [] {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", disk_file().c_str(), 1);
  std::atexit([] { std::remove(disk_file().c_str()); });
  return true;
}();

class SoundEngine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(disk_audio); }
};

TEST_F(SoundEngine, RefusesBadChannelsAndAddressesWithoutTouchingThePlayingSound) {
  sound::play_sound(-1, "http://h/a.wav", false, 1);
  sound::play_sound(8, "http://h/a.wav", false, 1);
  sound::play_sound(3, nullptr, false, 1);
  sound::play_sound(3, "", false, 1);
  EXPECT_EQ(sound_state(3), 0);
  EXPECT_EQ(sound_state(8), 0);
  EXPECT_EQ(sound_state(-1), 0);
  const std::string url = "http://127.0.0.1:9/loop.wav";
  net::cache_put(url, ramp_wav(480, 0.1f), "application/octet-stream");  // known by its RIFF head
  sound::play_sound(3, url.c_str(), true, 1);
  for (int i = 0; i < 200 && sound_state(3) != 2; i++) usleep(5000);
  ASSERT_EQ(sound_state(3), 2);
  sound::play_sound(3, "sounds/a.wav", false, 1);
  EXPECT_EQ(sound_state(3), 4);
  size_t mark = disk_size();
  usleep(150000);
  std::vector<float> after = disk_since(mark);
  EXPECT_LT(first_sound(after), after.size()) << "the loop is still heard after the refused play";
  sound::stop_sound(3);
}

TEST_F(SoundEngine, PlaysAWavAtItsVolumeThenFinishesIntoSilence) {
  struct CASE {
    float volume;
    float gain;
  } cases[] = {{0.5f, 0.5f}, {1.7f, 1.0f}};
  for (const CASE& c : cases) {
    std::string url = "http://127.0.0.1:9/ramp-" + std::to_string(c.volume) + ".wav";
    net::cache_put(url, ramp_wav(2400, 0.2f), "audio/x-wav");
    size_t mark = disk_size();
    sound::play_sound(2, url.c_str(), false, c.volume);
    std::vector<int> seen = states_until_settled(2, 3.0);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(goes_forward_from_loading(seen)) << "volume " << c.volume;
    EXPECT_EQ(seen.back(), 3) << "volume " << c.volume;
    usleep(100000);
    std::vector<float> out = disk_since(mark);
    std::vector<float> want = ramp_samples(2400, 0.2f, c.gain);
    size_t at = first_sound(out);
    ASSERT_GE(out.size(), at + want.size() + 2048) << "volume " << c.volume;
    EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin() + (ptrdiff_t)at)) << "volume " << c.volume;
    EXPECT_EQ(first_sound(std::vector<float>(out.begin() + (ptrdiff_t)(at + want.size()), out.end())),
              out.size() - at - want.size())
        << "silence after the sound";
    EXPECT_EQ(sound_state(2), 3);
  }
}

TEST_F(SoundEngine, LoopsWithoutAGapUntilStopped) {
  const std::string url = "http://127.0.0.1:9/seamless.wav";
  const uint32_t frames = 700;  // not a multiple of the device period
  net::cache_put(url, ramp_wav(frames, 0.3f), "audio/wav");
  size_t mark = disk_size();
  sound::play_sound(1, url.c_str(), true, 1);
  usleep(300000);
  EXPECT_EQ(sound_state(1), 2) << "a loop never finishes";
  sound::stop_sound(1);
  EXPECT_EQ(sound_state(1), 0);
  usleep(100000);
  std::vector<float> out = disk_since(mark);
  std::vector<float> one = ramp_samples(frames, 0.3f, 1);
  size_t at = first_sound(out);
  int repeats = 0;
  while (at + one.size() <= out.size() && std::equal(one.begin(), one.end(), out.begin() + (ptrdiff_t)at)) {
    repeats++;
    at += one.size();
  }
  EXPECT_GE(repeats, 5) << "each repeat follows the last sample of the one before";
  ASSERT_GE(out.size(), 4800u);
  std::vector<float> tail(out.end() - 4800, out.end());
  EXPECT_EQ(first_sound(tail), tail.size()) << "silence after stop";
}

TEST_F(SoundEngine, OnlyTheNewestPlayOrStopOfAChannelCounts) {
  test::HTTP_PEER peer = test::start_http_peer(false);
  ASSERT_GT(peer.port, 0);
  std::string slow = "http://127.0.0.1:" + std::to_string(peer.port) + "/unknown?send=100&stall=1";
  const std::string quick = "http://127.0.0.1:9/quick.wav";
  net::cache_put(quick, ramp_wav(480, 0.4f), "audio/wav");
  // The slow body is no sound: were its stale loader to reach the channel,
  // the channel would turn failed.
  sound::play_sound(4, slow.c_str(), false, 1);
  sound::play_sound(4, quick.c_str(), false, 1);
  std::vector<int> seen = states_until_settled(4, 3.0);
  EXPECT_EQ(seen.back(), 3);
  sound::play_sound(5, (slow + "&again=1").c_str(), false, 1);
  EXPECT_EQ(sound_state(5), 1);
  sound::stop_sound(5);
  usleep(1600000);  // both slow loaders have given up by now
  EXPECT_EQ(sound_state(4), 3);
  EXPECT_EQ(sound_state(5), 0) << "a stop while loading stays a stop";
  test::stop_http_peer(peer);
}

TEST_F(SoundEngine, DecodesMp3WithItsPitchAndLevel) {
  char folder[] = "/tmp/y3d-mp3.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string dir = folder;
  std::string make = "sox -n -r 44100 -c 2 -b 16 " + dir + "/t.wav synth 0.5 sine 440 gain -6 && lame --silent " +
                     dir + "/t.wav " + dir + "/t.mp3";
  ASSERT_EQ(std::system(make.c_str()), 0);
  std::ifstream f(dir + "/t.mp3", std::ios::binary);
  std::vector<uint8_t> mp3((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::system(("rm -rf " + dir).c_str());
  const std::string url = "http://127.0.0.1:9/tone.mp3";
  net::cache_put(url, mp3, "audio/mpeg");
  size_t mark = disk_size();
  sound::play_sound(6, url.c_str(), false, 1);
  std::vector<int> seen = states_until_settled(6, 3.0);
  EXPECT_TRUE(goes_forward_from_loading(seen));
  ASSERT_EQ(seen.back(), 3);
  std::vector<float> out = disk_since(mark);
  // The middle 0.3 s of the left channel: 440 Hz crossings and a -6 dB peak.
  size_t at = first_sound(out) + 4800 * 2;
  ASSERT_GT(out.size(), at + 14400 * 2);
  int crossings = 0;
  float peak = 0;
  for (size_t i = at; i < at + 14400 * 2; i += 2) {
    peak = std::max(peak, std::fabs(out[i]));
    if (i > at && (out[i - 2] < 0) != (out[i] < 0)) crossings++;
  }
  EXPECT_NEAR(crossings / 2.0 / 0.3, 440.0, 10.0);
  EXPECT_NEAR(peak, 0.5, 0.05);
}


// Plays, stops, volume changes and polls from several threads at once, with
// loaders finishing in between: nothing may crash or race (this test is the
// one a ThreadSanitizer build runs), and every channel ends where its last
// call left it.
TEST_F(SoundEngine, RacingPlaysStopsAndHandOffsSettle) {
  const std::string urls[] = {"http://127.0.0.1:9/race-a.wav", "http://127.0.0.1:9/race-b.wav"};
  net::cache_put(urls[0], ramp_wav(300, 0.1f), "audio/wav");
  net::cache_put(urls[1], ramp_wav(900, 0.2f), "audio/wav");
  // Audio starts on the main thread, as in the game (SDL keeps per-thread
  // state for the thread that starts it).
  sound::play_sound(1, urls[0].c_str(), false, 0.5f);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([t, &urls] {
      for (int i = 0; i < 400; i++) {
        int channel = 1 + (i * 7 + t) % 7;
        switch ((i + t) % 4) {
          case 0: sound::play_sound(channel, urls[i % 2].c_str(), i % 3 == 0, 0.5f); break;
          case 1: sound::stop_sound(channel); break;
          case 2: sound::set_sound_volume(channel, (float)(i % 5) / 2); break;
          default: (void)sound_state(channel); break;
        }
        if (i % 50 == 0) usleep(1000);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int channel = 1; channel < 8; channel++) {
    int s = sound_state(channel);
    EXPECT_TRUE(s >= 0 && s <= 4) << channel;
    sound::stop_sound(channel);
  }
  usleep(300000);  // loaders still running find their generation gone
  for (int channel = 1; channel < 8; channel++) EXPECT_EQ(sound_state(channel), 0) << channel;
}

// Without libmpg123 an MP3 fails while a WAV still plays. SDL's sound
// server libraries need the file to start, so the child gets zlib in its
// place: it loads, and holds no decoder.
TEST(NoMpg123, Mp3FailsWhileWavPlays) {
  if (getuid() != 0) GTEST_SKIP() << "hiding libmpg123 takes a mount namespace, so root";
  Dl_info zlib{};
  void* z = dlopen("libz.so.1", RTLD_NOW);
  ASSERT_TRUE(z && dladdr(dlsym(z, "zlibVersion"), &zlib) && zlib.dli_fname);
  char cover[4096];
  ASSERT_NE(realpath(zlib.dli_fname, cover), nullptr);
  EXPECT_EQ(test::run_child_without("libmpg123[.]so", "NoMpg123.DISABLED_Child", cover), 0);
}

TEST(NoMpg123, DISABLED_Child) {
  void* decoder = dlopen("libmpg123.so.0", RTLD_NOW);
  ASSERT_TRUE(!decoder || !dlsym(decoder, "mpg123_new")) << "libmpg123 is not hidden";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Any MPEG body: it must fail for want of the decoder, not for its bytes.
  const std::string mp3 = "http://127.0.0.1:9/hidden.mp3";
  std::vector<uint8_t> frame(417, 0);
  frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0x64;
  std::vector<uint8_t> body;
  for (int i = 0; i < 20; i++) body.insert(body.end(), frame.begin(), frame.end());
  net::cache_put(mp3, body, "audio/mpeg");
  sound::play_sound(6, mp3.c_str(), false, 1);
  EXPECT_EQ(states_until_settled(6, 3.0).back(), 4);
  const std::string wav = "http://127.0.0.1:9/still.wav";
  net::cache_put(wav, ramp_wav(480, 0.1f), "audio/wav");
  sound::play_sound(2, wav.c_str(), false, 1);
  EXPECT_EQ(states_until_settled(2, 3.0).back(), 3);
}

}  // namespace
}  // namespace y3d
