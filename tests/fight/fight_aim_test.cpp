// The fight bar's commands over small rosters read by the real battle
// model: the word a command names a fighter by, the rewrite of typed fight
// commands, and the events that aiming posts to the chat line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fight/fight_bar.h"
#include "fight/fight_bar_parts.h"
#include "fight_fixture.h"

namespace {

using namespace y3d;
using test::fighter;

std::string mob(const char* id, int side, const char* name, const char* more = "") {
  return fighter(id, side, 0, 0, std::string("\"name\":\"") + name + "\",\"mob\":true" + more);
}
std::string person(const char* id, int side, const char* name, const char* more = "") {
  return fighter(id, side, 0, 0, std::string("\"name\":\"") + name + "\"" + more);
}

// Persons and creatures on both sides, a dead and a fled foe, hyphens.
const std::string ROSTER = person("me", 1, "Wren") + "," + person("bob", 1, "Bob") + "," +
                           person("rattle", 1, "Rattle") + "," + person("mira", 1, "Mira-Lee") + "," +
                           person("bolt", 1, "Bolton", ",\"alive\":false") + "," + mob("gob#1", 2, "Cave Goblin") +
                           "," + mob("rat", 2, "Rat") + "," + mob("wolf#1", 2, "Dire Wolf") + "," +
                           mob("wolf#2", 2, "Wolf") + "," + mob("troll", 2, "Bog Troll", ",\"alive\":false") + "," +
                           mob("fox", 2, "Sly Fox", ",\"fled\":true") + "," + person("kael", 2, "Ser Kael-Dun");
// Twin goblins behind a rat; a dead third goblin; twin persons on my side.
const std::string TWINS = person("me", 1, "Wren") + "," + person("tom#1", 1, "Tom") + "," +
                          person("tom#2", 1, "tom") + "," + mob("rat", 2, "Rat") + "," +
                          mob("gob#1", 2, "Cave Goblin") + "," + mob("gob#3", 2, "Cave Goblin", ",\"alive\":false") +
                          "," + mob("gob#2", 2, "Cave goblin");
// One goblin left standing beside its fallen twin.
const std::string LAST_GOBLIN = person("me", 1, "Wren") + "," + mob("gob#1", 2, "Cave Goblin", ",\"alive\":false") +
                                "," + mob("gob#2", 2, "Cave Goblin");

class FightAim : public test::FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    drain();
    clear_fight_aim();
    fight_bar_state() = FIGHT_BAR_STATE();
  }
  void TearDown() override {
    drain();
    clear_fight_aim();
    fight_bar_state() = FIGHT_BAR_STATE();
    FightTest::TearDown();
  }
  static void fight(const std::string& roster, const std::string& you = "{\"id\":\"me\",\"my_turn\":true}") {
    battle() = BATTLE();
    ASSERT_TRUE(test::offer(test::snapshot(roster, you), 10));
  }
  static std::vector<std::pair<int32_t, std::string>> drain() {
    std::vector<std::pair<int32_t, std::string>> out;
    int32_t kind = 0;
    for (std::string text; pop_fight_bar_event(kind, text);) out.emplace_back(kind, text);
    return out;
  }
  static const FIGHTER& by_id(const char* id) {
    for (const FIGHTER& f : fight_fighters())
      if (f.id == id) return f;
    ADD_FAILURE() << id;
    static FIGHTER none;
    return none;
  }
};

using EVENTS = std::vector<std::pair<int32_t, std::string>>;

TEST_F(FightAim, FighterReferenceIsAUniqueNameOrThePlaceAmongTheLiving) {
  struct CASE {
    const std::string* roster;
    const char* id;
    const char* expected;
  } cases[] = {
      {&ROSTER, "gob#1", "cave goblin"},    // a creature: lower case
      {&ROSTER, "kael", "Ser Kael-Dun"},    // a person: as it is
      {&ROSTER, "bob", "Bob"},              // my side too
      {&TWINS, "gob#1", "2"},               // twins: place among the living foes, the rat first
      {&TWINS, "gob#2", "3"},               // the dead third goblin holds no place
      {&TWINS, "rat", "rat"},
      {&TWINS, "tom#1", "2"},               // "Tom" and "tom" are one name
      {&TWINS, "tom#2", "3"},
      {&LAST_GOBLIN, "gob#2", "cave goblin"},  // its twin is down
  };
  for (const CASE& c : cases) {
    fight(*c.roster);
    EXPECT_EQ(fighter_reference(by_id(c.id)), c.expected) << c.id;
  }
}

TEST_F(FightAim, TypedCommandsNameFightersTheWorldKnows) {
  struct CASE {
    const std::string* roster;  // null: no battle
    const char* typed;
    const char* sent;
  } cases[] = {
      {nullptr, "attack gob", "attack gob"},  // outside a battle nothing changes
      {&ROSTER, "attack gob", "attack cave goblin"},
      {&ROSTER, "ATTACK Gob", "ATTACK cave goblin"},
      {&ROSTER, "hit the gob", "hit cave goblin"},
      {&ROSTER, "kill a gob", "kill cave goblin"},
      {&ROSTER, "hit the a gob", "hit the a gob"},  // only one article is dropped
      {&ROSTER, "skill Fire Bolt on cave", "skill Fire Bolt on cave goblin"},
      {&ROSTER, "skill Strike at the head on gob", "skill Strike at the head on cave goblin"},
      {&ROSTER, "cast Mend at mi", "cast Mend at Mira-Lee"},  // no foe matches: my side
      {&ROSTER, "cast Mend at lee", "cast Mend at Mira-Lee"}, // after a hyphen
      {&ROSTER, "use Potion on bo", "use Potion on Bob"},      // the dead Bolton and Bog Troll are no candidates
      {&ROSTER, "use Potion on bob", "use Potion on bob"},     // an exact name stays
      {&ROSTER, "attack Cave Goblin", "attack Cave Goblin"},
      {&ROSTER, "attack gob#1", "attack gob#1"},  // an exact id stays
      {&ROSTER, "attack rat", "attack rat"},      // exact foe, though Rattle starts so too
      {&ROSTER, "attack ratt", "attack Rattle"},  // only after no foe matched
      {&ROSTER, "attack wolf", "attack wolf"},    // exact, after Dire Wolf was a candidate
      {&ROSTER, "attack dire", "attack dire wolf"},
      {&ROSTER, "attack wo", "attack dire wolf"},  // the first candidate of the pass
      {&ROSTER, "attack dun", "attack Ser Kael-Dun"},
      {&ROSTER, "attack troll", "attack troll"},  // dead
      {&ROSTER, "attack fox", "attack fox"},      // fled
      {&ROSTER, "attack 2", "attack 2"},          // a place
      {&ROSTER, "attack", "attack"},
      {&ROSTER, "attack ", "attack "},
      {&ROSTER, "attack the ", "attack the "},
      {&ROSTER, "skill Heal", "skill Heal"},      // no " on " or " at "
      {&ROSTER, "use cave", "use cave"},
      {&ROSTER, "look gob", "look gob"},          // not a fight verb
      {&ROSTER, "attackgob", "attackgob"},
      {&ROSTER, "cast Mend at ", "cast Mend at "},
      {&TWINS, "attack gob", "attack 2"},         // twins go by place
      {&TWINS, "use Draught on to", "use Draught on 2"},
      {&LAST_GOBLIN, "attack gob", "attack cave goblin"},
  };
  for (const CASE& c : cases) {
    if (c.roster)
      fight(*c.roster);
    else
      battle() = BATTLE();
    EXPECT_EQ(resolve_typed_command(c.typed), c.sent) << c.typed;
  }
}

TEST_F(FightAim, AimingTypesItsStartAndTakesExactlyThatBack) {
  fight(ROSTER);
  FIGHT_BAR_STATE& s = fight_bar_state();
  s.page = 2;
  s.class_filter = "mage";
  begin_fight_aim(true, "attack", "Attack");
  EXPECT_TRUE(fight_aim().aiming);
  EXPECT_EQ(s.page, 0) << "the start of an aim closes the list";
  EXPECT_EQ(s.class_filter, "mage") << "and leaves the filters";
  EXPECT_TRUE(fight_bar_busy());
  cancel_fight_aim();
  EXPECT_EQ(drain(), (EVENTS{{1, "attack "}, {2, "attack "}}));
  EXPECT_FALSE(fight_aim().aiming);
  EXPECT_FALSE(fight_bar_busy());

  cancel_fight_aim();
  aim_at_fighter(by_id("rat"));
  EXPECT_TRUE(drain().empty()) << "outside an aim neither posts";

  begin_fight_aim(false, "use Healing Draught", "Healing Draught");
  EXPECT_FALSE(fight_aim().at_foe);
  aim_at_fighter(by_id("mira"));
  EXPECT_EQ(drain(), (EVENTS{{1, "use Healing Draught on "}, {0, "use Healing Draught on Mira-Lee"}}));
  EXPECT_FALSE(fight_aim().aiming);

  begin_fight_aim(true, "skill Firebolt", "Firebolt");
  s.page = 1;
  s.family_filter = "bolt";
  aim_at_fighter(by_id("gob#1"));
  EXPECT_EQ(drain(), (EVENTS{{1, "skill Firebolt on "}, {0, "skill Firebolt on cave goblin"}}));
  EXPECT_EQ(s.page, 0) << "a command sent closes the list";
  EXPECT_TRUE(s.class_filter.empty() && s.family_filter.empty());

  begin_fight_aim(true, "attack", "Attack");
  clear_fight_aim();
  EXPECT_FALSE(fight_aim().aiming);
  EXPECT_EQ(drain(), (EVENTS{{1, "attack "}})) << "a submit ends the aim and takes nothing back";
}

TEST_F(FightAim, BusyOnlyInABattle) {
  fight(ROSTER);
  fight_bar_state().page = 3;
  EXPECT_TRUE(fight_bar_busy());
  ASSERT_TRUE(test::offer(R"({"t":"battle_end","winner":1})", 11));
  ASSERT_FALSE(in_battle());
  EXPECT_FALSE(fight_bar_busy()) << "a list left open owns no Escape outside a battle";
  begin_fight_aim(true, "attack", "Attack");
  EXPECT_FALSE(fight_bar_busy());
}

TEST_F(FightAim, SkillsAreSentAtOnceOrAimed) {
  struct CASE {
    const std::string* roster;
    const char* target;
    EVENTS events;
    bool aiming;
  } cases[] = {
      {&ROSTER, "none", {{0, "skill Spark"}}, false},
      {&ROSTER, "enemies", {{0, "skill Spark"}}, false},  // no single target asked
      {&ROSTER, "enemy", {{1, "skill Spark on "}}, true},
      {&ROSTER, "ally", {{1, "skill Spark on "}}, true},
      {&LAST_GOBLIN, "enemy", {{0, "skill Spark on cave goblin"}}, false},
      {&LAST_GOBLIN, "ally", {{0, "skill Spark on Wren"}}, false},  // I am my side's only one
  };
  for (const CASE& c : cases) {
    fight(*c.roster);
    fight_bar_state().class_filter = "mage";
    SKILL skill;
    skill.name = "Spark";
    skill.target = c.target;
    use_skill_from_bar(skill);
    EXPECT_EQ(drain(), c.events) << c.target;
    EXPECT_EQ(fight_aim().aiming, c.aiming) << c.target;
    if (c.aiming) {
      EXPECT_EQ(fight_aim().at_foe, std::string(c.target) == "enemy");
    }
    EXPECT_TRUE(fight_bar_state().class_filter.empty());
    clear_fight_aim();
  }
}

TEST_F(FightAim, TargetsAndPartsAreTheLivingOnes) {
  fight(ROSTER + "," +
        mob("golem", 2, "Golem",
            ",\"parts\":[{\"name\":\"arm\",\"near\":true,\"pct\":40},{\"name\":\"core\"},"
            "{\"name\":\"head\",\"near\":true,\"broken\":true}]") +
        "," + mob("husk", 2, "Husk", ",\"alive\":false,\"parts\":[{\"name\":\"shell\",\"near\":true}]"));
  std::vector<std::string> foes, friends;
  for (const FIGHTER* f : fight_targets(false)) foes.push_back(f->id);
  for (const FIGHTER* f : fight_targets(true)) friends.push_back(f->id);
  EXPECT_EQ(foes, (std::vector<std::string>{"gob#1", "rat", "wolf#1", "wolf#2", "kael", "golem"}));
  EXPECT_EQ(friends, (std::vector<std::string>{"me", "bob", "rattle", "mira"}));
  const auto parts = part_targets();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].first->id, "golem");
  EXPECT_EQ(parts[0].second->name, "arm");
  EXPECT_EQ(parts[0].second->pct, 40);
}

}  // namespace
