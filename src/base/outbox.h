// Messages for the world that wait for an open line, flushed once a frame.
#pragma once
#include <string>

namespace y3d {

// Queues {"t":"cmd","text":...} with at most the first 400 bytes of text.
void send_command(const char* text);
// Queues a ready JSON text unchanged.
void send_text(const char* json_text);
void flush_outbox();
bool pop_outbox(std::string& out);
// The program's one rule for writing a string into a JSON text.
std::string json_escape(const std::string& text);

}  // namespace y3d
