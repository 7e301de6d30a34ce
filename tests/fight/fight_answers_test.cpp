// Answers to my turn through the real battle model, fed snapshots, and the
// real outbox: the preview request's bytes, the second choice's command,
// items sent at once, and the squares the stage is asked to frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/outbox.h"
#include "fight_fixture.h"
#include "fight/fight_answers.h"
#include "fight/fight_rules.h"
#include "fight/fight_stage.h"

namespace y3d::test {
namespace {

// Popping empties the outbox, so each call returns what was queued since the last one. Comparing
// the whole list therefore also fails on an extra message, not just on a missing one.
std::vector<std::string> sent() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

// The text goes in unescaped, so it must hold no quote or backslash.
std::string cmd(const std::string& text) { return "{\"t\":\"cmd\",\"text\":\"" + text + "\"}"; }

// Me and an ally on side 1; a foe on a square and one without; five
// skills, the third named apart from its id; two items.
const char* const skills = R"([{"name":"Jab","id":"jab"},{"name":"Rally"},
  {"name":"Frost Lance","id":"frost_lance","target":"enemy"},{"name":"Mend","target":"ally"},{"name":"Shout"}])";

std::string fight_snapshot(const std::string& foe_id = "wolf") {
  return snapshot(fighter("me", 1, 40, -20) + "," + fighter("ally", 1, 39, -19) + "," +
                      fighter(foe_id.c_str(), 2, 43, -18) + R"(,{"id":"ghost","side":2,"alive":true})",
                  std::string(R"({"id":"me","my_turn":true,"skills":)") + skills +
                      R"(,"items":[{"name":"Healing Draught","count":2},{"name":"Smoke Pellet"}]})");
}

class FightAnswers : public FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    // Drops whatever is still queued, so the first check in a test sees only that test's own
    // messages.
    sent();
    // A fatal failure here makes gtest skip the test body, so no test runs on a battle that was
    // not read.
    ASSERT_TRUE(offer(fight_snapshot(), 1));
  }
  void TearDown() override {
    sent();
    FightTest::TearDown();
  }
  // The reference points into the battle's own list. Look the fighter up again after each offer
  // instead of keeping it.
  const FIGHTER& named(const std::string& id) {
    for (const FIGHTER& f : battle().fighters)
      if (f.id == id) return f;
    ADD_FAILURE() << id;
    // The failure is already recorded; the first fighter is returned only so the test can run on,
    // which needs a list that is not empty.
    return battle().fighters[0];
  }
};

TEST_F(FightAnswers, ASkillOnAFoeIsPreviewedThenAnsweredByTheSecondChoice) {
  BATTLE& b = battle();
  b.menu_mode = 3;
  // Choices count from zero, so 2 is Frost Lance. Its id differs from its name, which lets the
  // checks tell the preview, carrying the id, from the command, carrying the name.
  b.selected_skill = 2;
  choose_fighter(named("wolf"), 10);
  EXPECT_EQ(sent(), std::vector<std::string>({R"({"t":"preview","act":"frost_lance","target":"wolf"})"}))
      << "the skill's id, no command";
  EXPECT_EQ(b.menu_mode, 7);
  EXPECT_EQ(b.selected_skill, 2) << "going back keeps the skill";
  EXPECT_EQ(b.preview_name, "Frost Lance");
  EXPECT_EQ(preview_return_mode(), 3);
  EXPECT_TRUE(b.fighter_clicked);
  // A preview is not a command: the time 10 passed in is not stored. Only the second choice sets
  // it, to 11.
  EXPECT_EQ(b.command_sent_at, -100);
  ASSERT_EQ(stage_path().size(), 1u) << "the stage frames the foe's square";
  EXPECT_EQ(stage_path()[0].x, 43);
  EXPECT_EQ(stage_path()[0].y, -18);
  EXPECT_EQ(stage_view().path_pending, 1);

  choose_fighter(named("wolf"), 11);
  EXPECT_EQ(sent(), std::vector<std::string>({cmd("skill Frost Lance wolf")})) << "the skill's name";
  EXPECT_EQ(b.menu_mode, 0);
  EXPECT_EQ(b.selected_skill, -1);
  EXPECT_EQ(b.command_sent_at, 11);
}

TEST_F(FightAnswers, AnswersByModeAndChoice) {
  struct CASE {
    const char* what;
    int mode, choice;
    const char* fighter;
    std::vector<std::string> out;
    int mode_after;
  } cases[] = {
      {"attack a foe: previewed as attack", 1, -1, "wolf", {R"({"t":"preview","act":"attack","target":"wolf"})"}, 7},
      {"mode 1 with a skill left chosen: still an attack", 1, 2, "wolf",
       {R"({"t":"preview","act":"attack","target":"wolf"})"}, 7},
      {"a skill beyond the list: an attack", 3, 9, "wolf", {R"({"t":"preview","act":"attack","target":"wolf"})"}, 7},
      {"a skill on my ally: sent at once", 3, 3, "ally", {cmd("skill Mend ally")}, 0},
      {"an item on me", 5, 0, "me", {cmd("use Healing Draught")}, 0},
      {"an item on my ally", 5, 1, "ally", {cmd("use Smoke Pellet on ally")}, 0},
      {"an item on a foe: at once, no preview", 5, 0, "wolf", {cmd("use Healing Draught on wolf")}, 0},
      {"an item beyond the list on me: an attack on me", 5, 7, "me", {cmd("attack me")}, 0},
      {"the object menu's mode is none of these: a foe is previewed", 8, -1, "wolf",
       {R"({"t":"preview","act":"attack","target":"wolf"})"}, 7},
  };
  // The snapshot is offered anew for each row, since the choice before may have changed the
  // battle. Mode and choice are set after it, so that the offer cannot undo them.
  for (const CASE& c : cases) {
    ASSERT_TRUE(offer(fight_snapshot(), 1));
    battle().menu_mode = c.mode;
    // The same field holds the item's place in mode 5: there 1 means Smoke Pellet, while 7 is past
    // the two items.
    battle().selected_skill = c.choice;
    choose_fighter(named(c.fighter), 5);
    EXPECT_EQ(sent(), c.out) << c.what;
    EXPECT_EQ(battle().menu_mode, c.mode_after) << c.what;
    // Each row that ends in mode 7 falls back to the plain attack, hence the one label for them
    // all.
    if (c.mode_after == 7) {
      EXPECT_EQ(battle().preview_name, "Attack") << c.what;
    }
  }
  // In mode 7 the previewed answer goes whoever is clicked.
  battle().menu_mode = 7;
  // The stored answer names the wolf while the ally is clicked, so the text sent shows which of
  // the two counts.
  battle().preview_command = "attack wolf";
  choose_fighter(named("ally"), 6);
  EXPECT_EQ(sent(), std::vector<std::string>({cmd("attack wolf")}));
}

TEST_F(FightAnswers, ThePreviewRequestEscapesItsTexts) {
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0) + "," + fighter(R"(a\"b\\c\td)", 2, 1, 0),
                             R"({"id":"me","my_turn":true,"skills":[{"name":"Q","id":"say \"hi\"\\now"}]})"),
                    1));
  battle().menu_mode = 3;
  battle().selected_skill = 0;
  request_preview(battle().fighters[1]);
  EXPECT_EQ(sent(), std::vector<std::string>(
                        {R"({"t":"preview","act":"say \"hi\"\\now","target":"a\"b\\c\u0009d"})"}));
}

// A foe without a square can still be previewed; it just gives the stage nothing to frame.
TEST_F(FightAnswers, OnlyFightersOnSquaresAreFramed) {
  battle().menu_mode = 1;
  choose_fighter(named("ghost"), 5);
  EXPECT_EQ(sent(), std::vector<std::string>({R"({"t":"preview","act":"attack","target":"ghost"})"}));
  EXPECT_TRUE(stage_path().empty());
  EXPECT_EQ(stage_view().path_pending, 0);

  // The foes that may be chosen, in snapshot order; none: the path stays.
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0) + "," + fighter("f1", 2, 3, 1) + "," +
                                 fighter("f2", 2, 4, 2, R"("reach":{"hit":false})") + "," + fighter("f3", 2, 5, 0),
                             R"({"id":"me","my_turn":true})"),
                    2));
  battle().menu_mode = 1;
  // The foe whose reach says it cannot be hit is left out, so of the squares at 3, 4 and 5 only
  // the first and last remain.
  show_target_squares();
  ASSERT_EQ(stage_path().size(), 2u);
  EXPECT_EQ(stage_path()[0].x, 3);
  EXPECT_EQ(stage_path()[1].x, 5);
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0) + "," + fighter("f1", 2, 3, 1), R"({"id":"me","my_turn":false})"), 3));
  // This snapshot has one foe, so a path of two can only be the one kept from the call before.
  show_target_squares();
  EXPECT_EQ(stage_path().size(), 2u) << "nobody to choose: the stage keeps its squares";
}

}  // namespace
}  // namespace y3d::test
