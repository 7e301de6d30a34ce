// Window events, keys, typed text, the pointer and one gamepad, turned into
// the program's input: three steps of the main loop's pass (the event step,
// the gamepad step and, in game mode, the movement step).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/key_names.h"
#include "base/sdl_layer.h"

namespace y3d {

// The main loop's state, owned by the main thread.
struct FRAME_STATE {
  bool launcher_mode = false;
  bool game_mode = false;  // neither launcher nor sample mode
  bool size_given = false;
  int window_width = 1280, window_height = 720;  // requested, in screen units
  sdl3::SDL_Window* window = nullptr;
  int pixel_width = 0, pixel_height = 0;
  bool view_size_current = false;
  bool quit = false;
  bool ui_screen = false;  // Escape goes to the UI instead of quitting
  bool login_given = false;
  double previous_frame_t = 0;
};
FRAME_STATE& frame_state();

struct INPUT_STATE {
  bool swallow_text = false;  // the next typed text is that of a key already handled
  bool right_drag = false;
  float drag_x = 0, drag_y = 0;
  sdl3::SDL_Gamepad* gamepad = nullptr;
  uint16_t pad_buttons = 0, pad_consumed = 0;
  float stick_x = 0, stick_y = 0;
  bool pad_jump = false, pad_run = false;
  // Keys pressed since the last movement step: one pressed and let go
  // between two steps (a tap on a slow frame) still counts as held there.
  std::vector<std::string> pressed;
  // A fight or a window held the keys at the last look.
  bool screen_held_keys = false;
  // The player was in the world at the last look.
  bool was_in_world = false;
};
INPUT_STATE& input_state();

// Where input goes: the flat interface and the neighbours it names. Tests
// put a table of their own in place to see what the steps hand on.
struct INPUT_SINK {
  void (*push_pointer)(int touch, float x, float y);
  void (*push_button_down)(int touch, float x, float y);
  void (*push_button_up)(int touch, float x, float y);
  void (*push_leave)();
  void (*push_wheel)(float dy);
  void (*push_key)(int key);
  void (*push_char)(uint32_t code_point);
  void (*push_gamepad)(uint32_t bits, float x, float y, float scroll);
  int (*editing_any)();
  int (*hit_at)(float x, float y);
  int (*menu_is_open)();
  int (*settings_is_open)();
  int (*near_is_open)();
  int (*gamepad_focus_active)();
  int (*session_state)();
  int (*focus_chat_line)();
  void (*set_key_direction)(float x, float y);
  void (*set_stick_axes)(float x, float y);
  void (*set_move_flags)(int run, int jump);
  void (*orbit_camera)(float a, float b, float c);
  bool (*handle_bound_key)(const char* name);
  bool (*handle_pad_button)(int slot);
  std::string (*key_for_action)(const char* action);
  int (*logical_pad_button)(int slot);
  // Clipboard text for Ctrl+V; empty when there is none.
  std::string (*clipboard_text)();
  // A right-button press over the interface, reported as a long press.
  void (*note_long_press)(float x, float y);
};
// Null puts the flat interface back.
void set_input_sink(const INPUT_SINK* sink);

// The next code point of a NUL-terminated text, read leniently: a byte
// below 0xC0 stands for itself, a broken sequence gives U+FFFD and reading
// resumes at the byte that broke it. 0 at the end.
uint32_t next_code_point(const char*& text);

// Handles one event (step 1 of the pass takes every waiting one).
void handle_event(const sdl3::SDL_Event& event);
// Takes the keys held back behind one the interface had not answered, as
// far as it has answered them (the event step begins with it).
void release_held_keys();
void event_step();

// What the gamepad step reads of a pad: the 16 physical slots and the sticks
// (raw, -32768..32767).
struct PAD_READING {
  uint16_t mask;
  int16_t left_x, left_y, right_y;
};
PAD_READING read_gamepad(sdl3::SDL_Gamepad* gamepad);
void apply_gamepad(const PAD_READING& reading);
// Step 6 of the pass: reads the open gamepad and hands it on.
void gamepad_step();
// Closes the open gamepad and hands on an all-zero state.
void close_gamepad();

// The game mode's walking input, before the tick.
void movement_step(double t);

}  // namespace y3d
