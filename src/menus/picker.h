// The emoji and GIF picker beside every chat entry row: one picker for the
// whole program, floating above whichever entry row is drawn while it is
// open. Emoji go into the line at the caret; a chosen GIF goes with the next
// line sent. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "ui/ui_frame.h"

namespace y3d {

// The entry row (field, emoji and GIF buttons) and, when open, the picker
// above it; answers what the field answered (Enter pressed in it).
bool chat_picker(UI_ID field, std::string& line, const char* placeholder, int max_chars);
// The text to send for a typed line: with a chosen GIF, "say", the words
// and the GIF's address, the GIF then forgotten; otherwise the line itself.
std::string attach_chosen_gif(const std::string& line);
bool picker_is_open();
// The world address the GIF requests are made against (null: none).
void set_picker_world(const char* address);

// ---- What the GIF search shares with the picker ----
const std::string& picker_world();
// The search text in force, after the typing pause.
const std::string& picker_query();
// The chosen GIF's picture; -1 none.
int chosen_gif_picture();
// A tile was clicked: the GIF goes with the next line and the picker closes.
void choose_gif(const std::string& url, int picture, float w, float h);
bool gif_is_chosen();
const std::string& chosen_gif_url();
void picker_section_title(const char* text);
void picker_notice(const char* text);

// The indices of the emoji named in the setting "emoji_recent", in order.
std::vector<int> read_recent_emoji();

}  // namespace y3d
