/*
 * Feeds parsed messages to on_sheet_message and checks the records it fills, which the rest of the
 * client reads through accessors. The return value tells which kind was taken, 1 to 7, or 0 for a
 * message that is left alone. The records are shared by the whole process, so each test begins
 * with a reset. Kinds differ in how they treat missing members: stats and clock keep much of what
 * they had, while sheet and room start over. A generation number moves with every message taken,
 * so a change can be noticed without comparing records.
 */
#include "session/sheet.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using namespace y3d;

class Sheet : public ::testing::Test {
 protected:
  void SetUp() override { reset_sheet(); }
  int apply(const char* text) { return on_sheet_message(parsed_text(text)); }
};

TEST_F(Sheet, StatsFromFixtureAndPartialUpdate) {
  ASSERT_EQ(on_sheet_message(fixture("stats")), 1);
  // The reference is held across the later messages, so these checks also need the record to be
  // updated in place.
  const STATS& s = player_stats();
  EXPECT_TRUE(s.valid);
  EXPECT_EQ(s.name, "Aldric");
  EXPECT_EQ(s.title, "the Wanderer");
  EXPECT_EQ(s.level, 7);
  EXPECT_DOUBLE_EQ(s.gold, 1523.5);
  EXPECT_DOUBLE_EQ(s.sp, 35.5);
  EXPECT_EQ(s.max_hp, 84);
  EXPECT_EQ(s.points, 3);
  EXPECT_EQ(s.mail, 2);
  ASSERT_EQ(s.classes.size(), 2u);
  EXPECT_EQ(s.classes[1].name, "Cook");
  EXPECT_EQ(s.classes[1].level, 2);  // cut toward zero

  ASSERT_EQ(apply("{\"t\":\"stats\",\"hp\":40,\"wiz\":false}"), 1);
  EXPECT_EQ(s.hp, 40);
  EXPECT_EQ(s.name, "Aldric");
  EXPECT_EQ(s.level, 7);
  EXPECT_DOUBLE_EQ(s.gold, 1523.5);
  EXPECT_EQ(s.classes.size(), 2u);
  // The title is not kept like the name and level: a stats message without one clears it.
  EXPECT_EQ(s.title, "");
  EXPECT_FALSE(s.wiz);

  // Wrong kinds keep what was there; an empty classes array empties it.
  ASSERT_EQ(apply("{\"t\":\"stats\",\"name\":5,\"level\":\"9\",\"wiz\":1,\"classes\":[]}"), 1);
  EXPECT_EQ(s.name, "Aldric");
  EXPECT_EQ(s.level, 7);
  // Name and level demand their own kind of value, but this flag is read for truth, so the number
  // 1 sets it.
  EXPECT_TRUE(s.wiz);
  EXPECT_TRUE(s.classes.empty());

  // Numbers no int32 can hold are clamped, not undefined.
  ASSERT_EQ(apply("{\"t\":\"stats\",\"level\":1e300,\"points\":-1e300,\"full\":-2.9}"), 1);
  EXPECT_EQ(s.level, 2147483647);
  // Written as a difference because 2147483648 does not fit an int, so the lowest int cannot be
  // written as one negated literal.
  EXPECT_EQ(s.points, -2147483647 - 1);
  // Cut toward zero, so -2.9 gives -2; rounding down would give -3.
  EXPECT_EQ(s.full, -2);
}

TEST_F(Sheet, SheetFromFixture) {
  ASSERT_EQ(on_sheet_message(fixture("sheet")), 2);
  const SHEET& s = player_sheet();
  EXPECT_TRUE(s.valid);
  EXPECT_EQ(s.points, 3);
  ASSERT_EQ(s.inventory.size(), 3u);
  EXPECT_EQ(s.inventory[0].name, "Rusty dagger");
  EXPECT_EQ(s.inventory[0].cat, "weapon");
  EXPECT_DOUBLE_EQ(s.inventory[0].gain, -2.5);
  EXPECT_TRUE(s.inventory[0].kept);
  EXPECT_EQ(s.inventory[1].count, 4);
  EXPECT_EQ(s.inventory[1].cat, "other");
  EXPECT_TRUE(s.inventory[1].food);
  EXPECT_TRUE(s.inventory[1].use);
  EXPECT_EQ(s.inventory[2].count, 1);  // "many" is no number
  EXPECT_TRUE(s.inventory[2].junk);

  ASSERT_EQ(s.equipment.size(), 2u);
  EXPECT_TRUE(s.equipment[0].has_item);
  EXPECT_EQ(s.equipment[0].item.name, "Leather cap");
  EXPECT_TRUE(s.equipment[0].item.worn);
  const EQUIPMENT_SLOT& hand = s.equipment[1];
  EXPECT_EQ(hand.label, "Main hand");
  EXPECT_FALSE(hand.has_item);
  EXPECT_EQ(hand.item.name, "");
  // An empty slot holds an untouched item, whose category is empty. An item read from a list
  // without a category gets "other" instead, as the bare {} further down shows. The count is 1 in
  // both cases.
  EXPECT_EQ(hand.item.cat, "");
  EXPECT_EQ(hand.item.count, 1);
  EXPECT_FALSE(hand.item.worn || hand.item.kept || hand.item.junk || hand.item.use || hand.item.food);

  ASSERT_EQ(s.attrs.size(), 2u);
  EXPECT_DOUBLE_EQ(s.attrs[0].total, 14.5);
  ASSERT_EQ(s.derived.size(), 2u);  // the one-element row is skipped
  EXPECT_EQ(s.derived[0].text[2], "+4");
  EXPECT_EQ(s.derived[1].text[1], "18");
  EXPECT_EQ(s.derived[1].text[2], "");
  ASSERT_EQ(s.vitals.size(), 2u);
  EXPECT_EQ(s.vitals[1].text[0], "Mana");
  EXPECT_EQ(s.vitals[1].text[1], "");  // a number is no text
  ASSERT_EQ(s.known.size(), 2u);
  EXPECT_TRUE(s.known[0].have);
  EXPECT_FALSE(s.known[1].have);
  EXPECT_EQ(s.known[1].level, 9);
  ASSERT_EQ(s.recommend.size(), 1u);
  EXPECT_DOUBLE_EQ(s.recommend[0].gain, 3.25);

  // Read again over the same record, nothing of the old entries stays.
  ASSERT_EQ(apply("{\"t\":\"sheet\",\"inventory\":[{}],\"equipment\":[{\"slot\":\"hand\"}],"
                  "\"known\":[{\"name\":\"Volley\"}]}"), 2);
  // The first entry was a kept dagger with a gain of -2.5. An element reused without being cleared
  // would still show those values, so each default below is checked against an entry that had
  // something else.
  ASSERT_EQ(s.inventory.size(), 1u);
  EXPECT_EQ(s.inventory[0].name, "");
  EXPECT_EQ(s.inventory[0].cat, "other");
  EXPECT_EQ(s.inventory[0].count, 1);
  EXPECT_DOUBLE_EQ(s.inventory[0].gain, 0);
  EXPECT_FALSE(s.inventory[0].kept);
  ASSERT_EQ(s.equipment.size(), 1u);
  EXPECT_FALSE(s.equipment[0].has_item);
  EXPECT_EQ(s.equipment[0].item.name, "");
  // The slot's own name does not stand in for a missing label.
  EXPECT_EQ(s.equipment[0].label, "");
  ASSERT_EQ(s.known.size(), 1u);
  EXPECT_EQ(s.known[0].guild, "");
  EXPECT_EQ(s.known[0].level, 0);
  EXPECT_FALSE(s.known[0].have);

    // A sheet replaces the whole record: no inventory means an empty one.
  ASSERT_EQ(apply("{\"t\":\"sheet\",\"inventory\":{\"name\":\"x\"}}"), 2);
  // An object where an array belongs counts as no list. Here that empties the inventory, and the
  // points fall from 3 to 0, whereas a stats message would have kept its old number.
  EXPECT_TRUE(s.inventory.empty());
  EXPECT_TRUE(s.equipment.empty());
  EXPECT_EQ(s.points, 0);
}

TEST_F(Sheet, PartyAndHires) {
  ASSERT_EQ(on_sheet_message(fixture("party_view")), 3);
  const PARTY& p = current_party();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].role, "leader");
  EXPECT_DOUBLE_EQ(p[0].mp, 0.55);
  EXPECT_EQ(p[1].owner, "Aldric");
  // -1 marks a value the row did not give; 0 could not, since it is also a real share of a bar.
  EXPECT_EQ(p[1].mp, -1);
  EXPECT_EQ(p[1].sp, -1);
  EXPECT_EQ(p[2].mp, -1);  // null reads as missing
  EXPECT_FALSE(p[2].online);
  ASSERT_EQ(apply("{\"t\":\"party_view\",\"rows\":[]}"), 3);
  EXPECT_TRUE(current_party().empty());

  ASSERT_EQ(on_sheet_message(fixture("hires")), 4);
  const HIRES& h = hires_page();
  EXPECT_TRUE(h.valid);
  EXPECT_EQ(h.most, 3);
  EXPECT_TRUE(h.at_tavern);
  ASSERT_EQ(h.companions.size(), 2u);
  EXPECT_DOUBLE_EQ(h.companions[0].per_hour, 12.5);
  EXPECT_TRUE(h.companions[0].with_you);
  EXPECT_TRUE(h.companions[1].too_high);
  EXPECT_EQ(h.companions[1].left, "");

  uint32_t g = sheet_generation();
  // Hires arrive as a "page" message and are told apart by its name. Any other page must return 0
  // and leave both the generation and the stored companions as they were.
  EXPECT_EQ(apply("{\"t\":\"page\",\"name\":\"quests\",\"list\":[]}"), 0);
  EXPECT_EQ(sheet_generation(), g);
  EXPECT_EQ(hires_page().companions.size(), 2u);
}

TEST_F(Sheet, RoomAndNear) {
  ASSERT_EQ(on_sheet_message(fixture("room")), 5);
  const ROOM& r = current_room();
  EXPECT_TRUE(r.valid);
  EXPECT_EQ(r.name, "Mossy Clearing");
  EXPECT_TRUE(r.outdoors);
  EXPECT_EQ(r.exits, (std::vector<std::string>{"north", "east", "down"}));
  ASSERT_EQ(r.climbs.size(), 2u);
  EXPECT_EQ(r.climbs[0].way, "up");
  EXPECT_EQ(r.climbs[0].text, "A rope hangs from the oak.");
  EXPECT_EQ(r.climbs[1].text, "");
  ASSERT_EQ(r.things.size(), 3u);
  EXPECT_EQ(r.things[0].base, "log");
  EXPECT_EQ(r.things[0].verbs, (std::vector<std::string>{"sit", "search"}));
  EXPECT_EQ(r.things[1].base, "Wild boar");
  EXPECT_TRUE(r.things[1].hostile);
  EXPECT_TRUE(r.things[2].away);
  EXPECT_EQ(r.people, (std::vector<std::string>{"Mira", "Tobin"}));
  ASSERT_EQ(r.near.size(), 3u);
  EXPECT_EQ(r.near[0].dist, 3);
  EXPECT_DOUBLE_EQ(r.near[0].hp, 0.8);
  EXPECT_EQ(r.near[1].hp, -1);
  EXPECT_EQ(r.near[1].quest, "!");
  EXPECT_TRUE(r.near[2].no_way);

  ASSERT_EQ(on_sheet_message(fixture("near")), 6);
  // A near message replaces only the near list, here from three entries to one; the room's name
  // and things stay.
  EXPECT_EQ(r.name, "Mossy Clearing");
  ASSERT_EQ(r.near.size(), 1u);
  EXPECT_EQ(r.near[0].name, "Fox");
  EXPECT_EQ(r.things.size(), 3u);

  ASSERT_EQ(apply("{\"t\":\"room\",\"climbs\":[\"up\"],\"things\":[3]}"), 5);
  // A climb that is no object is dropped, unlike a thing, which leaves a default entry. The near
  // list empties too, because a room message replaces the whole room.
  EXPECT_TRUE(r.climbs.empty());
  ASSERT_EQ(r.things.size(), 1u);  // a non-object element gives a default entry
  EXPECT_EQ(r.things[0].name, "");
  EXPECT_TRUE(r.near.empty());
}

TEST_F(Sheet, Clock) {
  ASSERT_EQ(on_sheet_message(fixture("clock")), 7);
  const CLOCK& c = game_clock();
  EXPECT_TRUE(c.valid);
  EXPECT_EQ(c.phase, "dusk");
  EXPECT_EQ(c.hour, 19);
  EXPECT_EQ(c.minute, 42);
  EXPECT_TRUE(c.sky);
  EXPECT_EQ(c.sky_label, "Light rain");
  EXPECT_EQ(c.temperature, 13);
  ASSERT_EQ(apply("{\"t\":\"clock\",\"phase\":\"night\",\"sky\":{\"temp\":-2.5}}"), 7);
  // Without an hour in the message the time stays at 19:42, while the phase and the sky are taken
  // from it.
  EXPECT_EQ(c.hour, 19);
  EXPECT_EQ(c.minute, 42);
  EXPECT_EQ(c.phase, "night");
  // Temperatures are not cut toward zero as levels are: that would turn -2.5 into -2.
  EXPECT_EQ(c.temperature, -3);
  EXPECT_EQ(c.sky_kind, "");

  reset_sheet();
  ASSERT_EQ(apply("{\"t\":\"clock\",\"hour\":\"7\"}"), 7);
  // The clock becomes valid only once an hour arrives as a number; the text "7" does not count.
  // After that a missing minute reads as 0.
  EXPECT_FALSE(game_clock().valid);
  ASSERT_EQ(apply("{\"t\":\"clock\",\"hour\":7}"), 7);
  EXPECT_TRUE(game_clock().valid);
  EXPECT_EQ(game_clock().minute, 0);
  EXPECT_EQ(game_clock().phase, "");
}

TEST_F(Sheet, GenerationMovesOncePerMessage) {
  const char* names[] = {"stats", "sheet", "party_view", "hires", "room", "near", "clock"};
  for (const char* name : names) {
    uint32_t g = sheet_generation();
    EXPECT_NE(on_sheet_message(fixture(name)), 0) << name;
    EXPECT_EQ(sheet_generation(), g + 1) << name;
  }
  // None of these is a sheet message: another type, a type that is no text, values that are no
  // objects, and a type in the wrong case, since names are matched exactly.
  const char* others[] = {"{\"t\":\"text\",\"text\":\"hi\"}", "{\"t\":7}", "[\"stats\"]", "\"stats\"",
                          "{\"t\":\"Stats\"}"};
  for (const char* text : others) {
    uint32_t g = sheet_generation();
    EXPECT_EQ(apply(text), 0) << text;
    EXPECT_EQ(sheet_generation(), g) << text;
  }
  uint32_t g = sheet_generation();
  reset_sheet();
  // A reset counts as a change too, so whoever compares generations notices that the records were
  // emptied.
  EXPECT_EQ(sheet_generation(), g + 1);
  EXPECT_FALSE(player_stats().valid);
  EXPECT_TRUE(current_room().near.empty());
  EXPECT_FALSE(game_clock().sky);
}

TEST_F(Sheet, EveryMemberOfEveryKindIsSafe) {
  // Each member of each fixture, and each member of its list elements, as
  // every kind of value: read as defaults, never a fault (UBSan watches the
  // number conversions).
  const char* variants[] = {"null", "true", "-1e308", "1e308", "2147483648", "-0.5", "\"x\"",
                            "[]",   "{}",   "[[1,\"a\"]]", "[{\"name\":7}]"};
  const char* names[] = {"stats", "sheet", "party_view", "hires", "room", "near", "clock"};
  for (const char* name : names) {
    // The fixture only supplies the member names to try; its values are replaced one at a time.
    json::VALUE whole = fixture(name);
    std::string type = whole.text("t", "");
    // The hires fixture is a "page", so its name must go into every message built here.
    std::string extra = type == "page" ? ",\"name\":\"hires\"" : "";
    for (size_t m = 0; m < whole.names.size(); m++) {
      const std::string& member = whole.names[m];
      // The type, and a page's name, decide which reader is chosen. Varying them would make the
      // message another kind, and the result could rightly be 0.
      if (member == "t" || (type == "page" && member == "name")) continue;
      for (const char* v : variants) {
        std::string text = "{\"t\":\"" + type + "\"" + extra + ",\"" + member + "\":" + v + "}";
        // A bad member never makes the message foreign: {"t":"stats","hp":null} still counts as
        // stats. Nothing is reset between messages, so each is read over what the last one left.
        EXPECT_NE(apply(text.c_str()), 0) << text;
        // The same value is now put one level down, inside a list element, to reach the readers of
        // items, party rows and things. Members that a kind does not know do no harm to the
        // result.
        std::string inner = "{\"t\":\"" + type + "\"" + extra + ",\"" + member + "\":[{\"name\":" + v +
                            ",\"level\":" + v + ",\"hp\":" + v + ",\"count\":" + v + ",\"item\":" + v +
                            ",\"verbs\":" + v + ",\"dist\":" + v + "}]}";
        EXPECT_NE(apply(inner.c_str()), 0) << inner;
      }
    }
  }
}

}  // namespace
