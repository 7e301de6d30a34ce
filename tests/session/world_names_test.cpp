// Names the world sends, of a megabyte and less, in every message that
// carries one (a view's people in view and its own, a "folk", "mobs", the
// room and its near list, the party, the stats, the zone's givers and
// marks, a "say" line's speaker): what the program keeps of each is its
// first 64 bytes at most, cut at a character and ended in "…", as a
// fighter's name; a name that fits is kept whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "session/creatures.h"
#include "session/positions.h"
#include "session/session.h"
#include "session/sheet.h"
#include "session/text_log.h"
#include "session/world_store.h"

namespace y3d {
namespace {

std::string repeated(const std::string& piece, size_t bytes) {
  std::string out;
  while (out.size() + piece.size() <= bytes) out += piece;
  return out;
}

// A JSON string's text: the names here hold nothing to escape.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// What is kept of a name sent: all of it when it fits, else a start of it
// that ends at a character, then "…", within 64 bytes.
void kept_as_a_name(const std::string& kept, const std::string& sent, const char* where) {
  SCOPED_TRACE(where);
  const std::string more = "\xE2\x80\xA6";
  if (sent.size() <= 64) {
    EXPECT_EQ(kept, sent);
    return;
  }
  ASSERT_LE(kept.size(), 64u);
  ASSERT_GE(kept.size(), 64u - 3u);
  ASSERT_EQ(kept.substr(kept.size() - 3), more);
  const std::string start = kept.substr(0, kept.size() - 3);
  EXPECT_EQ(sent.compare(0, start.size(), start), 0);
  // Cut where a character begins.
  EXPECT_NE((unsigned char)sent[start.size()] & 0xC0, 0x80);
}

struct NAME_CASE {
  const char* what;
  std::string name;
};

TEST(WorldNames, EveryNameIsKeptWithinSixtyFourBytes) {
  const std::string joiner = "\xE2\x80\x8D", e_acute = "\xC3\xA9";
  const NAME_CASE cases[] = {
      {"a name that fits", "Wren"},
      {"64 bytes", repeated("N", 64)},
      {"65 bytes", repeated("N", 65)},
      {"64 KiB of letters", "N" + repeated("n", 64 << 10)},
      {"1 MiB of letters", "N" + repeated("n", 1 << 20)},
      {"joiners", "N" + repeated(joiner, 64 << 10)},
      {"1 MiB of joiners", "N" + repeated(joiner, 1 << 20)},
      {"two-byte letters across the cut", "N" + repeated(e_acute, 200)},
  };
  for (const NAME_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& n = c.name;
    const std::string q = quoted(n);
    reset_world_store();
    reset_sheet();
    clear_log();
    clear_positions();
    session().mobs.clear();

    ASSERT_EQ(on_view_message(parsed_text(
                  "{\"t\":\"mini\",\"vseq\":1,\"blockview\":true,\"at\":[40,-20,3],\"zone_id\":\"meadow\","
                  "\"radius\":0,\"me\":{\"name\":" + q + ",\"people\":\"human\"},"
                  "\"givers\":[{\"name\":" + q + ",\"quest\":\"q\",\"dx\":1,\"dy\":1}],"
                  "\"marks\":[{\"name\":" + q + ",\"dx\":2,\"dy\":2}],"
                  "\"others\":[{\"name\":" + q + ",\"people\":\"human\",\"dx\":1,\"dy\":0,\"dh\":0}]}")),
              1);
    ASSERT_EQ(other_persons().size(), 1u);
    kept_as_a_name(other_persons()[0].name, n, "a person in view");
    kept_as_a_name(other_persons()[0].look.name, n, "a person's look");
    kept_as_a_name(own_look().name, n, "one's own look");
    ASSERT_EQ(zone_givers().size(), 1u);
    kept_as_a_name(zone_givers()[0].name, n, "a quest giver");
    ASSERT_EQ(zone_marks().size(), 1u);
    kept_as_a_name(zone_marks()[0].name, n, "a mark");

    apply_folk(parsed_text("{\"t\":\"folk\",\"zone_id\":\"meadow\",\"at\":[40,-20,3],\"others\":[{\"name\":" + q +
                           ",\"people\":\"human\",\"dx\":2,\"dy\":0,\"dh\":0,\"fine\":[128,128,0]}]}"));
    ASSERT_EQ(other_persons().size(), 1u);
    kept_as_a_name(other_persons()[0].name, n, "a person of a folk");
    // The folk's position is found by the name kept.
    read_folk_positions(parsed_text("{\"t\":\"folk\",\"zone_id\":\"meadow\",\"at\":[40,-20,3],\"others\":[{\"name\":" +
                                        q + ",\"dx\":2,\"dy\":0,\"dh\":0,\"fine\":[128,128,0]}]}"));
    float x = 0, y = 0, h = 0;
    folk_position(other_persons()[0].name, x, y, h, nullptr);
    EXPECT_EQ(folk_entry_count(), 1u);

    on_mobs(parsed_text("{\"t\":\"mobs\",\"list\":[{\"id\":\"wolf\",\"x\":41,\"y\":-20,\"name\":" + q + "}]}"));
    ASSERT_EQ(session().mobs.size(), 1u);
    kept_as_a_name(session().mobs[0].name, n, "a creature");

    on_sheet_message(parsed_text("{\"t\":\"stats\",\"name\":" + q + ",\"classes\":[{\"name\":" + q + ",\"level\":2}]}"));
    kept_as_a_name(player_stats().name, n, "one's own stats");
    ASSERT_EQ(player_stats().classes.size(), 1u);
    kept_as_a_name(player_stats().classes[0].name, n, "a class");
    on_sheet_message(parsed_text("{\"t\":\"party_view\",\"rows\":[{\"name\":" + q + ",\"owner\":" + q + "}]}"));
    ASSERT_EQ(current_party().size(), 1u);
    kept_as_a_name(current_party()[0].name, n, "a party member");
    kept_as_a_name(current_party()[0].owner, n, "a party member's owner");
    on_sheet_message(parsed_text("{\"t\":\"room\",\"name\":" + q + ",\"people\":[" + q + "],\"near\":[{\"name\":" + q +
                                 "}],\"things\":[{\"name\":" + q + "}]}"));
    kept_as_a_name(current_room().name, n, "a room");
    ASSERT_EQ(current_room().people.size(), 1u);
    kept_as_a_name(current_room().people[0], n, "a person in the room");
    ASSERT_EQ(current_room().near.size(), 1u);
    kept_as_a_name(current_room().near[0].name, n, "a being near");
    ASSERT_EQ(current_room().things.size(), 1u);
    kept_as_a_name(current_room().things[0].name, n, "a thing");
    kept_as_a_name(current_room().things[0].base, n, "a thing's base");
    on_sheet_message(parsed_text("{\"t\":\"page\",\"name\":\"hires\",\"list\":[{\"name\":" + q + "}]}"));
    ASSERT_EQ(hires_page().companions.size(), 1u);
    kept_as_a_name(hires_page().companions[0].name, n, "a companion");
    on_sheet_message(parsed_text("{\"t\":\"sheet\",\"inventory\":[{\"name\":" + q + "}],\"attrs\":[{\"name\":" + q +
                                 "}],\"known\":[{\"name\":" + q + "}]}"));
    ASSERT_EQ(player_sheet().inventory.size(), 1u);
    kept_as_a_name(player_sheet().inventory[0].name, n, "a thing in the bag");
    kept_as_a_name(player_sheet().attrs[0].name, n, "an attribute");
    kept_as_a_name(player_sheet().known[0].name, n, "an ability");

    // No creature of that name: the line's first word names a person.
    session().mobs.clear();
    add_text_message(parsed_text("{\"t\":\"text\",\"kind\":\"say\",\"text\":" + quoted(n + ": Hello there.") + "}"));
    ASSERT_FALSE(session().log.empty());
    kept_as_a_name(session().log.back().speaker.who.name, n, "who says a line");
  }
  reset_world_store();
  reset_sheet();
  clear_log();
  clear_positions();
  session().mobs.clear();
}

}  // namespace
}  // namespace y3d
