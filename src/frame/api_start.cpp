// The flat interface's entries for start-up and data, the per-frame tick,
// and input to the UI with the window state it asks about.
#include "frame/api.h"
#include "world/land_file.h"
#include "menus/menu_windows.h"
#include "menus/notices.h"
#include "menus/sample_screens.h"
#include "menus/sound_settings.h"
#include "play/chat_line.h"
#include "play/joystick.h"
#include "play/play_screen.h"
#include "play/target_panel.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "world/frame_driver.h"

extern "C" {

int api_load_ui_fonts(const uint8_t* bytes, int length) {
  // The length is tested while still signed: cast to size_t, a negative one would become huge.
  if (!bytes || length < 1) return 0;
  return y3d::load_ui_fonts(bytes, (size_t)length) ? 1 : 0;
}

void api_set_ui_metrics(float display_scale, float user_scale, float left, float top, float right, float bottom) {
  y3d::ui_set_metrics(display_scale, user_scale, left, top, right, bottom);
}

void api_set_ui_page(int page) { y3d::set_sample_page(page); }

void api_load_notices(const uint8_t* bytes, int length) {
  // Null bytes or a length below 1 still reach the loader, as length 0, where the font and land
  // entries return early.
  y3d::load_notices(bytes, bytes && length > 0 ? (size_t)length : 0);
}

void api_set_audio_ready(int flag) { y3d::set_audio_ready(flag != 0); }

int api_load_land_file(const uint8_t* bytes, int length) {
  if (!bytes || length < 1) return 0;
  // The reset comes after the check, so null or empty input leaves the present land alone; a load
  // that fails has already had its reset.
  y3d::reset_for_new_land();
  return y3d::load_land_file(bytes, (size_t)length) ? 1 : 0;
}

int api_tick(float t, float budget_ms) {
  // The session ticks first, so the frame runs on what this tick left; only the frame's result is
  // returned.
  y3d::session_tick(t);
  return y3d::run_frame(t, budget_ms);
}

// The main loop's walking input.
void api_set_key_direction(float x, float y) {
  // Only the sign counts: 0.3 gives 1, -2 gives -1, and 0 or NaN gives 0.
  y3d::set_key_direction(x < 0 ? -1 : x > 0 ? 1 : 0, y < 0 ? -1 : y > 0 ? 1 : 0);
}
void api_set_stick_axes(float x, float y) { y3d::set_stick_axes(x, y); }
void api_set_move_flags(int run, int jump) { y3d::set_move_flags(run != 0, jump != 0); }
void api_orbit_camera(float a, float b, float c) { y3d::orbit_camera(a, b, c); }
// On 1, key_down in events.cpp stops there, so the same Enter is not also pushed to the UI.
int api_focus_chat_line() { return y3d::focus_chat_line() ? 1 : 0; }

void api_push_pointer(int touch, float x, float y) { y3d::ui_push_pointer(touch != 0, x, y); }
void api_push_button_down(int touch, float x, float y) { y3d::ui_push_button_down(touch != 0, x, y); }
void api_push_button_up(int touch, float x, float y) { y3d::ui_push_button_up(touch != 0, x, y); }
void api_push_leave() { y3d::ui_push_leave(); }
void api_push_wheel(float dy) { y3d::ui_push_wheel(dy); }
void api_note_long_press(float x, float y) { y3d::note_long_press(x, y); }

void api_push_key(int key) {
  // The range matches UI_UP (0) to UI_END (11) in events.cpp; a key added there is dropped
  // silently until this bound grows.
  if (key >= 0 && key < 12) y3d::ui_push_key(key);
}

void api_push_char(uint32_t code_point) { y3d::ui_push_char(code_point); }
void api_push_gamepad(uint32_t bits, float x, float y, float scroll) { y3d::ui_push_gamepad(bits, x, y, scroll); }
int api_editing_any() { return y3d::ui_editing_any() ? 1 : 0; }
// In game mode a 0 lets the wheel and right button move the camera; a 1 gives them to the
// interface.
int api_hit_at(float x, float y) { return y3d::ui_hit_at(x, y) ? 1 : 0; }
int api_menu_is_open() { return y3d::menu_is_open() ? 1 : 0; }
int api_settings_is_open() { return y3d::settings_is_open() ? 1 : 0; }
int api_near_is_open() { return y3d::near_is_open() ? 1 : 0; }
int api_gamepad_focus_active() { return y3d::gamepad_focus_active() ? 1 : 0; }

}  // extern "C"
