// What a parse takes from the heap, counted byte for byte by this program's
// own operator new, for texts of growing size: a text costs a bounded
// multiple of its bytes whatever its shape, and the world's long lists of
// numbers four times theirs.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <new>
#include <string>

#include "base/json.h"

namespace {

// Bytes held, and the most held since the mark; one thread parses here.
size_t held = 0, most = 0;

}  // namespace

[[gnu::noinline]] void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  held += malloc_usable_size(p);
  if (held > most) most = held;
  return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (p) held -= malloc_usable_size(p);
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
  if (p) held -= malloc_usable_size(p);
  std::free(p);
}

namespace {

using y3d::json::VALUE;

// A "say" text whose "pad" repeats item up to about the given size.
std::string padded(const std::string& item, size_t bytes) {
  std::string t = "{\"t\":\"text\",\"kind\":\"say\",\"text\":\"Hello.\",\"pad\":[" + item;
  t.reserve(bytes + item.size() + 4);
  while (t.size() + item.size() + 3 < bytes) t += "," + item;
  return t + "]}";
}

struct COST {
  bool parsed;
  size_t peak;  // bytes above what was held before the parse
};

// The parse's peak, its tree included, as the program keeps a message: the
// text itself is the caller's and not counted.
COST parse_cost(const std::string& text) {
  VALUE v;
  const size_t before = held;
  most = held;
  const bool parsed = y3d::json::parse(text.data(), text.size(), v);
  COST c{parsed, most - before};
  if (parsed) {
    EXPECT_STREQ(v.text("text", ""), "Hello.");
    EXPECT_EQ(v.get("pad").kind, 4u);
  }
  return c;
}

struct SHAPE {
  const char* what;
  std::string item;
  bool parses;     // whether a text of this shape is taken at every size
  double at_most;  // bytes of the parse for each byte of the text
  size_t largest;  // the largest size tried
};

TEST(JsonCost, WhatATextCostsGrowsWithItsBytesAndNoFaster) {
  constexpr size_t MiB = size_t(1) << 20;
  const SHAPE shapes[] = {
      // The world's own lists: numbers (the longest tried: the line takes
      // messages of 16 MiB), groups of four numbers, creatures, words.
      {"numbers", "0", true, 4.1, 16 * MiB},
      {"groups of four numbers", "[12,-3,0,1]", true, 8, 4 * MiB},
      {"creatures", "{\"name\":\"Wolf\",\"x\":3,\"y\":4,\"hp\":10}", true, 11, 4 * MiB},
      {"words", "\"grass\"", true, 8.5, 4 * MiB},
      // The costliest items for their bytes: kept to the bound, or refused.
      {"empty texts", "\"\"", true, 16.1, 4 * MiB},
      {"empty lists", "[]", true, 16.1, 4 * MiB},
      {"nested single numbers", "[[[[[[[[0]]]]]]]]", false, 16.1, 4 * MiB},
  };
  for (const SHAPE& s : shapes)
    for (size_t size = size_t(64) << 10; size <= s.largest; size *= 4) {
      const std::string text = padded(s.item, size);
      const COST c = parse_cost(text);
      const double per_byte = (double)c.peak / (double)text.size();
      EXPECT_EQ(c.parsed, s.parses) << s.what << " " << size;
      EXPECT_LE(c.peak, y3d::json::parse_cost_most(text.size())) << s.what << " " << size;
      EXPECT_LE(per_byte, s.at_most) << s.what << " " << size;
    }
}

// Reaching the items of a list of numbers lays them out as values then,
// and only that list; moved out of its tree unreached, it keeps them too.
TEST(JsonCost, AListOfNumbersIsLaidOutWhenItsItemsAreReached) {
  const std::string text = padded("7", size_t(1) << 20);
  VALUE v;
  ASSERT_TRUE(y3d::json::parse(text.data(), text.size(), v));
  ASSERT_EQ(v.names[3], "pad");
  const y3d::json::ITEMS& pad = v.items[3].items;
  ASSERT_NE(pad.numbers(), nullptr);
  const size_t n = pad.size();
  EXPECT_EQ(pad.numbers()[n - 1], 7.0);
  const size_t before = held;
  EXPECT_EQ(pad[n - 1].kind, 2u);
  EXPECT_EQ(pad[n - 1].number_value, 7.0);
  EXPECT_EQ(pad.numbers(), nullptr);
  EXPECT_GE(held - before, n * sizeof(VALUE));
  EXPECT_EQ(pad.size(), n);

  ASSERT_TRUE(y3d::json::parse(text.data(), text.size(), v));
  VALUE moved = std::move(v.items[3]);
  v = VALUE();
  ASSERT_EQ(moved.items.size(), n);
  EXPECT_EQ(moved.items[0].number_value, 7.0);
  EXPECT_EQ(moved.items[n - 1].number_value, 7.0);
}

}  // namespace
