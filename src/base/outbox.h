// Messages for the world that wait for an open line; the line flushes them
// once a frame (net/outbox_flush.h).
#pragma once
#include <string>

namespace y3d {

// Queues {"t":"cmd","text":...} with at most the first 400 bytes of text.
void send_command(const char* text);
// Queues a ready JSON text unchanged.
void send_text(const char* json_text);
bool pop_outbox(std::string& out);
// The program's one rule for writing a string into a JSON text.
std::string json_escape(const std::string& text);
// The same, appended to out: no temporary for writers that build a message.
void json_escape_into(std::string& out, const std::string& text);

}  // namespace y3d
