#include "play/chat_tabs.h"

// No chat tabs are drawn yet: there is nothing to mark.
namespace y3d {

int mark_chat_tab_unread(const std::string&, const std::string&) { return 0; }

}  // namespace y3d
