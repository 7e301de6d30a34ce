// Three small drawings several screens share: the dark backdrop that covers
// the whole window when no picture is shown, the round picture button and
// the round microphone button. Sizes are UI units.
#pragma once
#include "ui/ui_frame.h"

namespace y3d {

// Overhangs every edge of the view by 200 units, bars included; whatever is
// declared after it lies over it.
void draw_dark_backdrop();
// A round button showing an atlas image; true when clicked in the last frame.
bool icon_button(UI_ID id, const char* picture, const char* label, bool highlighted, float size);
// The round microphone button; callers read press, hold and click on id.
void draw_mic_button(UI_ID id, bool listening, const char* label, float size);

}  // namespace y3d
