// The one way input reaches the UI: queued events, read by the next frame.
#pragma once
#include <cstdint>

namespace y3d {

void ui_push_pointer(bool touch, float x, float y);
void ui_push_button_down(bool touch, float x, float y);
void ui_push_button_up(bool touch, float x, float y);
void ui_push_leave();
void ui_push_wheel(float dy);
// A UI_KEY: 0 Up .. 11 End.
void ui_push_key(int key);
void ui_push_char(uint32_t code_point);
void ui_push_gamepad(uint32_t bits, float x, float y, float scroll);
// True while a text field is being edited.
bool ui_editing_any();
// True when a window or an enabled interactive element of the last frame lies there.
bool ui_hit_at(float x, float y);

}  // namespace y3d
