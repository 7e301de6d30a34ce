// The text log: what the world says, at most 400 lines, oldest first.
#pragma once
#include <cstdint>
#include <string>

#include "base/json.h"

namespace y3d {

struct FACE {
  int32_t picture = -1;
  float rect[4] = {0, 0, 1, 1};
  float size[2] = {0, 0};
  uint8_t letter = 0;
  uint8_t person = 0;
  int32_t look_picture = -1;
  float look_rect[4] = {0, 0, 1, 1};
  std::string name;
};

struct SPEAKER {
  FACE who, target;
  uint8_t arrival = 0;
};

struct LOG_LINE {
  std::string text;
  uint32_t colour = 0;
  std::string kind;  // LINE_KIND, as the world sent it
  uint32_t sequence = 0;
  SPEAKER speaker;
};

void add_log_line(const std::string& text, uint32_t colour, const std::string& kind, const SPEAKER* speaker);
void log_line(const char* text);
void clear_log();
uint32_t colour_of_kind(const std::string& kind);
// A "text" message from the world becomes one line.
void add_text_message(const json::VALUE& message);

}  // namespace y3d
