/*
 * Checks the store of key and gamepad button bindings: its tables, the rules for changing a key,
 * the lookup from a pressed key to an action, and the two forms it is written in, a JSON message
 * and a text of lines. The store is shared by the whole process, so the fixture puts the defaults
 * back before a test runs. Two signals of change are followed throughout: a version number,
 * compared before and after a call, and a dirty flag, which is cleared by reading it. Tests that
 * check the flag therefore take it once beforehand.
 */
#include "base/actions.h"
#include "base/bindings.h"
#include "base/json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace y3d;

// Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failed parse
// the test goes on with whatever value the parse left.
json::VALUE parsed(const std::string& text) {
  json::VALUE v;
  EXPECT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  return v;
}

class Bindings : public ::testing::Test {
 protected:
  // The flag is taken last, so that nothing the two resets leave in it reaches a test's own
  // checks.
  void SetUp() override {
    reset_keys();
    reset_pad_buttons();
    take_bindings_dirty();
  }
};

// Compared byte for byte with what the store writes, so the order of members and the absence of
// spaces matter. Keys stand in the order of the action rows, map at 0 to voice_skip at 41. A key
// may occur more than once, as "q" does for turn_left and piece_left, because those belong to
// different modes.
const char* const default_keys_message =
    "{\"t\":\"keys\",\"keys\":{\"map\":\"m\",\"inventory\":\"i\",\"equipment\":\"g\",\"character\":\"c\","
    "\"menu\":\"Escape\",\"chat\":\"Enter\",\"north\":\"w\",\"south\":\"s\",\"west\":\"a\",\"east\":\"d\","
    "\"jump\":\" \",\"rise\":\"r\",\"sink\":\"z\",\"interact\":\"f\",\"build\":\"b\",\"photo\":\"F9\","
    "\"turn_left\":\"q\",\"turn_right\":\"e\",\"zoom_in\":\"=\",\"zoom_out\":\"-\","
    "\"slot_1\":\"Digit1\",\"slot_2\":\"Digit2\",\"slot_3\":\"Digit3\",\"slot_4\":\"Digit4\","
    "\"slot_5\":\"Digit5\",\"slot_6\":\"Digit6\",\"slot_7\":\"Digit7\",\"slot_8\":\"Digit8\","
    "\"slot_9\":\"Digit9\",\"slot_10\":\"Digit0\",\"piece_left\":\"q\",\"piece_right\":\"e\","
    "\"piece_across\":\"r\",\"photo_names\":\"n\",\"photo_save\":\"s\",\"crouch\":\"c\","
    "\"walk_slow\":\"r\",\"recenter\":\"z\",\"camera\":\"v\",\"target_next\":\"Tab\","
    "\"voice_replay\":\"r\",\"voice_skip\":\"n\"},"
    "\"buttons\":{\"a\":0,\"b\":1,\"x\":2,\"y\":3,\"lb\":4,\"rb\":5,\"lt\":6,\"rt\":7,\"back\":8,"
    "\"start\":9,\"l3\":10,\"r3\":11,\"up\":12,\"down\":13,\"left\":14,\"right\":15}}";

TEST_F(Bindings, TablesHoldTheirRowsInOrder) {
  ASSERT_EQ(action_count(), 42);
  ASSERT_EQ(pad_button_count(), 16);
  EXPECT_STREQ(action_row(0).name, "map");
  EXPECT_STREQ(action_row(29).name, "slot_10");
  EXPECT_STREQ(action_row(29).default_key, "Digit0");
  EXPECT_STREQ(action_row(41).name, "voice_skip");
  // An index outside the table answers row 0 at either end. Since action_index gives -1 for an
  // unknown name, a caller must test for that first, or it would get the map row.
  EXPECT_STREQ(action_row(42).name, "map");
  EXPECT_STREQ(action_row(-1).name, "map");
  EXPECT_STREQ(pad_button_row(10).label, "L3 (left stick pressed)");
  EXPECT_STREQ(pad_button_row(16).name, "a");
  EXPECT_EQ(action_index("target_next"), 39);
  EXPECT_EQ(action_index(nullptr), -1);
  EXPECT_EQ(action_index("fly"), -1);
  EXPECT_STREQ(mode_caption("three"), "In the 3D view");
  EXPECT_STREQ(mode_caption("play"), "");
  EXPECT_STREQ(mode_caption(nullptr), "");
  // The defaults themselves hold no clash within a mode.
  for (int i = 0; i < action_count(); i++) {
    for (int j = i + 1; j < action_count(); j++) {
      // strcmp gives 0 for equal texts, so only pairs of the same mode are compared.
      if (!std::strcmp(action_row(i).mode, action_row(j).mode)) {
        EXPECT_STRNE(action_row(i).default_key, action_row(j).default_key) << action_row(i).name;
      }
    }
  }
}

TEST_F(Bindings, DefaultsWriteExactBytes) {
  EXPECT_EQ(write_bindings(), default_keys_message);
  // The text form lists only what differs from the defaults, so here it is empty.
  EXPECT_EQ(write_bindings_text(), "");
}

TEST_F(Bindings, WrittenMessageEscapesQuoteAndBackslashOnly) {
  bind_key("map", "\\");
  bind_key("inventory", "\"");
  std::string out = write_bindings();
  // Without the C++ escapes the text sought is "map":"\\","inventory":"\"", one backslash put
  // before each of the two characters.
  EXPECT_NE(out.find("\"map\":\"\\\\\",\"inventory\":\"\\\"\""), std::string::npos) << out;
  json::VALUE v = parsed(out);
  EXPECT_STREQ(v.get("keys").text("map", ""), "\\");
  EXPECT_STREQ(v.get("keys").text("inventory", ""), "\"");
}

TEST_F(Bindings, BindingRules) {
  // A capital takes its letter and leaves the same key in another mode alone.
  bind_key("interact", "Q");
  EXPECT_EQ(key_of_action("interact"), "q");
  // turn_left held "q" by default and shares a mode with interact, so it loses the key and is left
  // with none.
  EXPECT_EQ(key_of_action("turn_left"), "");
  EXPECT_EQ(key_of_action("piece_left"), "q");
  EXPECT_TRUE(take_bindings_dirty());
  EXPECT_FALSE(take_bindings_dirty());

  // "+" is stored as "=", which zoom_in holds by default, so zoom_in is unbound. "_" becomes "-"
  // in the same way, and by then zoom_out has already given that key up.
  bind_key("zoom_out", "+");
  EXPECT_EQ(key_of_action("zoom_out"), "=");
  EXPECT_EQ(key_of_action("zoom_in"), "");
  bind_key("zoom_in", "_");
  EXPECT_EQ(key_of_action("zoom_in"), "-");

  // A name with a space, one of 17 bytes, a longer name starting with a digit, and a control
  // character. A refusal keeps the old key and does not move the version.
  const char* refused[] = {"Page Down", "F1234567890123456", "1a", "\x1f"};
  for (const char* key : refused) {
    uint32_t v = bindings_version();
    bind_key("map", key);
    EXPECT_EQ(key_of_action("map"), "m") << key;
    EXPECT_EQ(bindings_version(), v) << key;
  }
  bind_key("map", "F123456789012345");  // 16 bytes is still a name
  EXPECT_EQ(key_of_action("map"), "F123456789012345");
  // An empty key is not refused: it unbinds the action.
  bind_key("map", "");
  EXPECT_EQ(key_of_action("map"), "");
  bind_key("nothing", "x");
  // The std::string makes this a comparison of texts; two char pointers would be compared by
  // address.
  EXPECT_EQ(action_for_key("x", nullptr), std::string());

  reset_keys();
  EXPECT_EQ(key_of_action("turn_left"), "q");
  EXPECT_EQ(key_of_action("map"), "m");
}

TEST_F(Bindings, ActionForKeyByMode) {
  // The pressed key is normalised as in binding, "Q" to "q" and "+" to "=", and the mode then
  // decides between actions sharing a key.
  EXPECT_STREQ(action_for_key("Q", ""), "turn_left");
  EXPECT_STREQ(action_for_key("q", "build"), "piece_left");
  EXPECT_STREQ(action_for_key("r", "voice"), "voice_replay");
  EXPECT_STREQ(action_for_key("+", nullptr), "zoom_in");
  // Unbound actions hold an empty key, so an empty press must not be matched against them.
  EXPECT_STREQ(action_for_key("", "play"), "");
  EXPECT_STREQ(action_for_key(nullptr, "play"), "");
  EXPECT_STREQ(action_for_key("k", "play"), "");
}

TEST_F(Bindings, KeyCaptions) {
  struct {
    const char* key;
    const char* caption;
  } cases[] = {{" ", "Space"},          {"Escape", "Esc"},     {"ArrowUp", "\xE2\x86\x91"},
               {"ArrowLeft", "\xE2\x86\x90"}, {"Numpad7", "Num 7"}, {"Digit0", "0"},
               {"F9", "F9"},            {"m", "M"},            {"Tab", "Tab"},
               {"Digit", "Digit"},      {"=", "="}};
  // "Digit" is dropped only when something follows it: "Digit0" shows "0", while "Digit" alone
  // stays as it is.
  for (auto& c : cases) EXPECT_EQ(key_caption(c.key), c.caption) << c.key;
}

TEST_F(Bindings, PadButtonsStayAPermutation) {
  swap_pad_button(0, 1);
  EXPECT_EQ(pad_button_mapping(0), 1);
  EXPECT_EQ(pad_button_mapping(1), 0);
  for (int i = 2; i < 16; i++) EXPECT_EQ(pad_button_mapping(i), i);
  EXPECT_EQ(pad_button_reverse(1), 0);
  EXPECT_EQ(pad_button_mapping(16), -1);
  EXPECT_EQ(pad_button_mapping(-1), -1);
  uint32_t v = bindings_version();
  // One index out of range, on either side, makes the swap do nothing, and the version stays.
  swap_pad_button(16, 0);
  swap_pad_button(-1, 0);
  swap_pad_button(0, 99);
  EXPECT_EQ(bindings_version(), v);
  EXPECT_NE(write_bindings().find("\"buttons\":{\"a\":1,\"b\":0,"), std::string::npos);
  reset_pad_buttons();
  EXPECT_EQ(pad_button_mapping(0), 0);
}

TEST_F(Bindings, WorldBindingsAreTakenAsTheyCome) {
  bind_key("map", "k");
  take_bindings_dirty();
  uint32_t v = bindings_version();
  // Keys are applied unnormalised and without unbinding the others; a key
  // that is not a valid name, or of the wrong kind, keeps its default.
  ASSERT_TRUE(read_bindings_message(parsed(
      "{\"t\":\"keys\",\"keys\":{\"north\":\"ArrowUp\",\"south\":\"ArrowUp\",\"west\":\"Q\","
      "\"east\":\"Page Down\",\"jump\":7,\"nobody\":\"x\"},"
      "\"buttons\":{\"a\":3,\"b\":2,\"x\":1,\"y\":0,\"lb\":4,\"rb\":5,\"lt\":6,\"rt\":7,\"back\":8,"
      "\"start\":9,\"l3\":10,\"r3\":11,\"up\":12,\"down\":13,\"left\":14,\"right\":15.7}}")));
  EXPECT_EQ(key_of_action("north"), "ArrowUp");
  EXPECT_EQ(key_of_action("south"), "ArrowUp");
  EXPECT_EQ(key_of_action("west"), "Q");
  // "Page Down" is no valid name and jump's 7 is no text, so both actions get their defaults.
  EXPECT_EQ(key_of_action("east"), "d");
  EXPECT_EQ(key_of_action("jump"), " ");
  EXPECT_EQ(key_of_action("map"), "m");  // the store was replaced whole
  EXPECT_EQ(pad_button_mapping(0), 3);
  EXPECT_EQ(pad_button_mapping(3), 0);
  // 15.7 was cut to 15, which keeps the map a permutation.
  EXPECT_EQ(pad_button_mapping(15), 15);
  EXPECT_NE(bindings_version(), v);
  // Unlike bind_key, taking bindings from a message does not raise the flag.
  EXPECT_FALSE(take_bindings_dirty());
}

TEST_F(Bindings, ButtonMapThatIsNotAPermutationFallsBackToIdentity) {
  swap_pad_button(2, 5);
  const char* cases[] = {
      // two buttons on one slot
      "\"buttons\":{\"a\":1,\"b\":1,\"x\":2,\"y\":3,\"lb\":4,\"rb\":5,\"lt\":6,\"rt\":7,\"back\":8,"
      "\"start\":9,\"l3\":10,\"r3\":11,\"up\":12,\"down\":13,\"left\":14,\"right\":15}",
      // one missing
      "\"buttons\":{\"b\":0,\"x\":2,\"y\":3,\"lb\":4,\"rb\":5,\"lt\":6,\"rt\":7,\"back\":8,"
      "\"start\":9,\"l3\":10,\"r3\":11,\"up\":12,\"down\":13,\"left\":14,\"right\":15}",
      // out of range and huge
      "\"buttons\":{\"a\":16,\"b\":1e300,\"x\":2,\"y\":3,\"lb\":4,\"rb\":5,\"lt\":6,\"rt\":7,\"back\":8,"
      "\"start\":9,\"l3\":10,\"r3\":11,\"up\":12,\"down\":13,\"left\":14,\"right\":-1}",
      // a text in place of a number
      "\"buttons\":{\"a\":\"0\",\"b\":1,\"x\":2,\"y\":3,\"lb\":4,\"rb\":5,\"lt\":6,\"rt\":7,\"back\":8,"
      "\"start\":9,\"l3\":10,\"r3\":11,\"up\":12,\"down\":13,\"left\":14,\"right\":15}",
  };
  for (const char* buttons : cases) {
    swap_pad_button(2, 5);
    std::string text = std::string("{\"t\":\"keys\",\"keys\":{\"map\":\"F2\"},") + buttons + "}";
    ASSERT_TRUE(read_bindings_message(parsed(text))) << text;
    // One bad entry discards the whole button map, not just that entry, while the keys of the same
    // message still apply.
    for (int i = 0; i < 16; i++) EXPECT_EQ(pad_button_mapping(i), i) << buttons;
    EXPECT_EQ(key_of_action("map"), "F2") << buttons;
  }
}

TEST_F(Bindings, MessageWithoutBindingsAsksForOurs) {
  bind_key("map", "k");
  take_bindings_dirty();
  uint32_t v = bindings_version();
  ASSERT_TRUE(read_bindings_message(parsed("{\"t\":\"keys\",\"keys\":[1],\"buttons\":null}")));
  EXPECT_EQ(key_of_action("map"), "k");
  EXPECT_EQ(bindings_version(), v);
  // The message is of the right type but neither member is an object, so the store stays as it was
  // and only the flag is raised.
  EXPECT_TRUE(take_bindings_dirty());

  // Another type, or a value that is no object, is answered with false and touches neither keys
  // nor flag.
  EXPECT_FALSE(read_bindings_message(parsed("{\"t\":\"stats\",\"keys\":{\"map\":\"z\"}}")));
  EXPECT_FALSE(read_bindings_message(parsed("[1,2]")));
  EXPECT_EQ(key_of_action("map"), "k");
  EXPECT_FALSE(take_bindings_dirty());
}

TEST_F(Bindings, MessageRoundTrip) {
  bind_key("interact", "Tab");
  swap_pad_button(4, 9);
  std::string sent = write_bindings();
  // Back to the defaults first, so that an equal result can only come from the message.
  reset_keys();
  reset_pad_buttons();
  ASSERT_TRUE(read_bindings_message(parsed(sent)));
  EXPECT_EQ(write_bindings(), sent);
}

TEST_F(Bindings, BindingsText) {
  bind_key("map", "F2");
  swap_pad_button(0, 1);
  std::string text = write_bindings_text();
  EXPECT_EQ(text, "map=F2\nbutton.a=1\nbutton.b=0\n");
  reset_keys();
  reset_pad_buttons();
  take_bindings_dirty();
  // A carriage return at a line's end is dropped; unknown names and a line without "=" are passed
  // over.
  read_bindings_text("map=F2\r\nbogus=1\nbutton.nothing=3\nbutton.a=1\nbutton.b=0\njump\n");
  EXPECT_EQ(write_bindings_text(), text);
  EXPECT_FALSE(take_bindings_dirty());
  // The line is laid over the identity, not over the swapped map held now: a=1 then meets b=1, and
  // the buttons fall back to the identity.
  read_bindings_text("button.a=1\n");  // not a permutation
  EXPECT_EQ(pad_button_mapping(0), 0);
}

}  // namespace
