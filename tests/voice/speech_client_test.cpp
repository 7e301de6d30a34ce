// The speech client's messages, pacing and notices, playing real (tiny)
// WAV sounds through the sound engine on SDL's dummy driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/json.h"
#include "net/url_cache.h"
#include "voice/sound_engine.h"
#include "voice/narrator.h"
#include "voice/speech_client.h"
#include "voice/speech_messages.h"
#include "voice_fixtures.h"

namespace y3d {
namespace {

using test::parse;

std::vector<std::string> take_all() {
  std::vector<std::string> out;
  std::string m;
  while (take_tts_message(m)) out.push_back(m);
  return out;
}

// A 16-bit mono WAV of n frames at 8 kHz.
std::vector<uint8_t> tiny_wav(uint32_t frames) {
  std::vector<int16_t> samples(frames);
  for (uint32_t i = 0; i < frames; i++) samples[i] = (int16_t)(i * 300);
  return test::make_wav(1, 1, 8000, 16, samples.data(), frames * 2);
}

// Ticks until pred holds, up to seconds of wall time; the frame clock runs
// with the wall clock so the pause and load limits behave as in a game.
template <typename PRED>
bool tick_until(double& clock, PRED pred, double seconds = 5) {
  for (double waited = 0; waited < seconds; waited += 0.01, clock += 0.01) {
    tts_tick(clock);
    if (pred()) return true;
    usleep(10000);
  }
  return false;
}

void world_says_on(const char* extra = "") {
  on_tts_message(parse(std::string("{\"t\":\"tts_info\",\"on\":1,\"default\":{\"voice\":\"af_x\",\"speed\":1.25,"
                                   "\"pause\":0.05}") + extra + "}"));
}

class SpeechClient : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // the disk driver of the engine's tests stays
    set_tts_choice("", 0, -1);
    reset_speech();
    sound::stop_sound(0);
    take_all();
  }
};

TEST_F(SpeechClient, SplitsSentencesByTheTwoWhiteSpaceRules) {
  struct CASE {
    const char* text;
    std::vector<std::string> sentences;
  } cases[] = {
      {"Hello.  World!  ", {"Hello.", "World!"}},
      {"Hi. ... Go!", {"Hi.", "Go!"}},
      {"3.5 metres", {"3.5 metres"}},
      {"Go!Now.", {"Go!Now."}},
      {"Wait...okay.", {"Wait...okay."}},
      {"\"Run.\" Now", {"\"Run.\" Now"}},
      {"\tOne?\v\fTwo.\r\n", {"One?", "Two."}},
      {"...", {}},
      {"!!", {}},
      {"\xc3\xa9\xc3\xa9. A.", {"A."}},
      {nullptr, {}},
  };
  for (const CASE& c : cases) EXPECT_EQ(split_sentences(c.text), c.sentences) << (c.text ? c.text : "null");
}

size_t characters(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += ((unsigned char)c & 0xC0) != 0x80;
  return n;
}

// A sentence longer than a request holds (240 characters, 960 bytes) goes
// as several, cut between words where it can be, never inside a character.
TEST_F(SpeechClient, CutsALongSentenceIntoRequestsTheWorldTakes) {
  std::string words, letters(1000, 'a'), accents, stray = "x" + std::string(2000, '\x80');
  for (int i = 0; i < 300; i++) words += "ab ";
  for (int i = 0; i < 200; i++) accents += "a\xc3\xa9";
  struct CASE {
    const char* what;
    std::string text;
    std::vector<size_t> lengths;  // in bytes
    const char* glue;             // how the pieces join into the text again, when they do
  } cases[] = {
      {"300 words of two letters, no full stop", words, {239, 239, 239, 179}, " "},
      {"one word of 1000 letters", letters, {240, 240, 240, 240, 40}, ""},
      {"two-byte characters", accents, {360, 240}, ""},
      // Then 1041 bytes with no letter at all: no sentence.
      {"stray continuation bytes", stray, {960}, nullptr},
      {"a long sentence, then a short one", words + "ab. Next.", {239, 239, 239, 183, 5}, " "},
  };
  for (const CASE& c : cases) {
    std::vector<std::string> got = split_sentences(c.text.c_str());
    std::vector<size_t> lengths;
    std::string joined;
    for (const std::string& t : got) {
      lengths.push_back(t.size());
      EXPECT_LE(characters(t), 240u) << c.what;
      EXPECT_LE(t.size(), 960u) << c.what;
      if (c.glue) joined += (joined.empty() ? "" : c.glue) + t;
    }
    EXPECT_EQ(lengths, c.lengths) << c.what;
    if (!c.glue) continue;
    std::string tidy = c.text;
    while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
    EXPECT_EQ(joined, tidy) << c.what << ": nothing lost, nothing doubled";
  }
}

// However long a text is, no frame cuts more of it than a small budget,
// and the reading goes on over the frames: here 10 MiB without a sentence
// before the one that ends it.
TEST_F(SpeechClient, AHugeTextIsCutALittleEachFrame) {
  world_says_on();
  std::string text;
  for (int i = 0; i < 10 << 18; i++) text += i % 2 ? " \t " : ". ";
  text += "At last.";
  uint64_t before = speech_bytes_cut();
  say_now(text.c_str(), false);
  uint64_t most = speech_bytes_cut() - before;
  EXPECT_TRUE(tts_speaking());
  std::vector<std::string> heard;
  double clock = 0;
  int frames = 0;
  while (heard.empty() && frames < 100000) {
    before = speech_bytes_cut();
    tts_tick(clock += 0.016);
    frames++;
    most = std::max(most, speech_bytes_cut() - before);
    for (const std::string& m : take_all())
      if (std::string(parse(m).text("t", "")) == "tts") heard.push_back(parse(m).text("text", ""));
  }
  EXPECT_EQ(heard, std::vector<std::string>{"At last."});
  EXPECT_LE(most, 16384u + 3) << "the most one frame cut";
  EXPECT_GT(frames, 100) << "spread over frames";
}

TEST_F(SpeechClient, SendsTheChoiceBeforeTheFirstSentenceAndKeepsThreeAhead) {
  say_now("One.", false);  // before tts_info: dropped, with the starting notice
  EXPECT_EQ(speech_notice(), "The voice is still starting. Try again in a moment.");
  EXPECT_EQ(take_all(), std::vector<std::string>{"{\"t\":\"tts_info\"}"});
  set_tts_choice("", 0, -1);  // before the first spoken text: nothing goes out
  EXPECT_TRUE(take_all().empty());
  world_says_on();
  say_now("A \"b\"\\c\x01. Two. Three. Four. Five.", true);
  std::vector<std::string> sent = take_all();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], "{\"t\":\"tts_user\",\"voice\":\"af_x\",\"speed\":1.25,\"mode\":\"hybrid\",\"dwell\":2,\"now\":false}");
  json::VALUE first = parse(sent[1]);
  int id = (int)first.number("id", 0);
  EXPECT_EQ(sent[1], "{\"t\":\"tts\",\"id\":" + std::to_string(id) +
                         ",\"text\":\"A \\\"b\\\"\\\\c\\u0001.\",\"voice\":\"af_x\",\"speed\":1.25,\"keep\":true}");
  EXPECT_EQ(parse(sent[3]).number("id", 0), id + 2);
  // The world cannot read the first sentence: a notice, then the fourth is
  // asked for as the window of three moves on.
  on_tts_message(parse("{\"t\":\"tts\",\"id\":" + std::to_string(id) + "}"));
  double clock = 100;
  tts_tick(clock);
  EXPECT_EQ(speech_notice(), "The voice could not read this: could not be spoken");
  std::vector<std::string> more = take_all();
  ASSERT_EQ(more.size(), 1u);
  EXPECT_EQ(parse(more[0]).number("id", 0), id + 3);
  // A user choice after the first spoken text goes out at once, "%.3g".
  set_tts_choice("bf_y", 0.9f, 0);
  EXPECT_EQ(take_all(), std::vector<std::string>{"{\"t\":\"tts_user\",\"voice\":\"bf_y\",\"speed\":0.9,\"mode\":"
                                                 "\"hybrid\",\"dwell\":2,\"now\":false}"});
  stop_speech();
  // A late reply for a stopped text changes nothing.
  on_tts_message(parse("{\"t\":\"tts\",\"id\":" + std::to_string(id + 1) + ",\"url\":\"http://x/a.wav\"}"));
  EXPECT_FALSE(tts_speaking());
}

TEST_F(SpeechClient, PlaysEachSentenceToItsEndAndPinsAtTheThirdPlay) {
  const std::string url = "http://127.0.0.1:9/speech/a.wav";
  net::cache_put(url, tiny_wav(400), "audio/wav");
  world_says_on();
  set_tts_base("ws://127.0.0.1:9/world");
  double clock = 10;
  for (int round = 1; round <= 3; round++) {
    say_now("Hello there. General.", false);
    std::vector<std::string> sent = take_all();
    ASSERT_GE(sent.size(), 2u);
    int id = (int)parse(sent[sent.size() - 2]).number("id", 0);
    // Relative to the world, and a hostile id beyond 32 bits matches nothing.
    on_tts_message(parse("{\"t\":\"tts\",\"id\":1e300,\"url\":\"/bad.wav\"}"));
    on_tts_message(parse("{\"t\":\"tts\",\"id\":" + std::to_string(id) + ",\"url\":\"/speech/a.wav\"}"));
    on_tts_message(parse("{\"t\":\"tts\",\"id\":" + std::to_string(id + 1) + ",\"url\":\"" + url + "\"}"));
    ASSERT_TRUE(tick_until(clock, [] { return !tts_speaking(); })) << "round " << round;
    EXPECT_EQ(speech_notice(), "") << "a sentence that played clears the notice";
    EXPECT_EQ(net::is_pinned(url), round >= 2) << "six plays of one address, pinned from the third";
  }
}

TEST_F(SpeechClient, RefusesPlainHttpAudioFromATlsWorld) {
  world_says_on();
  set_tts_base("wss://127.0.0.1:9/world");
  say_now("Secret.", false);
  std::vector<std::string> sent = take_all();
  int id = (int)parse(sent.back()).number("id", 0);
  on_tts_message(parse("{\"t\":\"tts\",\"id\":" + std::to_string(id) + ",\"url\":\"http://127.0.0.1:9/s.wav\"}"));
  tts_tick(1);
  EXPECT_EQ(speech_notice(), "The voice's sound could not be played.");
  EXPECT_FALSE(tts_speaking());
  EXPECT_EQ(sound::sound_state(0), 0) << "nothing was played";
}

TEST_F(SpeechClient, KeepsTheFortyNewestPendingTexts) {
  world_says_on();
  say_queued("Current one.", false);
  for (int i = 1; i <= 41; i++) say_queued(("Text " + std::to_string(i) + ".").c_str(), false);
  say_queued("...", false);  // no sentence: ignored
  take_all();
  std::vector<std::string> order;
  for (int i = 0; i < 41; i++) {
    skip_speech();
    std::vector<std::string> sent = take_all();
    if (sent.empty()) break;
    order.push_back(parse(sent.back()).text("text", ""));
  }
  ASSERT_EQ(order.size(), 40u);
  EXPECT_EQ(order.front(), "Text 2.");
  EXPECT_EQ(order.back(), "Text 41.");
}

// Leaving the world (the session's end resets the voice) neither stops the
// reading nor forgets what the world said of its voice, and requests that
// wait for the line are still sent: tts_info and the user's choice go out
// once a run, whatever worlds it enters.
TEST_F(SpeechClient, LeavingTheWorldKeepsTheReadingTheFlagsAndTheWaitingRequests) {
  say_now("Too early.", false);
  ASSERT_EQ(take_all(), std::vector<std::string>{"{\"t\":\"tts_info\"}"});
  world_says_on();
  say_now("In the first world. Still reading.", false);
  reset_voice();
  EXPECT_TRUE(tts_speaking());
  EXPECT_TRUE(tts_available());
  std::vector<std::string> waiting = take_all();
  ASSERT_EQ(waiting.size(), 3u) << "the choice and both sentences";
  EXPECT_EQ(parse(waiting[0]).text("t", ""), std::string("tts_user"));
  EXPECT_EQ(parse(waiting[2]).text("text", ""), std::string("Still reading."));

  request_tts_info();
  set_tts_base("wss://next.example/");
  say_now("In the next world.", false);
  std::vector<std::string> sent = take_all();
  ASSERT_EQ(sent.size(), 1u) << "neither tts_info nor the choice again";
  EXPECT_EQ(parse(sent[0]).text("t", ""), std::string("tts"));
}

TEST_F(SpeechClient, ReadsPresetsWithTheirFallbacks) {
  on_tts_message(parse(
      "{\"t\":\"tts_info\",\"on\":true,\"presets\":[{\"id\":\"a\",\"voice\":\"v1\",\"speed\":1.1},"
      "{\"name\":\"no id\"},{\"id\":\"b\"}]}"));
  ASSERT_EQ(tts_preset_count(), 2);
  EXPECT_EQ(tts_preset_name(0), "a");
  EXPECT_EQ(tts_preset_voice(1), "bm_fathom");
  EXPECT_FLOAT_EQ(tts_preset_speed(1), 0.9f);
  EXPECT_EQ(find_tts_preset("b"), 1);
  EXPECT_EQ(find_tts_preset(nullptr), -1);
  EXPECT_EQ(tts_preset_id(2), "");
  EXPECT_EQ(tts_preset_speed(-1), 0.0f);
  say_now("Hi.", false);
  std::vector<std::string> sent = take_all();
  ASSERT_FALSE(sent.empty());
  // The first preset sets the defaults again.
  EXPECT_NE(sent.back().find("\"voice\":\"v1\",\"speed\":1.1,"), std::string::npos) << sent.back();
}

}  // namespace
}  // namespace y3d
