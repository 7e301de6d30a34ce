// What the chat adds on top of the text log: the tab (which lines the chat
// shows), the channel (who hears what is typed), the rule that files each
// world line under a tab, the tabs' unread marks, the whisper target, and
// the command a typed line becomes. Tab and channel live in the settings.
#pragma once
#include <cstdint>
#include <string>

namespace y3d {

struct CHAT_TAB {
  const char* key;
  const char* label;
};
struct CHAT_CHANNEL {
  const char* key;
  const char* label;
  const char* placeholder;
  const char* prefix;  // "" or a word and one space
  uint32_t colour;     // 0xRRGGBB of the channel's name
};
constexpr int CHAT_TAB_COUNT = 6, CHAT_CHANNEL_COUNT = 9;
constexpr int CHANNEL_COMMAND = 0, CHANNEL_WHISPER = 7;
const CHAT_TAB& chat_tab_row(int index);
const CHAT_CHANNEL& chat_channel_row(int index);

// What lasts in memory for the program's run (the strip edits it).
struct CHAT_MARKS {
  bool unread[CHAT_TAB_COUNT] = {};
  bool tab_menu_open = false;
  bool channel_menu_open = false;
  std::string whisper_target;
};
CHAT_MARKS& chat_marks();

// 0..5; a setting that names no tab reads as All.
int current_chat_tab();
// 0..8; a setting that names no channel reads as Command.
int current_chat_channel();
// 1..5, or -1 for a line of no tab.
int chat_tab_of_line(const std::string& kind, const std::string& text);
// The text log's call for every line it stores.
void mark_chat_tab_unread(const std::string& kind, const std::string& text);
bool chat_line_shown(const std::string& kind, const std::string& text);
// What a typed line becomes on the current channel; empty: nothing to send.
std::string chat_command_for(const std::string& line);
// Closes both chat menus; true when one was open.
bool close_chat_menus();

}  // namespace y3d
