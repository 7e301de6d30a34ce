// The doors' state, the messages they read and the requests they queue,
// without a line to the world.
#include "base/json.h"
#include "launcher/doors.h"
#include "launcher/look.h"
#include "ui/ui_edit.h"
#include "ui/ui_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "../session/fixture.h"

namespace {

using namespace y3d;

// Fixture for tests that hand parsed messages straight to the door handlers. doors(), look() and
// look_facing() return references to state that outlives a test, so SetUp assigns fresh values to
// all three; without that, an error or an open door from one test would show in the next.
class Doors : public ::testing::Test {
 protected:
  void SetUp() override {
    doors() = DOORS();
    look() = LOOK();
    look_facing() = 0;
  }
  // SetUp does not touch the field being edited, and several tests start an edit, so it is stopped
  // here.
  void TearDown() override { ui_stop_editing(); }

  // Returns whether the doors claimed the message. It uses EXPECT because gtest's ASSERT macros
  // need a void function, so after a failed parse the handler still runs on whatever v holds.
  static bool take(const std::string& text) {
    json::VALUE v;
    EXPECT_TRUE(json::parse(text.data(), text.size(), v)) << text;
    return on_door_message(v);
  }
  // Offers have their own handler: on_door_message leaves "reincarnate" unclaimed, as the table
  // below shows. A failed ASSERT returns from this helper alone and the calling test goes on.
  static void offer(const std::string& text) {
    json::VALUE v;
    ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
    on_rebirth_offer(v);
  }
};

// Flattens the list to "colour=name" strings so that one EXPECT_EQ covers length, order and both
// fields, and a failure prints readably.
std::vector<std::string> colours(const std::vector<LOOK_COLOUR>& list) {
  std::vector<std::string> out;
  for (const LOOK_COLOUR& c : list) out.push_back(c.colour + "=" + c.name);
  return out;
}

// The same flattening for hair styles, as "id=name".
std::vector<std::string> styles(const std::vector<HAIR_STYLE>& list) {
  std::vector<std::string> out;
  for (const HAIR_STYLE& s : list) out.push_back(s.id + "=" + s.name);
  return out;
}

// Each default colour serves as its own name, hence the doubled text.
const std::vector<std::string> default_skins = {
    "#f2d3b8=#f2d3b8", "#e6bd98=#e6bd98", "#d29c72=#d29c72", "#b57a52=#b57a52", "#8d5a3a=#8d5a3a",
    "#5e3b26=#5e3b26", "#c9d8b0=#c9d8b0", "#a7b8c9=#a7b8c9", "#9a8cb8=#9a8cb8", "#b24a3c=#b24a3c"};
const std::vector<std::string> default_styles = {"bald=Bald",   "short=Short",       "crop=Crop",
                                                 "long=Long",   "braid=Braid",       "ponytail=Ponytail",
                                                 "mohawk=Mohawk", "curls=Curls"};

// Used as a check in the message table, so it must hold under whichever door was open. The ASSERTs
// on sizes come before the indexing they protect.
void expect_fixture_read(const DOORS& d) {
  ASSERT_EQ(d.peoples.size(), 2u);
  const PEOPLE_ENTRY& h = d.peoples[0];
  EXPECT_EQ(h.id, "humans");
  EXPECT_EQ(h.tagline, "Stubborn, clever and everywhere.");
  EXPECT_TRUE(h.has_attrs);
  EXPECT_EQ(h.strength + h.dexterity + h.vitality + h.intellect + h.spirit, 50);
  EXPECT_EQ(h.height_min, 150);
  EXPECT_EQ(h.weight_max, 115);
  const PEOPLE_ENTRY& m = d.peoples[1];
  EXPECT_EQ(m.name, "Mossfolk");
  EXPECT_EQ(m.vitality, 13) << "truncated toward zero";
  ASSERT_EQ(m.abilities.size(), 2u);
  EXPECT_EQ(m.abilities[1].name, "Spore Cloud");
  EXPECT_EQ(m.abilities[1].kind, "active");
  EXPECT_EQ(m.abilities[1].text, "Blinds those nearby.");
  EXPECT_EQ(m.height_max, 240);
  // The one-entry pair is skipped.
  EXPECT_EQ(colours(d.skin_colours),
            (std::vector<std::string>{"#f0d0b0=Fair", "#a06040=Bronze", "#304830=Moss"}));
  EXPECT_EQ(colours(d.hair_colours), (std::vector<std::string>{"#101010=Black", "#d0a040=Straw"}));
  EXPECT_EQ(d.eye_colours.size(), 3u);
  EXPECT_EQ(styles(d.hair_styles), (std::vector<std::string>{"short=Short", "bun=Bun", "moss_crown=Crown of Moss"}));
  EXPECT_EQ(d.terms.version, 3);
  EXPECT_EQ(d.terms.title, "The Oath of the Road");
  ASSERT_EQ(d.terms.lines.size(), 3u);
  EXPECT_EQ(d.terms.lines[2], "The world may change without notice.");
  EXPECT_TRUE(d.creator_info_received);
}

// Every message the doors read, under every door: claimed or not, and what
// the state is after.
TEST_F(Doors, MessagesUnderEachDoor) {
  // The cases keep bare char pointers into this string, so it has to stay alive and unchanged
  // until the loop below has finished.
  const std::string info = fixture_text("creator_info");
  struct CASE {
    const char* message;
    int32_t door;  // open before
    bool claimed;
    int32_t door_after;
    std::function<void(const DOORS&)> check;
  };
  // Looks at the three error texts and the queue. The door itself is compared for each case in the
  // loop, through door_after.
  auto untouched = [](const DOORS& d) {
    EXPECT_EQ(d.creator_error, "");
    EXPECT_EQ(d.rebirth_error, "");
    EXPECT_EQ(d.reset_error, "");
    EXPECT_TRUE(d.door_requests.empty());
  };
  std::vector<CASE> cases;
  // Runs through no open door (0) and the four door states, so each message is tried where it
  // belongs and where it does not.
  for (int32_t door = 0; door <= 4; door++) {
    cases.push_back({info.c_str(), door, true, door, expect_fixture_read});
    // The message is claimed under each door but closes just the rebirth door: 3 becomes 0, while
    // 1 stays 1.
    cases.push_back({"{\"t\":\"rebirth_end\"}", door, true, door == 3 ? 0 : door, untouched});
    // A refusal is claimed when the open door has an error text to put it in. Under the other
    // doors it is left unclaimed and neither text changes.
    bool shows = door == DOOR_CREATOR || door == DOOR_REBIRTH;
    cases.push_back({"{\"t\":\"auth\",\"ok\":false,\"error\":\"That people is full.\"}", door, shows, door,
                     [door](const DOORS& d) {
                       EXPECT_EQ(d.creator_error, door == DOOR_CREATOR ? "That people is full." : "");
                       EXPECT_EQ(d.rebirth_error, door == DOOR_REBIRTH ? "That people is full." : "");
                     }});
    // A zero "ok" counts as false, and an error that is not a string gives way to the stock
    // sentence.
    cases.push_back({"{\"t\":\"auth\",\"ok\":0,\"error\":7}", door, shows, door, [door](const DOORS& d) {
                       EXPECT_EQ(d.creator_error, door == DOOR_CREATOR ? "Could not enter." : "");
                       EXPECT_EQ(d.rebirth_error, door == DOOR_REBIRTH ? "Could not enter." : "");
                     }});
    // A refusal that asks for terms is left unclaimed even under the creator and rebirth doors,
    // and writes no error there.
    cases.push_back({"{\"t\":\"auth\",\"ok\":false,\"need_terms\":true}", door, false, door, untouched});
    cases.push_back({"{\"t\":\"auth\",\"ok\":true}", door, false, door, untouched});
    // Any open door takes a reset answer; with none open it is nobody's.
    cases.push_back({"{\"t\":\"reset\",\"ok\":false}", door, true, door,
                     [door](const DOORS& d) { EXPECT_EQ(d.reset_error, door ? "That did not work." : ""); }});
    cases.push_back({"{\"t\":\"reset\",\"ok\":true,\"done\":true}", door, true, door,
                     [door](const DOORS& d) { EXPECT_EQ(d.door_requests.size(), door ? 1u : 0u); }});
    // The sent flag is set under any open door, not just the reset door; under door 0 the reply is
    // claimed but changes nothing here.
    cases.push_back({"{\"t\":\"reset\",\"ok\":true,\"sent\":true}", door, true, door,
                     [door](const DOORS& d) { EXPECT_EQ(d.reset_code_sent, door != 0); }});
    // An offer is not claimed by this handler, and neither is an object without "t", even when it
    // carries a failed "ok".
    cases.push_back({"{\"t\":\"reincarnate\"}", door, false, door, untouched});
    cases.push_back({"{\"ok\":false}", door, false, door, untouched});
  }
  cases.push_back({"{\"t\":\"reset\",\"ok\":false,\"error\":\"No such code.\"}", 4, true, 4,
                   [](const DOORS& d) { EXPECT_EQ(d.reset_error, "No such code."); }});
  // A nonzero number passes for true in "sent". The info text is checked by its beginning: rfind
  // with position 0 can match at the start alone, so a result of 0 means the prefix is there.
  cases.push_back({"{\"t\":\"reset\",\"ok\":true,\"sent\":1}", 4, true, 4, [](const DOORS& d) {
                     EXPECT_TRUE(d.reset_code_sent);
                     EXPECT_EQ(d.reset_error, "");
                     EXPECT_EQ(d.reset_info.rfind("If that character has an email address, a code is on its way", 0), 0u);
                     EXPECT_TRUE(d.door_requests.empty());
                   }});
  // Success queues a request and leaves the rest alone: the door stays at 4 and the "earlier"
  // error planted by the loop is still there. The name travels in second_text, taken from
  // reset_name.
  cases.push_back({"{\"t\":\"reset\",\"ok\":true,\"done\":true}", 4, true, 4, [](const DOORS& d) {
                     EXPECT_FALSE(d.reset_code_sent);
                     EXPECT_EQ(d.reset_error, "earlier");
                     ASSERT_EQ(d.door_requests.size(), 1u);
                     const DOOR_REQUEST& r = d.door_requests.front();
                     EXPECT_EQ(r.kind, DOOR_END_SESSION);
                     EXPECT_EQ(r.text, "Your password is changed. Log in with your new one.");
                     EXPECT_EQ(r.second_text, "Wren");
                     EXPECT_EQ(r.number, 0);
                   }});

  // Each case starts from a fresh DOORS, so no outcome depends on the case before it. The order
  // matters: the state is planted first, then the message is taken, then the check runs.
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.message).substr(0, 60) + " under door " + std::to_string(c.door));
    doors() = DOORS();
    doors().door_state = c.door;
    doors().reset_name = "Wren";
    // Plants an old error for the "done" replies, so that the reset case can tell an error left
    // alone from one that was cleared.
    if (std::string(c.message).find("done") != std::string::npos) doors().reset_error = "earlier";
    EXPECT_EQ(take(c.message), c.claimed);
    EXPECT_EQ(doors().door_state, c.door_after);
    c.check(doors());
  }
}

TEST_F(Doors, ASecondCreatorInfoReplacesEverything) {
  ASSERT_TRUE(take(fixture_text("creator_info")));
  // Index 1 is valid for the two peoples just read, but not for the single one in the next
  // message, so the choice has to be dropped to -1.
  doors().creator_people = 1;
  // Colours but no hair styles: every list falls back to the defaults, and
  // missing terms read as the defaults.
  ASSERT_TRUE(take("{\"t\":\"creator_info\",\"peoples\":[{\"id\":\"elves\",\"attrs\":[1],"
                   "\"size\":{\"cm\":[150,190],\"kg\":[40,90,120]}}],"
                   "\"looks\":{\"skin\":[[\"#000000\",\"Night\"]],\"hair\":[[\"#111111\",\"Ink\"]],"
                   "\"hair_styles\":[]}}"));
  const DOORS& d = doors();
  ASSERT_EQ(d.peoples.size(), 1u);
  const PEOPLE_ENTRY& e = d.peoples[0];
  EXPECT_EQ(e.id, "elves");
  // The attributes came as an array instead of an object, so they count as absent and strength
  // stays 0.
  EXPECT_FALSE(e.has_attrs);
  EXPECT_EQ(e.strength, 0);
  // A size is taken whole or not at all. The heights 150 and 190 are well formed, but the weights
  // have three entries, so all four numbers fall back: 155 to 195 and 50 to 110.
  EXPECT_EQ(e.height_min, 155);
  EXPECT_EQ(e.height_max, 195);
  EXPECT_EQ(e.weight_min, 50);
  EXPECT_EQ(e.weight_max, 110);
  EXPECT_EQ(colours(d.skin_colours), default_skins);
  EXPECT_EQ(d.hair_colours.size(), 10u);
  EXPECT_EQ(d.eye_colours.size(), 9u);
  EXPECT_EQ(d.eye_colours[8].colour, "#f0e8c0");
  EXPECT_EQ(styles(d.hair_styles), default_styles);
  EXPECT_EQ(d.terms.version, 0);
  EXPECT_EQ(d.terms.title, "Before you enter");
  EXPECT_TRUE(d.terms.lines.empty());
  // The creator's choice pointed past the new list.
  EXPECT_EQ(d.creator_people, -1);
}

TEST_F(Doors, ColourListsAndHairStyleNames) {
  // The first row keeps two of four entries: the one-entry pair and the 7 are skipped, and the
  // third item of the last entry is ignored. In the next two rows nothing usable is left, so the
  // table is used. In the last row a pair of wrong kinds still counts as an entry, with both texts
  // empty, so the table is not used.
  struct {
    const char* array;
    std::vector<std::string> expected;
  } lists[] = {
      {"[[\"#010203\",\"Soot\"],[\"#ffffff\"],7,[\"#0a0b0c\",\"Ash\",\"extra\"]]", {"#010203=Soot", "#0a0b0c=Ash"}},
      {"[[\"#ffffff\"],[\"#000000\"]]", {"#1=#1", "#2=#2"}},
      {"{\"a\":1}", {"#1=#1", "#2=#2"}},
      {"[[1,{}]]", {"="}},
  };
  const char* table[2] = {"#1", "#2"};
  for (auto& l : lists) {
    json::VALUE v = parsed_text(l.array);
    EXPECT_EQ(colours(read_colour_list(v, table, 2)), l.expected) << l.array;
  }
  // The fallback is bounded by the count passed in: with 0 the table is not read and the list
  // stays empty.
  EXPECT_TRUE(read_colour_list(json::null_value(), table, 0).empty());

  ASSERT_TRUE(take("{\"t\":\"creator_info\",\"looks\":{\"hair_styles\":[{\"id\":\"bun\"},{\"id\":\"9x\"},{},"
                   "{\"id\":\"zed\",\"name\":\"\"},{\"id\":\"Tall\"}]}}"));
  // A missing name is made from the id with its first letter raised: "bun" gives "Bun", while "9x"
  // and "Tall" come out unchanged. A name that is present but empty is kept, as "zed=" shows.
  EXPECT_EQ(styles(doors().hair_styles), (std::vector<std::string>{"bun=Bun", "9x=9x", "=", "zed=", "Tall=Tall"}));
}

// Numbers the world means as whole ones are cut to 32 bits without
// undefined behaviour, and sizes an f32 cannot hold keep their defaults.
TEST_F(Doors, HostileNumbersAreClamped) {
  // The attributes straddle the 32-bit limits: 2147483648 is one above the maximum and becomes
  // 2147483647, and -2147483649.5 becomes the minimum. -7.9 is in range and loses its fraction,
  // giving -7. Each of the first three sizes has one bad number: too large for an f32, too large
  // for a double, or a string.
  ASSERT_TRUE(take("{\"t\":\"creator_info\",\"peoples\":["
                   "{\"attrs\":{\"str\":1e300,\"dex\":-1e300,\"vit\":2147483648,\"int\":-2147483649.5,\"spi\":-7.9},"
                   "\"size\":{\"cm\":[1e300,190],\"kg\":[40,90]}},"
                   "{\"size\":{\"cm\":[150,1e999],\"kg\":[40,90]}},"
                   "{\"size\":{\"cm\":[150,\"190\"],\"kg\":[40,90]}},"
                   "{\"size\":{\"cm\":[-3.5,300.25],\"kg\":[0,1e5]}}],"
                   "\"terms\":{\"version\":1e300,\"title\":5,\"text\":[\"a\",null,{},\"b\"]}}"));
  const DOORS& d = doors();
  ASSERT_EQ(d.peoples.size(), 4u);
  const PEOPLE_ENTRY& p = d.peoples[0];
  EXPECT_EQ(p.strength, INT32_MAX);
  EXPECT_EQ(p.dexterity, INT32_MIN);
  EXPECT_EQ(p.vitality, INT32_MAX);
  EXPECT_EQ(p.intellect, INT32_MIN);
  EXPECT_EQ(p.spirit, -7);
  // One bad number discards the good ones beside it: the second height of the first people was a
  // valid 190, yet 195 is expected.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(d.peoples[i].height_min, 155) << i;
    EXPECT_EQ(d.peoples[i].height_max, 195) << i;
    EXPECT_EQ(d.peoples[i].weight_max, 110) << i;
  }
  // Finite values that fit an f32 are taken as sent, including a negative height. -3.5 and 1e5 are
  // exact in an f32, so plain equality works.
  EXPECT_EQ(d.peoples[3].height_min, -3.5f);
  EXPECT_EQ(d.peoples[3].weight_max, 1e5f);
  EXPECT_EQ(d.terms.version, INT32_MAX);
  EXPECT_EQ(d.terms.title, "Before you enter");
  // Lines that are not strings become empty instead of being dropped, so the later lines keep
  // their positions.
  EXPECT_EQ(d.terms.lines, (std::vector<std::string>{"a", "", "", "b"}));

  offer("{\"t\":\"reincarnate\",\"cost\":-1e300,\"appearance\":{\"height\":1e300,\"muscle\":1e999,\"arms\":-1e39,"
        "\"hands\":1.25}}");
  EXPECT_EQ(d.rebirth.cost, INT32_MIN);
  const LOOK& l = look();
  // The sizes are indexed in the order height, muscle, arms, hands, feet. The first three numbers
  // do not fit an f32, whose largest value is about 3.4e38, so they stay at 0.5; hands takes its
  // 1.25.
  EXPECT_EQ(l.sizes[0], 0.5f);
  EXPECT_EQ(l.sizes[1], 0.5f);
  EXPECT_EQ(l.sizes[2], 0.5f);
  EXPECT_EQ(l.sizes[3], 1.25f);
  // JSON has no way to write infinity, so one stored in the look would make the outgoing message
  // unreadable.
  std::string sent = write_look_json(l, "p");
  EXPECT_EQ(sent.find("inf"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\"hands\":1.25,"), std::string::npos) << sent;
}

TEST_F(Doors, RebirthOfferOpensTheDoorWithTheOfferedLook) {
  // The creator information comes first because the later offers here fill their gaps from its
  // colour lists.
  ASSERT_TRUE(take(fixture_text("creator_info")));
  // Another door, an old error, a turned figure and an active edit are planted so that each reset
  // made by the offer can be seen.
  doors().door_state = DOOR_TERMS;
  doors().rebirth_error = "old";
  look_facing() = 5;
  ui_start_editing(ui_id("door_reset_name"));
  offer(fixture_text("reincarnate"));
  const DOORS& d = doors();
  EXPECT_EQ(d.door_state, DOOR_REBIRTH);
  EXPECT_FALSE(d.rebirth.in_world);
  EXPECT_FALSE(rebirth_in_world());
  EXPECT_EQ(d.rebirth.cost, 250);
  EXPECT_EQ(d.rebirth.people, "mossfolk");
  EXPECT_EQ(d.rebirth_error, "");
  EXPECT_EQ(look_facing(), 0);
  EXPECT_FALSE(ui_editing_any());
  const LOOK& l = look();
  EXPECT_EQ(l.outfit, "Ranger");
  EXPECT_EQ(l.sizes[0], 0.7f);
  EXPECT_EQ(l.hair_style, "bun");
  EXPECT_EQ(l.highlight_style, "tips");
  EXPECT_EQ(l.marks, "freckles");
  EXPECT_EQ(l.features, (std::vector<std::string>{"horns", "tail"}));

  // What the offer leaves out comes from the default look over the world's
  // colour lists (their second entries); wrong kinds count as left out.
  offer("{\"t\":\"reincarnate\",\"inworld\":1,\"cost\":12.9,\"appearance\":{\"gender\":\"masculine\","
        "\"outfit\":7,\"feet\":0.9,\"hands\":\"big\",\"features\":[\"horns\",3,\"tail\",\"scales\",\"fangs\",\"tusks\"]}}");
  EXPECT_TRUE(rebirth_in_world());
  // The cost is cut like other whole numbers, 12.9 to 12, and the people left out here becomes
  // empty instead of keeping "mossfolk" from the first offer.
  EXPECT_EQ(d.rebirth.cost, 12);
  EXPECT_EQ(d.rebirth.people, "");
  LOOK expected;
  expected.gender = "masculine";
  expected.sizes[4] = 0.9f;
  expected.skin = "#a06040";
  expected.hair = "#d0a040";
  expected.eyes = "#60a040";
  // Of six entries the 3 is skipped for its kind, and the list stops at four, so "tusks" is
  // dropped.
  expected.features = {"horns", "tail", "scales", "fangs"};
  // Comparing the written form covers the fields that are sent, with the same people passed on
  // both sides.
  EXPECT_EQ(write_look_json(look(), "x"), write_look_json(expected, "x"));

  // With no appearance at all the look is the plain default, so nothing carries over from the
  // offer before.
  offer("{\"t\":\"reincarnate\"}");
  EXPECT_EQ(write_look_json(look(), "x"), write_look_json(default_look(), "x"));
  EXPECT_FALSE(rebirth_in_world());
}

TEST_F(Doors, DefaultLookTakesTheSecondColours) {
  LOOK l = default_look();
  EXPECT_EQ(l.skin, "#e6bd98");
  EXPECT_EQ(l.hair, "#3a2a1c");
  EXPECT_EQ(l.eyes, "#6b4a2a");
  EXPECT_EQ(styles(doors().hair_styles), default_styles);

  // A one-colour skin list has no second entry, so the default skin is empty. Hair takes its
  // second, "#333333", and the eyes, missing from the message, still come from the default list.
  // The style stays "short" although the world offers just "crop".
  ASSERT_TRUE(take("{\"t\":\"creator_info\",\"looks\":{\"skin\":[[\"#111111\",\"One\"]],"
                   "\"hair\":[[\"#222222\",\"A\"],[\"#333333\",\"B\"]],\"hair_styles\":[{\"id\":\"crop\"}]}}"));
  l = default_look();
  EXPECT_EQ(l.skin, "") << "fewer than two skin colours";
  EXPECT_EQ(l.hair, "#333333");
  EXPECT_EQ(l.eyes, "#6b4a2a");
  EXPECT_EQ(l.hair_style, "short");
  EXPECT_EQ(l.outfit, "Knight");
}

TEST_F(Doors, OpeningAndClosing) {
  // One reference serves the whole test: the open and close functions change this object in place.
  DOORS& d = doors();
  d.terms_accepted = true;
  d.creator_people = 1;
  d.creator_error = "old";
  d.creator_password = "hunter2";
  look().outfit = "Jester";
  look_facing() = 3;
  ui_start_editing(ui_id("door_name"));
  open_creator_door();
  EXPECT_EQ(d.door_state, DOOR_CREATOR);
  EXPECT_TRUE(door_is_open());
  EXPECT_EQ(d.creator_people, -1);
  EXPECT_EQ(d.creator_error, "");
  // The terms were marked accepted before the door opened, and the creator starts out with the
  // agreement given.
  EXPECT_TRUE(d.creator_agreed);
  EXPECT_EQ(look().outfit, "Knight");
  EXPECT_EQ(look().skin, "#e6bd98");
  EXPECT_EQ(look_facing(), 0);
  EXPECT_FALSE(ui_editing_any());

  // Both values are planted so that opening the terms door can be seen to clear them, together
  // with the acceptance from before.
  d.terms_agreed = true;
  d.terms_return_state = 1;
  ui_start_editing(ui_id("door_name"));
  open_terms_door();
  EXPECT_EQ(d.door_state, DOOR_TERMS);
  EXPECT_TRUE(d.terms_from_login);
  EXPECT_FALSE(d.terms_accepted);
  EXPECT_FALSE(d.terms_agreed);
  EXPECT_EQ(d.terms_return_state, 0);
  EXPECT_FALSE(ui_editing_any());

  d.reset_code = "1";
  d.reset_password = "secret";
  d.reset_code_sent = true;
  d.reset_info = "changed";
  d.reset_error = "bad";
  open_reset_door("Wren");
  EXPECT_EQ(d.door_state, DOOR_RESET);
  EXPECT_EQ(d.reset_name, "Wren");
  // The joined text is empty just when all three parts are, so one comparison covers them.
  EXPECT_EQ(d.reset_code + d.reset_password + d.reset_error, "");
  EXPECT_FALSE(d.reset_code_sent);
  EXPECT_EQ(d.reset_info, "Enter your name. If your character has an email address, we will send a code to it.");
  // A null name is allowed and means an empty one; "Wren" must not survive from the call before.
  open_reset_door(nullptr);
  EXPECT_EQ(d.reset_name, "");

  d.reset_password = "secret";
  d.creator_password = "hunter2";
  d.creator_name = "Tam";
  close_doors();
  EXPECT_FALSE(door_is_open());
  EXPECT_EQ(d.creator_password, "");
  EXPECT_EQ(d.reset_password, "");
  EXPECT_EQ(d.creator_name, "Tam") << "nothing else is cleared";
  EXPECT_TRUE(d.creator_agreed);
}

TEST_F(Doors, RequestsComeOutInOrder) {
  DOOR_REQUEST out;
  // 9 is not a kind the doors queue here. These marks show that popping from an empty queue
  // returns false and leaves the caller's request as it was.
  out.kind = 9, out.text = "kept", out.second_text = "too", out.number = 4;
  EXPECT_FALSE(pop_door_request(out));
  EXPECT_EQ(out.kind, 9);
  EXPECT_EQ(out.text, "kept");
  EXPECT_EQ(out.second_text, "too");
  EXPECT_EQ(out.number, 4);

  // The two-argument form leaves second_text empty and number 0, which the expected lines below
  // spell out.
  push_door_request(DOOR_SEND, "{\"t\":\"rebirth_cancel\"}");
  push_door_request({DOOR_SEND_AS, "{\"t\":\"register\"}", "Tam", 0});
  push_door_request({DOOR_LOGIN_TERMS, "", "", 3});
  push_door_request(DOOR_END_SESSION, "");
  std::vector<std::string> got;
  while (pop_door_request(out))
    got.push_back(std::to_string(out.kind) + "|" + out.text + "|" + out.second_text + "|" + std::to_string(out.number));
  EXPECT_EQ(got, (std::vector<std::string>{"0|{\"t\":\"rebirth_cancel\"}||0", "1|{\"t\":\"register\"}|Tam|0",
                                           "2|||3", "3|||0"}));

  push_door_request(DOOR_SEND, "a");
  push_door_request(DOOR_SEND, "b");
  clear_door_requests();
  EXPECT_FALSE(pop_door_request(out));
}

// Damaged replies, whatever their bytes, leave the doors in a state whose
// look still goes out as a readable object.
TEST_F(Doors, DamagedMessagesAreSafe) {
  // Two seeds go beyond what one reply normally holds or are very short, so edits reach both long
  // nested data and the few fields that steer the handlers.
  const std::string seeds[] = {fixture_text("creator_info"), fixture_text("reincarnate"),
                               "{\"t\":\"reset\",\"ok\":true,\"sent\":true,\"done\":true}",
                               "{\"t\":\"auth\",\"ok\":false,\"error\":\"x\"}"};
  // A fixed seed gives the same sequence on each run, so a failing text can be produced again.
  std::mt19937 random(44);
  // Mostly characters with a meaning in JSON, so that many edits still parse, plus a control byte
  // and 0xff, which cannot occur in UTF-8. The uses below subtract 1 from sizeof to leave out the
  // closing zero byte.
  const char alphabet[] = "{}[]\",:0123456789.e-+ tnulrfa\\\x01\xff";
  for (int i = 0; i < 4000; i++) {
    std::string text = seeds[i % 4];
    int edits = 1 + (int)(random() % 4);
    // Erasing can empty the text, and the modulo below would then divide by zero, so the loop
    // stops there.
    for (int e = 0; e < edits && !text.empty(); e++) {
      size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
        case 1: text.erase(at, 1 + random() % 8); break;
        default: text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
      }
    }
    json::VALUE v;
    if (!json::parse(text.data(), text.size(), v)) continue;
    doors().door_state = (int32_t)(random() % 5);
    // Both handlers get each parsed value whatever its "t" says. The doors and the look are not
    // reset between rounds, so damage from one message meets the next.
    on_door_message(v);
    on_rebirth_offer(v);
    std::string sent = write_look_json(look(), doors().rebirth.people);
    json::VALUE back;
    ASSERT_TRUE(json::parse(sent.data(), sent.size(), back)) << text << "\n" << sent;
    ASSERT_LE(look().features.size(), 4u);
  }
  clear_door_requests();
}

}  // namespace
