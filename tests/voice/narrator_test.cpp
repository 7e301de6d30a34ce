// What the narrator reads aloud of the world's messages: the sentence
// requests that reach the world, and the turn it is told was heard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "play/picture_modes.h"
#include "session/sheet.h"
#include "voice/narrator.h"
#include "voice/speech_client.h"
#include "voice/speech_messages.h"
#include "voice_fixtures.h"

namespace y3d {
namespace {

using test::parse;

// The texts of the sentence requests that went out, in order.
std::vector<std::string> spoken() {
  // Taking a message removes it from the queue, so a call also serves to throw away what earlier
  // steps left. Messages of any type other than tts are dropped on the way.
  std::vector<std::string> out;
  std::string m;
  while (take_tts_message(m)) {
    json::VALUE v = parse(m);
    if (std::string(v.text("t", "")) == "tts") out.push_back(v.text("text", ""));
  }
  return out;
}

// Reads everything out: every reply says the sentence cannot be read, so
// each tick moves on without audio. The texts of all requests, in order.
std::vector<std::string> read_all(double& clock) {
  std::vector<std::string> out;
  // The bound of 200 rounds keeps speech that never ends from hanging the test.
  for (int i = 0; i < 200; i++) {
    std::string m;
    while (take_tts_message(m)) {
      json::VALUE v = parse(m);
      if (std::string(v.text("t", "")) != "tts") continue;
      out.push_back(v.text("text", ""));
      // Answering inside the loop lets a request that this reply sets off at once be taken by the
      // same while, before any tick.
      on_tts_message(parse("{\"t\":\"tts\",\"id\":" + std::to_string((int)v.number("id", 0)) + ",\"error\":\"x\"}"));
    }
    if (!tts_speaking()) break;
    // The caller's clock is moved on by reference, so its later ticks never go back in time.
    tts_tick(clock += 1);
  }
  return out;
}

std::vector<std::string> outbox() {
  std::vector<std::string> out;
  std::string m;
  while (pop_outbox(m)) out.push_back(m);
  return out;
}

// The settings, the narrator and the speech client keep their state outside the fixture, so each
// test begins by resetting them. The player is named Aldo because battle lines are matched against
// that name.
class Narrator : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // the disk driver of the engine's tests stays
    reset_settings();
    reset_voice();
    reset_speech();
    set_voice_mode(true);
    on_tts_message(parse("{\"t\":\"tts_info\",\"on\":true}"));
    on_sheet_message(parse("{\"t\":\"stats\",\"name\":\"Aldo\"}"));
    // Messages queued by the set-up itself are discarded, so the tests count only their own.
    spoken();
    outbox();
  }
  void hear(const std::string& message) { voice_hear_message(parse(message)); }
  // The text is pasted into JSON unescaped: a caller writes \\t in C++ to have the parser see a
  // tab, and a bare quote would break the message.
  void line(const char* kind, const char* text) {
    hear(std::string("{\"t\":\"text\",\"kind\":\"") + kind + "\",\"text\":\"" + text + "\"}");
  }
  double clock = 1;
};

TEST_F(Narrator, GathersTheRoomIntoOneText) {
  line("room", "Lines without a title are not read.");
  line("room_title", "  The   Inn ");
  line("room", "A warm\\troom.");
  line("room_things", "A table.");
  line("room_people", "Nobody.");
  line("room_exits", "Exits: north.");
  // No voice_tick has run since the title, so the room is read on its exits line without the wait
  // tested below.
  EXPECT_EQ(read_all(clock),
            (std::vector<std::string>{"The Inn.", "A warm room.", "A table.", "Nobody.", "Exits: north."}));
  // A title with its own mark; the room ends at the next other line.
  line("room_title", "Fire!");
  line("room", "Smoke\\u000b everywhere.");
  line("say", "Run.");
  // Vertical tab stays in the room text but splits sentences.
  EXPECT_EQ(read_all(clock), (std::vector<std::string>{"Fire!", "Smoke everywhere.", "Run."}));
  // A gathered room is read by the tick once no more of it comes.
  voice_tick(clock);
  line("room_title", "Cellar");
  // Messages carry no time, so the wait is measured by the ticks: 0.2 s after the tick before the
  // title is too soon, 0.5 s is enough.
  voice_tick(clock += 0.2);
  EXPECT_EQ(spoken(), std::vector<std::string>{});
  voice_tick(clock += 0.3);
  EXPECT_EQ(spoken(), std::vector<std::string>{"Cellar."});
}

TEST_F(Narrator, ReadsLinesByKind) {
  struct CASE {
    const char* kind;
    const char* text;
    bool read;
  } cases[] = {
      {"echo", "look", false},
      {"say", "Hello there.", true},
      {"battle", "The goblin swings at Aldo.", true},          // the player's name, any case
      {"battle", "ALDO parries.", true},
      {"battle", "The goblin dies.", true},                    // an alert word
      {"battle", "The wolf looks at yourself.", false},         // part of a word
      {"battle", "A bird flies overhead.", false},
      {"battle", "you're slow.", false},                        // an apostrophe follows
      {"battle", "The orc hits the troll.", false},
  };
  for (const CASE& c : cases) {
    // Ends the reading of the case before and empties the queue, so that heard holds requests for
    // this line alone.
    stop_speech();
    spoken();
    line(c.kind, c.text);
    std::vector<std::string> heard = spoken();
    EXPECT_EQ(!heard.empty(), c.read) << c.kind << ": " << c.text;
    if (c.read && !heard.empty()) {
      EXPECT_EQ(heard[0], c.text);
    }
  }
  // With this setting the line that was the last silent case above is read.
  set_setting_text("voice_battle", "whole");
  stop_speech();
  line("battle", "The orc hits the troll.");
  EXPECT_EQ(spoken(), std::vector<std::string>{"The orc hits the troll."});
  stop_speech();
  // The speech field is read in place of text, so "x" is not requested.
  hear("{\"t\":\"text\",\"kind\":\"battle\",\"text\":\"x\",\"speech\":\"Spoken form.\"}");
  EXPECT_EQ(spoken(), std::vector<std::string>{"Spoken form."});
}

TEST_F(Narrator, AnnouncesATurnOnceAndTellsTheWorldItWasHeard) {
  const char* turn =
      "{\"t\":\"battle\",\"you\":{\"my_turn\":true},\"round\":3,\"current\":\"p1\",\"say\":\"Your turn.\"}";
  // Round and current stay the same, so the second and third copies count as the same turn.
  for (int i = 0; i < 3; i++) hear(turn);
  std::vector<std::string> said = spoken();
  EXPECT_EQ(said, std::vector<std::string>{"Your turn."});
  voice_tick(clock);
  EXPECT_TRUE(outbox().empty()) << "still being read";
  on_tts_message(parse("{\"t\":\"tts\",\"id\":0}"));
  stop_speech();
  voice_tick(clock += 1);
  EXPECT_EQ(outbox(), std::vector<std::string>{"{\"t\":\"turn_heard\"}"});
  voice_tick(clock += 1);
  EXPECT_TRUE(outbox().empty()) << "one turn_heard per turn";
  // A turn that passed before its reading ended sends nothing.
  hear("{\"t\":\"battle\",\"you\":{\"my_turn\":true},\"round\":4,\"current\":\"p1\",\"say\":\"Again.\"}");
  hear("{\"t\":\"battle_end\"}");
  stop_speech();
  voice_tick(clock += 1);
  EXPECT_TRUE(outbox().empty());
}

TEST_F(Narrator, RoundsBeyond32BitsSaturateSoOneTurnIsAnnouncedOnce) {
  struct CASE {
    const char* first;
    const char* second;
    size_t announced;
  };
  // Converting a double outside int's range is undefined in C++, so rounds are clamped to the
  // nearest end. 3e9 and 1e300 both become 2147483647 and match a second message with that number,
  // while 1e300 and -1e300 land on opposite ends and make two turns.
  const CASE cases[] = {{"1e300", "2147483647", 1}, {"3e9", "2147483647", 1},  {"-1e300", "-2147483648", 1},
                        {"-3e9", "-1e300", 1},      {"1e300", "-1e300", 2}, {"3", "4", 2}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    // The remembered turn must go between cases: the third ends on -2147483648, which is also what
    // -3e9 in the fourth becomes, and that turn would then go unannounced. Voice mode is not set
    // again, as it outlives this reset.
    reset_voice();
    reset_speech();
    on_tts_message(parse("{\"t\":\"tts_info\",\"on\":true}"));
    spoken();
    for (const char* round : {c.first, c.second})
      hear(std::string("{\"t\":\"battle\",\"you\":{\"my_turn\":true},\"round\":") + round +
           ",\"current\":\"p1\",\"say\":\"Your turn.\"}");
    // Every request is answered here, so an announcement waiting behind the first is counted too.
    EXPECT_EQ(read_all(clock).size(), c.announced);
  }
}

// A missing title or label just leaves out its part, a full stop is added where the text has none,
// and the label "Buy" is spoken in lower case. The command in "yes" is not read.
TEST_F(Narrator, AsksYesOrNo) {
  struct CASE {
    const char* message;
    const char* said;
  } cases[] = {
      {"{\"t\":\"ask\",\"title\":\"Trade\",\"text\":\"A merchant offers a sword\",\"yes\":\"buy 1\","
       "\"yes_label\":\"Buy\"}",
       "Trade. A merchant offers a sword. Say yes to buy, or no."},
      {"{\"t\":\"ask\",\"text\":\"Rest here\"}", "Rest here. Say yes, or no."},
  };
  for (const CASE& c : cases) {
    stop_speech();
    spoken();
    hear(c.message);
    // The question goes out sentence by sentence; joined with single spaces, the pieces must equal
    // the whole that voice_last_said keeps.
    std::string all;
    for (const std::string& s : spoken()) all += (all.empty() ? "" : " ") + s;
    EXPECT_EQ(all, c.said);
    EXPECT_EQ(voice_last_said(), c.said);
  }
  EXPECT_TRUE(voice_ask_open());
}

TEST_F(Narrator, ReadsNothingWithVoiceModeOffAndForgetsTheRoomItWasGathering) {
  line("room_title", "Hall");
  set_voice_mode(false);
  // One second is longer than the wait after which a title is read, yet with voice mode off the
  // title is dropped. "Stale." then arrives without a title and is not read.
  voice_tick(clock += 1);
  set_voice_mode(true);
  line("room", "Stale.");
  line("say", "Hi.");
  EXPECT_EQ(spoken(), std::vector<std::string>{"Hi."});
  // An entry without a name stays in the list as an empty string.
  hear("{\"t\":\"abilities\",\"list\":[{\"name\":\"Bash\"},{}]}");
  EXPECT_EQ(known_abilities(), (std::vector<std::string>{"Bash", ""}));
}

// Runs of space, tab, carriage return and line feed become one space, or nothing at either end.
// Vertical tab and form feed stay, though C's isspace counts them as white space.
TEST_F(Narrator, TidiesOnlyFourKindsOfWhiteSpace) {
  EXPECT_EQ(tidy_spaces(" a \t\r\n b "), "a b");
  EXPECT_EQ(tidy_spaces("a\vb\fc"), "a\vb\fc");
  EXPECT_EQ(tidy_spaces(""), "");
}

}  // namespace
}  // namespace y3d
