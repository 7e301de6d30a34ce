// The gamepad steps against SDL's own gamepads, made in software: plugged,
// pressed and unplugged through the SDL layer.
#include <gtest/gtest.h>

#include <vector>

#include "frame/events.h"
#include "base/sdl_layer.h"

namespace y3d {
namespace {

// Plugs software gamepads into SDL and checks what the event and gamepad steps make of them. A
// fixture installs a sink whose callbacks record into two file-level vectors: the button bits
// pushed, and the slots offered as new presses. Plugging or unplugging takes effect in event_step,
// while gamepad_step turns the held buttons into offers and pushes. The vectors and the input and
// frame state outlive a test, so the fixture resets them before each one.
std::vector<uint32_t> pushed;
std::vector<int> offered;

INPUT_SINK pad_sink() {
  INPUT_SINK s{};
  // Lambdas without captures, so what they record has to go to the file-level vectors.
  s.push_gamepad = [](uint32_t bits, float, float, float) { pushed.push_back(bits); };
  s.editing_any = [] { return 0; };
  s.menu_is_open = [] { return 0; };
  s.settings_is_open = [] { return 0; };
  s.near_is_open = [] { return 0; };
  s.gamepad_focus_active = [] { return 0; };
  s.session_state = [] { return 0; };
  s.handle_pad_button = [](int slot) {
    offered.push_back(slot);
    // False leaves the press unclaimed, so its bits can still reach push_gamepad.
    return false;
  };
  s.logical_pad_button = [](int slot) { return slot; };
  return s;
}

class Gamepads : public ::testing::Test {
 protected:
  INPUT_SINK sink = pad_sink();
  void SetUp() override {
    ASSERT_TRUE(sdl3::SDL_Init(sdl3::SDL_INIT_GAMEPAD)) << sdl3::SDL_GetError();
    input_state() = INPUT_STATE();
    frame_state() = FRAME_STATE();
    set_input_sink(&sink);
    pushed.clear();
    offered.clear();
  }
  void TearDown() override {
    // The pad is closed while SDL is still running, and the sink, a member of this fixture, is
    // unset before the fixture is destroyed.
    close_gamepad();
    set_input_sink(nullptr);
    sdl3::SDL_Quit();
  }
  static sdl3::SDL_JoystickID plug() {
    sdl3::SDL_VirtualJoystickDesc desc{sdl3::SDL_JOYSTICK_TYPE_GAMEPAD, 6, 15};
    sdl3::SDL_JoystickID id = sdl3::SDL_AttachVirtualJoystick(&desc);
    // Lets the program see the new device before the test looks at input_state().
    event_step();
    return id;
  }
};

TEST_F(Gamepads, OneIsOpenAndUnpluggingItOpensTheNext) {
  sdl3::SDL_JoystickID first = plug();
  ASSERT_NE(first, 0u) << sdl3::SDL_GetError();
  ASSERT_NE(input_state().gamepad, nullptr);
  EXPECT_EQ(sdl3::SDL_GetGamepadID(input_state().gamepad), first);
  sdl3::SDL_JoystickID second = plug();
  EXPECT_EQ(sdl3::SDL_GetGamepadID(input_state().gamepad), first);  // one at a time

  sdl3::SDL_DetachVirtualJoystick(first);
  event_step();
  ASSERT_NE(input_state().gamepad, nullptr);
  EXPECT_EQ(sdl3::SDL_GetGamepadID(input_state().gamepad), second);
  ASSERT_FALSE(pushed.empty());
  EXPECT_EQ(pushed.back(), 0u);  // the state let go with the lost pad

  sdl3::SDL_DetachVirtualJoystick(second);
  event_step();
  EXPECT_EQ(input_state().gamepad, nullptr);
}

TEST_F(Gamepads, ButtonsAndTriggersReachTheirSlots) {
  ASSERT_NE(plug(), 0u) << sdl3::SDL_GetError();
  sdl3::SDL_Gamepad* pad = input_state().gamepad;
  ASSERT_NE(pad, nullptr);
  sdl3::SDL_SetGamepadVirtualButton(pad, sdl3::SDL_GAMEPAD_BUTTON_EAST, true);
  sdl3::SDL_SetGamepadVirtualButton(pad, sdl3::SDL_GAMEPAD_BUTTON_DPAD_LEFT, true);
  // The two pulls straddle the trigger threshold: 16385 sets bit 7 in the mask below, 16000 sets
  // none.
  sdl3::SDL_SetGamepadVirtualAxis(pad, sdl3::SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 16385);
  sdl3::SDL_SetGamepadVirtualAxis(pad, sdl3::SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 16000);
  event_step();
  PAD_READING r = read_gamepad(pad);
  EXPECT_EQ(r.mask, (1u << 1) | (1u << 14) | (1u << 7));
  gamepad_step();
  EXPECT_EQ(offered, (std::vector<int>{1, 7, 14}));  // new presses, in rising order
  ASSERT_FALSE(pushed.empty());
  EXPECT_EQ(pushed.back(), (1u << 5) | (1u << 2));  // b, and left
  gamepad_step();
  EXPECT_EQ(offered.size(), 3u);  // held, not new
}

}  // namespace
}  // namespace y3d
