/*
 * Tables of world addresses go through three URL builders that treat the port differently:
 * convert_world_address and world_page_url keep it as the address has it, while make_world_url
 * writes it out, fills a caller's buffer and can refuse. The last test covers the effect hook, a
 * process-wide setting that it clears again before it ends.
 */
#include "net/world_urls.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace y3d::net;

// The directory ends at the last slash before any query, so the slash in "?token=a/b" does not
// count and "/play/" is kept. An address with no path gets one slash after the host.
TEST(WorldUrls, ConvertWorldAddressTakesTheDirectory) {
  struct CASE {
    const char* world;
    const char* path;
    const char* expected;
  } cases[] = {
      {"wss://w.example/play/ws", "api/map", "https://w.example/play/api/map"},
      {"ws://w.example:8080/play/ws", "/api/map", "http://w.example:8080/play/api/map"},
      {"wss://w.example:443/ws", "x.png", "https://w.example:443/x.png"},  // port kept as written, never added
      {"wss://w.example/play/ws?token=a/b", "api/gifs", "https://w.example/play/api/gifs"},
      {"wss://w.example", "api/img", "https://w.example/api/img"},
      {"wss://w.example?x=1", "api/img", "https://w.example/api/img"},
      {"wss://w.example/play/ws", "///a/b", "https://w.example/play/a/b"},
      {"wss://w.example/play/ws", nullptr, "https://w.example/play/"},
      {"https://w.example/play/ws", "p", "https://w.example/play/p"},  // other schemes stay
      {"http://w.example", "p", "http://w.example/p"},
      {"", "p", "/p"},
      {nullptr, "p", "/p"},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(convert_world_address(c.world, c.path), c.expected) << (c.world ? c.world : "(null)");
}

// Directory and query are both dropped: "/a/b/c?q=1" with "/terms" leaves just "/terms" after the
// host and port.
TEST(WorldUrls, WorldPageUrlTakesTheHostRoot) {
  struct CASE {
    const char* world;
    const char* page;
    const char* expected;
  } cases[] = {
      {"wss://w.example/play/ws", "signup", "https://w.example/signup"},
      {"ws://w.example:8080/a/b/c?q=1", "/terms", "http://w.example:8080/terms"},
      {"wss://w.example", "///reset", "https://w.example/reset"},
      {"wss://w.example/play/ws", "", "https://w.example/"},
  };
  for (const CASE& c : cases) EXPECT_EQ(world_page_url(c.world, c.page), c.expected) << c.world;
}

// Without a written port, wss gives 443 and ws gives 80. A path that is already a full http or
// https URL passes through unchanged, and so does any path when the world is empty or null. An
// http world or a port above 65535 is refused.
TEST(WorldUrls, MakeWorldUrlAlwaysWritesThePort) {
  struct CASE {
    const char* world;
    const char* path;
    bool ok;
    const char* expected;
  } cases[] = {
      {"wss://w.example/play/ws", "/speech/1.mp3", true, "https://w.example:443/speech/1.mp3"},
      {"wss://w.example/play/ws", "speech/1.mp3", true, "https://w.example:443/speech/1.mp3"},
      {"ws://w.example:8080/play/ws?x=1", "/m.mp3", true, "http://w.example:8080/m.mp3"},
      {"ws://w.example", "m.mp3", true, "http://w.example:80/m.mp3"},
      {"wss://w.example/play/ws", "https://cdn.example/a.mp3", true, "https://cdn.example/a.mp3"},
      {"wss://w.example/play/ws", "http://cdn.example/a.mp3", true, "http://cdn.example/a.mp3"},
      {"", "/m.mp3", true, "/m.mp3"},
      {nullptr, "m.mp3", true, "m.mp3"},
      {"http://w.example/", "/m.mp3", false, ""},
      {"wss://w.example:70000/", "/m.mp3", false, ""},
  };
  for (const CASE& c : cases) {
    char buffer[256];
    // Zeroed so that a call that writes nothing still leaves a terminated string for the
    // comparison below.
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(make_world_url(c.world, c.path, buffer, sizeof buffer), c.ok) << c.path;
    if (c.ok) {
      EXPECT_STREQ(buffer, c.expected);
    }
  }
}

TEST(WorldUrls, MakeWorldUrlNeedsRoomForTheWholeText) {
  const char* world = "wss://w.example/play/ws";
  // The text has 23 characters, so 24 bytes with the terminator succeed and 23 fail.
  const size_t exact = std::strlen("https://w.example:443/a") + 1;
  char buffer[64];
  EXPECT_TRUE(make_world_url(world, "a", buffer, exact));
  EXPECT_STREQ(buffer, "https://w.example:443/a");
  EXPECT_FALSE(make_world_url(world, "a", buffer, exact - 1));
  // The size limit also holds for a full URL that is merely copied.
  EXPECT_FALSE(make_world_url(world, "https://x/", buffer, 3));
  EXPECT_FALSE(make_world_url(world, "a", buffer, 0));
  EXPECT_FALSE(make_world_url(world, "a", nullptr, 10));
  EXPECT_FALSE(make_world_url(world, nullptr, buffer, sizeof buffer));
}

namespace {
// The hook is a plain function, so it reports through these globals; -1 is an effect no call here
// passes.
int hook_effect = -1;
float hook_seconds = 0;
void record_effect(int effect, float seconds) {
  hook_effect = effect;
  hook_seconds = seconds;
}
}  // namespace

TEST(WorldUrls, EffectHookRunsOnlyWhileSet) {
  run_effect_hook(3, 1.0f);  // nothing set: no effect, no crash
  set_effect_hook(record_effect);
  run_effect_hook(4, 0.5f);
  EXPECT_EQ(hook_effect, 4);
  EXPECT_FLOAT_EQ(hook_seconds, 0.5f);
  set_effect_hook(nullptr);
  run_effect_hook(9, 2.0f);
  // Still 4 from the earlier call: effect 9 reached no hook.
  EXPECT_EQ(hook_effect, 4);
}
