// Text editing through the whole frame: typing, UTF-8-safe caret moves and
// deletion, the character limit, submitting, blinking and the on-screen
// keyboard's pass-through.
#include <gtest/gtest.h>

#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

// A text field as a widget declares it: edits first, then the box.
struct FIELD {
  const char* name;
  std::string text;
  int max = 100;
  size_t caret = 0;
  bool changed = false;
  UI_ID id() const { return ui_id(name); }
  void declare() {
    changed = ui_edit_text(id(), text, max, &caret);
    STYLE s = box(size_fixed(200), size_fixed(30));
    s.role = 13;
    s.name = name;
    ui_open(id(), &s);
    ui_close();
  }
};

struct UiEdit : ::testing::Test {
  UI_HARNESS ui;
  FIELD field{"field", ""};
  bool with_field = true;
  void frame() {
    ui.frame([&] {
      if (with_field) field.declare();
      button("other", 100, 30);
      STYLE k = box(size_fixed(40), size_fixed(40));
      k.role = 4;
      k.keeps_focus = 1;
      ui_open(ui_id("key_a"), &k);
      ui_close();
    });
  }
  void start(const char* text) {
    field.text = text;
    frame();
    click(field.id());
    frame();
    ASSERT_TRUE(ui_editing(field.id()));
    frame();  // the caret settles at the end
  }
};

TEST_F(UiEdit, AClickStartsEditingAndSeveralCharactersInOneFrameKeepTheirOrder) {
  start("");
  EXPECT_TRUE(ui_state(field.id()) & UI_FOCUSED);
  type("abc");
  frame();  // collected
  EXPECT_EQ(field.text, "");
  frame();  // applied by the field
  EXPECT_EQ(field.text, "abc");
  EXPECT_TRUE(field.changed);
  EXPECT_EQ(field.caret, 3u);
  uint32_t cp = 0;
  EXPECT_FALSE(ui_take_char(&cp));  // typed into the field, not to the screen
  // Space types a space, not a click.
  type(" d");
  frame();
  frame();
  EXPECT_EQ(field.text, "abc d");
  EXPECT_TRUE(ui_editing(field.id()));
}

TEST_F(UiEdit, CaretMovesAndDeletionsKeepWholeCharacters) {
  start("a\xC3\xA9");  // a é
  struct CASE {
    std::vector<int> keys;
    std::string text;
    size_t caret;
  } cases[] = {
      {{UI_KEY_BACKSPACE}, "a", 1},                          // both bytes of é
      {{UI_KEY_LEFT}, "a\xC3\xA9", 1},                         // onto é's first byte
      {{UI_KEY_LEFT, UI_KEY_DELETE}, "a", 1},
      {{UI_KEY_HOME, UI_KEY_DELETE}, "\xC3\xA9", 0},
      {{UI_KEY_HOME, UI_KEY_LEFT, UI_KEY_BACKSPACE}, "a\xC3\xA9", 0},  // nothing before the start
      {{UI_KEY_END, UI_KEY_RIGHT, UI_KEY_DELETE}, "a\xC3\xA9", 3},     // nothing after the end
      {{UI_KEY_HOME, UI_KEY_RIGHT, UI_KEY_RIGHT}, "a\xC3\xA9", 3},
  };
  for (const CASE& c : cases) {
    field.text = "a\xC3\xA9";
    ui_set_caret(field.id(), 3);
    for (int k : c.keys) key(k);
    frame();
    frame();
    EXPECT_EQ(field.text, c.text) << c.keys.size();
    EXPECT_EQ(field.caret, c.caret) << c.keys.size();
  }
  // A caret left inside a character counts from that character's start;
  // four-byte characters go in and out whole.
  field.text = "a\xC3\xA9";
  ui_set_caret(field.id(), 2);
  ui_push_char(0x1F525);
  frame();
  frame();
  EXPECT_EQ(field.text, "a\xF0\x9F\x94\xA5\xC3\xA9");
  key(UI_KEY_BACKSPACE);
  frame();
  frame();
  EXPECT_EQ(field.text, "a\xC3\xA9");
  EXPECT_EQ(ui_caret(field.id(), field.text), 1u);
}

TEST_F(UiEdit, TheLimitCountsCharactersNotBytes) {
  start("");
  field.max = 10;
  field.text = "0123456789";
  type("x");
  frame();
  frame();
  EXPECT_EQ(field.text, "0123456789");
  EXPECT_FALSE(field.changed);
  field.text = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";  // nine é
  ui_push_char(0x1F525);
  ui_push_char('y');
  frame();
  frame();
  EXPECT_EQ(field.text.size(), 18u + 4u);
  // Beyond Unicode, or half of a UTF-16 pair: nothing goes in.
  field.max = 100;
  field.text = "";
  ui_push_char(0x110000);
  ui_push_char(0xD800);
  ui_push_char(0x7F);
  ui_push_char(0x1F);
  frame();
  frame();
  EXPECT_EQ(field.text, "");
}

TEST_F(UiEdit, EditingEndsByEnterEscapeKeysPressesAndDisappearing) {
  start("hi");
  key(UI_KEY_ENTER);
  frame();
  EXPECT_FALSE(ui_editing_any());
  frame();
  EXPECT_TRUE(ui_submitted(field.id()));
  frame();
  EXPECT_FALSE(ui_submitted(field.id()));

  // Escape ends editing and is not seen by the screen as its own Escape;
  // the field knows, for one frame, that Escape left it.
  click(field.id());
  frame();
  ASSERT_TRUE(ui_editing_any());
  key(UI_KEY_ESCAPE);
  frame();
  EXPECT_FALSE(ui_editing_any());
  frame();
  EXPECT_FALSE(ui_escape_pressed());
  EXPECT_TRUE(ui_escaped(field.id()));
  EXPECT_FALSE(ui_escaped(ui_id("other")));
  frame();
  EXPECT_FALSE(ui_escaped(field.id()));

  // A press on a key that keeps the focus leaves editing on; on anything else it ends.
  click(field.id());
  frame();
  click(ui_id("key_a"));
  frame();
  EXPECT_TRUE(ui_editing(field.id()));
  frame();
  EXPECT_TRUE(ui_clicked(ui_id("key_a")));
  click(ui_id("other"));
  frame();
  EXPECT_FALSE(ui_editing_any());

  // Tab ends editing and, though the click hid the focus, moves on at once:
  // what is typed next goes to the next control, not back into the field.
  click(field.id());
  frame();
  key(UI_KEY_TAB);
  frame();
  EXPECT_FALSE(ui_editing_any());
  EXPECT_EQ(ui_focused_id(), ui_id("other"));
  field.text = "";
  type("q");
  frame();
  frame();
  EXPECT_EQ(field.text, "");
  EXPECT_FALSE(ui_editing_any());
  // So does Shift+Tab, back from a field clicked into.
  click(field.id());
  frame();
  key(UI_KEY_BACK_TAB);
  frame();
  EXPECT_EQ(ui_focused_id(), ui_id("key_a")) << "wrapping round to the last control";

  // A typed character on a focused field starts editing with it.
  key(UI_KEY_TAB);
  frame();
  ASSERT_EQ(ui_focused_id(), field.id());
  field.text = "";
  type("z");
  frame();
  EXPECT_TRUE(ui_editing(field.id()));
  frame();
  EXPECT_EQ(field.text, "z");

  // A field not declared in a frame loses its editing in the next.
  with_field = false;
  frame();
  EXPECT_FALSE(ui_editing_any());
}

// A box to type in that the keyboard moves onto edits at once: the first
// editing key after Tab or Shift+Tab acts, and Enter submits it.
TEST_F(UiEdit, AFieldTheKeyboardMovesOntoEditsAtOnce) {
  field.text = "abc";
  frame();
  ui_focus_id(ui_id("other"));
  frame();
  key(UI_KEY_BACK_TAB);
  frame();
  ASSERT_EQ(ui_focused_id(), field.id());
  EXPECT_TRUE(ui_editing(field.id()));
  key(UI_KEY_BACKSPACE);
  frame();
  frame();
  EXPECT_EQ(field.text, "ab");
  key(UI_KEY_ENTER);
  frame();
  frame();
  EXPECT_TRUE(ui_submitted(field.id()));
  EXPECT_FALSE(ui_editing_any());
  // Tab leaves it for a button, and Tab round onto it edits again.
  key(UI_KEY_TAB);
  frame();
  EXPECT_EQ(ui_focused_id(), ui_id("other"));
  EXPECT_FALSE(ui_editing_any());
  key(UI_KEY_TAB);
  frame();
  key(UI_KEY_TAB);
  frame();
  ASSERT_EQ(ui_focused_id(), field.id());
  type("d");
  key(UI_KEY_LEFT);
  key(UI_KEY_DELETE);
  frame();
  frame();
  EXPECT_EQ(field.text, "ab");
  // The gamepad's walk passes over it without editing.
  ui_push_gamepad(0, 0, 0, 0);
  key(UI_KEY_ESCAPE);
  frame();
  ui_push_gamepad(2, 0, 0, 0);
  frame();
  ui_push_gamepad(0, 0, 0, 0);
  frame();
  ui_push_gamepad(1, 0, 0, 0);
  frame();
  EXPECT_EQ(ui_focused_id(), field.id());
  EXPECT_FALSE(ui_editing_any());
}

TEST_F(UiEdit, TheCaretBlinksUnlessMotionIsReduced) {
  start("");
  const double t0 = fake_time();
  fake_time() = t0 + 0.2;
  EXPECT_TRUE(ui_caret_visible());
  fake_time() = t0 + 0.6;
  EXPECT_FALSE(ui_caret_visible());
  fake_time() = t0 + 1.1;
  EXPECT_TRUE(ui_caret_visible());
  fake_time() = t0 + 0.6;
  type("q");  // each edit restarts the blink
  frame();
  fake_time() = t0 + 0.7;
  EXPECT_TRUE(ui_caret_visible());
  ASSERT_TRUE(set_setting_text("motion", "reduce"));
  fake_time() = t0 + 1.2;
  EXPECT_TRUE(ui_caret_visible());
}

TEST_F(UiEdit, VirtualKeysPassThroughToTheOnScreenKeyboard) {
  start("ab");
  ui_set_key_passthrough(true);
  INPUT_EVENT e;
  e.kind = 5;
  e.key = UI_KEY_BACKSPACE;
  e.virtual_input = 1;
  ui_push_event(e);
  ui_push_gamepad(0x100 | 0x400, 0, 0, 0);
  ui_push_char_from_keyboard('c');
  frame();
  int k = -1;
  // The gamepad's keys went in during the call, the event in the frame.
  ASSERT_TRUE(ui_take_edit_key(&k));
  EXPECT_EQ(k, 100);
  ASSERT_TRUE(ui_take_edit_key(&k));
  EXPECT_EQ(k, 103);
  ASSERT_TRUE(ui_take_edit_key(&k));
  EXPECT_EQ(k, UI_KEY_BACKSPACE);
  EXPECT_FALSE(ui_take_edit_key(&k));
  EXPECT_FALSE(ui_take_next_region());
  frame();
  EXPECT_EQ(field.text, "abc");  // the keyboard's character is typed
  // Enter from the gamepad on a focused field starts editing with the text selected.
  ui_set_key_passthrough(false);
  key(UI_KEY_ENTER);
  frame();
  EXPECT_FALSE(ui_editing_any());
  ui_focus_region(1);
  ASSERT_EQ(ui_focused_id(), field.id());
  ui_push_gamepad(0x10, 0, 0, 0);
  frame();
  EXPECT_TRUE(ui_editing(field.id()));
  EXPECT_TRUE(ui_select_all_pending());
  type("x");  // a physical key clears the selection
  frame();
  EXPECT_FALSE(ui_select_all_pending());
  ui_start_editing_selected(field.id());
  EXPECT_TRUE(ui_select_all_pending());
  ui_stop_editing();
  EXPECT_FALSE(ui_select_all_pending());
}

}  // namespace
