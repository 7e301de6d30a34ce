// The HUD model as the world's "stats" and "abilities" fill it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "play/hud_model.h"
#include "session/session.h"

namespace {

using namespace y3d;

// The clock stands still at this second, so the "left" notes can be compared as exact text. It
// counts seconds, while "until" in a message counts milliseconds.
constexpr int64_t wall_now = 1700000000;
int64_t fake_wall() { return wall_now; }

// Parses the text and hands it to the model as a message from the world. The result must be 0 even
// for messages the model does read, so it says nothing about whether anything changed. A text that
// fails to parse ends only this helper: the calling test goes on with the model as it was.
void hear(const std::string& text) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  EXPECT_EQ(hud_read_message(v), 0) << "never claims " << text;
}

// A card as label|note|icon|good|known, for comparing lists at a glance.
std::string cards_of(const std::vector<EFFECT_CARD>& cards) {
  // An empty list gives "", which is how the cases below say that no card is expected. An empty
  // note leaves two bars side by side, as in "Hasted||status/haste|bad|known".
  std::string out;
  for (const EFFECT_CARD& c : cards) {
    if (!out.empty()) out += "; ";
    out += c.label + "|" + c.note + "|" + c.icon + "|" + (c.good ? "good" : "bad") + "|" +
           (c.known_status ? "known" : "-");
  }
  return out;
}

// The "until" value for a moment that many seconds from the fixed clock: 90 gives 1700000090000. A
// negative count gives a moment already past.
std::string ms_ahead(int64_t seconds) { return std::to_string((wall_now + seconds) * 1000); }

class HudModel : public ::testing::Test {
 protected:
  // The model outlives each test, so what the last one left must be cleared here. The empty
  // "people" has to be sent outright, because a stats message without that member keeps the old
  // name.
  void SetUp() override {
    hud_use_wall_clock(fake_wall);
    hear(R"({"t":"stats","people":""})");
    hear(R"({"t":"abilities"})");
  }
  // Takes the fixed clock away, so that tests run later in the same process do not read it.
  void TearDown() override { hud_use_wall_clock(nullptr); }
};

TEST_F(HudModel, StatusTableHalves) {
  // Rows 0 to 20 are the harmful statuses and 21 to 45 the helpful ones. A row added or moved
  // shifts this border and the indices checked below.
  for (int i = 0; i < 46; i++) EXPECT_EQ(hud_status_effects[i].good, i >= 21) << hud_status_effects[i].id;
  EXPECT_STREQ(hud_status_effects[8].label, "Stunned");
  EXPECT_STREQ(hud_status_effects[45].label, "Away (AFK)");
}

TEST_F(HudModel, PlayerChips) {
  // Each case holds the members to put into a stats message, in the order they are sent, and the
  // cards expected as cards_of writes them. For fx, "good" goes by truthiness: 1, "yes" and even
  // [] count, and a missing member means bad, even for haste, which is good when it comes through
  // ail. Time left rounds up within its unit: 90 s reads 2m and 3599 s reads 60m, while 3600 s
  // turns to 1h.
  const struct {
    const char* what;
    std::string stats_members;
    std::string cards;
  } cases[] = {
      {"no ail, fx or party", "", ""},
      {"ail: known ids only, duplicates kept, ids exact", R"("ail":["stun","nope",5,"stun","Stun"])",
       "Stunned|In this fight|status/stun|bad|known; Stunned|In this fight|status/stun|bad|known"},
      {"ail of a helpful status", R"("ail":["haste"])", "Hasted|In this fight|status/haste|good|known"},
      {"ail not an array", R"("ail":"stun")", ""},
      {"passive fx dropped whatever it says",
       R"("fx":[{"id":"passive_regen","name":"Regen","glyph":"help:regen","good":true}])", ""},
      {"help glyph names a known status; good from its own member",
       R"("fx":[{"id":"a","glyph":"help:haste"}])", "Hasted||status/haste|bad|known"},
      {"help glyph of an unknown id keeps its own name",
       R"("fx":[{"glyph":"help:glow","name":"Glow","good":1}])", "Glow||status/glow|good|-"},
      {"help glyph of an unknown id and no name gives nothing", R"("fx":[{"glyph":"help:glow"}])", ""},
      {"bare help: glyph takes the boost", R"("fx":[{"glyph":"help:","boost":"str","name":"Might"}])",
       "Might||status/boost_str|bad|-"},
      {"bare help: glyph without boost", R"("fx":[{"glyph":"help:","name":"Odd"}])",
       "Odd||status/fx_help:|bad|-"},
      {"plain glyph", R"("fx":[{"glyph":"sun","name":"Warm","note":"Cosy.","good":"yes"}])",
       "Warm|Cosy.|status/fx_sun|good|-"},
      {"ail before fx whatever the member order",
       R"("fx":[{"name":"Warm","good":[]}],"ail":["burn"])",
       "Burning|In this fight|status/burn|bad|known; Warm||status/fx_|good|-"},
      {"until 90 s ahead rounds up to minutes",
       R"("fx":[{"name":"A","note":"N","until":)" + ms_ahead(90) + "}]", "A|N (2m left)|status/fx_|bad|-"},
      {"until 59 s ahead", R"("fx":[{"name":"A","until":)" + ms_ahead(59) + "}]", "A| (59s left)|status/fx_|bad|-"},
      {"until 3599 s ahead", R"("fx":[{"name":"A","until":)" + ms_ahead(3599) + "}]",
       "A| (60m left)|status/fx_|bad|-"},
      {"until 3600 s ahead", R"("fx":[{"name":"A","until":)" + ms_ahead(3600) + "}]",
       "A| (1h left)|status/fx_|bad|-"},
      {"until already past", R"("fx":[{"name":"A","until":)" + ms_ahead(-300) + "}]",
       "A| (0s left)|status/fx_|bad|-"},
      {"half a second ahead rounds to one", R"("fx":[{"name":"A","until":)" + std::to_string(wall_now * 1000 + 500) + "}]",
       "A| (1s left)|status/fx_|bad|-"},
      {"until 0 or a text adds nothing", R"("fx":[{"name":"A","until":0},{"name":"B","until":"9"}])",
       "A||status/fx_|bad|-; B||status/fx_|bad|-"},
  };
  for (const auto& c : cases) {
    // The comma goes in only when there are members, so the first case sends a bare stats message.
    // Every message replaces the effects, so no case sees the cards of the one before.
    hear(R"({"t":"stats")" + (c.stats_members.empty() ? "" : "," + c.stats_members) + "}");
    EXPECT_EQ(cards_of(hud_model().effects), c.cards) << c.what;
  }
  // A moment far ahead still reads as hours, never as a wrapped number.
  hear(R"({"t":"stats","fx":[{"name":"A","until":1e300}]})");
  ASSERT_EQ(hud_model().effects.size(), 1u);
  const std::string& note = hud_model().effects[0].note;
  // The last 7 characters are exactly "h left)". The number of hours is left open; the next check
  // only rules out a minus sign, which an overflowed count could show.
  EXPECT_EQ(note.substr(note.size() - 7), "h left)") << note;
  EXPECT_EQ(note.find('-'), std::string::npos) << note;
}

TEST_F(HudModel, PeopleRestedAndParty) {
  hear(R"({"t":"stats","people":"Fenfolk","rested":1500,"party":[
      {"name":"Ann","hp":0.5,"ail":["poison"],"fx":[{"name":"Warm","good":true}]},
      {"hp":0.9,"ail":["stun"]},
      {"name":"Bo","hp":1.7},
      {"name":"Cy","hp":"x"}]})");
  // This reference is kept across the later messages: the checks after them rely on hud_model()
  // giving the same object, updated in place.
  const HUD_MODEL& m = hud_model();
  EXPECT_EQ(m.people, "Fenfolk");
  EXPECT_EQ(m.rested, 1500);
  // With the nameless mate gone, Bo moves up to index 1 and Cy to 2.
  ASSERT_EQ(m.party.size(), 3u) << "the nameless mate is dropped with its chips";
  EXPECT_EQ(m.party[0].name, "Ann");
  EXPECT_FLOAT_EQ(m.party[0].hp, 0.5f);
  EXPECT_EQ(cards_of(m.party[0].effects), "Poisoned|In this fight|status/poison|bad|known; Warm||status/fx_|good|-");
  EXPECT_FLOAT_EQ(m.party[1].hp, 1.7f) << "kept as sent; drawers clamp";
  EXPECT_EQ(m.party[2].name, "Cy");
  // A health sent as text counts as 0, and the mate is still kept.
  EXPECT_EQ(m.party[2].hp, 0);

  // Members missing from a stats message do not all behave alike: rested and party fall back to
  // empty, while people stays.
  hear(R"({"t":"stats"})");
  EXPECT_EQ(m.people, "Fenfolk") << "a stats message without people keeps the name";
  EXPECT_EQ(m.rested, 0);
  EXPECT_TRUE(m.party.empty());
  // A name of the wrong type is treated like a missing one.
  hear(R"({"t":"stats","people":7})");
  EXPECT_EQ(m.people, "Fenfolk");
}

TEST_F(HudModel, Abilities) {
  // Six entries go in and four come out, as an empty or missing name drops the entry. Ranks are
  // cut toward zero, so 2.9 gives 2 and -1.5 gives -1, not -2; a text gives 0, and 1e12 stops at
  // INT32_MAX.
  hear(R"({"t":"abilities","list":[
      {"name":"Fire Bolt","type":"Attack","dtype":"fire","rank":2.9},
      {"name":"","type":"Healing"},
      {"type":"Healing"},
      {"name":"Mend","type":"Healing","rank":-1.5},
      {"name":"Odd","rank":"3"},
      {"name":"Vast","rank":1e12}]})");
  const std::vector<ABILITY>& a = hud_model().abilities;
  // Must stop the test on a mismatch, since the loop below indexes four entries.
  ASSERT_EQ(a.size(), 4u);
  const struct {
    const char* name;
    const char* type;
    const char* dtype;
    int32_t rank;
  } want[] = {{"Fire Bolt", "Attack", "fire", 2}, {"Mend", "Healing", "", -1}, {"Odd", "", "", 0}, {"Vast", "", "", INT32_MAX}};
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(a[i].name, want[i].name);
    EXPECT_EQ(a[i].type, want[i].type) << want[i].name;
    EXPECT_EQ(a[i].dtype, want[i].dtype) << want[i].name;
    EXPECT_EQ(a[i].rank, want[i].rank) << want[i].name;
  }
  // A list that is not an array empties the abilities instead of leaving the old ones.
  hear(R"({"t":"abilities","list":{}})");
  EXPECT_TRUE(hud_model().abilities.empty());
}

TEST_F(HudModel, OtherMessagesChangeNothing) {
  hear(R"({"t":"stats","people":"Fenfolk","rested":3,"ail":["burn"],"party":[{"name":"Ann"}]})");
  hear(R"({"t":"abilities","list":[{"name":"Heal"}]})");
  // These carry members the model knows under a type it must ignore: another type, "Stats" with a
  // capital, no type at all, and roots that are not objects.
  for (const char* text : {R"({"t":"text","ail":["stun"]})", R"({"t":"Stats","people":"X"})", R"({"people":"X"})",
                           R"({"t":"profile","name":"Ann","rested":9})", R"([1,2])", R"("stats")"}) {
    hear(text);
    const HUD_MODEL& m = hud_model();
    EXPECT_EQ(m.people, "Fenfolk") << text;
    EXPECT_EQ(m.rested, 3) << text;
    EXPECT_EQ(cards_of(m.effects), "Burning|In this fight|status/burn|bad|known") << text;
    EXPECT_EQ(m.party.size(), 1u) << text;
    ASSERT_EQ(m.abilities.size(), 1u) << text;
  }
}

// The next character must not wear the last one's chips, party and
// abilities until the world speaks of them.
TEST_F(HudModel, ASessionsEndEmptiesTheModel) {
  hear(R"({"t":"stats","people":"Elf","rested":12,"ail":["stun"],"party":[{"name":"Tobin","hp":0.5}]})");
  hear(R"({"t":"abilities","list":[{"name":"Fireball","type":"spell","rank":2}]})");
  // These checks show that the model was filled first; without them the empty results below would
  // prove nothing.
  ASSERT_EQ(hud_model().people, "Elf");
  ASSERT_FALSE(hud_model().effects.empty());
  ASSERT_FALSE(hud_model().party.empty());
  ASSERT_FALSE(hud_model().abilities.empty());
  // No message follows, so the session's end alone has to clear the model, the name included,
  // which a bare stats message would have kept.
  end_session("");
  EXPECT_EQ(hud_model().people, "");
  EXPECT_EQ(hud_model().rested, 0);
  EXPECT_TRUE(hud_model().effects.empty());
  EXPECT_TRUE(hud_model().abilities.empty());
  EXPECT_TRUE(hud_model().party.empty());
}

}  // namespace
