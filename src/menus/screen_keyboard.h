// The on-screen keyboard: shown while a text field is edited from the
// gamepad, walked by the pad's highlight or clicked, it types into the
// field only through the toolkit's input queue. A screen owning the field
// may add rows of suggestion keys and learns which one was pressed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui_frame.h"

namespace y3d {

// 0 character, 1 shift, 2 space, 3 backspace, 4 send, 5 suggestion.
using SCREEN_KEY_KIND = int32_t;
enum : SCREEN_KEY_KIND { KEY_CHARACTER, KEY_SHIFT, KEY_SPACE, KEY_BACKSPACE, KEY_SEND, KEY_SUGGESTION };

struct SCREEN_KEY {
  std::string label;  // also its accessible name
  float width = 1;    // share of the row, in key units
  uint32_t colour = 0;
  SCREEN_KEY_KIND kind = KEY_CHARACTER;
  int32_t value = 0;  // a character's code, a suggestion's number
};

// The suggestion rows while the keyboard types into owner; keys are
// numbered across the rows from 0. Kept until replaced.
void set_screen_keyboard_rows(UI_ID owner, const std::vector<std::vector<std::string>>& rows);
// The suggestion key pressed last and not yet taken, -1 for none.
int take_screen_keyboard_choice();
// Once a frame, after the screens declared their fields.
void draw_screen_keyboard();
// The keys of the moment, row by row.
std::vector<std::vector<SCREEN_KEY>> build_screen_keys();

// Where the pad's highlight stands and the one-shot shift; row -1 when
// the keyboard is not shown.
struct SCREEN_KEYBOARD_STATE {
  int row = -1, col = 0;
  bool shift = false;
};
const SCREEN_KEYBOARD_STATE& screen_keyboard_state();

}  // namespace y3d
