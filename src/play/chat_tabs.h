// The chat tabs of the play screen: which lines each tab shows, unread marks
// and the tab strip.
#pragma once
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

// Marks the tab that a log line of this kind belongs to as unread.
int mark_chat_tab_unread(const std::string& kind, const std::string& text);
// Closes an open chat menu; true when one was open.
bool close_chat_menus();
// Whether the chosen tab shows a line of this kind.
bool chat_line_shown(const std::string& kind, const std::string& text);
// Opens the chat strip under id with its tabs.
void draw_chat_tabs(UI_ID id);

}  // namespace y3d
