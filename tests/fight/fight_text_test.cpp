// Numbers into short texts and words found in fight lines.
#include "fight/fight_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace y3d {
namespace {

// Pieces between the bars are alternatives and an empty piece matches nothing, so "||" finds
// nothing. Only the text is lowered, and only its ASCII letters: "BURN" misses "Burn", while
// \xc3\x89 keeps its bytes and TOILE becomes toile.
TEST(FightText, MatchesAnyPiece) {
  struct {
    const char* text;
    const char* patterns;
    bool match;
  } cases[] = {
      {"Burning!", "poison|burn", true},  {"BURN", "Burn", false},        {"poison", "|poison||", true},
      {"venom", "|poison||", false},      {"anything", "", false},        {"anything", "||", false},
      {"The Wound FESTERS", "festers", true}, {"\xc3\x89TOILE", "\xc3\x89toile", true},
      {"held fast", "root|held fast", true}, {"held  fast", "root|held fast", false},
  };
  for (const auto& c : cases) EXPECT_EQ(text_matches_any(c.text, c.patterns), c.match) << c.text << " / " << c.patterns;
  EXPECT_FALSE(text_matches_any("x", nullptr));
  // The length 8 is needed: built from the literal alone, the string would end at the NUL and lose
  // "poison".
  EXPECT_TRUE(text_matches_any(std::string("a\0poison", 8), "poison")) << "the whole text, NUL bytes and all";
}

// Shortening starts at 10,000 with one decimal: 9999 stays whole, 12345 gives 12.3k. INT32_MIN has
// no positive int32_t counterpart to group or shorten.
TEST(FightText, Numbers) {
  struct {
    int32_t n;
    const char* grouped;
    const char* shortened;
  } cases[] = {
      {0, "0", "0"},
      {999, "999", "999"},
      {1000, "1,000", "1000"},
      {-1000, "-1,000", "-1000"},
      {-1234, "-1,234", "-1234"},
      {9999, "9,999", "9999"},
      {-9999, "-9,999", "-9999"},
      {10000, "10,000", "10.0k"},
      {12345, "12,345", "12.3k"},
      {-15000, "-15,000", "-15.0k"},
      {1234567, "1,234,567", "1234.6k"},
      {INT32_MAX, "2,147,483,647", "2147483.6k"},
      {INT32_MIN, "-2,147,483,648", "-2147483.6k"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(group_thousands(c.n), c.grouped) << c.n;
    EXPECT_EQ(short_number(c.n), c.shortened) << c.n;
  }
}

TEST(FightText, Ranges) {
  EXPECT_EQ(range_text(5, 5), "5");
  // The literal is split because a hex escape takes every hex digit after it: joined, \x93 would
  // swallow the 7.
  EXPECT_EQ(range_text(3, 7), "3\xe2\x80\x93" "7");
  EXPECT_EQ(range_text(7, 3), "7\xe2\x80\x93" "3");
  EXPECT_EQ(range_text(INT32_MIN, INT32_MAX), "-2147483648\xe2\x80\x93" "2147483647");
}

}  // namespace
}  // namespace y3d
