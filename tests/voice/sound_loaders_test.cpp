// How many threads sounds may cost: cues, tunes and sentences load on a few
// shared loaders, a load superseded while it waits is never fetched, and a
// thread the system will not make fails a play without ending the program.
#include <gtest/gtest.h>
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "../net/peer.h"
#include "../support/process_counts.h"
#include "net/http_client.h"
#include "net/url_cache.h"
#include "voice/music_cues.h"
#include "voice/sound_engine.h"
#include "voice_fixtures.h"

namespace y3d {
namespace {

using sound::sound_state;

// Polls as a frame loop would, for up to a minute: long enough for a loaded
// machine, and only a failing test waits it out.
template <typename F>
bool loaders_wait_for(F done) {
  for (int i = 0; i < 6000; i++) {
    if (done()) return true;
    usleep(10000);
  }
  return done();
}

// A short stereo 16-bit WAV of a quiet ramp.
std::vector<uint8_t> loaders_wav(uint32_t frames) {
  std::vector<int16_t> samples(frames * 2);
  for (size_t i = 0; i < samples.size(); i++) samples[i] = (int16_t)(100 + i % 1000);
  return test::make_wav(1, 2, 48000, 16, samples.data(), frames * 4);
}

std::string loaders_wav_file(uint32_t frames) {
  char path[] = "/tmp/y3d-loaders-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  const std::vector<uint8_t> body = loaders_wav(frames);
  const bool written = write(fd, body.data(), body.size()) == (ssize_t)body.size();
  close(fd);
  return written ? path : "";
}

// The first play of a run opens the audio device and SDL's own thread: done
// here, so that only loaders are counted after it.
bool loaders_start_audio() {
  const std::string url = "http://127.0.0.1:9/loaders-warm.wav";
  net::cache_put(url, loaders_wav(480), "audio/wav");
  sound::play_sound(2, url.c_str(), false, 1);
  return loaders_wait_for([] { return sound_state(2) == 3; });
}

// A cue name of lower-case letters, as the world may send, different for
// every i below 17576.
std::string cue_name(int i) {
  std::string name = "cue_";
  for (int k = 0; k < 3; k++, i /= 26) name += (char)('a' + i % 26);
  return name;
}

// Twenty fights a second for twenty seconds of world time, every cue new,
// while the world's /sounds/ never answers: a few loaders wait on the first
// cues, the rest wait unfetched and each is dropped when its channel's next
// cue comes, as is any but the newest few prefetches; speech still loads
// beside them.
TEST(SoundLoaders, CuesThatNeverArriveHoldAFewThreadsAndOnlyTheNewestAreFetched) {
  const std::string file = loaders_wav_file(4800);
  ASSERT_FALSE(file.empty());
  test::PEER peer = test::start_peer_script("../voice/body_peer.py", {file, "audio/wav", "/sounds/"});
  unlink(file.c_str());  // read once the peer has started
  ASSERT_GT(peer.port, 0);
  const std::string host = "127.0.0.1:" + std::to_string(peer.port);
  ASSERT_TRUE(loaders_start_audio());
  reset_sound();
  set_sound_base(("ws://" + host + "/").c_str());

  const int before = test::thread_count();
  int most = before;
  constexpr int cues = 400;
  for (int i = 0; i < cues; i++) {
    on_music_message(test::parse("{\"t\":\"sound\",\"name\":\"" + cue_name(i) + "\"}"));
    most = std::max(most, test::thread_count());
  }
  std::set<std::string> first, newest, seen;
  for (int i = 0; i < 3; i++) first.insert("/sounds/" + cue_name(i) + ".m4a");
  for (int i = cues - 6; i < cues; i++) newest.insert("/sounds/" + cue_name(i) + ".m4a");
  // Three loaders take the first three cues and wait on them.
  for (int i = 0; i < 3; i++) seen.insert(test::peer_line(peer, 30000));
  EXPECT_EQ(seen, first);
  // Tunes and sentences to fetch ahead wait as well, the newest eight.
  std::vector<std::string> ahead;
  for (int i = 0; i < 20; i++) {
    ahead.push_back("http://" + host + "/sounds/ahead_" + std::to_string(i) + ".wav");
    sound::prefetch_url(ahead.back().c_str(), i % 2);
    most = std::max(most, test::thread_count());
  }
  for (int i = 0; i < 20; i++) {
    const bool let_go = net::claim_pending(ahead[i]);
    EXPECT_EQ(let_go, i < 12) << ahead[i];
    if (let_go) net::release_pending(ahead[i]);
    if (i >= 12) newest.insert("/sounds/ahead_" + std::to_string(i) + ".wav");
  }

  const std::string sentence = "http://" + host + "/speech/1.wav";
  sound::play_sound(0, sentence.c_str(), false, 1);
  EXPECT_TRUE(loaders_wait_for([&] {
    most = std::max(most, test::thread_count());
    return sound_state(0) >= 2;
  }));
  EXPECT_TRUE(sound_state(0) == 2 || sound_state(0) == 3) << "the sentence plays beside the waiting cues";
  EXPECT_EQ(test::peer_line(peer, 30000), "/speech/1.wav");
  EXPECT_LE(most - before, 4) << "threads while " << cues << " cues wait";

  // Once the world lets go, only each channel's newest cue is fetched, and
  // the prefetches that waited.
  std::vector<uint8_t> body;
  std::string type;
  ASSERT_TRUE(net::http_get("http://" + host + "/release", body, type));
  std::vector<bool> fetched(20, false);
  EXPECT_TRUE(loaders_wait_for([&] {
    for (int channel = 2; channel < 8; channel++)
      if (sound_state(channel) != 4) return false;
    // A prefetch is over once its URL can be claimed again.
    for (int i = 12; i < 20; i++)
      if (!fetched[i] && !(fetched[i] = net::claim_pending(ahead[i]))) return false;
    return true;
  }));
  for (int i = 12; i < 20; i++)
    if (fetched[i]) net::release_pending(ahead[i]);
  EXPECT_EQ(test::peer_line(peer, 30000), "/release");
  std::set<std::string> after;
  for (std::string line; !(line = test::peer_line(peer, 500)).empty();) {
    EXPECT_EQ(after.count(line), 0u) << line << " fetched twice";
    after.insert(line);
  }
  EXPECT_EQ(after, newest);
  // Idle loaders end.
  EXPECT_TRUE(loaders_wait_for([&] { return test::thread_count() <= before; }));

  test::stop_peer(peer);
  reset_sound();
  sound::stop_sound(0);
}

// Runs one disabled test of this program again, in a child of its own.
int run_loaders_child(const char* test_name) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  std::string filter = std::string("--gtest_filter=") + test_name;
  char also[] = "--gtest_also_run_disabled_tests";
  // An exception that escapes ends the child as it would end the program.
  char uncaught[] = "--gtest_catch_exceptions=0";
  char* argv[] = {self, also, uncaught, filter.data(), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    execv(self, argv);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int loaders_cannot_limit = 77;

TEST(SoundLoaders, AThreadTheSystemWillNotMakeFailsThePlayNotTheProgram) {
  const int status = run_loaders_child("SoundLoaders.DISABLED_UnderAThreadLimit");
  if (status == loaders_cannot_limit) GTEST_SKIP() << "this machine would not lower the thread limit";
  EXPECT_EQ(status, 0);
}

void* loaders_nothing(void*) { return nullptr; }

// Whether a new thread can be made now.
bool loaders_thread_made() {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, loaders_nothing, nullptr) != 0) return false;
  pthread_join(thread, nullptr);
  return true;
}

// The kernel's limit on a user's threads, as a player's system may set it,
// makes the loaders' threads fail to start. Root is exempt from it, so the
// child gives up root first.
TEST(SoundLoaders, DISABLED_UnderAThreadLimit) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (getuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
      _exit(loaders_cannot_limit);
    // The leak check at exit attaches to this process's threads.
    prctl(PR_SET_DUMPABLE, 1);
  }
  ASSERT_TRUE(loaders_start_audio());
  const std::string file = loaders_wav_file(480);
  ASSERT_FALSE(file.empty());
  test::PEER peer = test::start_peer_script("../voice/body_peer.py", {file, "audio/wav", "/held/"});
  unlink(file.c_str());  // read once the peer has started
  ASSERT_GT(peer.port, 0);
  const std::string host = "http://127.0.0.1:" + std::to_string(peer.port);
  const std::string cached = "http://127.0.0.1:9/loaders-cached.wav";
  net::cache_put(cached, loaders_wav(4800), "audio/wav");

  // One loader waits on an answer that is held back.
  sound::play_sound(3, (host + "/held/a.wav").c_str(), false, 1);
  ASSERT_EQ(test::peer_line(peer, 30000), "/held/a.wav");
  const int with_one_loader = test::thread_count();

  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NPROC, &limit), 0);
  const rlimit saved = limit;
  limit.rlim_cur = 1;
  if (setrlimit(RLIMIT_NPROC, &limit) != 0 || loaders_thread_made()) {
    setrlimit(RLIMIT_NPROC, &saved);
    test::stop_peer(peer);
    _exit(loaders_cannot_limit);
  }

  // No second loader can start: the play and the prefetch wait for the one
  // there is.
  sound::play_sound(2, cached.c_str(), false, 1);
  const std::string ahead = host + "/ahead.wav";
  sound::prefetch_url(ahead.c_str(), 1);
  EXPECT_EQ(sound_state(2), 1);
  std::vector<uint8_t> body;
  std::string type;
  ASSERT_TRUE(net::http_get(host + "/release", body, type));
  EXPECT_TRUE(loaders_wait_for([] { return sound_state(2) >= 2 && sound_state(3) == 4; }));
  EXPECT_EQ(sound_state(3), 4);
  EXPECT_TRUE(sound_state(2) == 2 || sound_state(2) == 3);
  EXPECT_TRUE(loaders_wait_for([&] { return net::is_cached(ahead); })) << "the waiting prefetch was fetched";
  EXPECT_TRUE(loaders_wait_for([&] { return test::thread_count() < with_one_loader; }));

  // With no loader left, a play fails at once and a prefetch is let go.
  sound::play_sound(4, cached.c_str(), false, 1);
  EXPECT_EQ(sound_state(4), 4);
  const std::string later = host + "/later.wav";
  sound::prefetch_url(later.c_str(), 0);
  EXPECT_TRUE(net::claim_pending(later)) << "a prefetch that could not start is not left pending";
  net::release_pending(later);

  // Threads again: sounds play again.
  ASSERT_EQ(setrlimit(RLIMIT_NPROC, &saved), 0);
  sound::play_sound(4, cached.c_str(), false, 1);
  EXPECT_TRUE(loaders_wait_for([] { return sound_state(4) >= 2; }));
  EXPECT_TRUE(sound_state(4) == 2 || sound_state(4) == 3);
  sound::stop_sound(2);
  sound::stop_sound(4);
  test::stop_peer(peer);
}

}  // namespace
}  // namespace y3d
