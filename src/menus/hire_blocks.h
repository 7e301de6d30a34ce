// The blocks of the Hired help page: the panel with its head and footer
// note, the companion cards, the small outlined buttons and the rename
// box. They keep no state. Sizes are UI units.
#pragma once
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

// The panel's head (title, subtitle null or empty: none) and an open body.
void hires_panel_open(const char* title, const char* subtitle);
// Closes the body, then the footer with the note and the panel.
void hires_panel_close(const char* note);
// A companion's card, left open for its rows; status null or empty: none.
void hire_card_open(const char* name, const char* details, const char* status);
void hire_card_close();
// A small outlined button; a disabled id (ui_set_flags 8) is faded and
// never lit. True when clicked in the last frame.
bool hire_button(UI_ID id, const char* label, bool secondary);
// The width a hire_button with this label takes.
float hire_button_width(const char* label);
// The width the rows of a companion's card have on the open page.
float hire_card_room();
// A one-line box to type a name in, at most limit UTF-8 characters; true
// when Enter was pressed in it in the last frame.
bool hire_name_field(UI_ID id, std::string& text, const char* placeholder, int limit);

}  // namespace y3d
