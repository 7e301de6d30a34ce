// Every other text the world sends for one line (a role, a kind, a place, a
// zone, a phase, a title, a label, a word on a button), of a megabyte and
// less, in every message of the sheet family and the view: what the program
// keeps of it is what it keeps of a name, its first 64 bytes at most, cut at
// a character; one that fits, and a word the program compares ("you",
// "night"), is kept whole, and what wraps (a description, an item's info,
// an ability's text) is kept whole however long.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/text_start.h"
#include "fixture.h"
#include "session/sheet.h"
#include "session/world_store.h"

namespace y3d {
namespace {

// Repeats whole pieces while they fit, so the result may fall short of bytes but never passes it
// or splits a piece: 300 bytes of a two-byte letter are 150 letters. The piece must not be empty,
// or the loop would not end.
std::string line_of(const std::string& piece, size_t bytes) {
  std::string out;
  while (out.size() + piece.size() <= bytes) out += piece;
  return out;
}

// One text the program keeps: the message that brings it and the way to read it back.
struct LINE_FIELD {
  // Names the field in the trace when a check fails, since one loop serves the whole table.
  const char* what;
  const char* message;  // X stands for the long text, as a JSON string
  // A function rather than a value, because the text exists only after the message has been taken
  // in; it returns a copy.
  std::function<std::string()> kept;
};

// Puts the quoted text in place of each capital X, so a template must hold no other capital X; the
// x in "Axe" is lower case and stays.
std::string with_text(const char* message, const std::string& quoted) {
  std::string out = message;
  // The search goes on behind the text just put in, so an X inside that text is not replaced again
  // and the loop ends.
  for (size_t at = out.find('X'); at != std::string::npos; at = out.find('X', at + quoted.size()))
    out.replace(at, 1, quoted);
  return out;
}

// Crosses every field with every length. Each pair starts from empty stores, takes in one message
// and compares what was kept with world_name of the same text, so a field that skips the
// shortening fails under its own name.
TEST(WorldLines, EveryOneLineTextIsKeptAsANameIs) {
  // Each message holds little more than the field under test needs. X can also be an object's key,
  // as in a climb's way, or a bare list entry, as in a way out. The two zone rows carry vseq,
  // blockview and at because a view without them is refused.
  const LINE_FIELD fields[] = {
      {"the stats' title", R"({"t":"stats","title":X})", [] { return player_stats().title; }},
      {"a party member's role", R"({"t":"party_view","rows":[{"name":"Ash","role":X}]})",
       [] { return current_party().at(0).role; }},
      {"a party member's kind", R"({"t":"party_view","rows":[{"name":"Ash","kind":X}]})",
       [] { return current_party().at(0).kind; }},
      {"a companion's kind", R"({"t":"page","name":"hires","list":[{"name":"Brann","kind":X}]})",
       [] { return hires_page().companions.at(0).kind; }},
      {"a companion's job", R"({"t":"page","name":"hires","list":[{"name":"Brann","job":X}]})",
       [] { return hires_page().companions.at(0).job; }},
      {"a companion's stance", R"({"t":"page","name":"hires","list":[{"name":"Brann","stance":X}]})",
       [] { return hires_page().companions.at(0).stance; }},
      {"a companion's time left", R"({"t":"page","name":"hires","list":[{"name":"Brann","left":X}]})",
       [] { return hires_page().companions.at(0).left; }},
      {"the room's zone", R"({"t":"room","name":"Clearing","zone":X})", [] { return current_room().zone; }},
      {"the room's phase", R"({"t":"room","name":"Clearing","phase":X})", [] { return current_room().phase; }},
      {"a way out", R"({"t":"room","exits":[X]})", [] { return current_room().exits.at(0); }},
      {"a climb's way", R"({"t":"room","climbs":{X:"up"}})", [] { return current_room().climbs.at(0).way; }},
      {"a climb", R"({"t":"room","climbs":{"up":X}})", [] { return current_room().climbs.at(0).text; }},
      {"a thing's verb", R"({"t":"room","things":[{"name":"Log","verbs":[X]}]})",
       [] { return current_room().things.at(0).verbs.at(0); }},
      {"a near kind", R"({"t":"near","near":[{"name":"Tobin","kind":X}]})",
       [] { return current_room().near.at(0).kind; }},
      {"a near where", R"({"t":"near","near":[{"name":"Tobin","where":X}]})",
       [] { return current_room().near.at(0).where; }},
      {"a near quest", R"({"t":"near","near":[{"name":"Tobin","quest":X}]})",
       [] { return current_room().near.at(0).quest; }},
      {"a near verb", R"({"t":"room","near":[{"name":"Tobin","verbs":[X]}]})",
       [] { return current_room().near.at(0).verbs.at(0); }},
      {"the clock's phase", R"({"t":"clock","phase":X,"hour":3,"minute":7})", [] { return game_clock().phase; }},
      {"the sky's kind", R"({"t":"clock","sky":{"kind":X}})", [] { return game_clock().sky_kind; }},
      {"the sky's label", R"({"t":"clock","sky":{"label":X}})", [] { return game_clock().sky_label; }},
      {"an item's picture", R"({"t":"sheet","inventory":[{"name":"Axe","pic":X}]})",
       [] { return player_sheet().inventory.at(0).pic; }},
      {"an item's slot", R"({"t":"sheet","inventory":[{"name":"Axe","slot":X}]})",
       [] { return player_sheet().inventory.at(0).slot; }},
      {"an item's slot name", R"({"t":"sheet","inventory":[{"name":"Axe","slot_name":X}]})",
       [] { return player_sheet().inventory.at(0).slot_name; }},
      {"an item's category", R"({"t":"sheet","inventory":[{"name":"Axe","cat":X}]})",
       [] { return player_sheet().inventory.at(0).cat; }},
      {"an equipment slot", R"({"t":"sheet","equipment":[{"slot":X}]})",
       [] { return player_sheet().equipment.at(0).slot; }},
      {"an equipment label", R"({"t":"sheet","equipment":[{"label":X}]})",
       [] { return player_sheet().equipment.at(0).label; }},
      {"an attribute's key", R"({"t":"sheet","attrs":[{"key":X}]})", [] { return player_sheet().attrs.at(0).key; }},
      {"an ability's guild", R"({"t":"sheet","known":[{"guild":X}]})", [] { return player_sheet().known.at(0).guild; }},
      {"an ability's kind", R"({"t":"sheet","known":[{"kind":X}]})", [] { return player_sheet().known.at(0).kind; }},
      {"a recommendation's slot", R"({"t":"sheet","recommend":[{"slot_name":X}]})",
       [] { return player_sheet().recommend.at(0).slot_name; }},
      {"a recommended item", R"({"t":"sheet","recommend":[{"item":X}]})",
       [] { return player_sheet().recommend.at(0).item; }},
      {"a recommendation's current item", R"({"t":"sheet","recommend":[{"current":X}]})",
       [] { return player_sheet().recommend.at(0).current; }},
      {"a combat row's label", R"({"t":"sheet","derived":[[X,"12"]]})",
       [] { return player_sheet().derived.at(0).text[0]; }},
      {"a vital's value", R"({"t":"sheet","vitals":[["Health",X]]})",
       [] { return player_sheet().vitals.at(0).text[1]; }},
      {"the zone's title",
       R"({"t":"mini","vseq":1,"blockview":true,"at":[40,-20,3],"zone_id":"meadow","radius":0,"zone":X})",
       [] { return zone_title(); }},
      {"the zone's level",
       R"({"t":"mini","vseq":1,"blockview":true,"at":[40,-20,3],"zone_id":"meadow","radius":0,"level":X})",
       [] { return zone_level(); }},
  };
  // One letter of two bytes in UTF-8, used to see whether a cut splits it.
  const std::string e_acute = "\xC3\xA9";
  // The lengths lie on both sides of the limit: 5 bytes fit, 65 are one too many, and the last is
  // 5 bytes over a mebibyte. In the third the single "W" shifts the letters to odd offsets, so
  // byte 64 falls in the middle of one.
  const struct {
    const char* what;
    std::string text;
  } lengths[] = {
      {"a word that fits", "Guard"},
      {"65 bytes", line_of("W", 65)},
      {"two-byte letters across the cut", "W" + line_of(e_acute, 300)},
      {"1 MiB", "Role " + line_of("W", 1 << 20)},
  };
  for (const auto& length : lengths) {
    SCOPED_TRACE(length.what);
    // The texts hold no quote or backslash, so wrapping them in quotes is enough to make a JSON
    // string.
    const std::string quoted = "\"" + length.text + "\"";
    for (const LINE_FIELD& f : fields) {
      SCOPED_TRACE(f.what);
      // Without both resets a field the message failed to fill could still show the text of an
      // earlier row and pass.
      reset_sheet();
      reset_world_store();
      const json::VALUE message = parsed_text(with_text(f.message, quoted));
      // Views and sheet messages have separate entry points. The view's result is not checked
      // here, but a refused one leaves the zone's text empty and fails the comparison below.
      if (std::string(message.text("t", "")) == "mini")
        on_view_message(message);
      else
        ASSERT_NE(on_sheet_message(message), 0);
      std::string kept;
      // The readers use at(0), which throws on an empty list; that becomes a failure naming the
      // field instead of an exception that ends the whole test.
      ASSERT_NO_THROW(kept = f.kept());
      EXPECT_EQ(kept, world_name(length.text));
      // Checked apart from world_name, so a limit broken inside that function would also show.
      EXPECT_LE(kept.size(), WORLD_NAME_MOST);
    }
  }
  // The stores outlive the test, so the last row's megabyte text is cleared for whatever runs
  // next.
  reset_sheet();
  reset_world_store();
}

// Words the program compares are short, and kept whole; what wraps is
// kept whole however long.
TEST(WorldLines, ComparedWordsAndWrappedTextsAreKeptWhole) {
  // The piece has 20 bytes, so 52428 of them fit and the text is 1048560 bytes long, far over the
  // limit for a name.
  const std::string long_text = line_of("A long description. ", 1 << 20);
  const std::string q = "\"" + long_text + "\"";
  reset_sheet();
  // "you" has to arrive exactly as sent, because a shortened or altered word would no longer match
  // in a comparison.
  on_sheet_message(parsed_text(R"({"t":"party_view","rows":[{"name":"Wren","kind":"you","role":"leader"}]})"));
  EXPECT_EQ(current_party().at(0).kind, "you");
  on_sheet_message(parsed_text(R"({"t":"clock","phase":"night","hour":3,"minute":7})"));
  EXPECT_EQ(game_clock().phase, "night");
  // The room's name and its description come in one message, yet only the name falls under the
  // limit.
  on_sheet_message(parsed_text("{\"t\":\"room\",\"name\":\"Clearing\",\"desc\":" + q + "}"));
  EXPECT_EQ(current_room().desc, long_text);
  // One message carries the long text twice, in an item and in an ability, and each copy must come
  // through whole.
  on_sheet_message(parsed_text("{\"t\":\"sheet\",\"inventory\":[{\"name\":\"Axe\",\"info\":" + q +
                               "}],\"known\":[{\"name\":\"Bash\",\"text\":" + q + "}]}"));
  EXPECT_EQ(player_sheet().inventory.at(0).info, long_text);
  EXPECT_EQ(player_sheet().known.at(0).text, long_text);
  reset_sheet();
}

}  // namespace
}  // namespace y3d
