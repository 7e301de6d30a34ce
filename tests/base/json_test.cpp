#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using y3d::json::VALUE;

namespace {

bool parse(const std::string& text, VALUE& v) { return y3d::json::parse(text.data(), text.size(), v); }

bool parses(const std::string& text) {
  VALUE v;
  return parse(text, v);
}

std::string nested(int depth, const std::string& inner) {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(Json, AcceptsAndRefusesTheWholeText) {
  struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"[1, 2] \t\r\n", true}, {"[1, 2] x", false}, {"", false},      {" \n\t", false},  {"{}", true},
      {"[]", true},            {"{\"a\":1,}", false}, {"[1,]", false},  {"[1 2]", false},  {"{\"a\" 1}", false},
      {"{a:1}", false},        {"\"abc", false},      {"truex", false}, {"[truex]", false}, {"tru", false},
      {"nul", false},          {"[null]", true},      {"[", false},     {"{\"a\":", false}, {"\"\\u12\"", false},
      {"\"\\u12G4\"", false},  {"\"\\", false},       {"-", false},     {"0x10", false},   {"1e", false},
      {"1.2.3", false},        {"[1-2]", false},
  };
  for (auto& c : cases) {
    VALUE v;
    EXPECT_EQ(parse(c.text, v), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(v.kind, 0u) << c.text;
      EXPECT_TRUE(v.items.empty() && v.names.empty() && v.text_value.empty()) << c.text;
    }
  }
  VALUE v;
  EXPECT_FALSE(y3d::json::parse(nullptr, 0, v));
}

TEST(Json, LenientNumbersReadAsStrtodReadsThem) {
  struct {
    const char* text;
    double value;
  } cases[] = {
      {"+5", 5},      {".5", 0.5},      {"1.", 1},        {"01", 1},      {"-0.25", -0.25},
      {"1e3", 1000},  {"2.5E-1", 0.25}, {"123456789012345678", 123456789012345678.0},
      {"0.1", 0.1},   {"3.14159", 3.14159}, {"-17", -17}, {"9007199254740993", 9007199254740993.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (auto& c : cases) {
    VALUE v;
    ASSERT_TRUE(parse(c.text, v)) << c.text;
    EXPECT_EQ(v.kind, 2u);
    EXPECT_EQ(v.number_value, c.value) << c.text;  // bit-exact, as strtod gives
  }
}

TEST(Json, NumberLengthLimit) {
  EXPECT_TRUE(parses(std::string(63, '1')));
  EXPECT_FALSE(parses(std::string(64, '1')));
  EXPECT_FALSE(parses("[" + std::string(64, '2') + "]"));
}

TEST(Json, NestingLimit) {
  EXPECT_TRUE(parses(nested(65, "")));
  EXPECT_FALSE(parses(nested(66, "")));
  EXPECT_FALSE(parses(nested(65, "1")));
  EXPECT_TRUE(parses(nested(64, "1")));
  std::string objects;
  for (int i = 0; i < 64; i++) objects += "{\"a\":";
  EXPECT_TRUE(parses(objects + "{}" + std::string(64, '}')));
  EXPECT_FALSE(parses(objects + "{\"b\":{}}" + std::string(64, '}')));
  // Far beyond the limit: refused without exhausting the stack.
  EXPECT_FALSE(parses(std::string(100000, '[')));
}

TEST(Json, StringEscapes) {
  struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"\"\\u00e9\"", "\xC3\xA9"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
      {"\"\\uD83D\"", "\xED\xA0\xBD"},
      {"\"\\uD83Dx\"", "\xED\xA0\xBDx"},
      {"\"\\q\\/\\\\\\\"\"", "q/\\\""},
      {"\"a\\b\\f\\n\\r\\tz\"", "a\b\f\n\r\tz"},
      {"\"\\u0041\\u07ff\\uffff\"", "A\xDF\xBF\xEF\xBF\xBF"},
      {"\"line\nfeed\"", "line\nfeed"},
      {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
  };
  for (auto& c : cases) {
    VALUE v;
    ASSERT_TRUE(parse(c.text, v)) << c.text;
    EXPECT_EQ(v.kind, 3u);
    EXPECT_EQ(v.text_value, c.bytes) << c.text;
  }
  VALUE v;
  ASSERT_TRUE(parse(std::string("\"a\0b\"", 5), v));
  EXPECT_EQ(v.text_value, std::string("a\0b", 3));
}

TEST(Json, ObjectsKeepDuplicatesInOrderAndReadersFallBack) {
  VALUE v;
  ASSERT_TRUE(parse(R"({"t":"move","n":1,"n":2,"s":"5","b":true,"z":0,"nan":null,"l":[1,2]})", v));
  ASSERT_EQ(v.kind, 5u);
  ASSERT_EQ(v.names.size(), 8u);
  EXPECT_EQ(v.names[1], "n");
  EXPECT_EQ(v.names[2], "n");
  EXPECT_EQ(v.number("n", -1), 1);
  EXPECT_EQ(v.number("s", -1), -1);  // a numeric string is not a number
  EXPECT_EQ(v.number("b", -1), -1);
  EXPECT_EQ(v.number("missing", 7), 7);
  EXPECT_STREQ(v.text("t", "x"), "move");
  EXPECT_STREQ(v.text("n", "x"), "x");
  const char* fallback = "fb";
  EXPECT_EQ(v.text("missing", fallback), fallback);
  EXPECT_TRUE(v.get("b").truthy());
  EXPECT_FALSE(v.get("z").truthy());
  EXPECT_FALSE(v.get("nan").truthy());
  EXPECT_TRUE(v.get("l").truthy());
  EXPECT_EQ(v.get("l").items.size(), 2u);
  // Missing members, and members of non-objects, answer the one shared null.
  EXPECT_EQ(&v.get("missing"), &y3d::json::null_value());
  EXPECT_EQ(&v.get("l").get("x"), &y3d::json::null_value());
  EXPECT_EQ(&v.get("missing").get("deeper"), &y3d::json::null_value());
  EXPECT_EQ(&v.get(nullptr), &y3d::json::null_value());
}

TEST(Json, Truthiness) {
  struct {
    const char* text;
    bool truthy;
  } cases[] = {{"true", true}, {"false", false}, {"0", false}, {"-0", false}, {"2", true}, {"\"\"", false},
               {"\"a\"", true}, {"[]", true},    {"{}", true},  {"null", false}};
  for (auto& c : cases) {
    VALUE v;
    ASSERT_TRUE(parse(c.text, v)) << c.text;
    EXPECT_EQ(v.truthy(), c.truthy) << c.text;
  }
  VALUE nan;
  nan.kind = 2;
  nan.number_value = std::nan("");
  EXPECT_TRUE(nan.truthy());
}

TEST(Json, AFailedParseLeavesAFreshNull) {
  VALUE v;
  ASSERT_TRUE(parse(R"({"a":[1,2,3]})", v));
  EXPECT_FALSE(parse(R"({"a":[1,2,3]} x)", v));
  EXPECT_EQ(v.kind, 0u);
  EXPECT_TRUE(v.items.empty());
  EXPECT_TRUE(v.names.empty());
}

TEST(Json, MovingTakesEverythingAndLeavesTheSourceEmpty) {
  VALUE a;
  ASSERT_TRUE(parse(R"({"x":"y"})", a));
  VALUE b = std::move(a);
  EXPECT_EQ(b.kind, 5u);
  EXPECT_STREQ(b.text("x", ""), "y");
  EXPECT_EQ(a.kind, 0u);
  EXPECT_TRUE(a.items.empty() && a.names.empty());
}

}  // namespace

namespace {

// Containers gather their members in reused slots; a parse that fails
// halfway must leave nothing behind for the next one.
TEST(Json, AFailedParseLeavesNothingForTheNext) {
  VALUE v;
  EXPECT_FALSE(parse(R"([["abc",{"k":[1,2,3]}],"tail")", v));
  EXPECT_FALSE(parse(R"([{"a":"left","b":[5,6)", v));
  ASSERT_TRUE(parse(R"([["x",{"k":[9]}],"y"])", v));
  ASSERT_EQ(v.items.size(), 2u);
  EXPECT_EQ(v.items[0].items[0].text_value, "x");
  const VALUE& k = v.items[0].items[1].get("k");
  ASSERT_EQ(k.items.size(), 1u);
  EXPECT_EQ(k.items[0].number_value, 9);
  EXPECT_EQ(v.items[1].text_value, "y");
  ASSERT_TRUE(parse(R"([{"a":"z"}])", v));
  EXPECT_STREQ(v.items[0].text("a", ""), "z");
  EXPECT_EQ(v.items[0].names.size(), 1u);
}

}  // namespace

namespace {

// What strtod makes of the run of number bytes at the start of text (at
// most 63): whether it reads all of text, and the value.
bool strtod_reads(const std::string& text, double& value) {
  std::string run = text.substr(0, 63);
  size_t n = run.find_first_not_of("+-0123456789.eE");
  if (n != std::string::npos) run.resize(n);
  char* stop = nullptr;
  value = std::strtod(run.c_str(), &stop);
  return !run.empty() && (size_t)(stop - run.c_str()) == text.size();
}

void expect_as_strtod(const std::string& text) {
  double expected = 0;
  bool whole = strtod_reads(text, expected);
  VALUE v;
  ASSERT_EQ(parse(text, v), whole) << text;
  if (!whole) return;
  ASSERT_EQ(v.kind, 2u) << text;
  uint64_t a, b;
  std::memcpy(&a, &v.number_value, 8);
  std::memcpy(&b, &expected, 8);
  EXPECT_EQ(a, b) << text << " gave " << v.number_value << ", strtod " << expected;
}

// Numbers take a quicker road than strtod; these are where such roads go
// wrong: halfway cases, the ends of the range, long mantissas, signs.
TEST(Json, NumbersAreBitForBitWhatStrtodReads) {
  const char* cases[] = {
      "0", "-0", "-0.0", "+0", "7", "-7", "+.5e1", "5.", ".5", "-.5", "00012", "0.1", "0.30000000000000004",
      "9007199254740992", "9007199254740993", "9007199254740995", "-9007199254740993", "9223372036854775807",
      "9223372036854775808", "18446744073709551615", "18446744073709551616", "1234567890123456789",
      "12345678901234567890", "99999999999999999999", "123456789012345678901234567890e-10",
      "1.00000000000000011102230246251565404236316680908203125",
      "1.00000000000000011102230246251565404236316680908203126", "2.2250738585072011e-308",
      "2.2250738585072012e-308", "2.2250738585072014e-308", "4.9406564584124654e-324", "2.4703282292062327e-324",
      "2.4703282292062328e-324", "1e-400", "-1e-400", "1.7976931348623157e308", "1.7976931348623158e308",
      "1.7976931348623159e308", "1e309", "-1e309", "1e99999999999999999999", "1e-99999999999999999999",
      "7.038531e-26", "8.98846567431158e307", "1E+2", "1e-0", "3.14159265358979323846264338327950288419716939937510",
      "0.000000000000000000000000000000000000000000000000000000000001", "1e", "1.5e+", "1e5.5", "1.2.3", "-", "+",
      "-+1", "+-1", "++1", "--1", ".", "-.", "e5", ".e5", "5e", "5-3", "0x10", "1e+-5",
  };
  for (const char* c : cases) expect_as_strtod(c);
  // 63 digits are read, with whatever they round to; the 64th is left over.
  expect_as_strtod("0." + std::string(61, '7'));
  expect_as_strtod("1" + std::string(62, '0'));
}

TEST(Json, RandomNumbersAreBitForBitWhatStrtodReads) {
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&](uint64_t n) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return seed % n;
  };
  for (int i = 0; i < 20000; i++) {
    std::string t;
    if (next(4) == 0) t += "-+"[next(2)];
    size_t digits = 1 + next(next(3) == 0 ? 40 : 18);
    size_t point = next(digits + 2);
    for (size_t d = 0; d < digits; d++) {
      if (d == point) t += '.';
      t += (char)('0' + next(10));
    }
    if (next(3) == 0) t += "eE"[next(2)] + std::string(next(2) ? "-" : "") + std::to_string(next(700));
    expect_as_strtod(t);
  }
}

// A parsed tree lives in one arena; these are the ways a caller can take
// or change part of it, each checked after the tree is gone (the sanitizers
// see any read of freed memory and any leak).
TEST(Json, PartsOfAParsedTreeOutliveItAndTakeChanges) {
  const std::string text =
      R"({"a":{"b":["x","a text longer than any small string buffer"]},"l":[[1,2],[3]],"n":"name"})";
  {
    VALUE v;
    ASSERT_TRUE(parse(text, v));
    VALUE a = std::move(v.items[0]);  // as a reader keeping one member
    EXPECT_EQ(v.items[0].kind, 0u);
    v = VALUE();
    ASSERT_EQ(a.get("b").items.size(), 2u);
    EXPECT_EQ(a.get("b").items[1].text_value, "a text longer than any small string buffer");
  }
  {
    VALUE v;
    ASSERT_TRUE(parse(text, v));
    // Grown, renamed and rewritten in place, as a frame reader appends.
    v.names.emplace_back("extra");
    v.items.push_back(VALUE());
    v.names[2] = "renamed";
    v.items[2].text_value += " and more";
    VALUE& l = v.items[1];
    l.items[0].items.push_back(std::move(l.items[1]));
    l.items.emplace_back().text_value = "appended";
    VALUE grown = std::move(l);  // items that are partly parsed, partly new
    VALUE whole = std::move(v);
    v = VALUE();
    ASSERT_EQ(grown.items.size(), 3u);
    ASSERT_EQ(grown.items[0].items.size(), 3u);
    EXPECT_EQ(grown.items[0].items[2].items[0].number_value, 3);
    EXPECT_EQ(grown.items[2].text_value, "appended");
    EXPECT_EQ(whole.names.size(), 4u);
    EXPECT_EQ(whole.names[3], "extra");
    EXPECT_STREQ(whole.text("renamed", ""), "name and more");
    whole = std::move(whole.items[0]);  // a member over its own tree
    EXPECT_EQ(whole.get("b").items[0].text_value, "x");
  }
}

}  // namespace

namespace {

// Whether two trees hold the same, lists of numbers kept as numbers alike.
bool same_tree(const VALUE& a, const VALUE& b) {
  if (a.kind != b.kind || a.boolean != b.boolean || a.text_value != b.text_value) return false;
  if (std::memcmp(&a.number_value, &b.number_value, sizeof(double)) != 0) return false;
  if (a.items.size() != b.items.size() || a.names.size() != b.names.size()) return false;
  for (size_t i = 0; i < a.names.size(); i++)
    if (a.names[i] != b.names[i]) return false;
  // Read as numbers, so that neither list is laid out as values here.
  const double *na = a.items.numbers(), *nb = b.items.numbers();
  if ((na != nullptr) != (nb != nullptr)) return false;
  if (na) return std::memcmp(na, nb, a.items.size() * sizeof(double)) == 0;
  for (size_t i = 0; i < a.items.size(); i++)
    if (!same_tree(a.items[i], b.items[i])) return false;
  return true;
}

// Items of every kind: lists of numbers that stay so or turn at some item,
// lenient numbers, escapes, empty and nested containers, duplicate names.
const char* const varied_items[] = {
    R"({"t":"move","l":[[1041,1,0,0,3],[1042,-1,1,0,2]],"n":null,"b":true,"f":false})",
    R"([1,2,"x",3])",
    R"([-1,{"a":[]},.5])",
    R"([+5,.5,1.,01,1e3,-0,2.5E-1, 7 ])",
    R"([[],{},"",0,true,false,null])",
    R"({"a":1,"a":[2,"b"],"":{"x":{"y":[3,[4,[5]]]}}})",
    R"("\u00e9\ud83d\ude00\q caf\u00e9 \"quoted\" and a text longer than sixteen bytes")",
    R"([0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"tail"])",
    R"([[0,0],[0,"a"],[[0]],[{"k":[1,2,3]}], [ 4 , 5 ] ])",
    R"({"rows":["gggwdsr.","wwdd"],"blocks":[1,-2,3,0,5,6,-7,8],"props":[{"k":"tree_oak","dx":-3,"up":0.5}]})",
};

std::string repeated(const std::string& item, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; i++) s += (i ? "," : "") + item;
  return s;
}

// Most texts are read in one pass into a block of a few times their bytes;
// one whose tree does not fit is measured and read again. Empty lists
// before some items fill more of that block the more there are, so over
// these counts the one pass runs out before, inside and after the items,
// at every kind of place: numbers laid out in place, numbers turning into
// values, members waiting, texts and lists placed, and a text seen early
// to be denser than its block. Each must read as the items alone.
TEST(Json, ATextReadsTheSameWhereverItsOnePassRunsOut) {
  std::string varied;
  for (const char* item : varied_items) varied += std::string(varied.empty() ? "" : ",") + item;
  const std::string items[] = {
      "[" + repeated("0", 6000) + "]",
      "[" + repeated("0", 2000) + ",\"ab\"," + repeated("0", 1500) + "]",
      repeated("[" + varied + "]", 20),
  };
  for (const std::string& item : items) {
    VALUE alone;
    ASSERT_TRUE(parse("[" + item + "]", alone));
    for (size_t empties = 0; empties <= 6000; empties += 50) {
      VALUE v;
      ASSERT_TRUE(parse("[" + repeated("[]", empties) + (empties ? "," : "") + item + "]", v)) << empties;
      ASSERT_EQ(v.items.size(), empties + alone.items.size()) << empties;
      for (size_t i = 0; i < empties; i++) ASSERT_TRUE(v.items[i].kind == 4 && v.items[i].items.empty());
      for (size_t i = 0; i < alone.items.size(); i++)
        EXPECT_TRUE(same_tree(v.items[empties + i], alone.items[i])) << empties << " item " << i;
    }
  }
}

// The same refusals either way: a text is refused alone, and after more
// empty lists than its one pass's block holds, which it is measured for.
TEST(Json, ATextIsRefusedAloneAndMeasured) {
  const char* refused[] = {
      "[1,]",     "[1 2]",        "[1,\"a\",]", "{\"a\":1,}", "[1,2",  "[\"a\",1", "[-]",      "[0,+]",
      "[0,0x1]",  "[1,2,\"x\" 3]", "{\"a\" 1}",  "[.]",       "[0,[", "[0,{]",    "[0,\"a]", "[\"\\u12\"]",
      "[1,2]]",   "[1,2}",        "{\"a\":[1}", "[0,truex]",
  };
  const std::string empties = repeated("[]", 6000) + ",";
  for (const char* text : refused) {
    EXPECT_FALSE(parses(text)) << text;
    EXPECT_FALSE(parses("[" + empties + text + "]")) << text;
  }
}

}  // namespace
