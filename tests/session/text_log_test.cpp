// The text log: its bound and sequence numbers, the stored kind of fight
// lines, and the speakers found for lines of every kind, with creature
// pictures from a small pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../world/pack_memory.h"
#include "fixture.h"
#include "base/json.h"
#include "fight/battle.h"
#include "session/creatures.h"
#include "session/session.h"
#include "session/sheet.h"
#include "session/text_log.h"

namespace y3d {
namespace {

// Fills w * h * 4 bytes with 255, so every picture has the same pixels and only its size and its
// place in the texture tell it from another. The cast comes before the multiplication so that the
// product is formed in size_t rather than in 32 bits.
NAMED_PICTURE solid(const char* name, uint32_t w, uint32_t h) {
  return {name, w, h, std::vector<uint8_t>((size_t)w * h * 4, 255)};
}

// Sets up a known world around each test. The log, the battle, the mob list and the sheet are
// reached through global functions and outlive a single test, so SetUp gives them fresh values and
// TearDown empties what later tests might trip over.
class TextLog : public ::testing::Test {
 protected:
  PACK_MEMORY pack;
  void SetUp() override {
    // The wolf has both a whole picture and a face, and the tests expect the face for it. The boar
    // has only the whole picture, which then serves as its face. Nothing is packed for an ox, so
    // the mob of that name is a creature without a picture.
    ASSERT_TRUE(open_memory_pack(pack, {solid("creatures2/wolf", 30, 20), solid("creatures2/wolf_face", 12, 12),
                                        solid("creatures2/boar", 20, 16), solid("creatures2/hound", 16, 16),
                                        solid("creatures2/cave_bat_queen", 10, 10)}));
    clear_log();
    battle() = BATTLE();
    // The names are chosen to collide. "Grey" is the hound and also the start of "Grey Wolf",
    // which checks that the longer name wins at the same place. Pip has an empty id and the ox has
    // no picture, so both are known creatures with nothing to show.
    on_mobs(parsed_text(R"({"t":"mobs","list":[{"id":"boar","x":0,"y":0,"name":"Boar"},
      {"id":"hound","x":0,"y":0,"name":"Grey"},{"id":"wolf","x":0,"y":0,"name":"Grey Wolf"},
      {"id":"","x":0,"y":0,"name":"Pip"},{"id":"ox","x":0,"y":0,"name":"Ox"}]})"));
    // The player's own name matters to the speaker rules: the say line that begins with "You" is
    // expected to give the letter W, from Wren.
    on_sheet_message(parsed_text(R"({"t":"stats","name":"Wren"})"));
  }
  void TearDown() override {
    session().mobs.clear();
    clear_log();
    close_memory_pack();
  }
  // The texture rectangle of a picture of the pack, to tell faces apart.
  static float left_of(const char* name) {
    // A failed lookup is reported with the picture's name but doesn't stop the test, so a wrong
    // rectangle in a later comparison may only be a consequence of that earlier failure.
    PICTURE_REF ref;
    EXPECT_EQ(picture_by_name(name, &ref), 1) << name;
    return ref.rect[0];
  }
};

TEST_F(TextLog, HoldsFourHundredLinesNumberedOnAcrossClears) {
  add_log_line("first", 1, "", nullptr);
  // The first line's number is the base for the rest, because the count isn't restarted between
  // tests and its absolute value depends on what ran before.
  uint32_t base = session().log.back().sequence;
  add_log_line("", 1, "", nullptr);
  for (int i = 2; i <= 401; i++) add_log_line("line " + std::to_string(i), 1, "say", nullptr);
  ASSERT_EQ(session().log.size(), 400u);
  EXPECT_EQ(session().log.front().text, "line 2");
  EXPECT_EQ(session().log.front().sequence, base + 1) << "the empty line took no number";
  EXPECT_EQ(session().log.back().sequence, base + 400);
  clear_log();
  EXPECT_TRUE(session().log.empty());
  // A null text must add nothing and use up no number, so "after" is both the only line and the
  // holder of base + 401.
  log_line(nullptr);
  log_line("after");
  ASSERT_EQ(session().log.size(), 1u);
  EXPECT_EQ(session().log.back().sequence, base + 401);
  EXPECT_EQ(session().log.back().colour, 0xE6C675u);
  EXPECT_EQ(session().log.back().kind, "");
}

// A line keeps its start within the bound, cut before a character rather
// than inside one, and says that it was cut.
TEST_F(TextLog, ALongLineKeepsItsStart) {
  // The mark for a cut line is one character but three bytes in UTF-8. It counts towards the
  // bound, so a cut line has room for LOG_TEXT_MOST - 3 bytes of its own text.
  const std::string MORE = "\xE2\x80\xA6";
  const struct {
    size_t length;
    bool cut;
  } cases[] = {{1, false}, {LOG_TEXT_MOST - 1, false}, {LOG_TEXT_MOST, false}, {LOG_TEXT_MOST + 1, true},
               {4u << 20, true}};
  for (const auto& c : cases) {
    std::string text(c.length, 'a');
    // Every 97th byte becomes a letter from b to x, changing from one to the next. In a text of
    // nothing but a's, a piece kept from the wrong place would look the same as the right one.
    for (size_t i = 0; i < text.size(); i += 97) text[i] = (char)('b' + i % 23);
    add_log_line(text, 1, "say", nullptr);
    const std::string& kept = session().log.back().text;
    if (!c.cut) {
      // Compared inside EXPECT_TRUE so that a failure prints the length and not two long texts.
      EXPECT_TRUE(kept == text) << c.length;
      continue;
    }
    EXPECT_EQ(kept.size(), LOG_TEXT_MOST) << c.length;
    EXPECT_TRUE(kept == text.substr(0, LOG_TEXT_MOST - MORE.size()) + MORE) << c.length;
  }
  // Two-byte letters across the cut: only whole ones are kept.
  for (size_t lead : {0, 1}) {
    // The leading byte shifts all the two-byte letters by one. Whatever the parity of the bound,
    // one of the two texts therefore has a letter lying across the cut.
    std::string text(lead, 'x');
    while (text.size() < 2 * LOG_TEXT_MOST) text += "\xC3\xA9";
    add_log_line(text, 1, "say", nullptr);
    const std::string& kept = session().log.back().text;
    ASSERT_LE(kept.size(), LOG_TEXT_MOST);
    // Dropping half a letter costs one byte at most, so the kept line is either exactly at the
    // bound or one byte short of it.
    ASSERT_GE(kept.size(), LOG_TEXT_MOST - 1);
    EXPECT_EQ(kept.compare(kept.size() - MORE.size(), MORE.size(), MORE), 0);
    const std::string head = kept.substr(0, kept.size() - MORE.size());
    EXPECT_TRUE(head == text.substr(0, head.size()));
    // After the optional x the head may hold only pairs of bytes. An odd remainder means that the
    // first byte of a letter was kept without its second.
    EXPECT_EQ((head.size() - lead) % 2, 0u) << "a letter was split";
  }
}

// 450 lines of 4 MiB from the world keep 400 lines of a few KiB each; a
// kind and a speaker's name of 4 MiB are bounded too.
TEST_F(TextLog, FourHundredFiftyLinesOfFourMiBKeepLittle) {
  // Each message puts the huge text in a different place: the spoken text, the speaker's name, the
  // kind, and the three strings of a fight effect. They are parsed once and added again and again,
  // which keeps the 450 rounds affordable.
  const std::string big(4u << 20, 'w');
  const json::VALUE said = parsed_text(R"({"t":"text","kind":"say","text":"Mara: )" + big + R"("})");
  const json::VALUE named = parsed_text(R"({"t":"text","kind":"say","text":"W)" + big + R"(: hi"})");
  const json::VALUE kinded = parsed_text(R"({"t":"text","kind":")" + big + R"(","text":"odd"})");
  const json::VALUE fought =
      parsed_text(R"({"t":"text","kind":"battle","text":"Hit.","fx":{"k":"hit","d":")" + big + R"(","who":"W)" +
                  big + R"(","tgt":"T)" + big + R"("}})");
  for (int i = 0; i < 450; i++) add_text_message(i % 4 == 0 ? said : i % 4 == 1 ? named : i % 4 == 2 ? kinded : fought);
  ASSERT_EQ(session().log.size(), 400u);
  // Adds up capacities and not sizes, because a string shortened in place can go on holding its 4
  // MiB buffer while its size looks right.
  size_t kept = 0;
  for (const LOG_LINE& line : session().log) {
    kept += line.text.capacity() + line.kind.capacity() + line.speaker.who.name.capacity() +
            line.speaker.target.name.capacity();
    EXPECT_LE(line.text.size(), LOG_TEXT_MOST);
    EXPECT_LE(line.kind.size(), LOG_KIND_MOST);
    EXPECT_LE(line.speaker.who.name.size(), LOG_NAME_MOST);
    EXPECT_LE(line.speaker.target.name.size(), LOG_NAME_MOST);
  }
  // The 64 bytes a line are slack for capacities that are rounded up above the size. A single 4
  // MiB buffer left behind would have to fit into the whole sum to go unnoticed.
  EXPECT_LE(kept, 400 * (LOG_TEXT_MOST + LOG_KIND_MOST + 2 * LOG_NAME_MOST + 64)) << "bytes kept";
  // Each kept line starts as the world's did.
  for (size_t i = 0; i < 4; i++) {
    const LOG_LINE& line = session().log[i];  // the 51st to 54th lines
    // Of 450 lines the first 50 have dropped out, so log[0] was added with i = 50. Since 50 % 4 is
    // 2, the four lines checked are of cases 2, 3, 0 and 1, and each case is met once.
    switch ((50 + i) % 4) {
      case 0:
        EXPECT_EQ(line.text.rfind("Mara: www", 0), 0u);
        EXPECT_EQ(line.speaker.who.name, "Mara");
        break;
      case 1:
        // Cut as every name from the world is, with "…".
        EXPECT_EQ(line.speaker.who.name, "W" + big.substr(0, LOG_NAME_MOST - 4) + "\xE2\x80\xA6");
        EXPECT_EQ(line.speaker.who.letter, 'W');
        EXPECT_TRUE(line.text == "W" + big.substr(0, LOG_TEXT_MOST - 4) + "\xE2\x80\xA6");
        break;
      case 2:
        // A kind is cut without the mark, unlike texts and names.
        EXPECT_EQ(line.kind, big.substr(0, LOG_KIND_MOST));
        EXPECT_EQ(line.text, "odd");
        break;
      case 3:
        // The kind is joined from the message's kind and the effect's k and d, and the bound holds
        // for the joined string. The long d therefore loses its end while the two leading parts
        // stay whole.
        EXPECT_EQ(line.kind.rfind("battle|hit|www", 0), 0u);
        EXPECT_EQ(line.speaker.who.name, "W" + big.substr(0, LOG_NAME_MOST - 4) + "\xE2\x80\xA6");
        EXPECT_EQ(line.speaker.target.name, "T" + big.substr(0, LOG_NAME_MOST - 4) + "\xE2\x80\xA6");
        break;
    }
  }
}

// The stored kind of a fight line carries its effect: k "hit" with d "fire" gives
// "battle|hit|fire", and a missing d still leaves the last bar, as in "battle|act|". Without fx
// the kind stays plain "battle". Room titles and exits have colours of their own, and the other
// rows share one.
TEST_F(TextLog, TextMessagesKeepKindColourAndSpeaker) {
  const struct {
    const char* message;
    const char* kind;
    uint32_t colour;
    uint8_t letter;
  } cases[] = {
      {R"({"t":"text","kind":"room_title","text":"The Meadow"})", "room_title", 0xE6C675, 0},
      {R"({"t":"text","kind":"room_exits","text":"Exits: north."})", "room_exits", 0xA9AE9C, 0},
      {R"({"t":"text","kind":"say","text":"Mara says: hello"})", "say", 0xE9E5D8, 'M'},
      {R"({"t":"text","kind":"battle","text":"Tobin strikes the boar.",
           "fx":{"k":"hit","d":"fire","who":"Tobin","tgt":"Boar","tmob":true}})",
       "battle|hit|fire", 0xE9E5D8, 'T'},
      {R"({"t":"text","kind":"battle","text":"A round begins.","fx":{"k":"act"}})", "battle|act|", 0xE9E5D8, 0},
      {R"({"t":"text","kind":"battle","text":"A round begins."})", "battle", 0xE9E5D8, 0},
      {R"({"t":"text","text":"Plain"})", "", 0xE9E5D8, 0},
  };
  for (const auto& c : cases) {
    add_text_message(parsed_text(c.message));
    ASSERT_FALSE(session().log.empty());
    const LOG_LINE& line = session().log.back();
    EXPECT_EQ(line.kind, c.kind) << c.message;
    EXPECT_EQ(line.colour, c.colour) << c.message;
    EXPECT_EQ(line.speaker.who.letter, c.letter) << c.message;
  }
  // SetUp emptied the log, so index 3 is the fourth row, the strike on the boar. Its target is
  // found as a picture through the effect's tgt, apart from the speaker.
  const LOG_LINE& hit = session().log[3];
  EXPECT_GE(hit.speaker.target.picture, 0);
  EXPECT_FLOAT_EQ(hit.speaker.target.rect[0], left_of("creatures2/boar"));
  size_t before = session().log.size();
  // An empty text and a missing one are treated alike: neither adds a line.
  add_text_message(parsed_text(R"({"t":"text","kind":"say","text":""})"));
  add_text_message(parsed_text(R"({"t":"text","kind":"say"})"));
  EXPECT_EQ(session().log.size(), before);
}

TEST_F(TextLog, SpeakersAreFoundByTheRulesOfTheirKind) {
  // who: a creature picture's name, a person's letter, or none.
  struct CASE {
    // One line and what is expected of it. A row with a picture expects the letter 0, and a row
    // with a letter has no picture. The target columns are filled only for fight lines in which
    // somebody is hit.
    const char* kind;
    const char* text;
    const char* fx;
    bool found;
    const char* picture;
    char letter;
    bool arrival;
    const char* target_picture;
    char target_letter;
  };
  // Many rows differ from a neighbour in one detail that decides the result. "[Trade] Mara:" gives
  // M, but without the space after the tag nobody is found. In "You see, over there: a boar." the
  // word boar starts at byte 23, so it ends beyond the 24 bytes searched.
  const CASE cases[] = {
      // The earliest creature name wins, then the longest at one place.
      {"look", "A boar eyes the grey wolf.", "", true, "creatures2/boar", 0, false, nullptr, 0},
      {"say", "Grey Wolf: the hunt is on", "", true, "creatures2/wolf_face", 0, false, nullptr, 0},
      {"chat", "grey hound howls", "", true, "creatures2/hound", 0, false, nullptr, 0},
      // Arrival words on a move line near its start.
      {"move", "Grey Wolf arrives from the north.", "", true, "creatures2/wolf_face", 0, true, nullptr, 0},
      {"move", "The boar steps out of the bushes.", "", true, "creatures2/boar", 0, true, nullptr, 0},
      {"look", "Grey Wolf arrives from the north.", "", true, "creatures2/wolf_face", 0, false, nullptr, 0},
      {"move", "Far past the hills and the river, a boar comes.", "", true, "creatures2/boar", 0, false, nullptr,
       0},
      // A say line is searched over its first 24 bytes only.
      {"say", "You see, over there: a boar.", "", true, nullptr, 'W', false, nullptr, 0},
      // A creature without a picture is no speaker, and no person is looked for.
      {"move", "Pip arrives.", "", false, nullptr, 0, false, nullptr, 0},
      {"say", "Ox: moo", "", true, nullptr, 'O', false, nullptr, 0},
      // The first word of a talk line.
      {"chat", "[Trade] Mara: selling hides", "", true, nullptr, 'M', false, nullptr, 0},
      {"move", "Tobin arrives from the east.", "", true, nullptr, 'T', true, nullptr, 0},
      {"move", "Tobin enters the hut.", "", true, nullptr, 'T', true, nullptr, 0},
      {"move", "Tobin leaves west.", "", true, nullptr, 'T', false, nullptr, 0},
      {"emote", "Zoë waves.", "", true, nullptr, 'Z', false, nullptr, 0},
      {"say", "The: wind", "", false, nullptr, 0, false, nullptr, 0},
      {"say", "Someone whispers.", "", false, nullptr, 0, false, nullptr, 0},
      {"say", "mara: hi", "", false, nullptr, 0, false, nullptr, 0},
      {"say", "Mara", "", false, nullptr, 0, false, nullptr, 0},
      {"say", "Mara, hi", "", false, nullptr, 0, false, nullptr, 0},
      {"say", "[Trade]Mara: hi", "", false, nullptr, 0, false, nullptr, 0},
      // Looked at for creatures only, or not at all.
      {"system", "Tobin waves.", "", false, nullptr, 0, false, nullptr, 0},
      {"system", "The boar is asleep.", "", true, "creatures2/boar", 0, false, nullptr, 0},
      {"room", "The boar is asleep.", "", false, nullptr, 0, false, nullptr, 0},
      // Fight lines: who acts and, for hits, who is hit.
      {"battle", "The boar gores Wren.", R"({"k":"hit","d":"phys","who":"Boar","mob":true,"tgt":"Wren"})", true,
       "creatures2/boar", 0, false, nullptr, 'W'},
      {"battle", "Wren burns the queen.",
       R"({"k":"crit","d":"fire","who":"Wren","tgt":"Cave-Bat Queen","tmob":true})", true, nullptr, 'W', false,
       "creatures2/cave_bat_queen", 0},
      {"battle", "Wren misses.", R"({"k":"miss","who":"Wren","tgt":"Boar"})", true, nullptr, 'W', false, nullptr,
       0},
      {"battle", "The boar falls.", R"({"k":"down","who":"Boar","mob":true})", false, nullptr, 0, false, nullptr,
       0},
      {"battle", "Pip bites.", R"({"k":"hit","who":"Pip","mob":true})", false, nullptr, 0, false, nullptr, 0},
      {"battle", "Nobody.", R"({"k":"hit"})", false, nullptr, 0, false, nullptr, 0},
      {"battle", "No effect.", "", false, nullptr, 0, false, nullptr, 0},
  };
  for (const CASE& c : cases) {
    SPEAKER speaker;
    json::VALUE fx = *c.fx ? parsed_text(c.fx) : json::VALUE();
    EXPECT_EQ(find_speaker(c.text, c.kind, fx, speaker), c.found) << c.kind << ": " << c.text;
    // When nobody is found only the return value is checked, and the contents of the speaker are
    // left open.
    if (!c.found) continue;
    if (c.picture) {
      EXPECT_GE(speaker.who.picture, 0) << c.text;
      EXPECT_FLOAT_EQ(speaker.who.rect[0], left_of(c.picture)) << c.text;
      EXPECT_EQ(speaker.who.person, 0) << c.text;
      // A creature's face carries no name, since its picture stands for it.
      EXPECT_EQ(speaker.who.name, "") << c.text;
    } else {
      EXPECT_EQ(speaker.who.picture, -1) << c.text;
      EXPECT_EQ(speaker.who.person, 1) << c.text;
    }
    EXPECT_EQ(speaker.who.letter, (uint8_t)c.letter) << c.text;
    EXPECT_EQ(speaker.arrival, c.arrival) << c.text;
    // The miss row names the boar in tgt, yet expects no target: only hits and crits fill it.
    EXPECT_EQ(speaker.target.letter, (uint8_t)c.target_letter) << c.text;
    if (c.target_picture) {
      // "Cave-Bat Queen" isn't among the mobs of SetUp. Its picture is found from the name itself,
      // in small letters with the hyphen and the space as underscores.
      EXPECT_FLOAT_EQ(speaker.target.rect[0], left_of(c.target_picture)) << c.text;
    }
    // Whoever is hit is shown as a person.
    bool hit = c.target_picture || c.target_letter;
    EXPECT_EQ(speaker.target.person, hit ? 1 : 0) << c.text;
  }
}

// A running battle takes precedence over the mob list. The fighter is called Grey Wolf but has the
// id "boar#1", so its face is the boar's. Once the battle is reset, the same name leads to the
// wolf through the mobs. Letter case makes no difference in either search.
TEST_F(TextLog, AFightersCreatureKindNamesItsFace) {
  on_battle_message(parsed_text(R"({"t":"battle","you":{"id":"me"},"fighters":[
    {"id":"boar#1","name":"Grey Wolf","mob":true,"side":2,"alive":true,"at":[1,1]}]})"),
                    1);
  FACE face = face_of("grey wolf", true);
  EXPECT_FLOAT_EQ(face.rect[0], left_of("creatures2/boar"));
  battle() = BATTLE();
  face = face_of("GREY WOLF", true);
  EXPECT_FLOAT_EQ(face.rect[0], left_of("creatures2/wolf_face"));
  EXPECT_EQ(face_of("", true).picture, -1);
  EXPECT_EQ(face_of("", false).letter, 0);
  // The letter is made a capital here, although a say line that starts with a small "mara:" finds
  // no speaker at all.
  EXPECT_EQ(face_of("wren", false).letter, 'W');
}

}  // namespace
}  // namespace y3d
