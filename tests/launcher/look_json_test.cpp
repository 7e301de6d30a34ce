// The appearance object the doors send: exact text, escaping, numbers.
#include "base/json.h"
#include "launcher/look.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

using namespace y3d;

// Compares the whole text, so member order, the lack of spaces and the two decimals are all fixed
// here. The last member comes from the second argument, not from the look.
TEST(LookJson, DefaultLookIsTheFixedObject) {
  EXPECT_EQ(write_look_json(LOOK(), "humans"),
            "{\"outfit\":\"Knight\",\"gender\":\"neutral\",\"height\":0.50,\"muscle\":0.50,\"arms\":0.50,"
            "\"hands\":0.50,\"feet\":0.50,\"skin\":\"\",\"hair_style\":\"short\",\"hair\":\"\",\"highlights\":\"\","
            "\"highlight_style\":\"streaks\",\"eyes\":\"\",\"face\":\"oval\",\"facial_hair\":\"none\","
            "\"marks\":\"none\",\"features\":[],\"people\":\"humans\"}");
}

// Each case changes the default look and names a piece the text must hold.
TEST(LookJson, PiecesOfTheObject) {
  struct {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(LOOK&);
    const char* people;
    // Pieces carry their neighbouring commas and brackets where those matter, so a stray separator
    // fails too. The huge size gives just its leading digits, as 3e38f is not exactly 3 followed
    // by zeros. Infinity and NaN have no JSON number, so they must come out as 0.50.
    const char* piece;
  } cases[] = {
      {"features in chosen order", [](LOOK& l) { l.features = {"tail", "horns"}; }, "humans",
       ",\"features\":[\"tail\",\"horns\"],"},
      {"one feature", [](LOOK& l) { l.features = {"horns"}; }, "humans", ",\"features\":[\"horns\"],"},
      {"people with a tab and a quote", [](LOOK&) {}, "elf\t\"kin\"", ",\"people\":\"elf\\u0009\\\"kin\\\"\"}"},
      {"control, DEL and UTF-8 bytes", [](LOOK& l) { l.marks = "a\x01\x1f\x7f\xc3\xa9\\"; }, "humans",
       ",\"marks\":\"a\\u0001\\u001f\x7f\xc3\xa9\\\\\","},
      {"a size above one, as held", [](LOOK& l) { l.sizes[0] = 1.25f; }, "humans", "\"height\":1.25,"},
      {"a negative size, as held", [](LOOK& l) { l.sizes[4] = -0.5f; }, "humans", "\"feet\":-0.50,"},
      {"hundredths round as printf does", [](LOOK& l) { l.sizes[1] = 0.37f; }, "humans", "\"muscle\":0.37,"},
      {"zero and one", [](LOOK& l) { l.sizes[2] = 0, l.sizes[3] = 1; }, "humans", "\"arms\":0.00,\"hands\":1.00,"},
      {"a huge size is still a number", [](LOOK& l) { l.sizes[0] = 3e38f; }, "humans",
       "\"height\":3000000"},
      {"an endless size goes as the default", [](LOOK& l) { l.sizes[0] = INFINITY; }, "humans", "\"height\":0.50,"},
      {"no number at all goes as the default", [](LOOK& l) { l.sizes[3] = NAN; }, "humans", "\"hands\":0.50,"},
      {"empty texts as two quotes", [](LOOK& l) { l.outfit.clear(); }, "", "{\"outfit\":\"\","},
  };
  for (auto& c : cases) {
    LOOK l;
    c.change(l);
    std::string text = write_look_json(l, c.people);
    EXPECT_NE(text.find(c.piece), std::string::npos) << c.what << "\n" << text;
    // Finding the piece says nothing about the rest of the text, so the whole object must parse as
    // well.
    json::VALUE v;
    EXPECT_TRUE(json::parse(text.data(), text.size(), v)) << c.what << "\n" << text;
  }
}

// The object read back holds every member once, in the fixed order, with
// what the look held.
TEST(LookJson, ReadsBackMemberForMember) {
  LOOK l;
  l.outfit = "Ranger";
  l.gender = "feminine";
  // Five different values, so two sizes written under each other's names would fail.
  l.sizes[0] = 0.71f, l.sizes[1] = 0.02f, l.sizes[2] = 0.99f, l.sizes[3] = 0.5f, l.sizes[4] = 0.25f;
  l.skin = "#a06040", l.hair_style = "bun", l.hair = "#101010", l.highlights = "#d0a040";
  l.highlight_style = "tips", l.eyes = "#406080", l.face = "round", l.facial_hair = "long beard";
  l.marks = "war paint";
  l.features = {"horns", "tail", "scales", "fangs"};
  std::string text = write_look_json(l, "mossfolk");
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  ASSERT_EQ(v.kind, 5u);
  std::vector<std::string> order = {"outfit", "gender", "height", "muscle", "arms", "hands", "feet",
                                    "skin", "hair_style", "hair", "highlights", "highlight_style", "eyes",
                                    "face", "facial_hair", "marks", "features", "people"};
  // One comparison catches a missing, repeated or misplaced member.
  EXPECT_EQ(std::vector<std::string>(v.names.begin(), v.names.end()), order);
  const char* sizes[5] = {"height", "muscle", "arms", "hands", "feet"};
  // The text has two decimals, so a value may be off by half a hundredth, 0.005. The fallback of
  // -1 is far from the sizes used and makes an absent member fail.
  for (int i = 0; i < 5; i++) EXPECT_NEAR(v.number(sizes[i], -1), l.sizes[i], 0.005) << sizes[i];
  EXPECT_STREQ(v.text("highlights", ""), "#d0a040");
  EXPECT_STREQ(v.text("facial_hair", ""), "long beard");
  EXPECT_STREQ(v.text("people", ""), "mossfolk");
  // Stops the test here on a wrong count, before index 3 is read.
  ASSERT_EQ(v.get("features").items.size(), 4u);
  EXPECT_EQ(v.get("features").items[3].text_value, "fangs");
}

// Sizes go out exactly as "%.2f" prints them in the C locale, whatever the
// value, including the halves that rounding must settle.
TEST(LookJson, SizesMatchTwoDecimalPrintf) {
  // A fixed seed, so a failing value comes up again on the next run.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> any(-3, 3);
  // 0.125f and 0.375f are exact in binary and so true ties, while 0.005f is stored slightly under
  // its decimal and is no tie. Negative zero must keep its sign, as printf writes -0.00.
  std::vector<float> values = {0.005f, 0.015f, 0.125f, 0.375f, 0.995f, -0.005f, 1e-8f, 0.0f, -0.0f, 99.995f, 3e38f, -3.4e38f};
  for (int i = 0; i < 3000; i++) values.push_back(any(random));
  // Multiples of 0.005 land on or next to the midpoints: 25 / 200 is 0.125, halfway between 0.12
  // and 0.13.
  for (int i = 0; i < 200; i++) values.push_back(std::round(any(random) * 200) / 200);  // ties in decimal
  for (float f : values) {
    LOOK l;
    l.sizes[2] = f;
    std::string text = write_look_json(l, "p");
    // The longest case fits: -3.4e38f takes 43 characters with its sign and decimals, and the name
    // and commas add 9.
    char expected[64];
    std::snprintf(expected, sizeof expected, ",\"arms\":%.2f,", (double)f);
    // The commas at both ends make the match exact, so 1.25 is not found inside 1.253.
    EXPECT_NE(text.find(expected), std::string::npos) << f << " " << text;
  }
}

}  // namespace
