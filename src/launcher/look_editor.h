// The look step of the rebirth door and the character creator: the turning
// preview and the sections that edit the doors' LOOK in place, and the
// pieces only this step uses. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "launcher/doors.h"
#include "ui/ui_frame.h"

namespace y3d {

// Declares the step for the chosen people (may be empty) in width units
// and applies the last frame's clicks to the LOOK and its facing.
void draw_look_step(const std::string& people, float width);

// A bordered section headed by title; the caller closes it with ui_close.
void section_open(const char* title);
// A drop-down choice of one of count values (shown by their labels) for
// value; one list is open at a time across every select.
void option_select(const char* name, const char* label, const char* const* values, const char* const* labels,
                   int count, std::string& value);
// Round swatches of colours, width units wide, choosing value; allow_none
// leads with a swatch that empties it.
void colour_swatches(const char* name, const char* label, const std::vector<LOOK_COLOUR>& colours, bool allow_none,
                     std::string& value, float width);
// A tick-box row (role switch); true when clicked in the last frame. It is
// never disabled: a row that may not turn on still takes focus and clicks,
// and the caller decides what the click does.
bool feature_toggle(UI_ID id, const char* label, bool chosen, bool enabled);

// Cells a row of the hair-style grid and of a swatch grid, width units wide.
int hair_cells_per_row(float width);
int swatches_per_row(float width);

}  // namespace y3d
