// Music and cues against the scripted world's HTTP side: sequences of world
// messages and frame clocks in, the sound requests the world logged out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "../session/world_peer.h"
#include "base/settings.h"
#include "net/url_cache.h"
#include "net/world_urls.h"
#include "voice/music_cues.h"
#include "voice/sound_engine.h"
#include "voice_fixtures.h"

namespace {

using namespace y3d;
using Paths = std::vector<std::string>;

// The fixture runs the music code against one scripted HTTP world and reads back which sound files
// were asked for. Two clocks are at work: "now" is the frame clock, a plain number that moves only
// when a test sets it, while waiting for loads goes by real time. Sound state, settings and the
// cache outlive a test, so they are reset around each one.
class Music : public ::testing::Test {
 protected:
  // Static because gtest builds a new fixture object for every test, while the world is started
  // once for the suite. Its log therefore runs on from one test to the next.
  static WORLD_PEER world;
  double now = 100;

  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // the disk driver of the engine's tests stays
    world = start_world();
  }
  static void TearDownTestSuite() { stop_world(world); }
  // If the world did not start, the fatal assertion leaves here and gtest skips the test's body.
  // The closing settle() throws away its result: it drains requests left over in the log, which
  // would otherwise be counted for the coming test.
  void SetUp() override {
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    reset_settings();
    set_sound_base(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws").c_str());
    reset_sound();
    net::clear_cache();
    sound_tick(now);
    settle();
  }
  void TearDown() override {
    reset_sound();
    reset_settings();
  }

  // Ticks at the frame clock's present moment until no channel is loading
  // (a retry starts another load) and the world has been quiet for quiet_ms;
  // the sound paths it served meanwhile. The world logs a request before
  // it answers, so a finished load's request is already on its way.
  Paths settle(int quiet_ms = 120) {
    Paths paths;
    auto quiet_since = std::chrono::steady_clock::now();
    // The limit ends a wait that would never turn quiet. Reaching it is not reported here; the
    // paths gathered so far are returned, and the caller's comparison has to show the difference.
    const auto limit = quiet_since + std::chrono::seconds(30);
    for (;;) {
      sound_tick(now);
      bool loading = false;
      for (int channel = 1; channel < 8; channel++) loading = loading || sound::sound_state(channel) == 1;
      const auto at = std::chrono::steady_clock::now();
      // Both conditions are needed: a channel may stop loading while log lines are still unread,
      // and the log may pause while a channel still loads. Quiet is counted from the last HTTP
      // line, not from the end of loading.
      if ((!loading && at - quiet_since >= std::chrono::milliseconds(quiet_ms)) || at > limit) break;
      const std::string line = world_line(world, 10);
      if (line.empty()) continue;
      json::VALUE v;
      // Lines that are not JSON or tell of another event are passed over without restarting the
      // quiet time.
      if (!json::parse(line.data(), line.size(), v) || std::string(v.text("event", "")) != "http") continue;
      const std::string path = v.text("path", "");
      // 8 is the length of "/sounds/", so "/sounds/hit.wav" is kept as "hit.wav". Nothing is
      // decoded, which is why the expected lists hold forms such as "owl%20call".
      if (path.rfind("/sounds/", 0) == 0) paths.push_back(path.substr(8));
      // Any HTTP request restarts the quiet time, even one outside /sounds/.
      quiet_since = std::chrono::steady_clock::now();
    }
    return paths;
  }
  // Steps: a JSON message, "at S" (the frame clock moves to S and ticks),
  // or "set NAME X". The sound paths served, sorted: loaders run side by side.
  Paths run(const std::vector<std::string>& steps) {
    Paths all;
    for (const std::string& step : steps) {
      if (step.rfind("at ", 0) == 0) {
        // The moment is absolute, not a step forward: "at 102.8" sets the clock to 102.8.
        now = std::stod(step.substr(3));
        sound_tick(now);
      } else if (step.rfind("set ", 0) == 0) {
        // In "set music_on 0" the search from 4 finds the blank at 12, so the name is the 8
        // characters from 4 and the value starts at 13.
        const size_t blank = step.find(' ', 4);
        set_setting_number(step.substr(4, blank - 4).c_str(), std::stod(step.substr(blank + 1)));
        sound_tick(now);
      } else {
        on_music_message(test::parse(step));
      }
      // Each step is settled before the next is given, so its loads are done before a later
      // message can change what plays. The first tick after a message also comes from here.
      for (std::string& p : settle()) all.push_back(p);
    }
    // A fetch ahead loads on no channel: give its request longer.
    for (std::string& p : settle(400)) all.push_back(p);
    // Sorting loses the order of requests but keeps duplicates, so a file asked for twice must
    // stand twice in the expected list.
    std::sort(all.begin(), all.end());
    return all;
  }
};

WORLD_PEER Music::world;

const char* const room_day = R"({"t":"room","zone":"greenwood","phase":"day"})";
// With "my_turn" true, the cases using this message expect the your_turn files as well; fight_on
// leaves it out and they are absent there.
const char* const fight = R"({"t":"battle","you":{"id":"me","my_turn":true},)"
                          R"("fighters":[{"id":"me","side":1},{"id":"rat","side":2}]})";

// The fight above with my side as given.
std::string fight_on(const char* side) {
  // The side is put in without quotes, so "1e300" arrives as a JSON number and not as text.
  return std::string(R"({"t":"battle","you":{"id":"me"},"fighters":[{"id":"me","side":)") + side +
         R"(},{"id":"rat","side":2}]})";
}

// In the expected lists a built-in sound is asked for as .m4a and then .wav, a world's own sound
// as .wav alone. Played again within a case, it shows a second .m4a but no second .wav. So the
// four "chime" messages at 100, 100, 100.05 and 100.2 give two .m4a and one .wav: the middle two
// fall within 0.07 s of the first.
TEST_F(Music, MessagesGiveTheRequestsTheWorldSees) {
  const struct {
    const char* what;
    std::vector<std::string> steps;
    Paths served;
  } cases[] = {
      {"zone and time of day; an unchanged phase changes nothing",
       {room_day, R"({"t":"clock","phase":"dusk"})", R"({"t":"clock","phase":"dusk"})", R"({"t":"clock"})"},
       {"music_overland_day.m4a", "music_overland_day.wav", "music_overland_night.m4a", "music_overland_night.wav"}},
      {"the city by dawn, a deep zone, and an unknown phase plays by day",
       {R"({"t":"room","zone":"ridorudu","phase":"dawn"})", R"({"t":"room","zone":"dg_crypt"})",
        R"({"t":"room","zone":"heath","phase":"eclipse"})"},
       {"music_city_dawn.m4a", "music_city_dawn.wav", "music_deep.m4a", "music_deep.wav", "music_overland_day.m4a",
        "music_overland_day.wav"}},
      {"the world's tunes: its phase entry, its zone entry, a room's tune over both, encoded; missing world "
       "files are never retried",
       {R"({"t":"music_list","zone_times":{"greenwood":{"night":"owl call"}},"zone":{"greenwood":"meadow"}})",
        R"({"t":"room","zone":"greenwood","phase":"night"})", R"({"t":"clock","phase":"day"})",
        R"({"t":"room","zone":"greenwood","tune":"harp#1?%/\n"})", R"({"t":"room","zone":"greenwood","tune":"missing"})"},
       {"world/harp%231%3F%25/%0A.wav", "world/meadow.wav", "world/missing.wav", "world/owl%20call.wav"}},
      {"the near zone's music fetched ahead once",
       {R"({"t":"room","zone":"greenwood","phase":"day","near_zone":"dg_pit"})",
        R"({"t":"room","zone":"greenwood","near_zone":"dg_pit"})",
        R"({"t":"room","zone":"greenwood","near_zone":"greenwood"})"},
       {"music_deep.m4a", "music_overland_day.m4a", "music_overland_day.wav"}},
      {"a fight: its cues at once, its music 2.9 s later, a hit, victory and the zone again",
       {room_day, fight, "at 102.8", "at 102.95", R"({"t":"text","kind":"battle","fx":{"k":"hit"}})",
        R"({"t":"battle_end","winner":1})"},
       {"battle_start.m4a", "battle_start.wav", "hit.m4a", "hit.wav", "music_battle.m4a", "music_battle.wav",
        "music_overland_day.m4a", "music_overland_day.m4a", "music_overland_day.wav", "victory.m4a", "victory.wav",
        "your_turn.m4a", "your_turn.wav"}},
      {"a fight ended within 2.9 s plays no fight music; a text id is not the number",
       {R"({"t":"battle","tier":"boss","you":{"id":"7"},"fighters":[{"id":"7","side":1},{"id":7,"side":2}]})",
        "at 101", R"({"t":"battle_end","winner":2})", "at 104"},
       {"battle_start.m4a", "battle_start.wav", "defeat.m4a", "defeat.wav", "music_overland_day.m4a",
        "music_overland_day.wav"}},
      {"flight plays no cue; a winner that is no number neither",
       {fight, R"({"t":"battle_end","winner":2,"reason":"fled"})", fight, R"({"t":"battle_end","winner":"1"})"},
       {"battle_start.m4a", "battle_start.m4a", "battle_start.wav", "music_overland_day.m4a",
        "music_overland_day.m4a", "music_overland_day.wav", "your_turn.m4a", "your_turn.m4a", "your_turn.wav"}},
      {"sides and winners beyond 32 bits saturate: 1e300 and 2147483647 are one side",
       {fight_on("1e300"), R"({"t":"battle_end","winner":1e300})", fight_on("1e300"),
        R"({"t":"battle_end","winner":2147483647})"},
       {"battle_start.m4a", "battle_start.m4a", "battle_start.wav", "music_overland_day.m4a",
        "music_overland_day.m4a", "music_overland_day.wav", "victory.m4a", "victory.m4a", "victory.wav"}},
      {"-1e300 is the least side, not the greatest: defeat for a side of 1e300, victory for one of -1e300",
       {fight_on("1e300"), R"({"t":"battle_end","winner":-1e300})", fight_on("-1e300"),
        R"({"t":"battle_end","winner":-3e9})"},
       {"battle_start.m4a", "battle_start.m4a", "battle_start.wav", "defeat.m4a", "defeat.wav",
        "music_overland_day.m4a", "music_overland_day.m4a", "music_overland_day.wav", "victory.m4a", "victory.wav"}},
      {"the world's fight music and cue sounds",
       {R"({"t":"music_list","battle":{"dg_x":"drums"},"boss":{"dg_x":"gong"},"sfx":{"hit":"thud"}})",
        R"({"t":"room","zone":"dg_x","tune":"quiet"})",
        R"({"t":"battle","tier":"raid","fighters":[]})", "at 103",
        R"({"t":"text","kind":"battle","fx":{"k":"hit"}})"},
       {"battle_start.m4a", "battle_start.wav", "world/gong.wav", "world/quiet.wav", "world/thud.wav"}},
      {"named cues: lower-case letters and _ only, the same one not twice within 0.07 s",
       {R"({"t":"sound","name":"chime"})", R"({"t":"sound","name":"chime"})", "at 100.05",
        R"({"t":"sound","name":"chime"})", R"({"t":"sound","name":"door_bell"})",
        R"({"t":"sound","name":"Chime"})", R"({"t":"sound","name":"chime2"})", R"({"t":"sound","name":"a b"})",
        "at 100.2", R"({"t":"sound","name":"chime"})"},
       {"chime.m4a", "chime.m4a", "chime.wav", "door_bell.m4a", "door_bell.wav"}},
      {"music switched off still starts; cues switched off do not",
       {"set music_on 0", "set sound_on 0", room_day, R"({"t":"sound","name":"chime"})", fight},
       {"music_overland_day.m4a", "music_overland_day.wav"}},
  };
  // Each case starts afresh: the cache is cleared because a file kept from an earlier case would
  // not be requested again, and the clock goes back to 100 because the steps name absolute times.
  for (const auto& c : cases) {
    reset_sound();
    reset_settings();
    net::clear_cache();
    now = 100;
    sound_tick(now);
    settle();
    EXPECT_EQ(run(c.steps), c.served) << c.what;
  }
}

TEST_F(Music, SilentMusicPlaysAndTheEndOfASessionStopsAll) {
  set_setting_number("music_on", 0);
  run({room_day});
  // Started silent: loaded and playing, so switching on is heard at once.
  EXPECT_EQ(sound::sound_state(1), 2);
  // A session's end silences music and cues and forgets the world's choices.
  run({R"({"t":"music_list","zone":{"greenwood":"meadow"}})", R"({"t":"sound","name":"chime"})"});
  // The states are read straight after this call with no tick between, so the reset itself must
  // silence the channels.
  reset_sound();
  for (int channel = 1; channel < 8; channel++) EXPECT_EQ(sound::sound_state(channel), 0) << channel;
  // The first run already fetched this zone's music; without clearing, the .wav would be missing
  // from the list. Getting the built-in files instead of "world/meadow.wav" shows that the
  // music_list was forgotten.
  net::clear_cache();
  EXPECT_EQ(run({room_day}), (Paths{"music_overland_day.m4a", "music_overland_day.wav"}));
}

// The cases fix these rules: wss becomes https and ws http, the base's path is dropped, a ws base
// without a port gets 80, and blanks are encoded while slashes stay. Either flag gives .wav, and
// neither gives .m4a. An empty base leaves a path without a host.
TEST(SoundUrl, AtTheHostsRootWithTheFormatOfTheTry) {
  const struct {
    const char* base;
    SOUND_REQUEST request;
    const char* url;
  } cases[] = {
      {"wss://w.example:444/play/ws", {"hit", false, false}, "https://w.example:444/sounds/hit.m4a"},
      {"wss://w.example:444/play/ws", {"hit", true, false}, "https://w.example:444/sounds/hit.wav"},
      {"ws://w.example/a/b", {"world/sea song.mp3", false, true}, "http://w.example:80/sounds/world/sea%20song.mp3.wav"},
      {"", {"hit", false, false}, "/sounds/hit.m4a"},
  };
  for (const auto& c : cases) {
    set_sound_base(c.base);
    char url[2048];
    ASSERT_TRUE(sound_url(c.request, url, sizeof url)) << c.url;
    EXPECT_STREQ(url, c.url);
  }
  char small[16];
  set_sound_base("ws://w.example/");
  EXPECT_FALSE(sound_url({"music_overland_day", false, true}, small, sizeof small));
  // The base is shared by the whole process, so it is unset again for later tests.
  set_sound_base(nullptr);
}

// The expected times fit twice "n" with a floor of 6 seconds: 5 gives 10, while 2 would give 4 and
// is raised to 6. Without "n" it is 6, and 1e300 ends at the greatest float.
TEST(BattleCues, RewindShakesTheScreenInsteadOfASound) {
  // Static, so that the lambda can write to it without a capture.
  static float seconds = -1;
  // Another effect number leaves -2 and no call at all leaves -1, so a failure tells the two
  // apart.
  net::set_effect_hook([](int effect, float s) { seconds = effect == 1 ? s : -2; });
  const struct {
    const char* fx;
    float seconds;
  } cases[] = {{R"({"k":"rewind"})", 6}, {R"({"k":"rewind","n":5})", 10}, {R"({"k":"rewind","n":0.5})", 6},
               {R"({"k":"rewind","n":2})", 6}, {R"({"k":"rewind","n":1e300})", 3.4028235e38f}};
  for (const auto& c : cases) {
    // Neighbouring cases expect the same 6, so a value left standing would hide a cue that never
    // reached the hook.
    seconds = -1;
    play_battle_cue(test::parse(c.fx));
    EXPECT_FLOAT_EQ(seconds, c.seconds) << c.fx;
  }
  net::set_effect_hook(nullptr);
}

}  // namespace
