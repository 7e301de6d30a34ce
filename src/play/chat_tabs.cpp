#include "play/chat_tabs.h"

// No chat tabs are drawn yet: there is nothing to mark, open or show.
namespace y3d {

int mark_chat_tab_unread(const std::string&, const std::string&) { return 0; }
bool close_chat_menus() { return false; }
bool chat_line_shown(const std::string&, const std::string&) { return false; }
void draw_chat_tabs(UI_ID) {}

}  // namespace y3d
