// The Near window and the near list: what lies within range, filtered by
// kind, each row opening a card of actions; and the one selection that the
// near list, the play screen's side lists and its Here list share, so only
// one card is ever open. The open flag and the window's frame function are
// declared with the other windows in menus/menu_windows.h.
#pragma once
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

// Declares the filter chips, the note for an empty result and the list into
// the element open now; the index in the room's near list of the entry
// whose card is to be drawn this frame, or -1.
int draw_near_list();
// The card of the near entry at index (from draw_near_list this frame); a
// negative index drops the near selection and draws nothing.
void draw_near_entry(int index);
// The Here list's choice: a second choice of the same row closes its card.
void select_near_target(UI_ID anchor, const std::string& name, bool is_person);
// The card of the Here list's choice, if any.
void draw_near_card();
// Closes every card and folds its sub-list.
void clear_near_selection();

// The card's unfolded sub-list: -1 none, 0 emotes, 1 spells, 2 gifts, 3 items.
int card_mode();
void set_card_mode(int mode);
// The name whose near-list card is open; empty for none.
const std::string& near_selection();

}  // namespace y3d
