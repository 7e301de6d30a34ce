// The side column at the right edge of a wide window: its toggle tab, the
// side panel "Around you" with the room, Here, Near, Map and You cards, the
// floating windows of floated cards, and the picture's minimap placed
// beside it. The card pieces are shared with the floating windows.
#pragma once
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

void draw_side_panel();
void draw_side_column();
void place_picture_minimap();

// Each card opens and closes itself; floated: inside a floating window
// rather than in the column.
void draw_here_list(bool floated);
void draw_you_card(bool floated);
// Opens a card and leaves it open; in the column it carries a float button
// that takes the card (key: "here", "near", "map", "you") into a window.
void open_hud_card(UI_ID id, const char* title, const char* key, bool floated);
void hud_section_heading(const char* title);
// True when the row was clicked.
bool hud_menu_row(UI_ID id, const char* image, const char* text, bool danger);
// Whether the card is drawn in a window of its own this frame.
bool card_is_floated(const std::string& key);

}  // namespace y3d
