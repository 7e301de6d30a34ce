// The program's named input actions and gamepad buttons: static tables that
// the bindings, the settings window and the key handling read by index.
#pragma once

namespace y3d {

struct ACTION {
  const char* name;
  const char* description;
  const char* default_key;
  const char* mode;   // "play", "build", "photo", "three" or "voice"
  const char* group;  // caption of the settings window's group
};

struct PAD_BUTTON {
  const char* name;
  const char* label;
  const char* description;
};

int action_count();
// Row 0 for an index out of range.
const ACTION& action_row(int index);
int pad_button_count();
const PAD_BUTTON& pad_button_row(int index);
// The caption a settings line shows for a mode; empty for "play" and unknowns.
const char* mode_caption(const char* mode);
// -1 for a null name or one not in the table.
int action_index(const char* name);

}  // namespace y3d
