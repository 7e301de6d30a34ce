#include "play/chat_line.h"

// The chat strip and panel are not built yet: nothing is declared or sent.
namespace y3d {

void update_chat_line(double) {}
void submit_chat_line(bool) {}
void open_chat_panel(UI_ID) {}
void chat_panel_line(const std::string&, uint32_t) {}
bool chat_panel_entry(UI_ID, std::string&, const char*) { return false; }
void close_chat_panel() {}
void draw_chat_strip_line(const std::string&, uint32_t) {}
bool draw_chat_channel(UI_ID, std::string&, const char*) { return false; }
void close_chat_strip() {}

}  // namespace y3d
