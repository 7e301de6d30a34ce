// Typed voice commands: which lines voice mode takes, what it answers and
// what reaches the world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/outbox.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "play/picture_modes.h"
#include "session/sheet.h"
#include "voice/narrator.h"
#include "voice/speech_client.h"
#include "voice/speech_messages.h"
#include "voice/voice_commands.h"
#include "voice_fixtures.h"

namespace y3d {
namespace {

using test::answered;
using test::outbox;
using test::parse;


// Types lines at voice mode and checks three results: whether the line was taken, what was spoken
// back, and what went to the world. World state comes in as JSON messages handed straight to the
// voice, sheet and battle handlers, so no connection is needed. These modules keep their state
// between calls, so each test starts by resetting them, turning voice mode on and announcing
// speech as available. Reading the answers or the outbox empties them, so a second look sees only
// what came later.
class VoiceCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // the disk driver of the engine's tests stays
    reset_settings();
    reset_voice();
    reset_speech();
    reset_battle();
    reset_sheet();
    set_voice_mode(true);
    on_tts_message(parse("{\"t\":\"tts_info\",\"on\":true}"));
    answered();
    outbox();
    ASSERT_TRUE(voice_mode_on());
  }
  // Stops the current reading and drops its unread requests first, so that answered() called
  // afterwards holds this line's reply alone. The result is false when voice mode leaves the line
  // to the caller.
  bool command(const char* line) {
    stop_speech();
    answered();
    return voice_command(line);
  }
};

TEST_F(VoiceCommands, YesAndNoAnswerOnlyAnOpenQuestion) {
  EXPECT_FALSE(command("Yes")) << "no question: the caller sends it on";
  voice_hear_message(parse("{\"t\":\"ask\",\"title\":\"Trade\",\"yes\":\"buy sword\"}"));
  EXPECT_TRUE(command("  YES "));
  EXPECT_EQ(answered(), "Yes.");
  EXPECT_EQ(outbox(), std::vector<std::string>{"{\"t\":\"cmd\",\"text\":\"buy sword\"}"});
  EXPECT_FALSE(command("yes")) << "the question is closed";
  voice_hear_message(parse("{\"t\":\"ask\",\"title\":\"Rest\",\"yes\":\"rest\"}"));
  EXPECT_TRUE(command("n"));
  EXPECT_EQ(answered(), "No.");
  EXPECT_TRUE(outbox().empty()) << "no sends nothing";
  set_voice_mode(false);
  // A question arrives here too, so the refusal below comes from the mode being off; the same word
  // is taken while it is on.
  voice_hear_message(parse("{\"t\":\"ask\",\"title\":\"Rest\",\"yes\":\"rest\"}"));
  EXPECT_FALSE(command("stop")) << "voice mode off";
}

// Case and extra spaces are forgiven, but punctuation and partial phrases are not: "how am i?"
// keeps its question mark and is refused.
TEST_F(VoiceCommands, MatchesWholeTidiedPhrasesOnly) {
  struct CASE {
    const char* line;
    bool taken;
    const char* said;
  } cases[] = {
      {"  How   am I  ", true, "I do not know yet."},
      {"how am i?", false, ""},
      {"skills", true, "You have no skills yet."},
      {"what can i", false, ""},
      {"targets", true, "You are not in a fight."},
      {"", false, ""},
      {"Stop", true, ""},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(command(c.line), c.taken) << c.line;
    EXPECT_EQ(answered(), c.said) << c.line;
  }
  // The spirit of 1.5 is a half on purpose: it is spoken as the whole number 2.
  on_sheet_message(parse("{\"t\":\"stats\",\"hp\":7,\"max_hp\":20,\"mp\":1.5,\"max_mp\":3,\"sp\":0,\"max_sp\":9}"));
  voice_hear_message(parse("{\"t\":\"abilities\",\"list\":[{\"name\":\"Bash\"},{\"name\":\"Heal\"}]}"));
  EXPECT_TRUE(command("health"));
  EXPECT_EQ(answered(), "Health 7 of 20. Spirit 2 of 3. Stamina 0 of 9.");
  EXPECT_TRUE(command("abilities"));
  EXPECT_EQ(answered(), "You can use: Bash, Heal. Type a skill and who it is for.");
  // An empty alternative matches nothing, not even an empty line, and "es" must not match as the
  // tail of "yes".
  EXPECT_FALSE(phrase_matches("", "|"));
  EXPECT_FALSE(phrase_matches("es", "yes|"));
}

TEST_F(VoiceCommands, NamesTheStandingEnemiesWithDistanceAndHealth) {
  // Distance is the larger of the column and row differences: from 5,5 to the Goblin at 7,4 is
  // max(2, 1) = 2. The Rat has no pct, so 1 of 2 gives 50, "hurt". The Bat has no position, so its
  // distance is left out. The ally, the dead and the fled are not named.
  on_battle_message(parse("{\"t\":\"battle\",\"round\":1,\"you\":{\"id\":\"me\"},\"fighters\":["
                          "{\"id\":\"me\",\"side\":0,\"alive\":true,\"at\":[5,5]},"
                          "{\"id\":\"pal\",\"name\":\"Pal\",\"side\":0,\"alive\":true,\"pct\":10},"
                          "{\"id\":\"g\",\"name\":\"Goblin\",\"side\":1,\"alive\":true,\"at\":[7,4],\"pct\":39},"
                          "{\"id\":\"w\",\"name\":\"Wolf\",\"side\":1,\"alive\":true,\"at\":[6,6],\"pct\":95},"
                          "{\"id\":\"r\",\"name\":\"Rat\",\"side\":1,\"alive\":true,\"at\":[5,5],\"hp\":1,\"max_hp\":2},"
                          "{\"id\":\"b\",\"name\":\"Bat\",\"side\":1,\"alive\":true,\"pct\":14},"
                          "{\"id\":\"d\",\"name\":\"Dead\",\"side\":1,\"alive\":false},"
                          "{\"id\":\"f\",\"name\":\"Fled\",\"side\":1,\"alive\":true,\"fled\":true}]}"),
                    1.0);
  ASSERT_FALSE(fight_fighters().empty());
  EXPECT_TRUE(command("enemies"));
  EXPECT_EQ(voice_last_said(),
            "Goblin, 2 squares away, badly hurt. Wolf, 1 square away, unhurt. Rat, 0 squares away, hurt. "
            "Bat, nearly dead.");
}

TEST_F(VoiceCommands, HealthWordsAtTheirEdges) {
  // Each neighbouring pair straddles a threshold: 95, 70, 40 and 15 are the lowest percentages
  // that still earn the better word.
  struct CASE {
    int percent;
    const char* word;
  } cases[] = {{95, "unhurt"}, {94, "lightly hurt"}, {70, "lightly hurt"}, {69, "hurt"}, {40, "hurt"},
               {39, "badly hurt"}, {15, "badly hurt"}, {14, "nearly dead"}};
  for (const CASE& c : cases) EXPECT_STREQ(health_word(c.percent), c.word) << c.percent;
}

}  // namespace
}  // namespace y3d
