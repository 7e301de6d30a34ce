// The text pane's foot: the ways out, the condition row and its entry.
#pragma once
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

void set_text_column_shown(bool shown);
// The entry id bound to text; true when Enter was pressed in it.
bool draw_ways_and_condition(UI_ID id, std::string& text, const char* placeholder);

}  // namespace y3d
