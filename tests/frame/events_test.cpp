// The event, gamepad and movement steps, fed made-up events; what they
// hand on is caught by a sink of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/events.h"
#include "base/key_names.h"
#include "menus/menu_windows.h"
#include "session/session.h"
#include "ui/ui_input.h"

namespace y3d {
namespace {

struct SEEN {
  std::vector<std::string> calls;
  std::vector<uint32_t> chars;
  std::vector<int> keys;
  int session = 0;
  bool editing = false, on_ui = false, menu = false, focus = false, chat_takes = false;
  std::vector<std::string> bound;  // keys handle_bound_key takes
  std::vector<std::string> asked;  // keys handle_bound_key was asked about, "+Shift" while Shift was held
  uint16_t pad_taken = 0;
  std::string clipboard;
  uint32_t pad_bits = 0;
  float pad_x = 0, pad_y = 0;
  float orbit[3] = {0, 0, 0};
  float direction[2] = {0, 0}, stick[2] = {0, 0};
  int run = -1, jump = -1;
};
SEEN seen;

const INPUT_SINK test_sink = {
    [](int, float x, float y) { seen.calls.push_back("pointer " + std::to_string((int)x) + "," + std::to_string((int)y)); },
    [](int, float, float) { seen.calls.push_back("down"); },
    [](int, float, float) { seen.calls.push_back("up"); },
    [] { seen.calls.push_back("leave"); },
    [](float dy) { seen.calls.push_back("wheel " + std::to_string((int)dy)); },
    [](int key) { seen.keys.push_back(key); },
    [](uint32_t c) { seen.chars.push_back(c); },
    [](uint32_t bits, float x, float y, float) {
      seen.pad_bits = bits;
      seen.pad_x = x;
      seen.pad_y = y;
    },
    [] { return (int)seen.editing; },
    [](float, float) { return (int)seen.on_ui; },
    [] { return (int)seen.menu; },
    [] { return 0; },
    [] { return 0; },
    [] { return (int)seen.focus; },
    [] { return seen.session; },
    [] { return (int)seen.chat_takes; },
    [](float x, float y) {
      seen.direction[0] = x;
      seen.direction[1] = y;
    },
    [](float x, float y) {
      seen.stick[0] = x;
      seen.stick[1] = y;
    },
    [](int run, int jump) {
      seen.run = run;
      seen.jump = jump;
    },
    [](float a, float b, float c) {
      seen.orbit[0] += a;
      seen.orbit[1] += b;
      seen.orbit[2] += c;
    },
    [](const char* name) {
      seen.asked.push_back(std::string(name) + (key_held("Shift") ? "+Shift" : ""));
      for (const std::string& b : seen.bound)
        if (b == name) return true;
      return false;
    },
    [](int slot) { return (seen.pad_taken & (1u << slot)) != 0; },
    [](const char* action) -> std::string {
      std::string a = action;
      if (a == "north") return "w";
      if (a == "south") return "s";
      if (a == "west") return "a";
      if (a == "east") return "d";
      if (a == "jump") return " ";
      if (a == "turn_left") return "q";
      if (a == "turn_right") return "e";
      return "";
    },
    [](int slot) { return slot; },
    [] { return seen.clipboard; },
    [](float x, float y) { seen.calls.push_back("long press " + std::to_string((int)x) + "," + std::to_string((int)y)); },
};

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = SEEN();
    frame_state() = FRAME_STATE();
    input_state() = INPUT_STATE();
    release_all_keys();
    set_input_sink(&test_sink);
  }
  void TearDown() override {
    ui_drop_keys();
    session().menu_request = false;
    handle_event(of_type(sdl3::SDL_EVENT_WINDOW_FOCUS_LOST));
    set_input_sink(nullptr);
  }

  static sdl3::SDL_Event key(sdl3::SDL_Keycode k, bool down = true, sdl3::SDL_Keymod mod = 0, bool repeat = false,
                             sdl3::SDL_Scancode scan = 0) {
    sdl3::SDL_Event e{};
    e.type = down ? sdl3::SDL_EVENT_KEY_DOWN : sdl3::SDL_EVENT_KEY_UP;
    e.key.key = k;
    e.key.scancode = scan;
    e.key.mod = mod;
    e.key.down = down;
    e.key.repeat = repeat;
    return e;
  }
  static sdl3::SDL_Event text(const char* t) {
    sdl3::SDL_Event e{};
    e.type = sdl3::SDL_EVENT_TEXT_INPUT;
    e.text.text = t;
    return e;
  }
  static sdl3::SDL_Event of_type(sdl3::SDL_EventType type) {
    sdl3::SDL_Event e{};
    e.type = type;
    return e;
  }
};

TEST(KeyNames, NamesFollowTheTable) {
  struct CASE {
    sdl3::SDL_Keycode key;
    sdl3::SDL_Scancode scan;
    const char* name;
  } cases[] = {
      {'q', 20, "q"},                          // letters by layout, whatever the scancode
      {'&', sdl3::SDL_SCANCODE_1, "Digit1"},   // digits by position
      {'0', sdl3::SDL_SCANCODE_0, "Digit0"},
      {0x40000059u, sdl3::SDL_SCANCODE_KP_1, "Numpad1"},
      {0x40000062u, sdl3::SDL_SCANCODE_KP_0, "Numpad0"},
      {sdl3::SDLK_F1, 58, "F1"},
      {sdl3::SDLK_F12, 69, "F12"},
      {sdl3::SDLK_SPACE, 44, " "},
      {sdl3::SDLK_KP_ENTER, 88, "Enter"},
      {sdl3::SDLK_RSHIFT, 229, "Shift"},
      {sdl3::SDLK_LGUI, 227, "Meta"},
      {sdl3::SDLK_PAGEDOWN, 78, "PageDown"},
      {sdl3::SDLK_BACKSLASH, 49, "\\"},
      {sdl3::SDLK_APOSTROPHE, 52, "'"},
      {0x40000046u, 70, ""},  // Print Screen is not used
      {'Q', 0, ""},           // upper-case keycodes do not occur and are not letters here
  };
  for (const CASE& c : cases) EXPECT_EQ(key_name(c.key, c.scan), c.name) << std::hex << c.key;
}

TEST(Utf8, LenientDecodingOfTypedText) {
  struct CASE {
    const char* bytes;
    std::vector<uint32_t> points;
  } cases[] = {
      {"ab", {'a', 'b'}},
      {"\xC3\xA9", {0xE9}},
      {"\xC3\x28", {0xFFFD, 0x28}},               // broken pair resumes at the breaking byte
      {"\x80z", {0x80, 'z'}},                     // stray continuation byte stands for itself
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xE2\x82", {0xFFFD}},                     // cut short by the end
      {"\xED\xA0\x80", {0xD800}},                 // surrogates pass
      {"\xC0\xAF", {0x2F}},                       // overlong forms pass
  };
  for (const CASE& c : cases) {
    std::vector<uint32_t> got;
    const char* p = c.bytes;
    while (uint32_t cp = next_code_point(p)) got.push_back(cp);
    EXPECT_EQ(got, c.points) << c.bytes;
  }
}

TEST_F(Events, WindowEventsSetQuitSizeAndFocus) {
  sdl3::SDL_Event size = of_type(sdl3::SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED);
  size.window.data1 = 640;
  size.window.data2 = 400;
  frame_state().view_size_current = true;
  handle_event(size);
  EXPECT_EQ(frame_state().pixel_width, 640);
  EXPECT_EQ(frame_state().pixel_height, 400);
  EXPECT_FALSE(frame_state().view_size_current);
  frame_state().view_size_current = true;
  handle_event(of_type(sdl3::SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED));
  EXPECT_FALSE(frame_state().view_size_current);

  handle_event(key('w'));
  handle_event(key(sdl3::SDLK_LSHIFT));
  EXPECT_TRUE(key_held("w"));
  EXPECT_TRUE(key_held("Shift"));
  EXPECT_FALSE(key_held(""));
  EXPECT_FALSE(key_held(nullptr));
  handle_event(of_type(sdl3::SDL_EVENT_WINDOW_FOCUS_LOST));
  EXPECT_FALSE(key_held("w"));
  handle_event(key('w', false));  // released after focus returned: nothing to erase
  EXPECT_FALSE(key_held("w"));
  EXPECT_FALSE(key_held("Shift"));

  handle_event(of_type(sdl3::SDL_EVENT_WINDOW_MOUSE_LEAVE));
  EXPECT_EQ(seen.calls, std::vector<std::string>{"leave"});
  EXPECT_FALSE(frame_state().quit);
  handle_event(of_type(sdl3::SDL_EVENT_WINDOW_CLOSE_REQUESTED));
  EXPECT_TRUE(frame_state().quit);
}

TEST_F(Events, EscapeQuitsOnlyOutsideUiScreensAndGameMode) {
  handle_event(key(sdl3::SDLK_ESCAPE));
  EXPECT_TRUE(frame_state().quit);
  EXPECT_TRUE(seen.keys.empty());
  frame_state().quit = false;
  frame_state().ui_screen = true;  // launcher mode, or a sample page above 0
  handle_event(key(sdl3::SDLK_ESCAPE));
  EXPECT_FALSE(frame_state().quit);
  frame_state().ui_screen = false;
  frame_state().game_mode = true;
  handle_event(key(sdl3::SDLK_ESCAPE));
  EXPECT_FALSE(frame_state().quit);
  EXPECT_EQ(seen.keys, (std::vector<int>{5, 5}));
}

TEST_F(Events, KeysMapToUiKeys) {
  struct CASE {
    sdl3::SDL_Keycode key;
    sdl3::SDL_Keymod mod;
    int ui;
  } cases[] = {
      {sdl3::SDLK_UP, 0, 0},        {sdl3::SDLK_DOWN, 0, 1},     {sdl3::SDLK_LEFT, 0, 2},
      {sdl3::SDLK_RIGHT, 0, 3},     {sdl3::SDLK_RETURN, 0, 4},   {sdl3::SDLK_KP_ENTER, 0, 4},
      {sdl3::SDLK_TAB, 0, 6},       {sdl3::SDLK_TAB, 0x0002, 7}, {sdl3::SDLK_BACKSPACE, 0, 8},
      {sdl3::SDLK_DELETE, 0, 9},    {sdl3::SDLK_HOME, 0, 10},    {sdl3::SDLK_END, 0, 11},
  };
  for (const CASE& c : cases) {
    seen.keys.clear();
    handle_event(key(c.key, true, c.mod));
    EXPECT_EQ(seen.keys, std::vector<int>{c.ui}) << std::hex << c.key;
  }
  seen.keys.clear();
  handle_event(key('x'));
  EXPECT_TRUE(seen.keys.empty());
}

TEST_F(Events, BoundKeysSwallowTheirTextButRepeatsReachTheUi) {
  seen.bound = {"m", "ArrowUp"};
  handle_event(key('m'));
  handle_event(text("m"));
  EXPECT_TRUE(seen.chars.empty());
  // Only the bound key's own text: what is typed after it in the same pass
  // reaches the UI.
  handle_event(text("m"));
  EXPECT_EQ(seen.chars, std::vector<uint32_t>{'m'});
  seen.chars.clear();
  // A bound key with no text (the chat key, Enter) swallows nothing of the
  // word typed right after it.
  seen.bound = {"Enter", "ArrowUp"};
  handle_event(key(sdl3::SDLK_RETURN));
  EXPECT_TRUE(seen.keys.empty());
  for (const char* letter : {"l", "o", "o", "k"}) {
    handle_event(key((sdl3::SDL_Keycode)letter[0]));
    handle_event(text(letter));
  }
  EXPECT_EQ(seen.chars, (std::vector<uint32_t>{'l', 'o', 'o', 'k'}));

  handle_event(key(sdl3::SDLK_UP));  // taken by the binding
  EXPECT_TRUE(seen.keys.empty());
  handle_event(key(sdl3::SDLK_UP, true, 0, true));  // a repeat skips the bindings
  EXPECT_EQ(seen.keys, std::vector<int>{0});
}

TEST_F(Events, EnterFocusesTheChatLineInGameMode) {
  frame_state().game_mode = true;
  seen.chat_takes = true;
  handle_event(key(sdl3::SDLK_RETURN));
  EXPECT_TRUE(seen.keys.empty());
  seen.chat_takes = false;
  handle_event(key(sdl3::SDLK_RETURN));
  EXPECT_EQ(seen.keys, std::vector<int>{4});
}

TEST_F(Events, SpaceIsAGameKeyWhileWalkingInTheWorld) {
  frame_state().game_mode = true;
  seen.session = 3;
  handle_event(text("a b\x01"));
  EXPECT_EQ(seen.chars, (std::vector<uint32_t>{'a', 'b'}));
  seen.chars.clear();
  seen.editing = true;  // typing into the chat line
  handle_event(text(" "));
  EXPECT_EQ(seen.chars, std::vector<uint32_t>{' '});
  seen.chars.clear();
  seen.editing = false;
  seen.session = 2;  // not in the world yet
  handle_event(text(" "));
  EXPECT_EQ(seen.chars, std::vector<uint32_t>{' '});
}

TEST_F(Events, PasteStopsAtTheFirstLineEnd) {
  seen.clipboard = "ab\ncd";
  handle_event(key('v', true, 0x0040));
  EXPECT_TRUE(seen.chars.empty());  // no text field
  EXPECT_TRUE(input_state().swallow_text);
  seen.editing = true;
  seen.clipboard = "a\tb\rc";
  handle_event(key('v', true, 0x0080));
  EXPECT_EQ(seen.chars, (std::vector<uint32_t>{'a', '\t', 'b'}));
  handle_event(text("v"));  // the key's own text is swallowed
  EXPECT_EQ(seen.chars.size(), 3u);
}

TEST_F(Events, PointerWheelAndRightDrag) {
  frame_state().game_mode = true;
  sdl3::SDL_Event down = of_type(sdl3::SDL_EVENT_MOUSE_BUTTON_DOWN);
  down.button.button = sdl3::SDL_BUTTON_RIGHT;
  down.button.x = 100;
  down.button.y = 50;
  seen.on_ui = true;
  handle_event(down);
  EXPECT_FALSE(input_state().right_drag);  // on the UI: a long press there
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"long press 100,50"}));
  seen.calls.clear();
  seen.on_ui = false;
  handle_event(down);
  EXPECT_TRUE(input_state().right_drag);
  EXPECT_TRUE(seen.calls.empty()) << "over the world the right button is the camera's";

  sdl3::SDL_Event move = of_type(sdl3::SDL_EVENT_MOUSE_MOTION);
  move.motion.x = 110;
  move.motion.y = 40;
  handle_event(move);
  EXPECT_FLOAT_EQ(seen.orbit[0], 10 * 0.006f);
  EXPECT_FLOAT_EQ(seen.orbit[1], -10 * 0.005f);
  EXPECT_TRUE(seen.calls.empty());  // the UI sees no motion during a drag

  sdl3::SDL_Event left_up = of_type(sdl3::SDL_EVENT_MOUSE_BUTTON_UP);
  left_up.button.button = sdl3::SDL_BUTTON_LEFT;
  handle_event(left_up);
  EXPECT_TRUE(input_state().right_drag);  // still dragging
  sdl3::SDL_Event right_up = left_up;
  right_up.button.button = sdl3::SDL_BUTTON_RIGHT;
  handle_event(right_up);
  EXPECT_FALSE(input_state().right_drag);
  handle_event(move);
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"up", "pointer 110,40"}));

  sdl3::SDL_Event wheel = of_type(sdl3::SDL_EVENT_MOUSE_WHEEL);
  wheel.wheel.y = 1;
  seen.orbit[2] = 0;
  handle_event(wheel);
  EXPECT_FLOAT_EQ(seen.orbit[2], -1.5f);
  wheel.wheel.direction = sdl3::SDL_MOUSEWHEEL_FLIPPED;
  seen.on_ui = true;
  handle_event(wheel);
  EXPECT_EQ(seen.calls.back(), "wheel -1");
}

TEST_F(Events, GamepadBitsSticksAndWalking) {
  frame_state().game_mode = true;
  seen.session = 3;
  // a held, stick pushed up-right beyond the dead zone, right stick in it.
  apply_gamepad({1u << 0, 20000, -20000, 5000});
  EXPECT_TRUE(input_state().pad_jump);
  EXPECT_EQ(seen.pad_bits & (1u << 4), 0u);  // a jumps instead of reaching the UI
  EXPECT_NEAR(input_state().stick_x, 20000 / 32767.0, 1e-5);
  EXPECT_NEAR(input_state().stick_y, 20000 / 32767.0, 1e-5);
  EXPECT_EQ(seen.pad_x, 0);
  apply_gamepad({0, 0, 0, 0});

  seen.focus = true;  // the gamepad focus takes the pad
  apply_gamepad({1u << 0, 6000, 0, 0});  // 0.18 is in the dead zone
  EXPECT_FALSE(input_state().pad_jump);
  EXPECT_NE(seen.pad_bits & (1u << 4), 0u);
  EXPECT_EQ(seen.pad_x, 0);
  apply_gamepad({0, 0, 0, 0});

  // y gives bit 11 only while neither trigger is held; the triggers are slots 6 and 7.
  apply_gamepad({(uint16_t)(1u << 3), 0, 0, 0});
  EXPECT_NE(seen.pad_bits & (1u << 11), 0u);
  apply_gamepad({(uint16_t)((1u << 3) | (1u << 7)), 0, 0, 0});
  EXPECT_EQ(seen.pad_bits & (1u << 11), 0u);
  apply_gamepad({(uint16_t)(0xF000u | (1u << 9) | (1u << 8)), 0, 0, 0});
  EXPECT_EQ(seen.pad_bits & 0xFu, 0xFu);
  EXPECT_NE(seen.pad_bits & (1u << 9), 0u);
  EXPECT_NE(seen.pad_bits & (1u << 10), 0u);
}

TEST_F(Events, TakenPadButtonsStayOutUntilReleased) {
  seen.pad_taken = 1u << 1;
  apply_gamepad({1u << 1, 0, 0, 0});
  EXPECT_EQ(seen.pad_bits & (1u << 5), 0u);
  seen.pad_taken = 0;
  apply_gamepad({1u << 1, 0, 0, 0});  // still held: still taken
  EXPECT_EQ(seen.pad_bits & (1u << 5), 0u);
  apply_gamepad({0, 0, 0, 0});
  apply_gamepad({1u << 1, 0, 0, 0});
  EXPECT_NE(seen.pad_bits & (1u << 5), 0u);
}

TEST_F(Events, MovementFromHeldKeys) {
  frame_state().game_mode = true;
  handle_event(key('d'));
  handle_event(key(sdl3::SDLK_UP));
  handle_event(key(sdl3::SDLK_LSHIFT));
  handle_event(key('e'));
  frame_state().previous_frame_t = 1.0;
  movement_step(1.5);
  EXPECT_EQ(seen.direction[0], 1);
  EXPECT_EQ(seen.direction[1], 1);
  EXPECT_EQ(seen.run, 1);
  EXPECT_EQ(seen.jump, 0);
  EXPECT_FLOAT_EQ(seen.orbit[0], 0.9f);  // 1.8 a second

  seen.editing = true;
  movement_step(2.0);
  EXPECT_EQ(seen.direction[0], 0);
  EXPECT_EQ(seen.run, 0);
  EXPECT_FLOAT_EQ(seen.orbit[0], 0.9f);
}

// A key pressed and let go between two movement steps (a tap on a slow
// frame) counts as held for the next step, once; losing the window's focus
// forgets it as it forgets held keys.
TEST_F(Events, ATapBetweenTwoStepsCountsForTheNextStepOnce) {
  frame_state().game_mode = true;
  const struct {
    sdl3::SDL_Keycode key;
    float x, y;
    int jump;
  } cases[] = {{sdl3::SDLK_RIGHT, 1, 0, 0}, {'a', -1, 0, 0}, {sdl3::SDLK_DOWN, 0, -1, 0}, {sdl3::SDLK_SPACE, 0, 0, 1}};
  double t = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    handle_event(key(c.key));
    handle_event(key(c.key, false));
    movement_step(t += 0.5);
    EXPECT_EQ(seen.direction[0], c.x);
    EXPECT_EQ(seen.direction[1], c.y);
    EXPECT_EQ(seen.jump, c.jump);
    movement_step(t += 0.5);
    EXPECT_EQ(seen.direction[0], 0);
    EXPECT_EQ(seen.direction[1], 0);
    EXPECT_EQ(seen.jump, 0);
  }
  handle_event(key('d'));
  handle_event(key('d', false));
  handle_event(of_type(sdl3::SDL_EVENT_WINDOW_FOCUS_LOST));
  movement_step(t += 0.5);
  EXPECT_EQ(seen.direction[0], 0);
}


// Keys behind one the interface has not answered wait, a bounded number of
// them: a press past the bound is dropped whole, its text and its release
// with it, never half taken; a key pressed before the bound and let go
// after it is still let go.
TEST_F(Events, TheKeysThatWaitHaveABoundAndEachIsTakenWhole) {
  ui_push_key(UI_KEY_ENTER);
  ASSERT_TRUE(ui_keys_unanswered());
  handle_event(key('w'));
  std::string typed;
  for (int i = 0; i < 1000; i++) {
    const char letter[2] = {(char)('a' + i % 26), 0};
    handle_event(key((sdl3::SDL_Keycode)letter[0]));
    handle_event(text(letter));
    handle_event(key((sdl3::SDL_Keycode)letter[0], false));
    typed += letter;
  }
  handle_event(key('w', false));
  EXPECT_TRUE(seen.chars.empty()) << "the keys wait for the one before";
  ui_drop_keys();
  ASSERT_FALSE(ui_keys_unanswered());
  release_held_keys();
  ASSERT_FALSE(seen.chars.empty());
  EXPECT_LT(seen.chars.size(), 200u) << "a bound on the keys kept";
  for (size_t i = 0; i < seen.chars.size(); i++) ASSERT_EQ(seen.chars[i], (uint32_t)typed[i]) << i;
  EXPECT_FALSE(key_held("w")) << "let go after the bound";
  for (char c = 'a'; c <= 'z'; c++) EXPECT_FALSE(key_held(std::string(1, c).c_str())) << c;

  // The keys go on once the waiting ones are taken.
  seen.chars.clear();
  handle_event(key('z'));
  handle_event(text("z"));
  handle_event(key('z', false));
  EXPECT_EQ(seen.chars, std::vector<uint32_t>{'z'});
}

// A key let go is let go at once, whatever presses wait behind one the
// interface has not answered; a release whose press still waits keeps its
// place behind it, so the key is not left held, and a modifier let go stays
// behind the presses made with it.
TEST_F(Events, ALetGoIsTakenAtOnceYetKeepsItsPlaceBehindItsOwnPress) {
  frame_state().game_mode = true;
  struct CASE {
    const char* what;
    bool held_before;            // Down was pressed before the keys began to wait
    bool shift_with_digit;       // Shift, and Shift+1 waiting, instead of Down
    bool held_at_once;           // Down (or Shift) held right after the release came
    float first_step, next_step; // the walking of the two steps after the answer
  } cases[] = {
      {"held before, let go behind 300 letters", true, false, false, 0, 0},
      {"pressed and let go behind the wait", false, false, false, -1, 0},
      {"Shift let go behind Shift+1", true, true, true, 0, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    handle_event(of_type(sdl3::SDL_EVENT_WINDOW_FOCUS_LOST));
    seen.asked.clear();
    const sdl3::SDL_Keycode k = c.shift_with_digit ? sdl3::SDLK_LSHIFT : sdl3::SDLK_DOWN;
    const char* name = c.shift_with_digit ? "Shift" : "ArrowDown";
    double t = 1;
    if (c.held_before) {
      handle_event(key(k));
      movement_step(t += 0.1);
    }
    ui_push_key(UI_KEY_ENTER);
    ASSERT_TRUE(ui_keys_unanswered());
    if (!c.held_before) handle_event(key(k));
    if (c.shift_with_digit) {
      handle_event(key('1', true, 0x0001, false, sdl3::SDL_SCANCODE_1));
      handle_event(text("!"));
      handle_event(key('1', false, 0x0001, false, sdl3::SDL_SCANCODE_1));
    } else {
      for (int i = 0; i < 300; i++) {
        handle_event(key('x'));
        handle_event(text("x"));
        handle_event(key('x', false));
      }
    }
    handle_event(key(k, false));
    EXPECT_EQ(key_held(name), c.held_at_once);
    ui_drop_keys();
    release_held_keys();
    EXPECT_FALSE(key_held(name)) << "left held";
    if (c.shift_with_digit) {
      const auto with_shift = std::find(seen.asked.begin(), seen.asked.end(), "Digit1+Shift");
      EXPECT_NE(with_shift, seen.asked.end()) << "taken without Shift";
    }
    movement_step(t += 0.1);
    EXPECT_EQ(seen.direction[1], c.first_step);
    movement_step(t += 0.1);
    EXPECT_EQ(seen.direction[1], c.next_step);
  }
}

// A character typed outside any box to type in, other than a space, is
// only handed to the screens: the keys behind it need not wait for it.
TEST_F(Events, ACharacterOutsideAnyBoxLeavesNothingUnanswered) {
  ASSERT_FALSE(ui_keys_unanswered());
  ui_push_char('x');
  EXPECT_FALSE(ui_keys_unanswered()) << "a letter";
  ui_push_char(' ');
  EXPECT_TRUE(ui_keys_unanswered()) << "a space presses what has the focus";
  ui_drop_keys();
  ui_push_key(UI_KEY_DOWN);
  ui_push_char('x');
  EXPECT_TRUE(ui_keys_unanswered()) << "a key";
  ui_drop_keys();
}

// The keys behind one the interface has not answered wait for it however
// slow the frames, and however many frames it takes: none is dropped, and
// a key pressed later acts after them.
TEST_F(Events, KeysWaitHoweverSlowTheFrames) {
  const struct {
    const char* what;
    int downs;
    double frame_seconds;
    int frames;
  } cases[] = {
      {"a minute at one frame a second", 100, 1.0, 60},
      {"sixty frames a second", 20, 1.0 / 60, 60},
      {"one long frame", 20, 30.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    handle_event(of_type(sdl3::SDL_EVENT_WINDOW_FOCUS_LOST));
    seen.keys.clear();
    seen.chars.clear();
    double& clock = frame_state().previous_frame_t;
    clock = 100;
    release_held_keys();
    ui_push_key(UI_KEY_ESCAPE);
    ASSERT_TRUE(ui_keys_unanswered());
    for (int i = 0; i < c.downs; i++) {
      handle_event(key(sdl3::SDLK_DOWN));
      handle_event(key(sdl3::SDLK_DOWN, false));
    }
    for (int i = 0; i < c.frames; i++) {
      clock += c.frame_seconds;
      release_held_keys();
      if (i == c.frames / 2) {
        handle_event(key('z'));  // pressed later
        handle_event(text("z"));
        handle_event(key('z', false));
      }
    }
    EXPECT_TRUE(seen.keys.empty()) << "the interface has still to answer";
    ui_drop_keys();
    clock += c.frame_seconds;
    release_held_keys();
    EXPECT_EQ(seen.keys.size(), (size_t)c.downs);
    EXPECT_EQ(seen.chars, std::vector<uint32_t>{'z'}) << "the later key";
    EXPECT_FALSE(key_held("ArrowDown"));
    EXPECT_FALSE(key_held("z"));
  }
}

// Keys kept for the game menu, or for the window a menu line's action
// asks for, go to it once it comes; when it does not come (the line closed
// meanwhile) they are dropped, not given to the screen that came instead.
TEST_F(Events, KeysKeptForAScreenThatNeverComesAreDropped) {
  const struct {
    const char* what;
    bool window;  // the window a line's action asks for, else the menu
    bool comes;
  } cases[] = {{"the menu comes", false, true},
               {"the menu never comes", false, false},
               {"the line's window comes", true, true},
               {"the line's window never comes", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    handle_event(of_type(sdl3::SDL_EVENT_WINDOW_FOCUS_LOST));
    seen.keys.clear();
    seen.menu = false;
    session().state = 3;
    if (c.window)
      push_ui_action("report");
    else
      session().menu_request = true;
    handle_event(key(sdl3::SDLK_DOWN));
    handle_event(key(sdl3::SDLK_DOWN, false));
    release_held_keys();
    EXPECT_TRUE(seen.keys.empty()) << "the Down waits";
    session().menu_request = false;
    seen.menu = c.comes && !c.window;
    std::string action;
    if (c.window && c.comes) pop_ui_action(action);  // the play screen takes it
    if (!c.comes) session().state = 1;               // the line closed
    release_held_keys();
    EXPECT_EQ(seen.keys, c.comes ? std::vector<int>{UI_KEY_DOWN} : std::vector<int>{});
    EXPECT_FALSE(key_held("ArrowDown"));
    while (pop_ui_action(action)) {
    }
    session().state = 0;
  }
}

}  // namespace
}  // namespace y3d
