// The look step of the rebirth door and the character creator, and the
// switch row the doors use for their tick boxes. Main thread only.
#pragma once
#include "ui/ui_frame.h"

namespace y3d {

// A tick-box row (role switch); true when clicked in the last frame. It is
// never disabled: a row that may not turn on still takes focus and clicks,
// and the caller decides what the click does.
bool feature_toggle(UI_ID id, const char* label, bool chosen, bool enabled);

}  // namespace y3d
