// The one way input reaches the UI: events queued between frames and
// applied by the next ui_end_frame against the hit list that frame drew;
// hit testing, clicks, scrolling and keyboard and gamepad focus.
#pragma once
#include <cstdint>

#include "ui/ui_edit.h"
#include "ui/ui_frame.h"

namespace y3d {

// UI_KEY values. 100..103 only travel in the on-screen keyboard's key queue.
enum : int32_t {
  UI_KEY_UP = 0,
  UI_KEY_DOWN = 1,
  UI_KEY_LEFT = 2,
  UI_KEY_RIGHT = 3,
  UI_KEY_ENTER = 4,
  UI_KEY_ESCAPE = 5,
  UI_KEY_TAB = 6,
  UI_KEY_BACK_TAB = 7,
  UI_KEY_BACKSPACE = 8,
  UI_KEY_DELETE = 9,
  UI_KEY_HOME = 10,
  UI_KEY_END = 11,
};

struct INPUT_EVENT {
  int32_t kind = 0;  // 0 move, 1 press, 2 release, 3 leave, 4 wheel, 5 key, 6 character, 7 pad scroll
  float x = 0, y = 0;
  uint8_t touch = 0;
  float amount = 0;  // wheel steps (up positive) or pad scroll units
  int32_t key = 4;
  int32_t code_point = 0;
  uint8_t virtual_input = 0;  // from the gamepad call or the on-screen keyboard
};

// One container with a role or a scroll, in drawing order (topmost last).
struct HIT_ITEM {
  UI_ID id;
  int32_t role;
  float rect[4];
  float clipped[4];
  uint8_t hidden;
  uint8_t scroll_area;
  uint8_t no_key_focus;
  uint8_t keeps_focus;
  uint8_t focus_when_disabled;
  uint8_t no_focus_pointer;
  int32_t region;
  int32_t scroll_parent;
  int32_t ring;  // hit index of the innermost enclosing keys_go_round container, -1 none
};

// ---- Queueing ----
void ui_push_event(const INPUT_EVENT& event);
void ui_push_pointer(bool touch, float x, float y);
void ui_push_button_down(bool touch, float x, float y);
void ui_push_button_up(bool touch, float x, float y);
void ui_push_leave();
void ui_push_wheel(float steps);
void ui_push_key(int key);
void ui_push_char(uint32_t code_point);
void ui_push_char_from_keyboard(uint32_t code_point);
// Forgets the keys and characters queued since the last frame: they were
// pressed on a screen that this frame replaced.
void ui_drop_keys();
// Whether a key or character handed over is still on its way: queued and
// not yet applied (what is typed into the box being edited aside, a letter
// outside any box, which only the screens read, and a key that only moves
// the focus among the controls on screen, which the next is applied after
// in the same frame), or applied as a press, a submission, a step or
// Escape that the screens read only in the next frame. A key that comes
// meanwhile would be judged against the state before it.
bool ui_keys_unanswered();
// Whether keys queued and not yet applied move the focus: until they are,
// the focused id the screens read is the one before them.
bool ui_focus_moves_queued();
// bits 0-7 the UI keys Up..Shift+Tab, 0x100 and 0x200 the on-screen
// keyboard's two editing keys, 0x400 next region, 0x800 action.
void ui_push_gamepad(uint32_t mask, float stick_x, float stick_y, float scroll_axis);

// ---- Reading (the last frame) ----
bool ui_pointer(float* x, float* y);
int ui_hit_index(float x, float y);
int ui_region_at(float x, float y);
// True when a window or an enabled interactive element lies there.
bool ui_hit_at(float x, float y);
bool ui_pointer_over();
bool ui_text_field_at(float x, float y);
// out: n rectangles of four floats.
int ui_window_rects(float* out, int n);
bool ui_escape_pressed();
// Escape came while the focus showed on an element (a player on the keys
// in the interface), rather than from nothing.
bool ui_escape_from_focus();
bool ui_take_char(uint32_t* out_code_point);
bool ui_take_char_of(uint32_t a, uint32_t b);
bool ui_input_arrived();
// Whether keys (typing included, and assistive technology's requests)
// came after the last pointer press: a screen then shows the focus it
// moves, which the pointer's player would not want to see.
bool ui_keys_in_use();
UI_ID ui_focused_id();
// The id holding focus, shown or not (a click gives it focus unseen).
UI_ID ui_focus_holder();
void ui_set_focus(UI_ID id);
// The program puts the focus on id for the player (a turn's first control,
// the line a page was opened from): shown unless the pointer is the
// player's hand, so that a reader hears it at once, and scrolled into view
// once it is drawn. With lands, a key pressed as the focus came there, in
// the frame that first draws it, is not carried past it: the first that
// would move the focus lands on it instead, as on a focus not yet shown.
// Once drawn and told, the first key moves on from it.
void ui_place_focus(UI_ID id, bool lands);
// The focus returns to id once the control holding it goes, as to the
// control a window opened over: for a window that places its own focus.
void ui_focus_returns_to(UI_ID id);
// Whether the focus has a control on its trail to go back to.
bool ui_focus_returns();
// A focus placed to land on waits for the player's first key.
bool ui_focus_placed();
// Whether the focus shows on an element on screen because the player's own
// keys put it there, rather than an assistive technology's request or the
// program placing it.
bool ui_focus_by_keys();
void ui_hide_focus();
UI_ID ui_focused_region();
bool ui_focus_region(UI_ID region_id);
// Whether a container element holds hit item index: the item is drawn in
// the container's layer or a later one, its centre inside the container's
// last rectangle.
bool ui_container_holds(UI_ID container, int index);
bool ui_take_next_region();
bool ui_take_pad_action();
void ui_key(int key);
bool ui_focusable(int hit_index);

// The hit list of the last frame.
int ui_hit_count();
const HIT_ITEM* ui_hit_item(int index);
// The index of id in the hit list of the last frame; -1 when it was not drawn.
int ui_hit_index(UI_ID id);

}  // namespace y3d
