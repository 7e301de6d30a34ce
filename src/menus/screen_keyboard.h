// The on-screen keyboard's suggestion keys, as the screens that own a text
// field give them and learn which was pressed.
#pragma once
#include <string>
#include <vector>

#include "ui/ui_frame.h"

namespace y3d {

// For this frame: extra rows of suggestion keys while the keyboard types
// into owner; keys are numbered across the rows from 0.
void set_screen_keyboard_rows(UI_ID owner, const std::vector<std::vector<std::string>>& rows);
// The suggestion key pressed since the last call, -1 for none.
int take_screen_keyboard_choice();

}  // namespace y3d
