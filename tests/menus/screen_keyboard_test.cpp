// The on-screen keyboard walked by a software gamepad made through the SDL
// layer: its presses go the frame's own way (the gamepad step, the UI's
// gamepad queue) into the real toolkit, where a real text field is edited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/bindings.h"
#include "base/sdl_layer.h"
#include "frame/events.h"
#include "menus/screen_keyboard.h"
#include "ui/widgets.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;
using BUTTON = sdl3::SDL_GamepadButton;

const UI_ID field = ui_id("kb_field");

class ScreenKeyboard : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  std::string text;
  bool submitted = false;
  UI_ID owner = 0;
  std::vector<std::vector<std::string>> rows;
  sdl3::SDL_JoystickID pad_id = 0;

  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    ASSERT_TRUE(sdl3::SDL_Init(sdl3::SDL_INIT_GAMEPAD)) << sdl3::SDL_GetError();
    input_state() = INPUT_STATE();
    frame_state() = FRAME_STATE();
    set_input_sink(nullptr);
    // The pad's buttons as they come: the map a character brought from the
    // world (Wren's swaps A and B) stays after its session, as the player's.
    reset_pad_buttons();
    sdl3::SDL_VirtualJoystickDesc desc{sdl3::SDL_JOYSTICK_TYPE_GAMEPAD, 6, 15};
    pad_id = sdl3::SDL_AttachVirtualJoystick(&desc);
    ASSERT_NE(pad_id, 0u) << sdl3::SDL_GetError();
    event_step();
    ASSERT_NE(input_state().gamepad, nullptr);
    set_screen_keyboard_rows(0, {});
    take_screen_keyboard_choice();
    frames(1);
  }
  void TearDown() override {
    close_gamepad();
    sdl3::SDL_DetachVirtualJoystick(pad_id);
    set_input_sink(nullptr);
    sdl3::SDL_Quit();
    set_screen_keyboard_rows(0, {});
    take_screen_keyboard_choice();
    ui_stop_editing();
    ui.frames(1, [] { draw_screen_keyboard(); });
  }
  void frames(int n) {
    ui.frames(n, [this] {
      if (text_field(field, text, "Say something", 200)) submitted = true;
      set_screen_keyboard_rows(owner, rows);
      draw_screen_keyboard();
    });
  }
  // A press and release of a pad button, each read by a gamepad step and
  // carried by a frame.
  void pad(BUTTON button) {
    sdl3::SDL_Gamepad* g = input_state().gamepad;
    for (bool down : {true, false}) {
      sdl3::SDL_SetGamepadVirtualButton(g, button, down);
      event_step();
      gamepad_step();
      frames(1);
    }
    frames(1);
  }
  void pads(std::initializer_list<BUTTON> buttons) {
    for (BUTTON b : buttons) pad(b);
  }
  // Editing begun from the pad: the field focused, then A.
  void edit_from_pad() {
    ui_set_focus(field);
    frames(1);
    pad(sdl3::SDL_GAMEPAD_BUTTON_SOUTH);
    ASSERT_TRUE(ui_editing(field));
  }
  static bool shown() { return h::element(ui_id("screen_keyboard")) != nullptr; }
  static std::string highlighted() {
    const SCREEN_KEYBOARD_STATE& at = screen_keyboard_state();
    if (at.row < 0) return "";
    return build_screen_keys()[(size_t)at.row][(size_t)at.col].label;
  }
  static int row() { return screen_keyboard_state().row; }
  static int col() { return screen_keyboard_state().col; }
};

constexpr BUTTON A = sdl3::SDL_GAMEPAD_BUTTON_SOUTH, B = sdl3::SDL_GAMEPAD_BUTTON_EAST,
                 X = sdl3::SDL_GAMEPAD_BUTTON_WEST, Y = sdl3::SDL_GAMEPAD_BUTTON_NORTH,
                 LB = sdl3::SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, RB = sdl3::SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER,
                 SELECT = sdl3::SDL_GAMEPAD_BUTTON_BACK, START = sdl3::SDL_GAMEPAD_BUTTON_START,
                 UP = sdl3::SDL_GAMEPAD_BUTTON_DPAD_UP, DOWN = sdl3::SDL_GAMEPAD_BUTTON_DPAD_DOWN,
                 LEFT = sdl3::SDL_GAMEPAD_BUTTON_DPAD_LEFT, RIGHT = sdl3::SDL_GAMEPAD_BUTTON_DPAD_RIGHT;

TEST_F(ScreenKeyboard, ShownOnlyForAFieldEditedFromThePad) {
  h::click(field);
  frames(2);
  ASSERT_TRUE(ui_editing(field));
  EXPECT_FALSE(shown()) << "edited with the pointer";
  h::type("hi");
  frames(2);
  EXPECT_EQ(text, "hi");
  EXPECT_FALSE(shown());
  ui_stop_editing();
  frames(1);
  edit_from_pad();
  EXPECT_TRUE(shown());
  EXPECT_EQ(h::access_named("Keyboard").role, ROLE_WINDOW);
  EXPECT_EQ(build_screen_keys().size(), 5u);
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(highlighted(), "q") << "it starts on q";
  EXPECT_EQ(h::access_named("Done").role, ROLE_BUTTON) << "no suggestions: the send key reads Done";
  pad(Y);
  EXPECT_FALSE(ui_editing(field)) << "Y closes";
  EXPECT_FALSE(shown());
  EXPECT_EQ(row(), -1);
}

TEST_F(ScreenKeyboard, TheHighlightWrapsAndKeepsItsPlaceAcrossRows) {
  edit_from_pad();
  // the pad's moves, then where the highlight stands (rows 0 digits .. 4 the bottom row)
  const struct {
    std::vector<BUTTON> moves;
    int row, col;
    const char* key;
  } steps[] = {
      {{LEFT}, 1, 9, "p"},                     // wraps within the row
      {{RIGHT}, 1, 0, "q"},
      {{UP, UP}, 4, 0, "Shift"},               // past the top to the bottom row
      {{DOWN}, 0, 1, "2"},                     // and on to the top: 10 x 0.5 / 4 = 1.25
      {{DOWN, DOWN, DOWN}, 3, 1, "x"},
      {{RIGHT, RIGHT, RIGHT, RIGHT, RIGHT}, 3, 6, "m"},
      {{DOWN}, 4, 2, "\xE2\x8C\xAB"},          // 4 x 6.5 / 10 = 2.6, cut
      {{UP}, 3, 6, "m"},                       // 10 x 2.5 / 4 = 6.25
  };
  for (const auto& s : steps) {
    for (BUTTON b : s.moves) pad(b);
    EXPECT_EQ(row(), s.row) << s.key;
    EXPECT_EQ(col(), s.col) << s.key;
    EXPECT_EQ(highlighted(), s.key);
  }
  EXPECT_TRUE(text.empty()) << "moving types nothing";
}

TEST_F(ScreenKeyboard, EveryPadKeysAction) {
  edit_from_pad();
  pads({DOWN, A});  // a
  EXPECT_EQ(text, "a");
  pad(SELECT);
  EXPECT_TRUE(screen_keyboard_state().shift);
  EXPECT_EQ(highlighted(), "A");
  EXPECT_EQ(h::access_named("SHIFT").role, ROLE_BUTTON);
  pad(X);  // a space keeps the shift
  EXPECT_TRUE(screen_keyboard_state().shift);
  pad(A);  // then a capital, and the shift is spent
  EXPECT_EQ(text, "a A");
  EXPECT_FALSE(screen_keyboard_state().shift);
  EXPECT_EQ(highlighted(), "a");
  pads({LB, LB});  // the caret two back, before the space
  EXPECT_EQ(edit_echo().caret, 1u);
  pad(A);
  EXPECT_EQ(text, "aa A");
  pad(RB);
  EXPECT_EQ(edit_echo().caret, 3u);
  pad(B);  // B deletes before the caret
  EXPECT_EQ(text, "aaA");
  EXPECT_TRUE(shown());
  pad(START);
  EXPECT_TRUE(submitted) << "Start sends the line as Enter would";
  EXPECT_FALSE(ui_editing(field));
  EXPECT_FALSE(shown());
  // B in an empty field leaves it.
  text.clear();
  edit_from_pad();
  EXPECT_TRUE(shown());
  pad(B);
  EXPECT_FALSE(ui_editing(field));
  EXPECT_FALSE(shown());
  EXPECT_TRUE(text.empty());
}

TEST_F(ScreenKeyboard, SuggestionsAreNumberedAcrossRowsAndTakenOnce) {
  owner = field;
  rows = {{"hello", "thanks"}, {}, {"yes", "no", "maybe"}};
  edit_from_pad();
  const std::vector<std::vector<SCREEN_KEY>> keys = build_screen_keys();
  ASSERT_EQ(keys.size(), 7u) << "two suggestion rows, the empty one left out";
  EXPECT_EQ(keys[1][2].label, "maybe");
  EXPECT_EQ(keys[1][2].value, 4);
  EXPECT_EQ(keys[1][2].kind, KEY_SUGGESTION);
  EXPECT_EQ(keys[6][3].label, "Send");
  EXPECT_EQ(highlighted(), "q") << "it still starts on q";
  pads({UP, UP, RIGHT, A});  // yes, then across to no
  EXPECT_EQ(highlighted(), "no");
  pads({UP, A});  // from the middle of three to the second of two
  EXPECT_EQ(highlighted(), "thanks");
  EXPECT_EQ(take_screen_keyboard_choice(), 1) << "the last pressed, not the first";
  EXPECT_EQ(take_screen_keyboard_choice(), -1);
  EXPECT_TRUE(text.empty()) << "a suggestion types nothing itself";
  // Rows given for another field are not shown for this one.
  owner = ui_id("another_field");
  frames(1);
  EXPECT_EQ(build_screen_keys().size(), 5u);
  EXPECT_EQ(build_screen_keys()[4][3].label, "Done");
}

TEST_F(ScreenKeyboard, ATouchedKeyTypesAndTakesTheHighlight) {
  edit_from_pad();
  // The click is read in one frame, the key's character queued in the next
  // and the field takes it in the third.
  h::click(ui_id_indexed("screen_key", 1 * 32 + 1));  // w
  frames(3);
  EXPECT_EQ(text, "w");
  EXPECT_TRUE(ui_editing(field)) << "touching a key keeps the field edited";
  EXPECT_EQ(highlighted(), "w");
  h::click_named("Space");
  frames(3);
  EXPECT_EQ(text, "w ");
  h::click_named("\xE2\x8C\xAB");
  frames(3);
  EXPECT_EQ(text, "w");
  EXPECT_TRUE(shown());
}

}  // namespace
