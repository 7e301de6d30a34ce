// Pick-lists and what opens from them: the near list with its coloured
// rows, the floating panel under or beside a picked row with its heading
// and full-width action buttons, the side list and the grid list hung
// beside a button, the hover hint, and the settings rows of key bindings
// and choices. Floating panels read their own rectangle of the last frame,
// so they settle into place one frame after they first appear. Sizes are
// UI units; colours 0xRRGGBB.
#pragma once
#include "ui/ui_frame.h"

namespace y3d {

// A scrolling list 180 units high.
void near_list_open(UI_ID id);
void near_list_close();
// A row with a coloured mark at its left edge; true when clicked.
bool list_row(UI_ID id, uint32_t mark, const char* name, const char* detail, bool danger);

// The floating panel of the calls below, at (x, y) units in the view;
// a max_height above 0 makes it scroll beyond that. Closed with ui_close.
void float_panel_open(UI_ID id, int layer, const char* name, float x, float y, float min_width, float max_height);

// A panel under the anchor (or beside it when there is no room below)
// headed by the title; false, with nothing declared, when the anchor has
// no rectangle: then no content and no detail_close.
bool detail_open(UI_ID id, UI_ID anchor, const char* title);
void detail_close();
bool action_button(UI_ID id, const char* label);
bool action_button_active(UI_ID id, const char* label, bool active);
void inline_note(const char* text);

// A scrolling list beside the anchor; false, with nothing declared, when
// the anchor has no rectangle.
bool side_list_open(UI_ID id, UI_ID anchor);
void side_list_close();
// The same for the sub-lists of action buttons hung beside a button, under
// an id of its own, so it can stand open beside a side list.
bool grid_list_open(UI_ID id, UI_ID anchor);
void grid_list_close();

// Clicks on the two parts a card derives from its id with ui_part_id and
// these salts.
constexpr uint32_t PART_SALT_A = 0xC2B2AE35u, PART_SALT_B = 0x27D4EB2Fu;
bool part_clicked_a(UI_ID id);
bool part_clicked_b(UI_ID id);

// The hint as a bubble once the element was the hover (or focus) target
// for 0.6 s.
void hover_hint(UI_ID id, const char* hint);

// A settings row: the label, and a button showing the value; waiting marks
// a row armed to capture a key. True when the button was clicked.
bool binding_row(UI_ID id, const char* label, const char* value, bool waiting, const char* hint);
// A selectable settings row: a binding row whose chosen row shows the
// waiting look; flags go to ui_set_flags (8 disables it).
bool choice_row(UI_ID id, const char* label, const char* value, bool chosen, uint32_t flags);

}  // namespace y3d
