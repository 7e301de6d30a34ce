// The accessible tree as pure functions of a list: values read from
// descriptions, texts in characters, paths, the tree's shape, roles,
// states, interfaces, extents, and the events between two lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "a11y/a11y_events.h"
#include "a11y/a11y_tree.h"

using namespace y3d;

namespace {

// Builds one item with fixed geometry, so tests about roles, names or events need not set it and
// the extents test can rely on 10, 20, 30, 40. The parent is an index into the list, not an id,
// and -1 puts the item straight under the window. The state bits the tests pass are read back as 8
// disabled, 0x10 chosen, 0x20 secret, 0x40 live and 0x80 a choice of options. The text member
// stays empty here; tests that need it assign it afterwards.
BRIDGE_ITEM make(uint32_t id, int32_t role, const char* name, const char* description = "", int32_t parent = -1,
                 bool focusable = false, uint32_t state = 0) {
  BRIDGE_ITEM item;
  item.id = id;
  item.role = role;
  item.name = name;
  item.description = description;
  item.parent = parent;
  item.focusable = focusable;
  item.state = state;
  item.x = 10, item.y = 20, item.w = 30, item.h = 40;
  return item;
}

// Takes the items by value, so a caller can hand over list.items of another list and keep that
// list whole. Passing false for indexed leaves out the id table, which lets a test compare lookups
// through the table with the plain search over the same items.
BRIDGE_LIST list_of(std::vector<BRIDGE_ITEM> items, bool indexed = true) {
  BRIDGE_LIST list;
  list.items = std::move(items);
  link_bridge_list(list);
  if (indexed) index_bridge_list(list);
  return list;
}

// A state set is two 32-bit words: the quotient picks the word and the remainder the bit. State 12
// is bit 12 of words[0], while state 41 is bit 9 of words[1].
bool has_state(const uint32_t words[2], int bit) { return (words[bit / 32] >> (bit % 32)) & 1; }

}  // namespace

// The rules the table pins down: a percent sign gives the range 0 to 100 and wins over a later
// "of"; "of" or a slash gives the maximum; a lone number becomes its own maximum unless it is
// below 1, so "Level 7" reads 7 in 0 to 7 and "0.5" reads 0.5 in 0 to 1. A maximum below the
// current value is raised to it, as "2 of 0" shows, and a text without a number reads 0 in 0 to 1.
TEST(A11yValue, ReadsTheShownNumberAndItsRange) {
  struct CASE {
    const char* description;
    double current, minimum, maximum;
  } cases[] = {
      {"40%", 40, 0, 100},       {"3 of 5", 3, 0, 5},        {"3/5", 3, 0, 5},
      {"Level 7", 7, 0, 7},      {"0.5", 0.5, 0, 1},         {"", 0, 0, 1},
      {"64/102", 64, 0, 102},    {"-3 of 4", -3, 0, 4},      {"2 of 0", 2, 0, 2},
      {"Volume 75% of 80", 75, 0, 100},                      {"On", 0, 0, 1},
      {"1.5 of  9", 1.5, 0, 9},  {"12 of x", 12, 0, 12},     {"0x1A", 0, 0, 1},
      // Too many digits for a double: read as nothing rather than garbage.
      {"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000 of 4",
       0, 0, 4},
  };
  // The overlong number loses only its current value: the "of 4" behind it is still read, so its
  // row expects 0 in 0 to 4. "0x1A" is not taken as hexadecimal; reading stops after the 0.
  for (const CASE& c : cases) {
    const A11Y_VALUE v = a11y_value_of(c.description);
    EXPECT_DOUBLE_EQ(v.current, c.current) << c.description;
    EXPECT_DOUBLE_EQ(v.minimum, c.minimum) << c.description;
    EXPECT_DOUBLE_EQ(v.maximum, c.maximum) << c.description;
  }
}

TEST(A11yValue, ASliderThatGaveItsRangeAnswersItAndOneThatDidNotItsDescription) {
  // Sets the numeric fields beside a description. The flag decides which of the two a11y_value
  // answers from: with it, "105%" comes back as 105 in 80 to 140, where the description alone
  // would put the maximum at 100.
  auto ranged = [](const char* description, double minimum, double maximum, double current, double step) {
    BRIDGE_ITEM item = make(7, 6, "Size", description);
    item.ranged = true;
    item.minimum = minimum, item.maximum = maximum, item.current = current, item.step = step;
    return item;
  };
  struct CASE {
    const char* what;
    BRIDGE_ITEM item;
    double current, minimum, maximum, step;
  } cases[] = {
      // A percentage beyond 100 is no longer read within 0 to 100.
      {"interface size", ranged("105%", 80, 140, 105, 5), 105, 80, 140, 5},
      {"gamma shown in hundredths", ranged("1.25", 0.5, 2, 1.25, 0.05), 1.25, 0.5, 2, 0.05},
      {"a range without a step", ranged("3", 0, 10, 3, 0), 3, 0, 10, 1},
      {"no range: the description", make(7, 6, "Volume", "75%"), 75, 0, 100, 1},
      {"no range: a count", make(7, 10, "Health", "2 of 4"), 2, 0, 4, 1},
  };
  for (const CASE& c : cases) {
    const A11Y_VALUE v = a11y_value(c.item);
    EXPECT_DOUBLE_EQ(v.current, c.current) << c.what;
    EXPECT_DOUBLE_EQ(v.minimum, c.minimum) << c.what;
    EXPECT_DOUBLE_EQ(v.maximum, c.maximum) << c.what;
    // The step falls back to 1 both when a range was given with a step of 0 and when no range was
    // given, so a reader always gets a step above 0 in these cases.
    EXPECT_DOUBLE_EQ(a11y_value_step(c.item), c.step) << c.what;
  }
}

TEST(A11yText, CountsAndCutsInCharactersNeverBytes) {
  const std::string text = "N\xC3\xA9";  // N, é
  EXPECT_EQ(utf8_count(text), 2);
  // An end of -1 means up to the end of the text. Character 1 of this text is two bytes long, so a
  // cut by bytes would return half a letter.
  EXPECT_EQ(utf8_substring(text, 1, -1), "\xC3\xA9");
  // The two bytes decode to one code point: the low five bits of C3 are 3, the low six of A9 are
  // 41, and 3 * 64 + 41 = 233.
  EXPECT_EQ(utf8_first(utf8_substring(text, 1, 2)), 233u);
  // A range past the end cuts out nothing, and the first character of nothing is 0 rather than a
  // read beyond the string.
  EXPECT_EQ(utf8_first(utf8_substring(text, 5, 6)), 0u);
  // Offsets out of range are clamped instead of refused: -4 counts as 0 and 99 as the length. A
  // start of -4 must not be taken like an end of -1.
  EXPECT_EQ(utf8_substring(text, -4, 99), text);
  // An end before the start gives an empty text; the two are not swapped.
  EXPECT_EQ(utf8_substring(text, 2, 1), "");
  // The extreme offsets guard the arithmetic: subtracting one from the other would overflow, so
  // the limits have to be clamped before any length is worked out.
  EXPECT_EQ(utf8_substring(text, INT64_MIN, INT64_MAX), text);
  EXPECT_EQ(utf8_first("\xF0\x9F\x98\x80"), 0x1F600u);
}

// The table sets one replacement character for each byte that belongs to no well-formed sequence,
// not one for each broken sequence. The two bytes left of a three-byte character therefore become
// two replacements, and the four bytes of a value beyond the Unicode range become four. Text that
// is already well-formed has to come through byte for byte.
TEST(A11yText, IllFormedUtf8IsMendedBeforeItCanReachTheBus) {
  struct CASE {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                          // overlong NUL
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},          // a surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond U+10FFFF
      {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD"},                    // cut short
      {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},                                  // a noncharacter is well-formed
  };
  for (CASE& c : cases) {
    // The mending works in place, so it runs on a copy and the input stays available for the
    // failure message.
    std::string s = c.in;
    mend_utf8(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(A11yPath, NamesTheApplicationTheWindowAndListedItemsOnly) {
  // The second id lies above the largest signed 32-bit number, so a path parsed or printed through
  // a signed int would lose it.
  const BRIDGE_LIST list = list_of({make(5, 4, "Play"), make(4000000000u, 4, "Quit"), make(3, 3, "Three")});
  const std::string prefix = "/org/a11y/atspi/accessible/";
  struct CASE {
    std::string path;
    bool named;
    uint32_t object;
  } cases[] = {
      {prefix + "root", true, A11Y_APP},
      {prefix + "window", true, A11Y_WINDOW},
      {prefix + "notice", false, 0},  // until a notice is given
      {prefix + "5", true, 5},
      {prefix + "4000000000", true, 4000000000u},
      {prefix + "3", true, 3},
      {prefix + "2", false, 0},
      {prefix + "5abc", true, 5},
      {prefix + "005", true, 5},
      {prefix + "0", false, 0},
      {prefix + "1", false, 0},
      {prefix + "6", false, 0},
      // One beyond 32 bits must not wrap round to item 5.
      {prefix + "4294967301", false, 0},
      {prefix + "99999999999999999999999999999999999999", false, 0},
      {prefix + "rootx", false, 0},
      {prefix + "-5", false, 0},
      {prefix, false, 0},
      {"/org/a11y/atspi/accessible", false, 0},
      {"/org/a11y/atspi/null", false, 0},
      {"", false, 0},
  };
  // Item numbers are read leniently: digits count up to the first other character and leading
  // zeros are dropped, so "5abc" and "005" both name item 5. The value is still checked for
  // overflow, since 4294967301 is 2^32 + 5 and would wrap to 5, and then looked up, so a number
  // with no item behind it is refused. The window answers to its word, not to the number 1.
  for (const CASE& c : cases) {
    // A value no row expects, so a call that answers true without writing the object is caught.
    // After a refusal the output is not looked at.
    uint32_t object = 77;
    EXPECT_EQ(a11y_object_of_path(list, c.path.c_str(), &object), c.named) << c.path;
    if (c.named) {
      EXPECT_EQ(object, c.object) << c.path;
    }
  }
  uint32_t object;
  // A null path has to be refused like an unknown one, without being read.
  EXPECT_FALSE(a11y_object_of_path(list, nullptr, &object));
  EXPECT_EQ(a11y_object_path(A11Y_APP), prefix + "root");
  EXPECT_EQ(a11y_object_path(A11Y_WINDOW), prefix + "window");
  EXPECT_EQ(a11y_object_path(4000000000u), prefix + "4000000000");
}

TEST(A11yTree, ParentsThatAreNoItemMakeTopLevelChildrenAndTheFirstIdCounts) {
  // 0 window; 1 in 0; 2 its own parent; 3 negative; 4 past the end; 5 in 0;
  // 6 in 5; 7 repeats id 21 of item 1.
  const BRIDGE_LIST list = list_of({make(20, 1, "Options"), make(21, 4, "Play", "", 0), make(22, 3, "Self", "", 2),
                                    make(23, 3, "Negative", "", -7), make(24, 3, "Past", "", 99),
                                    make(25, 8, "List", "", 0), make(26, 9, "Row", "", 5, true),
                                    make(21, 4, "Again", "", 5)});
  // Walks the children by index until the first refusal and checks that the walk found as many as
  // a11y_child_count says. The two must agree, because a reader asks for the count and then
  // fetches by index; a mismatch would give it missing or phantom children.
  auto children = [&](uint32_t object) {
    std::vector<uint32_t> out;
    uint32_t child;
    for (int64_t k = 0; a11y_child_at(list, object, k, &child); k++) out.push_back(child);
    EXPECT_EQ((int)out.size(), a11y_child_count(list, object)) << object;
    return out;
  };
  EXPECT_EQ(children(A11Y_APP), std::vector<uint32_t>({A11Y_WINDOW}));
  // Items 22, 23 and 24 name themselves, a negative index and an index past the end as parents.
  // All three land under the window, in list order, so no item drops out of the tree and no walk
  // up the parents can go round in a circle.
  EXPECT_EQ(children(A11Y_WINDOW), std::vector<uint32_t>({20, 22, 23, 24}));
  EXPECT_EQ(children(20), std::vector<uint32_t>({21, 25}));
  // The repeated 21 is still listed as a child of 25, but asking about object 21 answers for the
  // first item with that id, as the parent and index table below shows: parent 20, index 0.
  EXPECT_EQ(children(25), std::vector<uint32_t>({26, 21}));
  EXPECT_EQ(children(21), std::vector<uint32_t>{});  // the first item 21 has none
  EXPECT_EQ(children(999), std::vector<uint32_t>{});
  uint32_t child = 0;
  EXPECT_FALSE(a11y_child_at(list, A11Y_WINDOW, -1, &child));
  EXPECT_FALSE(a11y_child_at(list, A11Y_WINDOW, 4, &child));
  // The index stays 64 bits wide down to the bounds check. Cut to 32 bits, this value would turn
  // into -1, and other large ones into indexes that exist.
  EXPECT_FALSE(a11y_child_at(list, A11Y_WINDOW, INT64_MAX, &child));

  struct CASE {
    uint32_t object;
    int index_in_parent;
    uint32_t parent;
  } cases[] = {
      {A11Y_WINDOW, 0, A11Y_APP}, {20, 0, A11Y_WINDOW}, {22, 1, A11Y_WINDOW}, {23, 2, A11Y_WINDOW},
      {24, 3, A11Y_WINDOW},       {21, 0, 20},          {25, 1, 20},          {26, 0, 25},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(a11y_index_in_parent(list, c.object), c.index_in_parent) << c.object;
    EXPECT_EQ(a11y_parent(list, c.object), c.parent) << c.object;
  }
  // The application is the root and has no parent to be counted in, so it gets the same -1 as a
  // number that is no item.
  EXPECT_EQ(a11y_index_in_parent(list, A11Y_APP), -1);
  EXPECT_EQ(a11y_index_in_parent(list, 999), -1);

  // The id table finds what the linear search finds.
  const BRIDGE_LIST linear = list_of(list.items, false);
  // The sample covers the id held twice, ids held once, and two that no item has. Both lookups
  // must agree on each, since the other tree functions build on whichever one a list offers.
  for (uint32_t id : {20u, 21u, 22u, 26u, 999u, 0u})
    EXPECT_EQ(find_bridge_item(list, id), find_bridge_item(linear, id)) << id;
  // The answer is an index into the items, not an id: 1 is the first item with id 21, and the
  // repeat at index 7 is not the one found.
  EXPECT_EQ(find_bridge_item(list, 21), 1);
}

TEST(A11yTree, RolesStatesAndInterfacesOfEveryKindOfItem) {
  const uint32_t focused = 105;
  // The ids run from 101 in step with the indexes, so a parent index n is the item with id 101 +
  // n. Parent 19 is therefore "Pages", and holding a tab is what makes that role 8 item a page tab
  // list while "Near" stays a list.
  const BRIDGE_LIST list = list_of({
      make(101, 1, "Options"), make(102, 2, "Sound"), make(103, 3, "Hello"), make(104, 4, "Play", "", -1, true),
      make(105, 4, "Focused", "", -1, true), make(106, 4, "Delete", "", -1, false, 8),
      make(107, 5, "Music", "On", -1, true), make(108, 5, "Voices", "Off", -1, true),
      make(109, 5, "Speed", "Low", -1, true), make(110, 6, "Volume", "75%", -1, true),
      make(111, 7, "Maps", "", -1, true, 0x10), make(112, 8, "Near"), make(113, 9, "Row", "", -1, true),
      make(114, 9, "Panel"), make(115, 10, "Health", "2 of 4"), make(116, 11, "Face"),
      make(117, 12, "Close (Escape)"), make(118, 13, "Name", "N\xC3\xA9", -1, true), make(119, 42, "Odd"),
      make(120, 8, "Pages"), make(121, 7, "Notes", "", 19, true),
      make(122, 13, "Password", "\xE2\x80\xA2\xE2\x80\xA2", -1, true, 0x20),
      // A choice of options (index 22) and its radio buttons; a disabled one
      // (25); one whose current option reads "On" (27) is no check box.
      make(123, 5, "Quality", "High", -1, true, 0x80), make(124, 14, "Low", "", 22),
      make(125, 14, "High", "", 22, false, 0x10), make(126, 5, "Mode", "Fast", -1, false, 0x88),
      make(127, 14, "Fast", "", 25, false, 0x10), make(128, 5, "Sides", "On", -1, true, 0x80 | 0x10),
  });
  // These are the bit numbers AT-SPI gives its states, not masks. The checkable state is the one
  // here that falls into the second word; the others fit in the first.
  enum { ACTIVE = 1, CHECKED = 4, EDITABLE = 7, ENABLED = 8, FOCUSABLE = 11, FOCUSED = 12, RESIZABLE = 21,
         SELECTABLE = 22, SELECTED = 23, SENSITIVE = 24, SHOWING = 25, SINGLE_LINE = 26, VISIBLE = 30,
         CHECKABLE = 41 };
  struct CASE {
    uint32_t object;
    uint32_t role;
    const char* word;
    const char* display_name;
    std::vector<int> states;
    std::vector<std::string> interfaces;
  };
  const std::string A = "org.a11y.atspi.Accessible", C = "org.a11y.atspi.Component", ACT = "org.a11y.atspi.Action",
                    V = "org.a11y.atspi.Value", T = "org.a11y.atspi.Text";
  const std::vector<int> plain = {ENABLED, SENSITIVE, SHOWING, VISIBLE};
  // Adds to the states an enabled, visible item has anyway. Rows for disabled items spell out
  // their states in full, because they lack two of the plain ones.
  auto with = [&](std::vector<int> extra) {
    std::vector<int> s = plain;
    s.insert(s.end(), extra.begin(), extra.end());
    return s;
  };
  // Rows worth knowing before changing a rule: a disabled button loses the Action interface along
  // with "enabled" and "sensitive". Role 5 is a check box when it reads "On" or "Off", a button
  // named "Speed: Low" when it reads another word, and a panel when marked as a choice. A choice
  // hands its focusability to its options: 124 and 125 are focusable under 123, though made
  // without the flag, and 127 under the disabled 126 is neither focusable nor enabled.
  const CASE cases[] = {
      // The only window, so the active one though the focus lies outside it.
      {101, 16, "dialog", "Options", with({ACTIVE}), {A, C}},
      {102, 83, "heading", "Sound", plain, {A, C}},
      {103, 29, "label", "Hello", plain, {A, C}},
      {104, 43, "push button", "Play", with({FOCUSABLE}), {A, C, ACT}},
      {105, 43, "push button", "Focused", with({FOCUSABLE, FOCUSED}), {A, C, ACT}},
      {106, 43, "push button", "Delete", {SHOWING, VISIBLE}, {A, C}},
      {107, 7, "check box", "Music", with({FOCUSABLE, CHECKABLE, CHECKED}), {A, C, ACT}},
      {108, 7, "check box", "Voices", with({FOCUSABLE, CHECKABLE}), {A, C, ACT}},
      {109, 43, "push button", "Speed: Low", with({FOCUSABLE}), {A, C, ACT}},
      {110, 51, "slider", "Volume", with({FOCUSABLE}), {A, C, V}},
      {111, 37, "page tab", "Maps", with({FOCUSABLE, SELECTABLE, SELECTED}), {A, C, ACT}},
      {112, 31, "list", "Near", plain, {A, C}},
      {113, 32, "list item", "Row", with({FOCUSABLE, SELECTABLE}), {A, C, ACT}},
      {114, 39, "panel", "Panel", with({SELECTABLE}), {A, C}},
      {115, 42, "progress bar", "Health", plain, {A, C, V}},
      {116, 27, "image", "Face", plain, {A, C}},
      {117, 64, "tool tip", "Close (Escape)", plain, {A, C}},
      {118, 79, "entry", "Name", with({FOCUSABLE, EDITABLE, SINGLE_LINE}), {A, C, ACT, T}},
      {119, 67, "unknown", "Odd", plain, {A, C}},
      {120, 38, "page tab list", "Pages", plain, {A, C}},
      {121, 37, "page tab", "Notes", with({FOCUSABLE, SELECTABLE}), {A, C, ACT}},
      {122, 40, "password text", "Password", with({FOCUSABLE, EDITABLE, SINGLE_LINE}), {A, C, ACT, T}},
      {123, 39, "panel", "Quality", plain, {A, C}},
      {124, 44, "radio button", "Low", with({FOCUSABLE, CHECKABLE, SELECTABLE}), {A, C, ACT}},
      {125, 44, "radio button", "High", with({FOCUSABLE, CHECKABLE, CHECKED, SELECTABLE, SELECTED}), {A, C, ACT}},
      {126, 39, "panel", "Mode", {SHOWING, VISIBLE}, {A, C}},
      {127, 44, "radio button", "Fast", {SHOWING, VISIBLE, CHECKABLE, CHECKED, SELECTABLE, SELECTED}, {A, C}},
      {128, 39, "panel", "Sides", plain, {A, C}},
      {A11Y_APP, 75, "application", nullptr, plain, {A, "org.a11y.atspi.Application"}},
      {A11Y_WINDOW, 23, "frame", nullptr, with({RESIZABLE, ACTIVE}), {A, C}},
  };
  for (const CASE& c : cases) {
    const uint32_t role = a11y_role(list, c.object);
    EXPECT_EQ(role, c.role) << c.object;
    EXPECT_STREQ(a11y_role_word(role), c.word) << c.object;
    // For the application and the window this is no index into the items. Their rows carry a null
    // display name, which keeps the lookup below from using it.
    const int i = item_of(list, c.object);
    if (c.display_name) {
      EXPECT_EQ(a11y_display_name(list.items[(size_t)i]), c.display_name);
    }
    // Left uninitialised on purpose of the check: the state function has to write both words
    // itself, including a zero second word.
    uint32_t words[2];
    a11y_state_set(list, c.object, focused, true, words);
    // Builds the expected words from the state numbers, then compares whole words, so a state too
    // many fails as well as one missing.
    uint32_t want[2] = {0, 0};
    for (int s : c.states) want[s / 32] |= 1u << (s % 32);
    EXPECT_EQ(words[0], want[0]) << c.object;
    EXPECT_EQ(words[1], want[1]) << c.object;
    // The longest list expected here has four names, for an entry with Accessible, Component,
    // Action and Text. An item that gains more interfaces needs a larger array here and at callers
    // that size theirs the same way.
    const char* names[5];
    const int n = a11y_interfaces(list, c.object, names);
    EXPECT_EQ(std::vector<std::string>(names, names + n), c.interfaces) << c.object;
  }
  uint32_t words[2];
  a11y_state_set(list, A11Y_APP, 0, true, words);
  // The four plain states as one number: bits 8, 24, 25 and 30 are 0x100 + 0x1000000 + 0x2000000 +
  // 0x40000000 = 0x43000100. The screen test expects the same number from the running program.
  EXPECT_EQ(words[0], 0x43000100u);
  EXPECT_EQ(words[1], 0u);
  // Without the input focus nothing is focused and the window is not active.
  a11y_state_set(list, 105, focused, false, words);
  EXPECT_FALSE(has_state(words, FOCUSED));
  a11y_state_set(list, A11Y_WINDOW, focused, false, words);
  EXPECT_FALSE(has_state(words, ACTIVE));
  // A number that is no item has no state.
  a11y_state_set(list, 999, focused, true, words);
  // The combined value is 0 only when both words are, so one check covers the two.
  EXPECT_EQ(words[0] | words[1], 0u);
}

TEST(A11yTree, AFocusOnAChoiceIsToldOnItsCurrentOption) {
  // Indexes matter here: "Quality" is item 1 and its options are items 2 and 3, "None" is item 5
  // and its option is item 6. "Low" starts as the chosen option.
  BRIDGE_LIST list = list_of({make(10, 1, "Options"), make(11, 5, "Quality", "Low", 0, true, 0x80),
                              make(12, 14, "Low", "", 1, false, 0x10), make(13, 14, "High", "", 1),
                              make(14, 5, "Music", "On", 0, true), make(15, 5, "None", "", 0, true, 0x80),
                              make(16, 14, "A", "", 5), make(17, 4, "Play", "", 0, true)});
  struct CASE {
    uint32_t focused, told;
  } cases[] = {{11, 12}, {14, 14}, {15, 15}, {17, 17}, {0, 0}, {999, 999}};
  // Focus on the choice 11 is told on its chosen option 12. The choice 15 has an option but none
  // chosen, so it keeps the focus itself. A plain switch, a button, no focus at all and an unknown
  // id pass through unchanged.
  for (const CASE& c : cases) EXPECT_EQ(a11y_focus_target(list, c.focused), c.told) << c.focused;
  // The focus moves with the current option.
  list.items[2].state = 0;
  // The states change after the list was linked and indexed, and the answer must follow at once.
  // The chosen option therefore has to be looked up at each call, not remembered from linking.
  list.items[3].state = 0x10;
  EXPECT_EQ(a11y_focus_target(list, 11), 13u);
  uint32_t words[2];
  // The state function gets the translated focus, not the raw one. With 11 passed on as it is, the
  // choice would claim the focus that readers were told sits on option 13.
  a11y_state_set(list, 13, a11y_focus_target(list, 11), true, words);
  EXPECT_TRUE(has_state(words, 12));
  a11y_state_set(list, 11, a11y_focus_target(list, 11), true, words);
  EXPECT_FALSE(has_state(words, 12));
}

TEST(A11yTree, ExtentsArePointsOnTheScreenAndSaturate) {
  BRIDGE_ITEM big = make(3, 4, "Big");
  // Halved by the density of 2, these give 1073741823, -1073741824 and, for the height, -3: the
  // division cuts toward zero, so a negative size is neither rounded down nor turned positive.
  big.x = INT32_MAX, big.y = INT32_MIN, big.w = INT32_MAX, big.h = -7;
  BRIDGE_ITEM odd = make(4, 4, "Odd");
  // Odd numbers show the direction of the cut: -3 / 2 is -1, so x is 100 - 1 = 99; rounding down
  // would give 98. The others are 5 / 2 = 2, 7 / 2 = 3 and 9 / 2 = 4.
  odd.x = -3, odd.y = 5, odd.w = 7, odd.h = 9;
  const BRIDGE_LIST list = list_of({make(6, 4, "Play"), big, odd});
  WINDOW_FACTS window;
  // Item coordinates are pixels inside the window and are divided by the density, while the
  // window's own numbers are already points and are added as they stand. "Play" at 10, 20 sized 30
  // by 40 thus lies at 100 + 5 = 105 and 50 + 10 = 60, sized 15 by 20. An unknown object gets the
  // window's rectangle.
  window.x = 100, window.y = 50, window.w = 640, window.h = 480, window.density = 2;
  struct CASE {
    uint32_t object;
    int32_t x, y, w, h;
  } cases[] = {
      {A11Y_APP, 100, 50, 640, 480},
      {A11Y_WINDOW, 100, 50, 640, 480},
      {999, 100, 50, 640, 480},
      {6, 105, 60, 15, 20},
      {3, 100 + 1073741823, 50 - 1073741824, 1073741823, -3},
      {4, 99, 52, 3, 4},  // cut toward zero
  };
  for (const CASE& c : cases) {
    int32_t e[4];
    a11y_extents(list, window, c.object, e);
    EXPECT_EQ(e[0], c.x) << c.object;
    EXPECT_EQ(e[1], c.y) << c.object;
    EXPECT_EQ(e[2], c.w) << c.object;
    EXPECT_EQ(e[3], c.h) << c.object;
  }
  // A density that is no number above 0 counts as 1; far off windows saturate.
  window.density = 0;
  // With the density counted as 1, the item's x of 10 is added to the largest 32-bit value. The
  // sum must stop at that value; wrapping would throw the item to the far left.
  window.x = INT32_MAX;
  int32_t e[4];
  a11y_extents(list, window, 6, e);
  EXPECT_EQ(e[0], INT32_MAX);
  // The width is undivided, which shows that the density of 0 was replaced by 1 and not divided
  // by.
  EXPECT_EQ(e[2], 30);
}

namespace {

// An event flattened for comparison. It holds its own copy of the text, so it does not depend on
// the lists the event came from.
struct WANT {
  A11Y_EVENT_KIND kind;
  uint32_t object;
  std::string detail;
  int32_t detail1;
  uint32_t child;     // EVENT_CHILDREN
  std::string text;   // EVENT_PROPERTY
};

std::vector<WANT> events_between(const BRIDGE_LIST& old, const BRIDGE_LIST& fresh) {
  std::vector<A11Y_EVENT> events;
  // The events are appended to a vector that starts empty for each comparison. Below, child and
  // text are kept only for the kinds that use them and set to 0 and "" otherwise, so an expected
  // row needs no knowledge of fields its kind leaves unset. The text is taken from the pointer
  // when there is one, else from the event's own string.
  diff_bridge_lists(old, fresh, events);
  std::vector<WANT> out;
  for (const A11Y_EVENT& e : events)
    out.push_back({e.kind, e.object, e.detail, e.detail1, e.kind == EVENT_CHILDREN ? e.child : 0,
                   e.kind == EVENT_PROPERTY ? (e.text ? *e.text : e.owned) : ""});
  return out;
}

void expect_events(const std::vector<WANT>& got, const std::vector<WANT>& want, const char* what) {
  // A wrong count ends this helper before the loop, which would otherwise index past the shorter
  // vector. It ends the helper alone; the calling test goes on to its next case.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < want.size(); k++) {
    EXPECT_EQ(got[k].kind, want[k].kind) << what << " #" << k;
    EXPECT_EQ(got[k].object, want[k].object) << what << " #" << k;
    EXPECT_EQ(got[k].detail, want[k].detail) << what << " #" << k;
    EXPECT_EQ(got[k].detail1, want[k].detail1) << what << " #" << k;
    EXPECT_EQ(got[k].child, want[k].child) << what << " #" << k;
    EXPECT_EQ(got[k].text, want[k].text) << what << " #" << k;
  }
}

}  // namespace

// Both lists hold one item with the same id, which makes the difference a change of that item
// rather than a removal and an addition. Which event a changed description gives depends on the
// role: "checked" for an on/off switch, a new name for a switch with other words,
// "accessible-value" for sliders and meters, "accessible-description" for a button.
TEST(A11yEvents, ChangesOfOneItemAreReportedInTheirOrder) {
  struct CASE {
    const char* what;
    BRIDGE_ITEM was, now;
    std::vector<WANT> want;
  } cases[] = {
      {"disabled", make(7, 4, "Play", "", -1, true), make(7, 4, "Play", "", -1, false, 8),
       {{EVENT_STATE, 7, "enabled", 0, 0, ""}, {EVENT_STATE, 7, "sensitive", 0, 0, ""}}},
      {"enabled again", make(7, 4, "Play", "", -1, false, 8), make(7, 4, "Play", "", -1, true),
       {{EVENT_STATE, 7, "enabled", 1, 0, ""}, {EVENT_STATE, 7, "sensitive", 1, 0, ""}}},
      {"switch on", make(7, 5, "Music", "Off"), make(7, 5, "Music", "On"), {{EVENT_STATE, 7, "checked", 1, 0, ""}}},
      {"switch off", make(7, 5, "Music", "On"), make(7, 5, "Music", "Off"), {{EVENT_STATE, 7, "checked", 0, 0, ""}}},
      {"switch word", make(7, 5, "Speed", "Low"), make(7, 5, "Speed", "High"),
       {{EVENT_PROPERTY, 7, "accessible-name", 0, 0, "Speed: High"}}},
      {"slider value", make(7, 6, "Volume", "40%"), make(7, 6, "Volume", "50%"),
       {{EVENT_PROPERTY, 7, "accessible-value", 0, 0, "50%"}}},
      {"meter value", make(7, 10, "Health", "2 of 4"), make(7, 10, "Health", "3 of 4"),
       {{EVENT_PROPERTY, 7, "accessible-value", 0, 0, "3 of 4"}}},
      // A button's description is published with its texts: readers hear
      // why it cannot be used now.
      {"button description", make(7, 4, "Play", "now"), make(7, 4, "Play", "later"),
       {{EVENT_PROPERTY, 7, "accessible-description", 0, 0, "later"}}},
      {"renamed", make(7, 4, "Play"), make(7, 4, "Resume"), {{EVENT_PROPERTY, 7, "accessible-name", 0, 0, "Resume"}}},
      {"chosen", make(7, 7, "Maps"), make(7, 7, "Maps", "", -1, false, 0x10), {{EVENT_STATE, 7, "selected", 1, 0, ""}}},
      {"moved only", make(7, 4, "Play"), make(7, 4, "Play", "", 3), {}},
      // A choice of options keeps its name; its options tell the change.
      {"choice word", make(7, 5, "Speed", "Low", -1, true, 0x80 | 0x10), make(7, 5, "Speed", "High", -1, true, 0x80),
       {}},
      {"option chosen", make(7, 14, "High"), make(7, 14, "High", "", -1, false, 0x10),
       {{EVENT_STATE, 7, "selected", 1, 0, ""}, {EVENT_STATE, 7, "checked", 1, 0, ""}}},
      {"option left", make(7, 14, "Low", "", -1, false, 0x10), make(7, 14, "Low"),
       {{EVENT_STATE, 7, "selected", 0, 0, ""}, {EVENT_STATE, 7, "checked", 0, 0, ""}}},
  };
  for (CASE& c : cases) {
    // An item moved to another parent gives no event. Here parent 3 lies outside the one-item
    // list, so the item is under the window in both.
    const BRIDGE_LIST old = list_of({c.was}), fresh = list_of({c.now});
    expect_events(events_between(old, fresh), c.want, c.what);
  }
  // Name, text, value, enabled, selected and checked together, in that order.
  BRIDGE_ITEM was = make(7, 6, "Volume", "40%");
  // Both bits at once, 8 | 0x10, disable and choose the item. A slider cannot be checked, so the
  // expected events end with "selected".
  BRIDGE_ITEM now = make(7, 6, "Loudness", "50%", -1, false, 8 | 0x10);
  // This text becomes the "accessible-description", while the changed percentage goes out as
  // "accessible-value" and is not told twice.
  now.text = "louder";
  expect_events(events_between(list_of({was}), list_of({now})),
                {{EVENT_PROPERTY, 7, "accessible-name", 0, 0, "Loudness"},
                 {EVENT_PROPERTY, 7, "accessible-description", 0, 0, "louder"},
                 {EVENT_PROPERTY, 7, "accessible-value", 0, 0, "50%"},
                 {EVENT_STATE, 7, "enabled", 0, 0, ""},
                 {EVENT_STATE, 7, "sensitive", 0, 0, ""},
                 {EVENT_STATE, 7, "selected", 1, 0, ""}},
                "all at once");
}

// What an item publishes as its Description: its texts, and before them
// its own description where no value, text or state carries that (why a
// skill cannot be used now, beside its cost).
TEST(A11yTree, TheDescriptionCarriesWhatNoValueCarries) {
  // Where both parts are present, the item's own description comes first. It is closed with a full
  // stop if it has none, so "12 spirit, 4 stamina" gains one before the next sentence and "Not
  // enough spirit." does not get a second.
  struct CASE {
    const char* what;
    BRIDGE_ITEM item;
    const char* text;
    const char* want;
  } cases[] = {
      {"a skill not to be used now", make(7, 4, "Frost Nova", "Not enough spirit.", -1, true, 8), "12 spirit, 4 stamina",
       "Not enough spirit. 12 spirit, 4 stamina"},
      {"a note without a stop", make(7, 4, "Frost Nova", "12 spirit, 4 stamina"), "Not enough spirit.",
       "12 spirit, 4 stamina. Not enough spirit."},
      {"a description alone", make(7, 9, "Row", "Raise strength"), "", "Raise strength"},
      {"texts alone", make(7, 4, "Play"), "Start the game", "Start the game"},
      {"a slider's value", make(7, 6, "Volume", "40%"), "loud", "loud"},
      {"a switch's state", make(7, 5, "Music", "On"), "", ""},
      {"a box's content", make(7, 13, "Name", "Wren"), "", ""},
      {"a meter's value", make(7, 10, "Health", "3 of 4"), "", ""},
  };
  for (CASE& c : cases) {
    // The text is set in the loop because the table's items come from make(), which leaves it
    // empty.
    c.item.text = c.text;
    EXPECT_EQ(a11y_description(c.item), c.want) << c.what;
  }
}

TEST(A11yEvents, AClosedPanelGoesItemByItemThenWhatReplacedItComes) {
  // "Self" names its own index 4 as parent and so hangs under the window; its removal is expected
  // there. "Menu" is in both lists and gives no event.
  const BRIDGE_LIST old = list_of({make(10, 4, "Menu"), make(20, 1, "Panel"), make(21, 3, "Text", "", 1),
                                   make(22, 4, "Ok", "", 1), make(23, 4, "Self", "", 4)});
  const BRIDGE_LIST fresh = list_of({make(10, 4, "Menu"), make(30, 1, "Other"), make(31, 4, "Yes", "", 1),
                                     make(32, 4, "No", "", 1)});
  // Removals all come before additions and run in list order, parent first: each item is told
  // "defunct" and then removed from the parent it had in the old list, with -1 for the index.
  // Additions carry the index in the new list, so 30 comes at 1, behind the menu. A reader can
  // then drop the old page before it builds the next.
  expect_events(events_between(old, fresh),
                {{EVENT_STATE, 20, "defunct", 1, 0, ""},
                 {EVENT_CHILDREN, A11Y_WINDOW, "remove", -1, 20, ""},
                 {EVENT_STATE, 21, "defunct", 1, 0, ""},
                 {EVENT_CHILDREN, 20, "remove", -1, 21, ""},
                 {EVENT_STATE, 22, "defunct", 1, 0, ""},
                 {EVENT_CHILDREN, 20, "remove", -1, 22, ""},
                 {EVENT_STATE, 23, "defunct", 1, 0, ""},
                 {EVENT_CHILDREN, A11Y_WINDOW, "remove", -1, 23, ""},
                 {EVENT_CHILDREN, A11Y_WINDOW, "add", 1, 30, ""},
                 {EVENT_CHILDREN, 30, "add", 0, 31, ""},
                 {EVENT_CHILDREN, 30, "add", 1, 32, ""}},
                "panel replaced");
  // The same lists searched linearly give the same events.
  const BRIDGE_LIST old_linear = list_of(old.items, false), fresh_linear = list_of(fresh.items, false);
  const std::vector<WANT> a = events_between(old, fresh), b = events_between(old_linear, fresh_linear);
  // Equal lengths are required before the loop indexes both vectors by the size of the first.
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); k++) EXPECT_EQ(a[k].object, b[k].object);
  // Comparing a list with itself has to stay silent, or each frame without a change would still
  // send signals.
  EXPECT_TRUE(events_between(fresh, fresh).empty());
}

#include <memory>

#include "a11y/a11y_bus.h"
#include "ui/ui_access.h"

namespace {

// The focus events of one pass as "Member id detail detail1".
std::vector<std::string> focus_pass(BRIDGE_STATE& s, const BRIDGE_LIST& list, uint32_t focused, bool active) {
  // The tree is made anew for each pass, as each frame brings its own list. What readers have
  // already been told lives in the state the caller passes in, so it has to be the same one from
  // pass to pass.
  A11Y_TREE tree;
  tree.list = std::make_shared<BRIDGE_LIST>(list);
  tree.focused = focused;
  // This is the input focus of the whole window; the focused element is set separately above and
  // may move while the window has none.
  tree.window.focused = active;
  std::vector<OUT_EVENT> out;
  window_and_focus_events(s, tree, out);
  std::vector<std::string> said;
  for (const OUT_EVENT& e : out)
    said.push_back(std::string(e.member) + " " + std::to_string(e.object) + " " + e.detail + " " +
                   std::to_string(e.detail1));
  return said;
}

}  // namespace

TEST(A11yEvents, AFocusIsToldOnceItsElementIsInTheTree) {
  using LINES = std::vector<std::string>;
  const BRIDGE_LIST before = list_of({make(7, 4, "Play", "", -1, true)});
  // The focus moved by Tab onto a row that scrolls into view: the row is
  // only in the next frame's list.
  const BRIDGE_LIST after = list_of({make(7, 4, "Play", "", -1, true), make(9, 9, "Row", "", -1, true)});
  // One state serves all the passes below, so their order matters: each expectation depends on
  // what the passes before it told. An empty detail leaves two spaces in a line, as in "Activate 1
  // 0", and the 1 there is the window's number.
  BRIDGE_STATE s;
  EXPECT_EQ(focus_pass(s, before, 7, true),
            LINES({"Activate 1  0", "StateChanged 1 active 1", "Focus 7  0", "StateChanged 7 focused 1"}));
  // Element 9 is not in this list yet. The old element loses its focus at once, but no Focus is
  // sent, since a reader asking about 9 now would find no such object.
  EXPECT_EQ(focus_pass(s, before, 9, true), LINES({"StateChanged 7 focused 0"}));
  EXPECT_EQ(focus_pass(s, after, 9, true), LINES({"Focus 9  0", "StateChanged 9 focused 1"}));
  // The same pass again adds nothing, which keeps a focus at rest from being announced each frame.
  EXPECT_EQ(focus_pass(s, after, 9, true), LINES({}));
  // Back to an element told before: told again.
  EXPECT_EQ(focus_pass(s, after, 7, true), LINES({"StateChanged 9 focused 0", "Focus 7  0", "StateChanged 7 focused 1"}));
  // Moved while the window is inactive: told when it is active again.
  EXPECT_EQ(focus_pass(s, after, 7, false), LINES({"Deactivate 1  0", "StateChanged 1 active 0"}));
  // While the window is inactive a focus move tells the loss alone. The gain is held back, and the
  // next pass with the window active sends it after the activation.
  EXPECT_EQ(focus_pass(s, after, 9, false), LINES({"StateChanged 7 focused 0"}));
  EXPECT_EQ(focus_pass(s, after, 9, true), LINES({"Activate 1  0", "StateChanged 1 active 1", "Focus 9  0",
                                                  "StateChanged 9 focused 1"}));
}

TEST(A11yTree, TheWindowAroundTheFocusIsActiveAndLiveListsMarkWhatTheyHold) {
  // Two windows: a chat marked live with a line in it, and a dialog on top.
  const BRIDGE_LIST list = list_of({
      make(201, 1, "What the world says", "", -1, false, 0x40), make(202, 3, "Hello there", "", 0),
      make(203, 4, "Send", "", 0, true), make(204, 1, "Settings"), make(205, 4, "Close", "", 3, true),
  });
  // The answer is the index of the enclosing window in the list, not its id: 0 is the chat 201 and
  // 3 is "Settings" 204. With no focus, the window later in the list counts as the topmost.
  EXPECT_EQ(a11y_active_dialog(list, 203), 0);
  EXPECT_EQ(a11y_active_dialog(list, 205), 3);
  EXPECT_EQ(a11y_active_dialog(list, 0), 3) << "no focus: the topmost window";
  uint32_t words[2];
  a11y_state_set(list, 201, 203, true, words);
  EXPECT_TRUE(has_state(words, 1));
  a11y_state_set(list, 204, 203, true, words);
  EXPECT_FALSE(has_state(words, 1));
  a11y_state_set(list, 201, 203, false, words);
  EXPECT_FALSE(has_state(words, 1)) << "not while the window lacks the input focus";
  // The live window itself counts as live along with what it holds, while the other dialog, the
  // main window and the application do not.
  for (uint32_t id : {201u, 202u, 203u}) EXPECT_TRUE(a11y_in_live_list(list, id)) << id;
  for (uint32_t id : {204u, 205u, A11Y_WINDOW, A11Y_APP}) EXPECT_FALSE(a11y_in_live_list(list, id)) << id;
  // The focus moving into the other window makes it the active one.
  using LINES = std::vector<std::string>;
  // A state of its own, so the first pass starts as if no reader had been told anything.
  BRIDGE_STATE s;
  EXPECT_EQ(focus_pass(s, list, 203, true), LINES({"Activate 1  0", "StateChanged 1 active 1", "Focus 203  0",
                                                   "StateChanged 203 focused 1", "StateChanged 201 active 1"}));
  // The element's events come first, then the dialog left is told inactive before the one entered
  // becomes active, so a reader never has two active dialogs at once.
  EXPECT_EQ(focus_pass(s, list, 205, true), LINES({"StateChanged 203 focused 0", "Focus 205  0",
                                                   "StateChanged 205 focused 1", "StateChanged 201 active 0",
                                                   "StateChanged 204 active 1"}));
  // Losing the input focus ends the activity of the frame and of the dialog. Element 205 gets no
  // "focused" 0, because the focus inside the program has not moved.
  EXPECT_EQ(focus_pass(s, list, 205, false),
            LINES({"Deactivate 1  0", "StateChanged 1 active 0", "StateChanged 204 active 0"}));
}

// The change is found by dropping what the two texts share at the start and at the end; what is
// left of the old text is a deletion and what is left of the new one an insertion. For
// "h\xC3\xA9llo" and "hallo" that is one character at offset 1 each way. Offsets and counts are in
// characters, and the comparison must not stop between the bytes of a letter. The caret is told
// last, at the end of the new text.
TEST(A11yEvents, TypingInABoxIsToldAsTextChangesAndASecretBoxOnlyAsDots) {
  struct CASE {
    const char* what;
    const char *was, *now;
    std::vector<std::string> want;  // kind detail offset count text
  } cases[] = {
      {"typed at the end", "wre", "wren", {"text insert 3 1 n", "caret  4 0 "}},
      {"erased at the end", "wren", "wre", {"text delete 3 1 n", "caret  3 0 "}},
      {"erased at the start", "ab", "b", {"text delete 0 1 a", "caret  1 0 "}},
      {"a letter of two bytes replaced", "h\xC3\xA9llo", "hallo",
       {"text delete 1 1 \xC3\xA9", "text insert 1 1 a", "caret  5 0 "}},
      {"two bytes sharing their first", "\xC3\xA9", "\xC3\xA8",
       {"text delete 0 1 \xC3\xA9", "text insert 0 1 \xC3\xA8", "caret  1 0 "}},
      {"a secret box's dot", "\xE2\x80\xA2\xE2\x80\xA2", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2",
       {"text insert 2 1 \xE2\x80\xA2", "caret  3 0 "}},
  };
  for (const CASE& c : cases) {
    std::vector<A11Y_EVENT> events;
    // The two lists are temporaries that end with this statement, so the loop below reads each
    // event's own string and not its text pointer, which might refer into them.
    diff_bridge_lists(list_of({make(7, 13, "Your password", c.was)}), list_of({make(7, 13, "Your password", c.now)}),
                      events);
    std::vector<std::string> got;
    for (const A11Y_EVENT& e : events) {
      ASSERT_EQ(e.object, 7u) << c.what;
      got.push_back(std::string(e.kind == EVENT_TEXT ? "text " : e.kind == EVENT_CARET ? "caret " : "other ") +
                    e.detail + " " + std::to_string(e.detail1) + " " + std::to_string(e.detail2) + " " + e.owned);
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST(A11yEvents, LinesAddedToALiveListTheReaderSawMakeTheNotice) {
  const BRIDGE_ITEM chat = make(201, 1, "What the world says", "", -1, false, 0x40);
  // These keep their ids through all the cases, so in each fresh list they count as the same items
  // and cannot be additions. Parent 0 puts them in the chat.
  const BRIDGE_ITEM hello = make(202, 3, "Hello there", "", 0), send = make(203, 4, "Send", "", 0, true);
  const BRIDGE_LIST old = list_of({chat, hello, send});
  struct CASE {
    const char* what;
    BRIDGE_LIST fresh;
    std::string want;
  } cases[] = {
      {"a new line", list_of({chat, hello, make(204, 3, "Tobin waves", "", 0), send}), "Tobin waves"},
      {"two new lines, one a line item holding its words",
       list_of({chat, hello, make(204, 9, "Tobin says hi", "", 0), make(205, 3, "Tobin says hi", "", 3),
                make(206, 3, "Wren nods", "", 0), send}),
       "Tobin says hi\nWren nods"},
      {"a text changed in place, as a countdown", list_of({chat, make(202, 3, "Hello there, friend", "", 0), send}),
       ""},
      {"any addition, as a live region reads them", list_of({chat, hello, send, make(207, 4, "More", "", 0, true)}), "More"},
      {"a new window's lines", list_of({chat, hello, send, make(301, 1, "Log", "", -1, false, 0x40),
                                        make(302, 3, "Old news", "", 3)}),
       ""},
      {"a line outside live lists", list_of({chat, hello, send, make(401, 3, "Gold 12")}), ""},
  };
  for (CASE& c : cases) {
    std::vector<A11Y_EVENT> diff;
    // The additions are picked out of the events between the same two lists, so the comparison has
    // to run first. A line counts if its live list was already in the old list: a log window that
    // opens with "Old news" gives nothing, and neither does a known line whose words change.
    // Several lines are joined by line breaks.
    diff_bridge_lists(old, c.fresh, diff);
    EXPECT_EQ(live_additions(old, c.fresh, diff), c.want) << c.what;
  }
}

// Readers tell a dialog with every loose label in it as the focus comes
// in: a window without a name (a screen's frame around a named page) is a
// panel, and the lines a list holds are its items, so neither tells the
// page's texts or the story's lines once more.
TEST(A11yTree, AnUnnamedWindowIsAPanelAndAListsTextsAreItsItems) {
  // The roles depend on more than each item's own number: role 1 with an empty name is a panel
  // (39) instead of a dialog (16), and role 3 is a label (29) in a dialog but a list item (32)
  // when its parent is a list.
  const BRIDGE_LIST list = list_of({make(301, 1, ""), make(302, 1, "Skills & stats", "", 0),
                                    make(303, 3, "Strength 12 of 20", "", 1), make(304, 8, "", "", 1),
                                    make(305, 3, "Wren smashes the Lean Wolf for 24.", "", 3)});
  const struct {
    uint32_t object;
    uint32_t role;
  } cases[] = {{301, 39}, {302, 16}, {303, 29}, {304, 31}, {305, 32}};
  for (const auto& c : cases) EXPECT_EQ(a11y_role(list, c.object), c.role) << c.object;
  // The named window is the active dialog, the frame around it never.
  uint32_t words[2];
  // With no focus given, the choice falls on the topmost window that has a name. The frame must be
  // passed over although it encloses the other, or a reader would be told of an active dialog that
  // is a mere panel.
  a11y_state_set(list, 302, 0, true, words);
  EXPECT_TRUE(has_state(words, 1));
  a11y_state_set(list, 301, 0, true, words);
  EXPECT_FALSE(has_state(words, 1));
}

TEST(A11yTree, TheNotificationStandsBesideTheWindowOnceItHasWords) {
  BRIDGE_LIST list = list_of({make(10, 4, "Play", "", -1, true)});
  uint32_t object = 0;
  EXPECT_EQ(a11y_child_count(list, A11Y_APP), 1);
  EXPECT_FALSE(a11y_object_of_path(list, "/org/a11y/atspi/accessible/notice", &object));
  // Giving words makes the notification exist: the same path was refused just above while the list
  // had none.
  list.notices = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"Tobin waves"});
  // Reached by its path, not among the application's children.
  EXPECT_EQ(a11y_child_count(list, A11Y_APP), 1);
  ASSERT_TRUE(a11y_child_at(list, A11Y_APP, 0, &object));
  EXPECT_EQ(object, A11Y_WINDOW);
  EXPECT_FALSE(a11y_child_at(list, A11Y_APP, 1, &object));
  EXPECT_EQ(a11y_object_path(A11Y_NOTICE), "/org/a11y/atspi/accessible/notice");
  ASSERT_TRUE(a11y_object_of_path(list, "/org/a11y/atspi/accessible/notice", &object));
  EXPECT_EQ(object, A11Y_NOTICE);
  EXPECT_EQ(a11y_parent(list, A11Y_NOTICE), A11Y_APP);
  // The index is 1 although the application reports one child and refuses to give a child at index
  // 1. The notification can be asked for its place beside the window, but a reader walking the
  // tree does not come across it.
  EXPECT_EQ(a11y_index_in_parent(list, A11Y_NOTICE), 1);
  EXPECT_STREQ(a11y_role_word(a11y_role(list, A11Y_NOTICE)), "notification");
  EXPECT_EQ(a11y_child_count(list, A11Y_NOTICE), 0);
  uint32_t words[2];
  a11y_state_set(list, A11Y_NOTICE, 0, true, words);
  EXPECT_TRUE(has_state(words, 25)) << "showing";
  EXPECT_FALSE(a11y_object_of_path(list, "/org/a11y/atspi/accessible/2", &object)) << "no item by the number";
}

// Later words take a notification of their own, so a reader that reads a
// notification's name only when it comes to its event still hears the
// first words: each keeps its own until all are taken and the oldest gives
// its place.
TEST(A11yTree, EachNotificationKeepsItsOwnWords) {
  BRIDGE_LIST list = list_of({make(10, 4, "Play", "", -1, true)});
  list.notices = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"Tobin waves", "Mira nods"});
  uint32_t object = 0;
  // The first notification has the bare word as its path and later ones add their number, so the
  // second is "notice1". The index in the application follows the same count, one behind the
  // window: 1 for the first, 2 for the second.
  EXPECT_EQ(a11y_object_path(A11Y_NOTICE + 1), "/org/a11y/atspi/accessible/notice1");
  ASSERT_TRUE(a11y_object_of_path(list, "/org/a11y/atspi/accessible/notice1", &object));
  EXPECT_EQ(object, A11Y_NOTICE + 1);
  EXPECT_EQ(a11y_index_in_parent(list, object), 2);
  EXPECT_EQ(a11y_parent(list, object), A11Y_APP);
  // The words come back as a pointer, null for a notification that does not exist, so this must
  // hold before the line below reads through it.
  ASSERT_NE(a11y_notice_text(list, A11Y_NOTICE), nullptr);
  EXPECT_EQ(*a11y_notice_text(list, A11Y_NOTICE), "Tobin waves");
  EXPECT_EQ(*a11y_notice_text(list, A11Y_NOTICE + 1), "Mira nods");
  // Unlike item numbers, these names are read strictly: leading zeros, trailing letters and a
  // written-out 0 are refused, so each notification has exactly one path. "notice2" is well formed
  // but there are just two notifications, and the last number is far too large for any.
  for (const char* none : {"notice2", "notice0", "notice01", "notice1x", "notice99999999999"})
    EXPECT_FALSE(a11y_object_of_path(list, (std::string("/org/a11y/atspi/accessible/") + none).c_str(), &object))
        << none;
  EXPECT_EQ(a11y_notice_text(list, A11Y_NOTICE + 2), nullptr);
  EXPECT_EQ(a11y_index_in_parent(list, A11Y_NOTICE + 2), -1);
}

TEST(A11yEvents, AnnouncementsReachTheNoticeButTheFocusedWindowsOwnName) {
  // Settings holds the focus; the fight's turn menu opened beside it.
  const BRIDGE_LIST list = list_of({make(301, 1, "Settings"), make(302, 4, "Close", "", 0, true),
                                    make(303, 1, "Your turn"), make(304, 4, "Attack", "", 2, true)});
  struct CASE {
    const char* what;
    uint32_t focused;
    bool window_active;
    std::string want;
  } cases[] = {
      {"the focus in Settings", 302, true, "Your turn\nA chest creaks open"},
      {"the focus in the turn's menu", 304, true, "Settings\nA chest creaks open"},
      {"no focus", 0, true, "Settings\nYour turn\nA chest creaks open"},
      {"another application active", 302, false, "Settings\nYour turn\nA chest creaks open"},
  };
  for (const CASE& c : cases) {
    // The queue is shared by the whole process, so words left over from an earlier case or test
    // are thrown away first. Otherwise they would show up in this case's text and in the count of
    // three.
    while (ui_take_announcement(nullptr)) {
    }
    for (const char* text : {"Settings", "Your turn", "A chest creaks open"}) ui_announce(text);
    A11Y_TREE tree;
    tree.list = std::make_shared<BRIDGE_LIST>(list);
    tree.focused = c.focused;
    // Whether the window has the input focus decides if a name is held back: with focus in
    // "Settings" the reader hears that title from the focus itself, so it is left out of the
    // notice. With another application active, or no element focused, all three texts stay, even
    // though a11y_active_dialog would name the topmost window.
    tree.window.focused = c.window_active;
    std::vector<OUT_EVENT> out;
    EXPECT_EQ(announcement_events(true, tree, out), c.want) << c.what;
    EXPECT_EQ(out.size(), 3u) << c.what << ": every one is still sent as an announcement";
  }
  // Not connected: taken and dropped.
  ui_announce("Your turn");
  A11Y_TREE tree;
  tree.list = std::make_shared<BRIDGE_LIST>(list);
  std::vector<OUT_EVENT> out;
  // Without a connection the queue is still emptied but nothing is sent or put in a notice. Left
  // in the queue, the words would pile up and come out late once a reader connects.
  EXPECT_EQ(announcement_events(false, tree, out), "");
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(ui_take_announcement(nullptr));
}
