// The chat tabs of the play screen.
#pragma once
#include <string>

namespace y3d {

// Marks the tab that a log line of this kind belongs to as unread.
int mark_chat_tab_unread(const std::string& kind, const std::string& text);

}  // namespace y3d
