// The chat line and where it shows: the HUD chat strip over the picture,
// the floating chat panel without one; submitting it on the chosen channel,
// and the typing-in of the texts the fight bar hands over.
#pragma once
#include <cstdint>
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

// Takes the fight bar's events and types their texts into the chat line,
// a few letters a frame; now is the frame time in seconds.
void update_chat_line(double now);
// Sends the chat line and empties it; with_channel (the strip) puts it on
// the chosen channel.
void submit_chat_line(bool with_channel);
// Puts the text cursor into the chat line (the voice line in full-screen
// voice); false when refused: out of the world, while a field is edited,
// the game menu or the settings window is open, or at the player's turn in
// a fight in view.
bool focus_chat_line();
// Once a frame of the world: the typing the chat key began has ended, so
// the focus it showed goes (the arrows walk again).
void chat_line_upkeep();
// The fight bar's start of a command is still being typed in, in the last
// frame, for the player to finish: the line takes their keys once it is
// written.
bool chat_line_typed_for_player();
// Writes the rest of the bar's start of a command at once, the line then
// edited: a key that comes while it is typed goes on from its end.
void finish_typing_for_player();

// The floating panel: opened, a line at a time, its entry (true on Enter),
// closed.
void open_chat_panel(UI_ID id);
void chat_panel_line(const std::string& text, uint32_t colour);
bool chat_panel_entry(UI_ID id, std::string& text, const char* placeholder);
void close_chat_panel();

// The HUD strip: the tab chip and its menu, a line at a time, the channel
// row with its entry (true on Enter; the channel's own placeholder is
// shown), closed.
void draw_chat_tabs(UI_ID id);
// Whether the strip has room below the status cards, which grow with the
// party: a text pane may leave the picture above it too short for both.
bool chat_strip_fits();
// sequence: the log line's, which names the line from frame to frame.
void draw_chat_strip_line(const std::string& text, uint32_t colour, uint32_t sequence);
bool draw_chat_channel(UI_ID id, std::string& text, const char* placeholder);
void close_chat_strip();

// The on-screen keyboard's two rows of chat keys while entry is edited.
void chat_keyboard_keys(UI_ID entry);

}  // namespace y3d
