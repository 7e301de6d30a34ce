// The flat interface through which the entry point, the launcher window and
// the accessibility bridge drive the rest of the program. Each entry forwards
// to one module function; booleans are ints, texts NUL-terminated UTF-8.
// Entries that hand out text keep it in a static string of their own, valid
// until the next call of the same entry.
#pragma once
#include <cstdint>

extern "C" {

// Start-up and data.
int api_load_ui_fonts(const uint8_t* bytes, int length);
void api_set_ui_metrics(float display_scale, float user_scale, float left, float top, float right, float bottom);
void api_set_ui_page(int page);
void api_load_notices(const uint8_t* bytes, int length);
void api_set_audio_ready(int flag);
int api_load_land_file(const uint8_t* bytes, int length);

// Settings.
double api_setting_number(const char* name);
const char* api_setting_text(const char* name);
const char* api_write_settings();
void api_read_settings(const char* text);
int api_settings_generation();

// Session and movement.
void api_set_world(const char* address, const char* name);
void api_connect(const char* name, const char* password);
void api_set_save_password_mode(int mode);
void api_set_password(const char* text);
const char* api_take_password_to_save();
int api_session_state();
const char* api_world_address();
const char* api_character_name();
void api_set_key_direction(float x, float y);
void api_set_stick_axes(float x, float y);
void api_set_move_flags(int run, int jump);
void api_orbit_camera(float a, float b, float c);
int api_focus_chat_line();
int api_tick(float t, float budget_ms);

// World line, for line mode.
void api_open_line(const char* address);
int api_line_state();
const char* api_line_error();
int api_send_line_text(const char* text);
int api_receive_line();
const char* api_received_text();
int api_received_length();
void api_close_line();

// Input to the UI and window state.
void api_push_pointer(int touch, float x, float y);
void api_push_button_down(int touch, float x, float y);
void api_push_button_up(int touch, float x, float y);
void api_push_leave();
void api_push_wheel(float dy);
void api_note_long_press(float x, float y);
void api_push_key(int key);
void api_push_char(uint32_t code_point);
void api_push_gamepad(uint32_t bits, float x, float y, float scroll);
int api_editing_any();
int api_hit_at(float x, float y);
int api_menu_is_open();
int api_settings_is_open();
int api_near_is_open();
int api_gamepad_focus_active();

// Launcher window.
void api_set_launcher_open(int flag);
void api_set_launcher_logo(int picture, int width, int height);
void api_launcher_event(const char* json_text);
const char* api_pop_launcher_action();

// Accessibility list.
struct API_ACCESS_RECORD {
  uint32_t id;
  int32_t role;
  uint32_t state;
  int32_t parent;
  int32_t x, y, width, height;
  int32_t focusable;
};
int api_access_count();
uint32_t api_access_signature();
int api_access_item(int index, API_ACCESS_RECORD* record);
const char* api_access_name(int index);
const char* api_access_description(int index);
const char* api_access_text(int index);
uint32_t api_focused_id();
void api_focus_id(uint32_t id);
void api_activate_id(uint32_t id);
void api_step_id(uint32_t id, int step);
const char* api_take_announcement();

}  // extern "C"
