// The text pane's foot: a rule, the ability bar, and one row with the ways
// out of the room as buttons above the command entry and the player's
// condition as three bars at its right. A battle shows the entry alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui_frame.h"

namespace y3d {

// The play screen's word each frame: false in a battle in the text view.
void set_text_column_shown(bool shown);
// Declares the foot inside the open text pane, right after the story lines
// (and the fight bar); true when Enter was pressed in the entry id.
bool draw_ways_and_condition(UI_ID id, std::string& text, const char* placeholder);
// One bar of the condition column.
void draw_condition_bar(const char* label, uint32_t colour, double value, double maximum);
// The label of an exit's button: "N" .. "D" for the ten directions, else
// the name with a lower-case first letter raised.
std::string exit_label(const std::string& name, bool* abbreviated);
// Indices into exits: the ten directions in their order, then the rest as
// the room gave them.
void order_exits(const std::vector<std::string>& exits, std::vector<size_t>& out);

}  // namespace y3d
