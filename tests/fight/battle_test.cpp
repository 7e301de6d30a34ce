// The battle model from the world's snapshots, ends, spoils pages and
// preview replies.
#include "fight/battle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fight_fixture.h"

namespace y3d::test {
namespace {

using Battle = FightTest;

// Offers a snapshot with a single fighter and returns a reference into the live battle, so the
// result must be used before the next snapshot or reset replaces the list. If the list is empty,
// at(0) throws instead of reading past the end.
const FIGHTER& only_fighter(const std::string& members) {
  EXPECT_TRUE(offer(snapshot(members), 1.0));
  EXPECT_EQ(battle().fighters.size(), 1u);
  return battle().fighters.at(0);
}

// Facings count eighth turns from east through north: e 0, ne 1, n 2, nw 3, w 4, sw 5, s 6, se 7.
// An unknown word, a number or a word in capitals falls back to 6, south.
TEST_F(Battle, FacingWords) {
  struct {
    const char* face;
    int32_t facing;
  } cases[] = {{"\"nw\"", 3}, {"\"s\"", 6}, {"\"x\"", 6}, {"\"ne\"", 1}, {"\"e\"", 0},
               {"\"sw\"", 5}, {"\"n\"", 2}, {"\"w\"", 4}, {"\"se\"", 7}, {"2", 6}, {"\"NE\"", 6}};
  for (const auto& c : cases) {
    // A fresh BATTLE makes the next snapshot the start of a fight, so nothing carries over from
    // the case before.
    battle() = BATTLE();
    EXPECT_EQ(only_fighter(fighter("a", 1, 0, 0, std::string("\"face\":") + c.face)).facing, c.facing) << c.face;
  }
  battle() = BATTLE();
  EXPECT_EQ(only_fighter(fighter("a", 1, 0, 0)).facing, 6) << "missing";
  battle() = BATTLE();
  // Unplaced fighters keep the defaults of what is read only on a square.
  const FIGHTER& f = only_fighter("{\"id\":\"a\",\"at\":[3],\"face\":\"n\",\"h\":4,\"fp\":2}");
  // An "at" with one number is no square, so the face, h and fp sent along are ignored: facing
  // stays 6 instead of 2, h 0 instead of 4 and fp 1 instead of 2.
  EXPECT_FALSE(f.placed);
  EXPECT_EQ(f.facing, 6);
  EXPECT_EQ(f.h, 0);
  EXPECT_EQ(f.fp, 1);
  EXPECT_FALSE(battle().on_squares);
}

TEST_F(Battle, SizeRule) {
  const float boss_shrink = 1.4146877f;
  // The factor is (cm / 175) to the power 0.8, held between 0.4 and 2, times 1.8. For 350 that is
  // 1.741 * 1.8 = 3.134, and a raid tier divides it by boss_shrink to about 2.215. For 20 the
  // power gives about 0.18, raised to 0.4. Without a positive cm the size is 0, except that a boss
  // gets the plain 1.8 divided by boss_shrink.
  struct {
    const char* members;
    float size;
  } cases[] = {
      {"\"tier\":\"boss\"", 1.8f / boss_shrink},
      {"\"tier\":\"raid\",\"cm\":350", std::pow(2.0f, 0.8f) / boss_shrink * 1.8f},
      {"\"cm\":350", std::pow(2.0f, 0.8f) * 1.8f},
      {"\"cm\":20", 0.4f * 1.8f},
      {"\"cm\":175", 1.8f},
      {"\"cm\":900", 2.0f * 1.8f},
      {"\"cm\":0,\"tier\":\"elite\"", 0.0f},
      {"\"cm\":-40", 0.0f},
      {"\"hp\":3", 0.0f},
  };
  for (const auto& c : cases) {
    battle() = BATTLE();
    EXPECT_NEAR(only_fighter(fighter("a", 1, 0, 0, c.members)).size, c.size, 1e-5f) << c.members;
  }
  battle() = BATTLE();
  // A tier word the model does not use is dropped, not stored as sent.
  EXPECT_EQ(only_fighter(fighter("a", 1, 0, 0, "\"tier\":\"elite\"")).tier, "");
}

TEST_F(Battle, LookKeys) {
  // The first usable source wins: poly as it stands, then summon and form with their prefixes,
  // then the id of a mob or pet up to its first '#'. An empty or non-text poly is passed over,
  // which is how "summon_imp" comes about. A player with none of these has no look.
  struct {
    const char* id;
    const char* members;
    bool has_look;
    const char* key;
  } cases[] = {
      {"wolf#3", "\"mob\":true", true, "wolf"},
      {"cat", "\"pet\":true", true, "cat"},
      {"bat#1#2", "\"mob\":1", true, "bat"},
      {"p1", "\"name\":\"Wren\"", false, ""},
      {"wolf#3", "\"mob\":true,\"poly\":\"bear\",\"summon\":\"imp\"", true, "bear"},
      {"p1", "\"poly\":\"\",\"summon\":\"imp\",\"form\":\"hawk\"", true, "summon_imp"},
      {"p1", "\"form\":\"hawk\"", true, "form_hawk"},
      {"p1", "\"poly\":7", false, ""},
  };
  for (const auto& c : cases) {
    battle() = BATTLE();
    const FIGHTER& f = only_fighter(fighter(c.id, 2, 0, 0, c.members));
    EXPECT_EQ(f.has_look, c.has_look) << c.id << " " << c.members;
    EXPECT_EQ(f.look_key, c.key) << c.id << " " << c.members;
  }
}

TEST_F(Battle, FighterMembersAndDefaults) {
  const FIGHTER& f = only_fighter(
      "{\"id\":\"w#1\",\"side\":2.9,\"alive\":true,\"fled\":true,\"hp\":30,\"max_hp\":120,\"mp\":4,"
      "\"max_mp\":9,\"sp\":1,\"max_sp\":2,\"known\":1,\"level\":7,\"pct\":55,\"at\":[5,-6,9],\"h\":2,"
      "\"face\":\"w\",\"fp\":3,\"cast\":{\"skill\":\"Gust\",\"target\":\"p1\"},\"parts\":[{\"name\":\"tail\","
      "\"near\":true},{\"name\":\"horn\",\"pct\":0,\"broken\":true}],\"status\":[\"slowed\",4,\"burning\"],"
      "\"reach\":{\"hit\":true}}");
  EXPECT_EQ(f.name, "w#1") << "the id stands in for a missing name";
  // Fractions are cut towards zero, so 2.9 becomes 2.
  EXPECT_EQ(f.side, 2);
  EXPECT_TRUE(f.fled);
  EXPECT_FALSE(f.alive) << "a fled fighter is not alive";
  // 30 of 120 health.
  EXPECT_FLOAT_EQ(f.hp_ratio, 0.25f);
  EXPECT_EQ(f.mp, 4);
  EXPECT_EQ(f.max_sp, 2);
  EXPECT_TRUE(f.known);
  EXPECT_EQ(f.level, 7);
  EXPECT_EQ(f.pct, 55);
  EXPECT_TRUE(f.placed);
  // The third number in "at" is ignored; the height comes from "h".
  EXPECT_EQ(f.x, 5);
  EXPECT_EQ(f.y, -6);
  EXPECT_EQ(f.h, 2);
  EXPECT_EQ(f.facing, 4);
  EXPECT_EQ(f.fp, 3);
  EXPECT_EQ(f.cast_skill, "Gust");
  EXPECT_EQ(f.cast_target, "p1");
  ASSERT_EQ(f.parts.size(), 2u);
  // A part sent without "pct" counts as whole, while the horn's explicit 0 below is kept.
  EXPECT_EQ(f.parts[0].pct, 100);
  EXPECT_TRUE(f.parts[0].near);
  EXPECT_TRUE(f.parts[1].broken);
  EXPECT_EQ(f.parts[1].pct, 0);
  // The 4 in the list is no text and is skipped, without spoiling the entries after it.
  EXPECT_EQ(f.status, (std::vector<std::string>{"slowed", "burning"}));
  EXPECT_TRUE(f.reach_hit);
  // Once a reach object is there, members it leaves out count as out of reach; the second fighter
  // shows the opposite when the object is missing altogether.
  EXPECT_FALSE(f.reach_near);
  EXPECT_FALSE(f.reach_shot);
  EXPECT_TRUE(battle().on_squares);

  battle() = BATTLE();
  const FIGHTER& g = only_fighter("{\"id\":\"g\",\"name\":\"Gil\",\"hp\":50,\"max_hp\":0,\"cast\":\"Gust\"}");
  EXPECT_EQ(g.hp_ratio, 0.0f) << "no maximum, no ratio";
  // -1 tells "not sent" apart from a real 0 percent.
  EXPECT_EQ(g.pct, -1);
  // A cast has to be an object; a bare text is ignored.
  EXPECT_EQ(g.cast_skill, "");
  EXPECT_TRUE(g.reach_hit && g.reach_near && g.reach_shot) << "no reach object: all within reach";
}

// Every number the world sends may be any double; none may be undefined.
TEST_F(Battle, WorldNumbersSaturate) {
  // Converting an out-of-range double to int32_t is undefined in C++, so these values must stop at
  // the ends of the range: 1e12 becomes INT32_MAX, and 2147483648, one too many, does as well.
  // In-range values are cut towards zero, -3.9 to -3.
  const FIGHTER& f = only_fighter(
      "{\"id\":\"x\",\"hp\":1e12,\"max_hp\":-1e12,\"level\":-3.9,\"side\":4e9,\"at\":[1e300,-1e300],"
      "\"h\":2147483648}");
  EXPECT_EQ(f.hp, INT32_MAX);
  EXPECT_EQ(f.max_hp, INT32_MIN);
  // A negative maximum gives no ratio, just as a maximum of 0 does.
  EXPECT_EQ(f.hp_ratio, 0.0f);
  EXPECT_EQ(f.level, -3);
  EXPECT_EQ(f.side, INT32_MAX);
  EXPECT_EQ(f.x, INT32_MAX);
  EXPECT_EQ(f.y, INT32_MIN);
  EXPECT_EQ(f.h, INT32_MAX);
  // Heights of squares at the ends of the range are still asked safely,
  // also with steps whose difference leaves 32 bits.
  EXPECT_TRUE(std::isfinite(fighter_ground_z(f)));
  // The two heights stop at INT32_MIN and INT32_MAX, so the step between them is 4294967295, which
  // an int32_t difference could not hold.
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0, "\"h\":-3e9") + "," + fighter("up", 2, 1, 0, "\"h\":3e9")), 1.5));
  EXPECT_TRUE(std::isfinite(fighter_ground_z(battle().fighters[1])));

  ASSERT_TRUE(offer(snapshot("", "{\"id\":\"me\",\"move\":1e20,\"items\":[{\"name\":\"a\",\"count\":-1e20}]}",
                             "\"round\":9e99,\"left\":1e300"),
                    2.0));
  EXPECT_EQ(battle().my_move, INT32_MAX);
  EXPECT_EQ(battle().items.at(0).count, INT32_MIN);
  EXPECT_EQ(battle().round, INT32_MAX);
  // Asked at the moment of arrival, so no time has passed and the limit of 1e300 seconds itself
  // has to be held to the range.
  EXPECT_EQ(turn_seconds_left(2.0), INT32_MAX);
}

TEST_F(Battle, ReachTextsAsTwoWholeNumbers) {
  // An entry is a whole number, a comma directly after it and another whole number. Blanks before
  // a number, a plus sign and text after the second number are accepted; a blank before the comma
  // is not, and "1e3,2" fails because an e follows the 1. Unlike plain JSON numbers, a value
  // beyond 32 bits drops the square instead of being held to the range.
  std::string you =
      "{\"id\":\"me\",\"reach\":[\"3,4\",\" -2,+7\",\"5, 6\",\"7,8 and more\",\"3 ,4\",\"1e3,2\",\"x,1\",\"3;4\","
      "\"1,\",\"\",5,\"2147483648,1\",\"1,-2147483649\",\"-2147483648,2147483647\",\"99999999999999999999,1\"]}";
  ASSERT_TRUE(offer(snapshot("", you), 1.0));
  std::vector<SQUARE> got;
  copy_reach_squares(got);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (const SQUARE& s : got) pairs.push_back({s.x, s.y});
  std::vector<std::pair<int32_t, int32_t>> expected = {{3, 4}, {-2, 7}, {5, 6}, {7, 8}, {INT32_MIN, INT32_MAX}};
  // Five of the fifteen entries survive, in the order sent.
  EXPECT_EQ(pairs, expected);
}

TEST_F(Battle, SkillCostsAndDefaults) {
  // The parts come out as spirit, stamina, health whatever their order in the JSON. Zero, negative
  // and non-numeric parts are left out, and 2.9 is cut to 2.
  struct {
    const char* cost;
    const char* text;
  } cases[] = {
      {"{\"mp\":5,\"sp\":10}", "5 spirit, 10 stamina"},
      {"{\"mp\":0,\"sp\":0,\"hp_pct\":25}", "25% health"},
      {"{\"hp_pct\":25,\"sp\":3,\"mp\":2.9}", "2 spirit, 3 stamina, 25% health"},
      {"{\"mp\":-4,\"sp\":\"9\"}", ""},
      {"\"cheap\"", ""},
  };
  std::string skills;
  // The cost is pasted in raw, so the last case can send a text where an object is expected.
  for (const auto& c : cases) skills += std::string(skills.empty() ? "" : ",") + "{\"name\":\"S\",\"cost\":" + c.cost + "}";
  ASSERT_TRUE(offer(snapshot("", "{\"id\":\"me\",\"skills\":[" + skills + ",{\"name\":\"Bolt\",\"id\":\"b1\","
                                 "\"target\":\"enemy\",\"melee\":true,\"ok\":true,\"dtype\":\"fire\",\"why\":\"w\"}]}"),
                    1.0));
  const std::vector<SKILL>& got = fight_skills();
  ASSERT_EQ(got.size(), 6u);
  for (size_t i = 0; i < 5; i++) EXPECT_EQ(got[i].cost_text, cases[i].text) << cases[i].cost;
  // A skill sent with just a name uses it for id, family and base too, takes no target and is not
  // ok to use.
  EXPECT_EQ(got[0].id, "S");
  EXPECT_EQ(got[0].family, "S");
  EXPECT_EQ(got[0].base, "S");
  EXPECT_EQ(got[0].target, "none");
  EXPECT_FALSE(got[0].ok);
  EXPECT_EQ(got[5].id, "b1");
  EXPECT_EQ(got[5].target, "enemy");
  // The fire flag comes from "dtype".
  EXPECT_TRUE(got[5].melee && got[5].ok && got[5].fire);
}

TEST_F(Battle, YouMissingOrFacingWithoutMyTurn) {
  std::string you =
      "{\"id\":\"me\",\"my_turn\":true,\"facing\":true,\"moved\":true,\"move\":3,\"row\":\"front\","
      "\"reach\":[\"1,1\"],\"skills\":[{\"name\":\"Cleave\"}],\"items\":[{\"name\":\"Draught\"}]}";
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0), you), 1.0));
  EXPECT_TRUE(battle().my_turn);
  EXPECT_TRUE(battle().choosing_facing);
  EXPECT_TRUE(moved_this_turn());
  EXPECT_EQ(my_move_points(), 3);
  EXPECT_EQ(my_row(), "front");
  // An item without a count is one item.
  EXPECT_EQ(fight_items().at(0).count, 1);
  // My side is not part of "you"; it is taken from the fighter whose id matches.
  EXPECT_EQ(battle().my_side, 1);

  // Without "you" the turn ends but what I have stays.
  ASSERT_TRUE(offer("{\"t\":\"battle\",\"fighters\":[" + fighter("me", 1, 0, 0) + "]}", 2.0));
  EXPECT_FALSE(battle().my_turn);
  EXPECT_FALSE(battle().choosing_facing);
  EXPECT_EQ(battle().my_id, "me");
  EXPECT_EQ(fight_skills().size(), 1u);
  EXPECT_EQ(fight_items().size(), 1u);
  EXPECT_EQ(battle().reach_squares.size(), 1u);
  EXPECT_TRUE(moved_this_turn());

  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0), "{\"id\":\"me\",\"my_turn\":false,\"facing\":true}"), 3.0));
  EXPECT_FALSE(battle().choosing_facing) << "a facing is asked only on my turn";
  // A "you" that has no skills empties the list, whereas the snapshot without any "you" above kept
  // it.
  EXPECT_TRUE(fight_skills().empty());

  ASSERT_TRUE(offer(snapshot(fighter("other", 3, 0, 0), "{\"id\":\"me\"}"), 4.0));
  EXPECT_EQ(battle().my_side, 0) << "watching: no fighter of mine";
}

TEST_F(Battle, TheTurnedFoe) {
  // Both fighters are on side 2, but just the wolf is a mob. Each snapshot is compared with the
  // one before it, so the order of the offers below is part of the test.
  auto with = [](const char* wolf_face, bool wolf_alive, const char* man_face) {
    return snapshot(fighter("wolf#1", 2, 3, 3, std::string("\"mob\":true,\"face\":\"") + wolf_face + "\"" +
                                                  (wolf_alive ? "" : ",\"alive\":false")) +
                    "," + fighter("man", 2, 4, 4, std::string("\"face\":\"") + man_face + "\""));
  };
  ASSERT_TRUE(offer(with("w", true, "w"), 1.0));
  EXPECT_EQ(battle().turned_foe_id, "") << "nobody turned in the first snapshot";
  // A marker value, so that the reset to -1 at the end can be seen.
  battle().turned_foe_at = 5;
  ASSERT_TRUE(offer(with("w", true, "e"), 2.0));
  EXPECT_EQ(battle().turned_foe_id, "") << "kept its facing; a player that turned is no mob";
  ASSERT_TRUE(offer(with("n", false, "e"), 3.0));
  EXPECT_EQ(battle().turned_foe_id, "") << "a dead foe that turns";
  // The wolf last faced north, in the snapshot where it was dead; now it is alive and faces south,
  // which counts as a turn.
  ASSERT_TRUE(offer(with("s", true, "e"), 4.0));
  EXPECT_EQ(battle().turned_foe_id, "wolf#1");
  EXPECT_EQ(battle().turned_foe_at, -1);
}

TEST_F(Battle, TheMenuModeLivesThroughOneTurnOfMine) {
  std::string mine = snapshot(fighter("me", 1, 0, 0), "{\"id\":\"me\",\"my_turn\":true}");
  std::string theirs = snapshot(fighter("me", 1, 0, 0), "{\"id\":\"me\",\"my_turn\":false}");
  ASSERT_TRUE(offer(mine, 1.0));
  // Set directly, as if the player had opened a menu, picked a skill, clicked a fighter and sent a
  // command.
  battle().menu_mode = 3;
  battle().selected_skill = 1;
  battle().fighter_clicked = true;
  battle().command_sent_at = 1.5;
  ASSERT_TRUE(offer(mine, 2.0));
  EXPECT_EQ(battle().menu_mode, 3);
  EXPECT_EQ(battle().selected_skill, 1);
  EXPECT_TRUE(battle().fighter_clicked);
  EXPECT_EQ(battle().command_sent_at, -100) << "the world's answer ends any wait";
  EXPECT_TRUE(fight_menu_busy());
  battle().choosing_facing = true;
  EXPECT_FALSE(fight_menu_busy()) << "a facing question owns Escape";

  ASSERT_TRUE(offer(theirs, 3.0));
  // The turn passing to someone else closes the menu and drops the selection and the click.
  EXPECT_EQ(battle().menu_mode, 0);
  EXPECT_EQ(battle().selected_skill, -1);
  EXPECT_FALSE(battle().fighter_clicked);

  // A mode left over from the others' turn must not open as my turn begins.
  battle().menu_mode = 6;
  ASSERT_TRUE(offer(mine, 4.0));
  EXPECT_EQ(battle().menu_mode, 0) << "a new turn of mine opens closed";
}

TEST_F(Battle, SnapshotTimesNamesAndQueue) {
  // The two fighters share an id on purpose, to settle which of them a lookup by id finds.
  std::string fighters = fighter("m3", 2, 1, 1, "\"name\":\"First\"") + "," + fighter("m3", 2, 2, 2, "\"name\":\"Second\"");
  std::string more =
      "\"round\":4,\"left\":30,\"turn_seconds\":45,\"current\":\"m3\",\"thinking\":{\"cmd\":\"cast\"},"
      "\"queue\":[{\"id\":\"m3\",\"side\":2,\"now\":true},{\"id\":\"me\",\"name\":\"Wren\",\"next_round\":1}],"
      "\"objects\":[{\"id\":\"o\",\"x\":2,\"y\":3,\"burning\":true},{\"id\":\"r\",\"look\":\"log\",\"pct\":40}]";
  ASSERT_TRUE(offer(snapshot(fighters, "{\"id\":\"me\"}", more), 10.0));
  const BATTLE& b = battle();
  EXPECT_EQ(b.current_name, "Second") << "the last fighter with the id names the turn";
  EXPECT_EQ(b.thinking_line, "Second is choosing: cast");
  EXPECT_EQ(b.thinking_cmd, "cast");
  EXPECT_EQ(b.round, 4);
  EXPECT_EQ(turn_limit_seconds(), 45);
  ASSERT_EQ(turn_queue().size(), 2u);
  // A queue entry without a name shows its own id and does not borrow the fighter's name.
  EXPECT_EQ(turn_queue()[0].name, "m3");
  EXPECT_TRUE(turn_queue()[0].now);
  EXPECT_TRUE(turn_queue()[1].next_round);
  ASSERT_EQ(fight_objects().size(), 2u);
  // An object without a look is a rock, and one without "pct" is whole.
  EXPECT_EQ(fight_objects()[0].look, "rock");
  EXPECT_EQ(fight_objects()[0].pct, 100);
  EXPECT_TRUE(fight_objects()[0].burning);
  EXPECT_EQ(fight_objects()[1].pct, 40);

  struct {
    double now;
    // The snapshot came at 10 with 30 seconds left. At 14.2 there are 25.8 left, rounded up to 26;
    // at 50 the time is long over and the answer stays at 0.
    int32_t left;
  } clock[] = {{14.2, 26}, {50.0, 0}, {10.0, 30}};
  for (const auto& c : clock) EXPECT_EQ(turn_seconds_left(c.now), c.left) << c.now;
  ASSERT_TRUE(offer(snapshot(fighters, "{\"id\":\"me\"}", "\"current\":\"m3\",\"left\":0,\"thinking\":{\"skill\":\"Gust\"}"), 11.0));
  // -1 means that no clock runs, here because no time was given and further down because the fight
  // is paused. It differs from 0, which is a clock that ran out.
  EXPECT_EQ(turn_seconds_left(11.0), -1);
  // A skill name fills the line when no command is sent; with neither, the dots stand in.
  EXPECT_EQ(battle().thinking_line, "Second is choosing: Gust");
  ASSERT_TRUE(offer(snapshot(fighters, "{\"id\":\"me\"}", "\"current\":\"m3\",\"left\":9,\"paused\":true,\"thinking\":{}"), 12.0));
  EXPECT_EQ(turn_seconds_left(12.0), -1);
  EXPECT_EQ(battle().thinking_line, "Second is choosing: ...");
}

// Names of any length keep their start within FIGHT_NAME_MOST bytes, cut at
// a character with "…" after it: a fighter named with a megabyte held every
// frame of the fight for a second, and a skill named with 16 KiB had the bar
// type it letter by letter for two minutes. So too the names of skills,
// things to use, objects on the squares, a fighter's parts and its cast.
TEST_F(Battle, LongNamesKeepTheirStart) {
  // The mark is three bytes long and counts towards the limit.
  const std::string MORE = "\xE2\x80\xA6";
  // 'é' is two bytes: the cut after an odd count of bytes falls inside one.
  auto name_of = [](size_t bytes, bool accented) {
    std::string name;
    while (name.size() < bytes) name += accented ? "\xC3\xA9" : "a";
    // The loop may overshoot by a byte with the two-byte letter, so the name is trimmed to the
    // exact count asked for.
    return name.substr(0, bytes);
  };
  struct CASE {
    size_t bytes;
    bool accented;
    // Plain letters fill the limit: FIGHT_NAME_MOST - 3 bytes and the mark. With 'é' that cut
    // splits a letter and moves back one byte, so the total is FIGHT_NAME_MOST - 1.
    size_t kept;  // 0: the whole name
  } cases[] = {{FIGHT_NAME_MOST, false, 0},
               {FIGHT_NAME_MOST + 1, false, FIGHT_NAME_MOST},
               {FIGHT_NAME_MOST + 1, true, FIGHT_NAME_MOST - 1},
               {256 * 1024, false, FIGHT_NAME_MOST},
               {1024 * 1024, true, FIGHT_NAME_MOST - 1}};
  for (const CASE& c : cases) {
    const std::string name = name_of(c.bytes, c.accented);
    const std::string kept = c.kept ? name.substr(0, c.kept - MORE.size()) + MORE : name;
    // Named, and named by a long id alone, which stays whole.
    const std::string named = "\"name\":\"" + name + "\"";
    // The same long name goes into all the places that take one: a fighter, its part, its cast
    // and, as a bare id, the second fighter; the strings below add the queue, the objects, the
    // skills and the items.
    std::string fighters = fighter("w", 2, 1, 1,
                                   named + ",\"parts\":[{" + named + "}],\"cast\":{\"skill\":\"" + name + "\"}") +
                           "," + fighter(name.c_str(), 2, 2, 2);
    std::string more = "\"current\":\"w\",\"queue\":[{\"id\":\"w\",\"name\":\"" + name + "\"},{\"id\":\"" + name +
                       "\"}],\"objects\":[{\"id\":\"o\"," + named + "}]";
    const std::string you = "{\"id\":\"me\",\"skills\":[{" + named + ",\"target\":\"enemy\"}],\"items\":[{" + named + "}]}";
    battle() = BATTLE();
    ASSERT_TRUE(offer(snapshot(fighters, you, more), 1.0)) << c.bytes;
    const BATTLE& b = battle();
    ASSERT_EQ(b.fighters.size(), 2u);
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of name.
    EXPECT_TRUE(b.fighters[0].name == kept) << c.bytes << (c.accented ? " accented" : "");
    EXPECT_TRUE(b.fighters[1].name == kept) << c.bytes;
    EXPECT_TRUE(b.fighters[1].id == name) << "an id is matched whole";
    // A string shortened in place may hold on to its large buffer; the capacity shows that, the
    // length would not.
    EXPECT_LE(b.fighters[0].name.capacity(), 2 * FIGHT_NAME_MOST) << "no copy of the whole is kept";
    EXPECT_TRUE(b.current_name == kept);
    ASSERT_EQ(b.queue.size(), 2u);
    EXPECT_TRUE(b.queue[0].name == kept && b.queue[1].name == kept) << c.bytes;
    // The search goes by the name as kept, so the shortened form is what finds the fighter.
    EXPECT_TRUE(in_fight_by_name(kept));
    ASSERT_EQ(b.skills.size(), 1u);
    ASSERT_EQ(b.items.size(), 1u);
    ASSERT_EQ(b.objects.size(), 1u);
    ASSERT_EQ(b.fighters[0].parts.size(), 1u);
    EXPECT_TRUE(b.skills[0].name == kept && b.items[0].name == kept && b.objects[0].name == kept) << c.bytes;
    EXPECT_TRUE(b.fighters[0].parts[0].name == kept && b.fighters[0].cast_skill == kept) << c.bytes;
  }
}

TEST_F(Battle, AFightStartsAfreshButSnapshotsWithinItKeepTheStart) {
  // Leftovers of an earlier fight, planted while none is in force; the first snapshot has to clear
  // them.
  battle().spoils.lines = {"old"};
  battle().spoils.colours = {1};
  battle().float_texts.resize(3);
  battle().preview.present = true;
  battle().preview_target = "w";
  battle().ground_z_cache["w"] = 4;
  battle().camera_placed = true;
  battle().objects.resize(2);
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0)), 20.0));
  EXPECT_TRUE(in_battle());
  EXPECT_EQ(battle().fight_started_at, 20.0);
  EXPECT_TRUE(battle().spoils.lines.empty());
  EXPECT_TRUE(battle().float_texts.empty());
  EXPECT_FALSE(battle().preview.present);
  EXPECT_EQ(battle().preview_target, "");
  EXPECT_FALSE(battle().camera_placed);
  EXPECT_TRUE(battle().objects.empty());

  // The same kind of leftovers again, this time inside a running fight, where a snapshot must
  // leave them alone.
  battle().float_texts.resize(2);
  battle().camera_placed = true;
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0)), 21.0));
  EXPECT_EQ(battle().fight_started_at, 20.0);
  EXPECT_EQ(battle().float_texts.size(), 2u);
  EXPECT_TRUE(battle().camera_placed);
  // Each snapshot moves the time of receipt, while the start of the fight stays at 20.
  EXPECT_EQ(battle().received_at, 21.0);

  // A snapshot within the afterglow of an end starts a new fight.
  ASSERT_TRUE(offer("{\"t\":\"battle_end\",\"winner\":1}", 22.0));
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0)), 23.0));
  EXPECT_EQ(battle().fight_started_at, 23.0);
  // -100 stands for "has not happened", so the afterglow of the old fight is over at once.
  EXPECT_EQ(battle().ended_at, -100);
  EXPECT_TRUE(battle().float_texts.empty());
}

TEST_F(Battle, EndLinesByWinnerReasonAndSide) {
  // The winner is cut to a whole number and compared with my side first, so 1.8 wins for side 1,
  // and -1 is a victory for side -1 although it otherwise means that nobody won. A winner that is
  // missing or no number gives "You got away!", as does a lost fight with the reason "fled". Any
  // other winner means defeat.
  struct {
    int my_side;
    const char* end;
    const char* line;
    uint32_t colour;
  } cases[] = {
      {1, "\"winner\":1", "Victory!", 0xffd27a},
      {1, "\"winner\":1.8,\"reason\":\"fled\"", "They fled! Victory!", 0xffd27a},
      {1, "\"winner\":-1", "The fight ends.", 0xff8a7a},
      {-1, "\"winner\":-1", "Victory!", 0xffd27a},
      {1, "\"winner\":2,\"reason\":\"fled\"", "You got away!", 0xcfe6ff},
      {1, "\"winner\":2", "Defeated", 0xff8a7a},
      {1, "\"reason\":\"won\"", "You got away!", 0xcfe6ff},
      {1, "\"winner\":\"1\"", "You got away!", 0xcfe6ff},
      {0, "\"winner\":0", "Victory!", 0xffd27a},
  };
  for (const auto& c : cases) {
    battle() = BATTLE();
    std::string you = "{\"id\":\"me\",\"my_turn\":true,\"reach\":[\"1,1\"]}";
    ASSERT_TRUE(offer(snapshot(fighter("me", c.my_side, 0, 0), you, "\"queue\":[{\"id\":\"me\"}]"), 1.0));
    // An open menu, which the end of the fight has to close.
    battle().menu_mode = 2;
    ASSERT_TRUE(offer(std::string("{\"t\":\"battle_end\",") + c.end + "}", 5.0)) << c.end;
    EXPECT_EQ(battle().result_line, c.line) << c.my_side << " " << c.end;
    EXPECT_EQ(battle().result_colour, c.colour) << c.end;
    std::string taken;
    // The line is handed out once; a second call returns false, so a caller can poll without
    // repeating it.
    ASSERT_TRUE(take_fight_end_line(taken));
    EXPECT_EQ(taken, c.line);
    EXPECT_FALSE(take_fight_end_line(taken));
    EXPECT_FALSE(in_battle());
    EXPECT_EQ(battle().ended_at, 5.0);
    // What belongs to a turn is cleared: squares in reach, queue, turn and menu.
    EXPECT_TRUE(battle().reach_squares.empty());
    EXPECT_TRUE(turn_queue().empty());
    EXPECT_FALSE(battle().my_turn);
    EXPECT_EQ(battle().menu_mode, 0);
    EXPECT_EQ(battle().fighters.size(), 1u) << "the last state stays for the afterglow";
  }
  // No fight in force: the line still comes.
  battle() = BATTLE();
  ASSERT_TRUE(offer("{\"t\":\"battle_end\",\"winner\":3}", 1.0));
  EXPECT_EQ(battle().result_line, "Defeated");
}

// Empties the queue of lines, so a later call returns just what was added since.
std::vector<std::string> end_lines() {
  std::vector<std::string> lines;
  for (std::string line; take_fight_end_line(line);) lines.push_back(line);
  return lines;
}

TEST_F(Battle, SpoilsPages) {
  battle().my_id = "p1";
  // My row is the one named like my id, unless the page has a "you", which then decides: with
  // "Wren" the p1 row is passed over and both Wren rows count. At most three finds and three notes
  // are listed, entries that are no text are skipped, a negative amount gives no line, 40.9 shows
  // as 40, and 1e12 stops at 2147483647.
  struct {
    const char* page;
    std::vector<std::string> lines;
  } cases[] = {
      {"\"rows\":[{\"name\":\"p2\",\"xp\":5}]", {"Nothing to carry away."}},
      {"\"rows\":[{\"name\":\"p1\",\"xp\":40.9,\"gold\":-3,\"loot\":[\"a\",\"b\",7,\"c\",\"d\"],\"idle\":true}]",
       {"+40 experience", "Found: a", "Found: b", "Found: c", "You did too little to share in the spoils."}},
      {"\"you\":\"Wren\",\"rows\":[{\"name\":\"p1\",\"xp\":9},{\"name\":\"Wren\",\"gold\":12},"
       "{\"name\":\"Wren\",\"xp\":1e12}]",
       {"+12 gold", "+2147483647 experience"}},
      {"\"notes\":[\"n1\",4,\"n2\",{\"x\":1},\"n3\",\"n4\"]", {"n1", "n2", "n3"}},
      {"\"rows\":\"none\",\"notes\":\"none\"", {"Nothing to carry away."}},
  };
  for (const auto& c : cases) {
    // Pages add to the spoils already shown, so they are cleared between cases.
    battle().spoils = SPOILS();
    ASSERT_TRUE(offer(std::string("{\"t\":\"page\",\"name\":\"fight_end\",") + c.page + "}", 1.0)) << c.page;
    EXPECT_EQ(battle().spoils.lines, c.lines) << c.page;
    EXPECT_EQ(end_lines(), c.lines) << c.page;
    // Lines and colours are parallel lists and have to stay equally long.
    ASSERT_EQ(battle().spoils.colours.size(), c.lines.size());
  }
  // Another page is not taken, and its notes must not end up in the queue.
  EXPECT_FALSE(offer("{\"t\":\"page\",\"name\":\"fight_start\",\"notes\":[\"x\"]}", 1.0));
  EXPECT_TRUE(end_lines().empty());

  battle().spoils = SPOILS();
  ASSERT_TRUE(offer("{\"t\":\"page\",\"name\":\"fight_end\",\"rows\":[{\"name\":\"p1\",\"xp\":3,\"gold\":4,"
                    "\"loot\":[\"x\"],\"idle\":true}]}",
                    1.0));
  // The colour goes by the kind of line: experience and gold share one, finds have their own, and
  // so has the remark about idling.
  EXPECT_EQ(battle().spoils.colours, (std::vector<uint32_t>{0xffe9a0, 0xffe9a0, 0xa6dcc4, 0xe8e6dc}));
}

TEST_F(Battle, ASecondSpoilsPageQueuesOnlyItsOwnLines) {
  battle().my_id = "p1";
  ASSERT_TRUE(offer("{\"t\":\"page\",\"name\":\"fight_end\",\"rows\":[{\"name\":\"p1\",\"xp\":10}]}", 1.0));
  ASSERT_TRUE(offer("{\"t\":\"page\",\"name\":\"fight_end\",\"notes\":[\"More was found.\"]}", 1.5));
  // The spoils on show gather both pages, while the queue receives a line once. Adding the whole
  // list again for the second page would repeat the experience.
  EXPECT_EQ(battle().spoils.lines, (std::vector<std::string>{"+10 experience", "More was found."}));
  EXPECT_EQ(end_lines(), (std::vector<std::string>{"+10 experience", "More was found."}));
  // An empty second page says nothing new: the spoils are not empty.
  ASSERT_TRUE(offer("{\"t\":\"page\",\"name\":\"fight_end\"}", 2.0));
  EXPECT_TRUE(end_lines().empty());
  EXPECT_EQ(battle().spoils.lines.size(), 2u);
}

TEST_F(Battle, LongLootIsCutAtACharacter) {
  battle().my_id = "p1";
  // "Found: x" is 8 bytes and each é 2: byte 63 is the middle of the 28th.
  std::string name = "x";
  for (int i = 0; i < 40; i++) name += "\xc3\xa9";
  ASSERT_TRUE(offer("{\"t\":\"page\",\"name\":\"fight_end\",\"rows\":[{\"name\":\"p1\",\"loot\":[\"" + name +
                        "\",\"" + std::string(70, 'a') + "\"]}],\"notes\":[\"" + std::string(80, 'n') + "\"]}",
                    1.0));
  ASSERT_EQ(battle().spoils.lines.size(), 3u);
  // The limit is 63 bytes. "Found: " takes 7, which leaves 56 for the name; x and 27 letters make
  // 55, and another byte would split the 28th, so the line ends at 62.
  EXPECT_EQ(battle().spoils.lines[0], "Found: " + name.substr(0, 55));
  // Plain letters use the limit in full: 7 + 56 = 63.
  EXPECT_EQ(battle().spoils.lines[1], "Found: " + std::string(56, 'a'));
  EXPECT_EQ(battle().spoils.lines[2], std::string(80, 'n')) << "notes are the world's own lines";
}

TEST_F(Battle, PreviewsOnlyForThePendingActAndTarget) {
  BATTLE& b = battle();
  // Stands for a request already sent: replies are matched against this act and this target.
  b.preview_act = "attack";
  b.preview_target = "w1";
  b.preview_name = "Attack";
  // The members shared by all the replies below, so that act and target alone decide which one is
  // accepted.
  const char* reply =
      "\"hit\":82,\"least\":6,\"most\":11.7,\"crit\":9,\"hp\":30,\"max_hp\":30,\"left\":[19,24,1],"
      "\"reasons\":[{\"what\":\"Flanked\",\"pct\":10},{\"pct\":-5}],\"counter\":{\"least\":2,\"most\":5,\"hit\":40}";
  // Late replies for another request are taken and dropped.
  EXPECT_TRUE(offer(std::string("{\"t\":\"preview\",\"act\":\"attack\",\"target\":\"w2\",") + reply + "}", 1.0));
  EXPECT_TRUE(offer(std::string("{\"t\":\"preview\",\"act\":\"skill\",\"target\":\"w1\",") + reply + "}", 1.0));
  // A reply that does not name its act matches nothing either.
  EXPECT_TRUE(offer(std::string("{\"t\":\"preview\",\"target\":\"w1\",") + reply + "}", 1.0));
  EXPECT_FALSE(b.preview.present);

  EXPECT_TRUE(offer(std::string("{\"t\":\"preview\",\"act\":\"attack\",\"target\":\"w1\",") + reply + "}", 1.0));
  // A reference into the battle, so the checks further down see what the later replies wrote.
  const PREVIEW& p = b.preview;
  EXPECT_TRUE(p.present);
  EXPECT_FALSE(p.none);
  EXPECT_EQ(p.name, "Attack") << "the pending request's name";
  EXPECT_TRUE(p.has_hit);
  EXPECT_EQ(p.hit, 82);
  EXPECT_EQ(p.most, 11);
  // Two numbers of "left" are kept; the third is ignored.
  EXPECT_EQ(p.left[0], 19);
  EXPECT_EQ(p.left[1], 24);
  ASSERT_EQ(p.reasons.size(), 2u);
  EXPECT_EQ(p.reasons[0].what, "Flanked");
  // A reason without a text is kept for its percentage.
  EXPECT_EQ(p.reasons[1].pct, -5);
  EXPECT_TRUE(p.has_counter);
  EXPECT_EQ(p.counter_most, 5);
  EXPECT_EQ(p.counter_hit, 40);

  EXPECT_TRUE(offer("{\"t\":\"preview\",\"act\":\"attack\",\"target\":\"w1\",\"name\":\"Lunge\",\"left\":[3],"
                    "\"counter\":7}",
                    2.0));
  EXPECT_EQ(p.name, "Lunge");
  // A new reply replaces the whole preview: the hit chance, the reasons and the counter of the
  // first one must not shine through.
  EXPECT_FALSE(p.has_hit);
  // "left" needs both numbers; a single one leaves the pair at 0.
  EXPECT_EQ(p.left[0], 0);
  EXPECT_FALSE(p.has_counter);
  EXPECT_TRUE(p.reasons.empty());

  EXPECT_TRUE(offer("{\"t\":\"preview\",\"act\":\"attack\",\"target\":\"w1\",\"none\":true,\"hit\":5}", 3.0));
  EXPECT_TRUE(p.present);
  EXPECT_TRUE(p.none);
  // "none" outweighs the numbers sent with it: the reply counts as present, but its hit chance is
  // not used.
  EXPECT_FALSE(p.has_hit);

  PREVIEW shown;
  shown.hit = 3;
  set_preview(shown);
  EXPECT_EQ(b.preview.hit, 3);
  // set_preview stores what it is given, including a "present" that is false.
  EXPECT_FALSE(b.preview.present);
}

TEST_F(Battle, TextLinesAreLookedAtNeverTaken) {
  const char* line = "{\"t\":\"text\",\"text\":\"Ann hits Bo for 5.\",\"fx\":{\"k\":\"hit\",\"n\":5,\"who\":\"Ann\","
                     "\"tgt\":\"Bo\"}}";
  // offer answers false for a text line even when it takes the effect from it, so that the line
  // can still be handled elsewhere.
  EXPECT_FALSE(offer(line, 1.0));
  EXPECT_TRUE(battle().float_texts.empty()) << "no fight, no effect";
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0)), 2.0));
  EXPECT_FALSE(offer(line, 3.0));
  ASSERT_EQ(battle().float_texts.size(), 1u);
  // A hit for 5 floats up as a loss, with a minus sign.
  EXPECT_EQ(battle().float_texts[0].text, "-5");
  EXPECT_FALSE(offer("{\"t\":\"text\",\"text\":\"plain\",\"fx\":[1]}", 3.0));
  EXPECT_FALSE(offer("{\"t\":\"stats\"}", 3.0));
  EXPECT_FALSE(offer("{\"t\":7}", 3.0));
  // An "fx" that is no object, an unrelated message and a "t" that is no text add nothing.
  EXPECT_EQ(battle().float_texts.size(), 1u);
}

TEST_F(Battle, TheFightViewAndItsLists) {
  EXPECT_FALSE(fight_view_active());
  EXPECT_TRUE(fight_fighters().empty());
  // Shade has no square, yet it belongs to the fight's list and can be found by name.
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 2, 3, "\"name\":\"Wren\"") + "," +
                                 "{\"id\":\"ghost\",\"name\":\"Shade\",\"alive\":true}",
                             "{\"id\":\"me\"}", "\"objects\":[{\"id\":\"o\"}]"),
                    1.0));
  EXPECT_TRUE(fight_view_active());
  EXPECT_EQ(fight_fighters().size(), 2u);
  EXPECT_EQ(fight_objects().size(), 1u);
  EXPECT_TRUE(in_fight_by_name("Wren"));
  EXPECT_TRUE(in_fight_by_name("Shade"));
  EXPECT_FALSE(in_fight_by_name("wren"));
  EXPECT_TRUE(me_on_square());
  ASSERT_TRUE(offer(snapshot(fighter("x", 1, 2, 3) + ",{\"id\":\"me\"}"), 2.0));
  EXPECT_FALSE(me_on_square()) << "my fighter has no square";

  // The view measures the afterglow by the time of the last frame, so the test moves that clock by
  // hand.
  battle().last_frame_time = 10;
  ASSERT_TRUE(offer("{\"t\":\"battle_end\",\"winner\":1}", 10.0));
  double since = -1;
  battle().last_frame_time = 16.5;
  EXPECT_TRUE(fight_view_active(&since));
  // Ended at 10 and drawn at 16.5, which is 6.5 seconds and still inside the afterglow; at 17.0
  // the full 7 seconds are reached and the view closes.
  EXPECT_DOUBLE_EQ(since, 6.5);
  EXPECT_EQ(fight_fighters().size(), 2u);
  battle().last_frame_time = 17.0;
  EXPECT_FALSE(fight_view_active(&since));
  // The elapsed time is filled in even when the answer is false.
  EXPECT_DOUBLE_EQ(since, 7.0);
  EXPECT_TRUE(fight_fighters().empty());
  EXPECT_TRUE(fight_objects().empty());
  EXPECT_FALSE(in_fight_by_name("Shade"));
}

TEST_F(Battle, GroundHeightsFollowTheSquareStepsAndOutliveTheFight) {
  // A block two steps up over the square (2, 3): only a probe that high finds it.
  fight_blocks[{2, 3, 2}] = 0;
  // Heights count relative to mine: 12 against my 10 is two steps up, and the third fighter, on
  // the same square at 10, is level with me.
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0, "\"h\":10") + "," + fighter("up", 2, 2, 3, "\"h\":12") + "," +
                             fighter("level", 2, 2, 3, "\"h\":10")),
                    1.0));
  const std::vector<FIGHTER>& f = battle().fighters;
  EXPECT_FLOAT_EQ(fighter_ground_z(f[1]), 3.0f) << "the block's top";
  EXPECT_FLOAT_EQ(fighter_ground_z(f[2]), 0.25f * 2 + 0.5f * 3) << "the surface under the square's centre";
  EXPECT_FLOAT_EQ(fighter_ground_z(f[0]), 0.0f);

  // In a fight the height is asked anew; after it the remembered one holds.
  fight_blocks.clear();
  // With the block gone the same question falls through to the surface: 0.25 * 2 + 0.5 * 3 = 2.
  EXPECT_FLOAT_EQ(fighter_ground_z(f[1]), 2.0f);
  fight_blocks[{2, 3, 2}] = 0;
  // This call also leaves 3.0 as the remembered height, which the check after the end depends on.
  EXPECT_FLOAT_EQ(fighter_ground_z(f[1]), 3.0f);
  ASSERT_TRUE(offer("{\"t\":\"battle_end\",\"winner\":1}", 2.0));
  fight_blocks.clear();
  EXPECT_FLOAT_EQ(fighter_ground_z(f[1]), 3.0f);
}

TEST_F(Battle, ResetForgetsTheFightButNotWhatTheNextOneReplaces) {
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0),
                             "{\"id\":\"me\",\"my_turn\":true,\"reach\":[\"1,0\"],\"skills\":[{\"name\":\"a\"}],"
                             "\"items\":[{\"name\":\"b\"}]}",
                             "\"objects\":[{\"id\":\"o\"}],\"queue\":[{\"id\":\"me\"}]"),
                    1.0));
  ASSERT_TRUE(offer("{\"t\":\"page\",\"name\":\"fight_end\",\"notes\":[\"n\"]}", 1.0));
  BATTLE& b = battle();
  b.menu_mode = 2;
  b.selected_skill = 0;
  b.command_sent_at = 1;
  b.camera_placed = true;
  b.float_texts.resize(2);
  b.preview.present = true;
  // Fills the height cache, so that finding it empty after the reset means something.
  fighter_ground_z(b.fighters[0]);
  record_stage_hit("me", 1);
  // References into the battle stay usable here, as the reset changes the one battle in place.
  reset_battle();
  EXPECT_FALSE(in_battle());
  EXPECT_FALSE(fight_view_active());
  EXPECT_TRUE(b.fighters.empty());
  EXPECT_TRUE(b.reach_squares.empty() && b.skills.empty() && b.items.empty() && b.queue.empty());
  EXPECT_TRUE(b.float_texts.empty());
  // The queued line "n" is dropped, though the spoils that show it stay.
  EXPECT_TRUE(b.end_lines.empty());
  EXPECT_FALSE(b.my_turn);
  EXPECT_EQ(b.menu_mode, 0);
  EXPECT_EQ(b.selected_skill, -1);
  EXPECT_EQ(b.command_sent_at, -100);
  EXPECT_EQ(b.fight_started_at, -100);
  // Back at -100, so no afterglow is left to keep the view open.
  EXPECT_EQ(b.ended_at, -100);
  EXPECT_FALSE(b.camera_placed);
  EXPECT_TRUE(b.ground_z_cache.empty());
  double hit_at = 0;
  EXPECT_FALSE(stage_hit_time("me", hit_at)) << "the stage is reset too";
  // Objects, spoils, preview and my id survive; code that reads them after a reset must not take
  // them as a sign of a running fight.
  EXPECT_EQ(b.objects.size(), 1u);
  EXPECT_EQ(b.spoils.lines.size(), 1u);
  EXPECT_TRUE(b.preview.present);
  EXPECT_EQ(b.my_id, "me");
}

TEST_F(Battle, FloatTextsAreErasedInPlace) {
  for (const char* t : {"a", "b", "c"}) {
    battle().float_texts.emplace_back();
    battle().float_texts.back().text = t;
  }
  erase_float_text(1);
  // Index 7 is past the end and must be ignored; index 1 took out "b", and "c" moved up behind
  // "a".
  erase_float_text(7);
  ASSERT_EQ(battle().float_texts.size(), 2u);
  EXPECT_EQ(battle().float_texts[0].text, "a");
  EXPECT_EQ(battle().float_texts[1].text, "c");
  clear_fight_texts();
  EXPECT_TRUE(battle().float_texts.empty());
}

}  // namespace
}  // namespace y3d::test
