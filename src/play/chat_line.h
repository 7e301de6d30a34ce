// The chat line: the strip over the picture, the panel without one, and
// what a submitted line becomes.
#pragma once
#include <cstdint>
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

// Types the fight bar's texts into the chat line, a few letters a frame.
void update_chat_line(double now);
// Sends the chat line; with_channel puts it on the chosen channel.
void submit_chat_line(bool with_channel);

void open_chat_panel(UI_ID id);
void chat_panel_line(const std::string& text, uint32_t colour);
// True when Enter was pressed in the entry.
bool chat_panel_entry(UI_ID id, std::string& text, const char* placeholder);
void close_chat_panel();

void draw_chat_strip_line(const std::string& text, uint32_t colour);
// True when a line is to be sent.
bool draw_chat_channel(UI_ID id, std::string& text, const char* placeholder);
void close_chat_strip();

}  // namespace y3d
