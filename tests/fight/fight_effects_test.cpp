// What a fight line's "fx" floats over the fighters and asks of the stage.
#include "fight/fight_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fight/fight_stage.h"
#include "fight_fixture.h"

namespace y3d::test {
namespace {

// A max_hp of 100 lets the amounts for Ann and Bo read as percentages. Cy has a max_hp of 0 and no
// square, which covers amounts that cannot be weighed against health and paths that lack an end.
class FightEffects : public FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    ASSERT_TRUE(offer(snapshot(fighter("a", 1, 1, 1, "\"name\":\"Ann\",\"max_hp\":100") + "," +
                               fighter("b", 2, 4, 2, "\"name\":\"Bo\",\"max_hp\":100") + "," +
                               "{\"id\":\"c\",\"name\":\"Cy\",\"side\":2,\"alive\":true,\"max_hp\":0}"),
                      1.0));
    reset_fight_stage();
  }

  // The line as the world sends it during the fight.
  static void effect(const std::string& fx, const std::string& text, double now) {
    // The offer returns false even though the effect is taken from the line, so a caller cannot
    // use the result to tell whether an effect was shown. The text is pasted into the JSON
    // unescaped; a case must not put quotes or backslashes in it.
    EXPECT_FALSE(offer("{\"t\":\"text\",\"text\":\"" + text + "\",\"fx\":" + fx + "}", now));
  }
};

TEST_F(FightEffects, FloatingTexts) {
  // For Bo, a hit of 27 is plain and 30 is severity 2, while a heal turns at 40. Cy's 50 stays
  // plain, since a max_hp of 0 gives no share. Amounts lose their fraction (60.9 shows as -60) and
  // 1e12 is held at 2147483647. Wording counts too: CRUSHES lifts a hit of 5 to severity 2, and a
  // status is named from the line rather than from "d", with poison winning over fire. Without a
  // target a hit shows nothing, but a heal moves to its source.
  struct {
    const char* fx;
    const char* line;
    const char* text;  // null: no floating text
    const char* label;
    uint32_t colour;
    int kind, severity;
    const char* anchor;
    const char* source;
  } cases[] = {
      {R"({"k":"crit","n":12,"who":"Ann","tgt":"Bo"})", "", "-12", "CRITICAL!", 0xffe060, 1, 1, "Bo", "Ann"},
      {R"({"k":"crit","n":12,"who":"Ann","tgt":"Bo","d":"fire"})", "", "-12", "CRITICAL!", 0xffe060, 1, 1, "Bo", "Ann"},
      {R"({"k":"crit","n":60.9,"tgt":"Bo"})", "", "-60", "DEVASTATING!", 0xff8a50, 1, 3, "Bo", ""},
      {R"({"k":"hit","n":30,"who":"Ann","tgt":"Bo"})", "", "-30", "CRUSHING!", 0xff8a50, 1, 2, "Bo", "Ann"},
      {R"({"k":"hit","n":27,"who":"Ann","tgt":"Bo"})", "", "-27", "", 0xffffff, 0, 0, "Bo", "Ann"},
      {R"({"k":"hit","n":27,"tgt":"Bo","d":"ice"})", "", "-27", "", 0x9ad8ff, 0, 0, "Bo", ""},
      {R"({"k":"hit","n":5,"who":"Ann","tgt":"Bo"})", "Ann CRUSHES Bo.", "-5", "CRUSHING!", 0xff8a50, 1, 2, "Bo", "Ann"},
      {R"({"k":"hit","n":50,"tgt":"Cy","d":"dark"})", "", "-50", "", 0xd29aff, 0, 0, "Cy", ""},
      {R"({"k":"hit","n":7,"tgt":"Nobody"})", "", "-7", "", 0xffffff, 0, 0, "Nobody", ""},
      {R"({"k":"hit","n":1e12,"tgt":"Bo"})", "", "-2147483647", "DEVASTATING!", 0xff8a50, 1, 3, "Bo", ""},
      {R"({"k":"heal","n":40,"who":"Ann","tgt":"Bo"})", "", "+40", "MIGHTY HEAL!", 0x8affa0, 2, 2, "Bo", "Ann"},
      {R"({"k":"heal","n":39,"tgt":"Bo"})", "", "+39", "", 0x8affa0, 2, 0, "Bo", ""},
      {R"({"k":"heal","n":10,"who":"Ann","tgt":""})", "", "+10", "", 0x8affa0, 2, 0, "Ann", ""},
      {R"({"k":"heal","n":0,"tgt":"Bo"})", "", nullptr, "", 0, 0, 0, "", ""},
      {R"({"k":"hit","n":10,"who":"Ann"})", "", nullptr, "", 0, 0, 0, "", ""},
      {R"({"k":"hit","n":4,"who":"Ann","tgt":"Bo","d":"bleed"})", "Bo bleeds.", "-4", "", 0xff6a6a, 3, 0, "Bo", "Ann"},
      {R"({"k":"dot","n":6,"tgt":"Bo","d":"poison"})", "", "-6", "", 0x9be05a, 3, 0, "Bo", ""},
      {R"({"k":"dot","n":6,"tgt":"Bo","d":"burn"})", "", "-6", "", 0xff9a50, 3, 0, "Bo", ""},
      {R"({"k":"dot","n":6,"tgt":"Bo"})", "The fire smoulders on.", "-6", "", 0xff9a50, 3, 0, "Bo", ""},
      {R"({"k":"dot","n":3,"tgt":"Bo"})", "The wound Festers.", "-3", "", 0xe0b0ff, 3, 0, "Bo", ""},
      {R"({"k":"dot","n":3,"who":"Bo","tgt":"Bo"})", "The wound festers.", "-3", "", 0xe0b0ff, 3, 0, "Bo", ""},
      {R"({"k":"hit","n":3,"who":"Ann","tgt":"Bo"})", "The wound festers.", "-3", "", 0xffffff, 0, 0, "Bo", "Ann"},
      {R"({"k":"status","who":"Ann","tgt":"Bo"})", "Bo is held fast.", "+Rooted", "", 0xb0d070, 4, 0, "Bo", "Ann"},
      {R"({"k":"status","tgt":"Bo"})", "Bo is STUNNED.", "+Stun", "STUNNED!", 0xffe36a, 4, 2, "Bo", ""},
      {R"({"k":"status","tgt":"Bo","d":"fire"})", "Bo is envenomed and ablaze.", "+Poison", "", 0x9be05a, 4, 0, "Bo", ""},
      {R"({"k":"status","tgt":"Bo"})", "Bo looks around.", nullptr, "", 0, 0, 0, "", ""},
      {R"({"k":"status","who":"Ann"})", "Ann is stunned.", nullptr, "", 0, 0, 0, "", ""},
      {R"({"k":"dodge","n":0,"who":"Ann","tgt":"Bo"})", "", "Miss", "", 0xcfd8e4, 5, 0, "Bo", "Ann"},
      {R"({"k":"miss","tgt":"Bo"})", "", "Miss", "", 0xcfd8e4, 5, 0, "Bo", ""},
      {R"({"k":"block","n":0.5,"tgt":"Bo"})", "", "Blocked", "", 0xcfd8e4, 5, 0, "Bo", ""},
      {R"({"k":"down","tgt":"Bo"})", "", nullptr, "", 0, 0, 0, "", ""},
      {R"({"n":8,"tgt":"Bo","who":7})", "", "-8", "", 0xffffff, 0, 0, "Bo", ""},
  };
  double now = 10;
  for (const auto& c : cases) {
    // Texts pile up across effects, so the list is emptied for the size check below, and each case
    // gets its own second so that a stale birth time would show.
    battle().float_texts.clear();
    now += 1;
    effect(c.fx, c.line, now);
    if (!c.text) {
      EXPECT_TRUE(battle().float_texts.empty()) << c.fx << " " << c.line;
      continue;
    }
    // An assertion that stops the test, because the next line indexes the list.
    ASSERT_EQ(battle().float_texts.size(), 1u) << c.fx << " " << c.line;
    const FLOAT_TEXT& t = battle().float_texts[0];
    EXPECT_EQ(t.text, c.text) << c.fx;
    EXPECT_EQ(t.label, c.label) << c.fx;
    EXPECT_EQ(t.colour, c.colour) << c.fx << " " << c.line;
    EXPECT_EQ(t.kind, c.kind) << c.fx << " " << c.line;
    EXPECT_EQ(t.severity, c.severity) << c.fx << " " << c.line;
    EXPECT_EQ(t.anchor, c.anchor) << c.fx;
    EXPECT_EQ(t.source, c.source) << c.fx;
    EXPECT_EQ(t.born, now);
    EXPECT_GE(t.jitter, -1.0f);
    EXPECT_LE(t.jitter, 1.0f);
    // The jitter differs from text to text, so only its range and grain are checked: -0.25 becomes
    // 750, a whole number. The tolerance absorbs float rounding.
    float steps = (t.jitter + 1.0f) * 1000.0f;
    EXPECT_NEAR(steps, std::round(steps), 1e-2f) << "steps of 0.001";
  }
}

TEST_F(FightEffects, AtMostTwentyFourTextsAndTheTimeOfTheLatestEffect) {
  // The amounts run from 1 to 26, two more than the list holds, so -1 and -2 are dropped and -3 is
  // left in front.
  for (int i = 0; i < 26; i++) effect(R"({"k":"hit","n":)" + std::to_string(i + 1) + R"(,"tgt":"Bo"})", "", 100 + i);
  ASSERT_EQ(battle().float_texts.size(), 24u);
  EXPECT_EQ(battle().float_texts.front().text, "-3") << "the oldest went first";
  EXPECT_EQ(battle().float_texts.back().text, "-26");

  effect(R"({"k":"act","spell":true,"who":"Ann"})", "", 200);
  EXPECT_DOUBLE_EQ(battle().effects_until, 201.9);
  // The end time is overwritten, not kept at the maximum: the spell set 200 + 1.9 = 201.9, and
  // this effect sets 200.2 + 1.5 = 201.7.
  effect(R"({"k":"down"})", "", 200.2);
  EXPECT_DOUBLE_EQ(battle().effects_until, 201.7) << "a plain effect right after a spell ends sooner";
  // An effect with no fields at all still sets the end time.
  effect("{}", "", 300);
  EXPECT_DOUBLE_EQ(battle().effects_until, 301.5);
}

// Squares are written in stored order, so comparing the text also checks which way the path runs.
std::string squares_text(const std::vector<SQUARE>& squares) {
  std::string s;
  for (const SQUARE& q : squares) s += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
  return s;
}

// What the stage keeps after an effect, one line each: the acts, lunges
// and hits of the fighters named in these cases, then the path.
std::vector<std::string> stage_records() {
  // The order of the records is fixed: for each name its act, lunge and hit, then the path.
  // Expected lists must follow it, since they are compared as whole vectors.
  std::vector<std::string> out;
  char colour[16];
  // A case that uses another name must add it here, or that fighter's records go unseen.
  for (const char* name : {"Ann", "Bo", "Cy", "Xan", "Yul"}) {
    if (const STAGE_ACT* a = find_stage_act(name)) {
      std::snprintf(colour, sizeof colour, "%06x", a->colour);
      // Empty parts keep their separators, so an act with neither target nor words reads "act
      // Ann>", two spaces, then the colour.
      out.push_back(std::string("act ") + name + ">" + a->target + " " + a->words + " " + colour);
    }
    if (const STAGE_ACTION* l = find_stage_action(name)) out.push_back(std::string("lunge ") + name + ">" + l->target);
    double at;
    // Only the presence of a hit is recorded; the time written to the variable is not compared.
    if (stage_hit_time(name, at)) out.push_back(std::string("hit ") + name);
  }
  if (!stage_path().empty()) out.push_back("path " + squares_text(stage_path()));
  return out;
}

TEST_F(FightEffects, WhatTheStageKeeps) {
  using LIST = std::vector<std::string>;
  // A lunge needs a blow at someone else: hits, misses and blocks give one, while bleeding,
  // spells, heals and striking oneself do not. A hit of 0.5 leaves neither lunge nor hit, yet a
  // block of 0 still lunges. The path runs from actor to target and skips whoever has no known
  // square, so Ann to Cy is just (1,1) and Xan to Yul has none. An unknown damage word such as
  // "glitter" falls back to the colour 7a3fc8.
  struct {
    const char* fx;
    const char* line;
    LIST records;
  } cases[] = {
      {R"({"k":"act","who":"Ann","tgt":"Bo","words":"Ignis!","d":"frost","spell":true})", "",
       {"act Ann>Bo Ignis! 1592b0", "path (1,1)(4,2)"}},
      {R"({"k":"act","who":"Ann","tgt":"Bo","words":"Hah!","d":"glitter"})", "", {"act Ann>Bo Hah! 7a3fc8", "path (1,1)(4,2)"}},
      {R"({"k":"act","who":"Ann","d":"fire"})", "", {"act Ann>  d2560f", "path (1,1)"}},
      {R"({"k":"hit","n":5,"who":"Ann","tgt":"Bo"})", "", {"lunge Ann>Bo", "hit Bo", "path (1,1)(4,2)"}},
      {R"({"k":"miss","who":"Bo","tgt":"Ann"})", "", {"lunge Bo>Ann", "path (4,2)(1,1)"}},
      {R"({"k":"block","n":0,"who":"Bo","tgt":"Ann"})", "", {"lunge Bo>Ann", "path (4,2)(1,1)"}},
      {R"({"k":"hit","n":4,"who":"Ann","tgt":"Bo","d":"bleed"})", "", {"hit Bo", "path (1,1)(4,2)"}},
      {R"({"k":"hit","n":9,"who":"Ann","tgt":"Bo","spell":true})", "", {"hit Bo", "path (1,1)(4,2)"}},
      {R"({"k":"heal","n":9,"who":"Ann","tgt":"Bo"})", "", {"path (1,1)(4,2)"}},
      {R"({"k":"hit","n":9,"who":"Bo","tgt":"Bo"})", "", {"hit Bo", "path (4,2)(4,2)"}},
      {R"({"k":"hit","n":3,"who":"Ann","tgt":"Cy"})", "", {"lunge Ann>Cy", "hit Cy", "path (1,1)"}},
      {R"({"k":"hit","n":3,"who":"Xan","tgt":"Yul"})", "", {"lunge Xan>Yul", "hit Yul"}},
      {R"({"k":"hit","n":0.5,"who":"Ann","tgt":"Bo"})", "", {"path (1,1)(4,2)"}},
      {R"({"k":"status","tgt":"Cy"})", "Cy is slowed.", {}},
  };
  for (const auto& c : cases) {
    // Without this reset an act from an earlier case would suppress the lunges expected in later
    // ones, as the end of this test shows.
    reset_fight_stage();
    effect(c.fx, c.line, 50);
    EXPECT_EQ(stage_records(), c.records) << c.fx;
  }
  // An act, even a wordless one, holds back the actor's lunge that follows.
  reset_fight_stage();
  effect(R"({"k":"act","who":"Ann","tgt":"Bo","d":"fire"})", "", 60);
  // The same hit gives "lunge Ann>Bo" in the table above; here the act one second earlier is the
  // only difference.
  effect(R"({"k":"hit","n":5,"who":"Ann","tgt":"Bo"})", "", 61);
  EXPECT_EQ(find_stage_action("Ann"), nullptr);
}

}  // namespace
}  // namespace y3d::test
