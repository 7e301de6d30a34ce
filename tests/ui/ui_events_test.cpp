// The frame's event step feeding the real toolkit: window events made by
// hand go through the event handler and the flat interface into the UI's
// queue, and a screen sees them as clicks, typing, scrolling and focus.
#include <gtest/gtest.h>

#include "frame/api.h"
#include "frame/events.h"
#include "base/sdl_layer.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

sdl3::SDL_Event mouse(sdl3::SDL_EventType type, uint8_t button, float x, float y) {
  sdl3::SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

sdl3::SDL_Event key_down(sdl3::SDL_Keycode k) {
  sdl3::SDL_Event e{};
  e.type = sdl3::SDL_EVENT_KEY_DOWN;
  e.key.key = k;
  e.key.down = true;
  return e;
}

struct UiEvents : ::testing::Test {
  UI_HARNESS ui;
  std::string text;
  UI_ID field = ui_id("field"), list = ui_id("list");
  void SetUp() override {
    set_input_sink(nullptr);
    frame_state() = FRAME_STATE{};
    frame_state().ui_screen = true;  // a sample screen: Escape goes to the UI
    input_state().pad_buttons = input_state().pad_consumed = 0;
  }
  void TearDown() override { frame_state() = FRAME_STATE{}; }
  void frame() {
    ui.frame([&] {
      ui_edit_text(field, text, 20, nullptr);
      button("ok", 100, 30);
      button("next", 100, 30);
      STYLE f = box(size_fixed(200), size_fixed(30));
      f.role = 13;
      ui_open(field, &f);
      ui_close();
      STYLE s = box(size_fixed(200), size_fixed(60));
      s.scroll = 1;
      ui_open(list, &s);
      for (uint32_t i = 0; i < 10; i++) {
        STYLE r = box(size_grow(), size_fixed(30));
        r.role = 9;
        ui_open(ui_id_indexed("row", i), &r);
        ui_close();
      }
      ui_close();
    });
  }
};

TEST_F(UiEvents, PointerKeysTextAndWheelReachTheToolkit) {
  frame();
  // The left button clicks; the right one never reaches the UI.
  handle_event(mouse(sdl3::SDL_EVENT_MOUSE_MOTION, 0, 50, 15));
  handle_event(mouse(sdl3::SDL_EVENT_MOUSE_BUTTON_DOWN, sdl3::SDL_BUTTON_RIGHT, 50, 15));
  handle_event(mouse(sdl3::SDL_EVENT_MOUSE_BUTTON_UP, sdl3::SDL_BUTTON_RIGHT, 50, 15));
  frame();
  frame();
  EXPECT_FALSE(ui_clicked(ui_id("ok")));
  EXPECT_TRUE(ui_state(ui_id("ok")) & UI_HOVERED);
  handle_event(mouse(sdl3::SDL_EVENT_MOUSE_BUTTON_DOWN, sdl3::SDL_BUTTON_LEFT, 50, 15));
  handle_event(mouse(sdl3::SDL_EVENT_MOUSE_BUTTON_UP, sdl3::SDL_BUTTON_LEFT, 50, 15));
  frame();
  frame();
  EXPECT_TRUE(ui_clicked(ui_id("ok")));

  // A key moves the focus; typed text goes into the field being edited.
  // The second key of a frame waits for the interface to take the first,
  // and is taken at the next pass.
  handle_event(key_down(sdl3::SDLK_DOWN));
  handle_event(key_down(sdl3::SDLK_DOWN));
  frame();
  EXPECT_EQ(ui_focused_id(), ui_id("ok"));
  release_held_keys();
  frame();
  EXPECT_EQ(ui_focused_id(), ui_id("next"));
  // The field the key moves onto edits at once.
  handle_event(key_down(sdl3::SDLK_DOWN));
  frame();
  ASSERT_TRUE(ui_editing(field));
  sdl3::SDL_Event typed{};
  typed.type = sdl3::SDL_EVENT_TEXT_INPUT;
  typed.text.text = "h\xC3\xA9!";
  handle_event(typed);
  handle_event(key_down(sdl3::SDLK_BACKSPACE));
  frame();
  frame();
  EXPECT_EQ(text, "h\xC3\xA9");
  EXPECT_TRUE(ui_editing_any());
  EXPECT_TRUE(api_editing_any());

  // The wheel over the list scrolls it; leaving the window ends hover.
  handle_event(mouse(sdl3::SDL_EVENT_MOUSE_MOTION, 0, 50, 110));
  sdl3::SDL_Event wheel{};
  wheel.type = sdl3::SDL_EVENT_MOUSE_WHEEL;
  wheel.wheel.y = -1;
  wheel.wheel.mouse_x = 50;
  wheel.wheel.mouse_y = 110;
  handle_event(wheel);
  frame();
  EXPECT_NEAR(ui_scroll_of(list), 48, 1e-4);
  EXPECT_TRUE(api_hit_at(50, 110));
  EXPECT_FALSE(api_hit_at(390, 700));
  sdl3::SDL_Event leave{};
  leave.type = sdl3::SDL_EVENT_WINDOW_MOUSE_LEAVE;
  handle_event(leave);
  frame();
  EXPECT_FALSE(ui_pointer(nullptr, nullptr));
}

TEST_F(UiEvents, TheGamepadStepMovesTheFocus) {
  frame();
  ASSERT_TRUE(ui_focus_region(1));
  ASSERT_EQ(ui_focused_id(), ui_id("ok"));
  PAD_READING pad{(uint16_t)(1u << 13), 0, 0, 0};  // the pad's down button
  apply_gamepad(pad);
  frame();
  EXPECT_EQ(ui_focused_id(), ui_id("next"));
  apply_gamepad(PAD_READING{0, 0, 0, 0});
  apply_gamepad(pad);
  frame();
  EXPECT_EQ(ui_focused_id(), field);
  // The south button is Enter: it starts editing the focused field with
  // its text selected, as gamepad input does.
  apply_gamepad(PAD_READING{0, 0, 0, 0});
  apply_gamepad(PAD_READING{1, 0, 0, 0});
  frame();
  EXPECT_TRUE(ui_editing(field));
  EXPECT_TRUE(ui_select_all_pending());
}

}  // namespace
