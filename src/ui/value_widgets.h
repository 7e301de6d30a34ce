// The value widgets: the segmented choice and its On/Off form, the slider,
// the meter bar and its labelled row, the party member card, the tab
// strip, the hint bubble and the filter chips. Each answers from the last
// frame's input (pointer, Left/Right steps, drags, assistive technology).
// Sizes are UI units; colours 0xRRGGBB.
#pragma once
#include "ui/ui_access.h"
#include "ui/ui_frame.h"

namespace y3d {

// The picked option's index when the user picked another one, else -1.
int choice(UI_ID id, const char* label, const char* const* options, int count, int current);
// True when the user flipped it; the caller flips its flag.
bool on_off_choice(UI_ID id, const char* label, bool on);
// True when the user moved it; the new fraction (0..1) goes to out. The
// caller maps the fraction to its range and writes the value text; a
// caller that knows its range gives it, in the value text's units, for
// assistive technology (a step of 0 there: a twentieth of the range, as
// one Left or Right moves it).
bool slider(UI_ID id, const char* label, const char* value, float* out, float fraction,
            const ACCESS_RANGE* range = nullptr);

// A bar filled to fraction; the caller's style places and sizes it.
void meter(STYLE style, uint32_t colour, float fraction);
void meter_row(UI_ID id, const char* label, uint32_t colour, const char* value, float fraction);
// A party member: portrait (atlas image, or the name's first letter
// when image is -1), name, second line and meters for HP, SP and ST.
void member_card(UI_ID id, const char* name, const char* second_line, int image, bool chosen,
                 const char* const values[3], const float fractions[3]);

void tabs_open(UI_ID id, bool vertical);
bool tab(UI_ID id, const char* label, bool chosen);
void tabs_close();

// A hint bubble under the element id; nothing when it has no rectangle.
void tooltip(UI_ID id, const char* text);

void chip_row_open();
// A chip shows the atlas image only; the label is its accessible name.
bool filter_chip(UI_ID id, const char* label, int image, bool on);
void chip_row_close();

}  // namespace y3d
