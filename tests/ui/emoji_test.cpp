/*
 * Pins down the emoji table and the lookups built on it: reading rows by index, matching UTF-8
 * bytes to a row, searching names, and finding a row's cell on the sprite sheet. Rows are
 * identified by index throughout, so the expected numbers hold only while the table keeps its
 * order. The sprite test hands in its own sheet lookup, which logs each request in a shared list;
 * the length of that list shows whether an answer came from the cache.
 */
#include "ui/emoji.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace y3d;

struct MATCH_CASE {
  const char* what;
  std::string text;
  const char* name;  // "" for no match
  // Counted in bytes and including a swallowed selector: hourglass is 3, or 3 + 3 = 6 with one
  // behind it.
  uint64_t length;
};

TEST(Emoji, TableHasItsRowsInPlace) {
  EXPECT_EQ(emoji_count(), 1129u);
  EXPECT_STREQ(emoji_name(0), "copyright_sign");
  EXPECT_STREQ(emoji_text(0), "\xC2\xA9\xEF\xB8\x8F");
  EXPECT_STREQ(emoji_name(341), "mouse");
  EXPECT_STREQ(emoji_text(341), "\xF0\x9F\x90\xAD");  // U+1F42D, the face
  EXPECT_STREQ(emoji_name(1126), "hourglass");
  EXPECT_STREQ(emoji_name(1128), "sand");
  EXPECT_STREQ(emoji_text(1128), "\xE2\x8F\xB3");
  // One past the last row gives an empty string rather than null, so callers may compare it
  // directly.
  EXPECT_STREQ(emoji_text(1129), "");
  EXPECT_STREQ(emoji_name(4000000000u), "");
  int selectors = 0;
  for (uint32_t i = 0; i < emoji_count(); i++)
    if (std::strstr(emoji_text(i), "\xEF\xB8\x8F")) selectors++;
  EXPECT_EQ(selectors, 114);
}

TEST(Emoji, MatchTakesTheLongestAndAStraySelector) {
  const MATCH_CASE cases[] = {
      {"copyright with its selector", "\xC2\xA9\xEF\xB8\x8F", "copyright_sign", 5},
      {"bare copyright is not a row", "\xC2\xA9", "", 0},
      {"hourglass then a stray selector", "\xE2\x8C\x9B\xEF\xB8\x8F", "hourglass", 6},
      {"hourglass alone", "\xE2\x8C\x9B", "hourglass", 3},
      {"hourglass before text", "\xE2\x8C\x9Bxyz", "hourglass", 3},
      {"selector cut short", "\xE2\x8C\x9B\xEF\xB8", "hourglass", 3},
      {"grinning face", "\xF0\x9F\x98\x80!", "grinning_face", 4},
      {"a row with its own selector takes no second one", "\xE2\x9D\xA4\xEF\xB8\x8F\xEF\xB8\x8F",
       "heavy_black_heart", 6},
      {"cut inside a four-byte character", "\xF0\x9F", "", 0},
      {"ascii", "abc", "", 0},
      {"latin letter", "\xC3\xA9", "", 0},
      {"lead byte E1", "\xE1\x80\x80", "", 0},
      {"lone continuation", "\x8F", "", 0},
      {"whole-body mouse is not in the table", "\xF0\x9F\x90\x81", "", 0},
  };
  for (const MATCH_CASE& c : cases) {
    // Starts at a value no case expects, so a miss has to write the 0 itself.
    uint64_t len = 99;
    int got = emoji_match(c.text.data(), c.text.size(), &len);
    EXPECT_STREQ(got >= 0 ? emoji_name((uint32_t)got) : "", c.name) << c.what;
    EXPECT_EQ(len, c.length) << c.what;
  }
  EXPECT_EQ(emoji_match("\xE2\x8C\x9B\xEF\xB8\x8F", 6, nullptr), 1126);
  uint64_t len = 7;
  EXPECT_EQ(emoji_match("\xE2\x8C\x9B", 0, &len), -1);
  EXPECT_EQ(len, 0u);
  // The given length bounds the match.
  EXPECT_EQ(emoji_match("\xE2\x8C\x9B\xEF\xB8\x8F", 5, &len), 1126);
  EXPECT_EQ(len, 3u);
}

TEST(Emoji, EveryRowMatchesItself) {
  for (uint32_t i = 0; i < emoji_count(); i++) {
    const char* t = emoji_text(i);
    uint64_t len = 0;
    // Asking for the row's own index also proves that no two rows share the same text.
    ASSERT_EQ(emoji_match(t, std::strlen(t), &len), (int)i) << emoji_name(i);
    ASSERT_EQ(len, std::strlen(t));
  }
}

TEST(Emoji, SearchByNameInTableOrder) {
  // Larger than the 1129 rows, so the first search cannot be cut short by lack of room.
  int32_t out[2000];
  int n = emoji_search("face", out, 2000);
  ASSERT_GT(n, 50);
  for (int i = 0; i < n; i++) {
    EXPECT_NE(std::strstr(emoji_name((uint32_t)out[i]), "face"), nullptr);
    if (i) {
      EXPECT_LT(out[i - 1], out[i]);
    }
  }
  EXPECT_EQ(out[0], 48);  // white_frowning_face
  n = emoji_search("", out, 10);
  ASSERT_EQ(n, 10);
  for (int i = 0; i < 10; i++) EXPECT_EQ(out[i], i);
  // The result counts the indices written, so it stops at the room given.
  EXPECT_EQ(emoji_search(nullptr, out, 3), 3);
  EXPECT_EQ(emoji_search("FACE", out, 10), 0);  // case-sensitive
  EXPECT_EQ(emoji_search("zzz_none", out, 10), 0);
  EXPECT_EQ(emoji_search("x", out, 0), 0);
  n = emoji_search("sword", out, 10);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(emoji_name((uint32_t)out[0]), "crossed_swords");
  EXPECT_EQ(out[1], 1113);
}

// A sheet that has every cell, recording what it was asked.
std::vector<std::vector<int>> asked;
bool fake_sheet(int x, int y, int w, int h, int32_t* picture, float rect[4]) {
  asked.push_back({x, y, w, h});
  *picture = 7;
  rect[0] = x / 1280.0f, rect[1] = y / 928.0f;
  rect[2] = (x + w) / 1280.0f, rect[3] = (y + h) / 928.0f;
  return true;
}
// Logs an empty entry, so refused requests are counted too.
bool no_sheet(int, int, int, int, int32_t*, float*) {
  asked.push_back({});
  return false;
}

TEST(Emoji, SpriteAsksForTheIndexCellAndCachesIt) {
  asked.clear();
  use_emoji_sheet_lookup(fake_sheet);
  int32_t picture = -5;
  float rect[4] = {};
  ASSERT_TRUE(emoji_sprite(40, &picture, rect));
  EXPECT_EQ(picture, 7);
  ASSERT_EQ(asked.size(), 1u);
  // The sheet is 1280 / 32 = 40 cells wide, so row 40 wraps to column 0 of the second line.
  EXPECT_EQ(asked[0], (std::vector<int>{0, 32, 32, 32}));
  EXPECT_FLOAT_EQ(rect[1], 32 / 928.0f);
  ASSERT_TRUE(emoji_sprite(1128, &picture, rect));
  EXPECT_EQ(asked[1], (std::vector<int>{8 * 32, 28 * 32, 32, 32}));
  ASSERT_TRUE(emoji_sprite(40, &picture, rect));
  EXPECT_EQ(asked.size(), 2u);  // cached
  // The earlier calls left 7 here; a different value shows that the failing call writes nothing.
  picture = 3;
  EXPECT_FALSE(emoji_sprite(1129, &picture, rect));
  EXPECT_EQ(picture, 3);  // left alone

  // A missing sheet is asked again at every call.
  asked.clear();
  use_emoji_sheet_lookup(no_sheet);
  // Row 5 has not been found before, so no cached cell can answer in place of the lookup.
  EXPECT_FALSE(emoji_sprite(5, &picture, rect));
  EXPECT_FALSE(emoji_sprite(5, &picture, rect));
  EXPECT_EQ(asked.size(), 2u);
  // Row 40 left 32 / 1280 = 0.025 here, so this 1 was written by a failing call.
  EXPECT_EQ(rect[2], 1.0f);
  use_emoji_sheet_lookup(nullptr);
  EXPECT_FALSE(emoji_sprite(5, &picture, rect));  // no sheet handed in
}

}  // namespace
