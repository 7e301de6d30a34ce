/*
 * Decides which chat lines show and what command a typed line turns into. A world line is filed
 * under a tab number by its kind and wording, and that number settles both whether it shows and
 * which unread mark it sets, so the two agree. The chosen tab and channel are looked up by key in
 * the settings, each answer kept until the settings' generation changes. Unread marks, menu flags
 * and the whisper target sit in one shared record, from which the command builder takes its
 * target.
 */
#include "play/chat_tabs.h"

#include <cstring>

#include "base/settings.h"

namespace y3d {
namespace {

// A row's position is its tab number: chat_tab_of_line returns these positions as bare numbers, so
// moving a row means changing them there too.
const CHAT_TAB TABS[CHAT_TAB_COUNT] = {
    {"all", "All"},          {"say", "Say"},       {"world", "World"},
    {"whispers", "Whispers"}, {"system", "System"}, {"combat", "Combat"},
};

// Row 0 is the fallback for an unknown key, and the whisper row must stay at CHANNEL_WHISPER,
// since positions are what chat_command_for compares.
const CHAT_CHANNEL CHANNELS[CHAT_CHANNEL_COUNT] = {
    {"cmd", "Command", "Type a command", "", 0xE8E6DC},
    {"say", "Say", "Say something to those nearby. Start with / for a command.", "say ", 0xFFFFFF},
    {"party", "Party", "Speak to your party, wherever they are. Start with / for a command.", "pc ", 0x7FD4FF},
    {"raid", "Raid", "Speak to your whole raid. Start with / for a command.", "rc ", 0xFFAB5E},
    {"faction", "Faction", "Speak to your faction. Start with / for a command.", "fc ", 0x8FF0A4},
    {"zone", "Zone", "Speak to everyone in this zone. Start with / for a command.", "zonechat ", 0xFFD36A},
    {"global", "Global", "Speak to everyone in the world. Start with / for a command.", "chat ", 0xF2A7FF},
    {"whisper", "Whisper", "Whisper to them. Start with / for a command.", "whisper ", 0xFF9ECB},
    {"emote", "Emote", "Describe what you do. Start with / for a command.", "emote ", 0xC9C3FF},
};

bool begins(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

const CHAT_TAB& chat_tab_row(int index) { return TABS[index >= 0 && index < CHAT_TAB_COUNT ? index : 0]; }
const CHAT_CHANNEL& chat_channel_row(int index) {
  return CHANNELS[index >= 0 && index < CHAT_CHANNEL_COUNT ? index : 0];
}

CHAT_MARKS& chat_marks() {
  static CHAT_MARKS* marks = new CHAT_MARKS();
  return *marks;
}

// The chat strip asks for the tab once a shown line: the answer is kept
// while the settings are the ones it was read from.
struct KEPT_CHOICE {
  bool known = false;
  uint32_t settings = 0;
  int index = 0;
};

int current_chat_tab() {
  static KEPT_CHOICE kept;
  if (kept.known && kept.settings == settings_generation()) return kept.index;
  const std::string& key = setting_text("chat_tab");
  kept = KEPT_CHOICE{true, settings_generation(), 0};
  for (int i = 0; i < CHAT_TAB_COUNT && !kept.index; i++)
    if (key == TABS[i].key) kept.index = i;
  return kept.index;
}

int current_chat_channel() {
  static KEPT_CHOICE kept;
  if (kept.known && kept.settings == settings_generation()) return kept.index;
  const std::string& key = setting_text("chat_channel");
  kept = KEPT_CHOICE{true, settings_generation(), 0};
  for (int i = 0; i < CHAT_CHANNEL_COUNT && !kept.index; i++)
    if (key == CHANNELS[i].key) kept.index = i;
  return kept.index;
}

int chat_tab_of_line(const std::string& kind, const std::string& text) {
  if (kind == "battle") return 5;
  if (kind == "chat") return 2;
  if (kind == "say" || kind == "emote") {
    // Wording tells a whisper from speech: "You tell Ann: hi" goes to tab 3, "Ann says: hi" to tab
    // 1.
    const bool whisper = begins(text, "You whisper to ") || begins(text, "You tell ") ||
                         text.find(" whispers: ") != std::string::npos ||
                         text.find(" tells you: ") != std::string::npos;
    return whisper ? 3 : 1;
  }
  // These kinds belong to no tab, so they show under All alone and mark nothing unread; what is
  // left after them is filed as System.
  for (const char* none : {"room", "room_title", "room_things", "room_exits", "room_people", "echo"})
    if (kind == none) return -1;
  return 4;
}

void mark_chat_tab_unread(const std::string& kind, const std::string& text) {
  const int tab = chat_tab_of_line(kind, text);
  // Under All (0) a say line still marks tab 1, because only the chosen tab's own lines are passed
  // over.
  if (tab < 0 || tab == current_chat_tab()) return;
  chat_marks().unread[tab] = true;
}

bool chat_line_shown(const std::string& kind, const std::string& text) {
  const int tab = current_chat_tab();
  return tab == 0 || chat_tab_of_line(kind, text) == tab;
}

std::string chat_command_for(const std::string& line) {
  if (!line.empty() && line[0] == '/') {
    // A slash bypasses the channel: "/  look" gives "look", and a lone "/" gives the empty text.
    size_t at = 1;
    while (at < line.size() && line[at] == ' ') at++;
    return line.substr(at);
  }
  const int channel = current_chat_channel();
  if (channel == CHANNEL_WHISPER) {
    const std::string& target = chat_marks().whisper_target;
    size_t at = 0;
    while (at < target.size() && target[at] == ' ') at++;
    // A target of nothing but spaces yields the empty text. Otherwise " Ann" and the line "hi"
    // make "whisper Ann hi".
    if (at == target.size()) return std::string();
    std::string out = "whisper ";
    out.append(target, at, std::string::npos);
    out += ' ';
    out += line;
    return out;
  }
  return CHANNELS[channel].prefix + line;
}

bool close_chat_menus() {
  CHAT_MARKS& m = chat_marks();
  const bool was = m.tab_menu_open || m.channel_menu_open;
  m.tab_menu_open = m.channel_menu_open = false;
  return was;
}

}  // namespace y3d
