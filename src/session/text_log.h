// The text log: what the world says, at most 400 lines, oldest first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/text_start.h"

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

// who is the one the line is from, target the other; the play screen shows
// a line whose arrival flag is set as a speaker card.
struct SPEAKER {
  FACE who, target;
  uint8_t arrival = 0;
};

// The best name of a speaker search so far: found, where and which.
struct SPEAKER_MATCH {
  bool found = false;
  size_t position = 0;
  std::string name;
};

struct LOG_LINE {
  std::string text;
  uint32_t colour = 0;
  std::string kind;  // LINE_KIND, as the world sent it
  uint32_t sequence = 0;
  SPEAKER speaker;
};

// What one kept line may hold, in bytes: its text (a longer one keeps its
// start and ends in "…"), its kind and each name of its speaker. A line
// read on any screen is a few screens long at most; these bound what 400
// lines from a hostile world can keep.
constexpr size_t LOG_TEXT_MOST = 16384;
constexpr size_t LOG_KIND_MOST = 64;
constexpr size_t LOG_NAME_MOST = WORLD_NAME_MOST;

// Adds a line, kept within the bounds above.
void add_log_line(const std::string& text, uint32_t colour, const std::string& kind, const SPEAKER* speaker);
void log_line(const char* text);
void clear_log();
uint32_t colour_of_kind(const std::string& kind);
// A "text" message from the world becomes one line.
void add_text_message(const json::VALUE& message);

// Fills speaker when the line names a being whose face can be shown; fx is
// the message's "fx" member (null when missing).
bool find_speaker(std::string_view text, std::string_view kind, const json::VALUE& fx, SPEAKER& speaker);
// The face of a person (a capital letter) or of a creature (its picture).
FACE face_of(const std::string& name, bool creature);
// One step of the name search: name becomes best when found in the
// lower-cased head earlier than best, or as early and longer.
void match_speaker_name(const std::string& head, std::string_view name, SPEAKER_MATCH& best);

}  // namespace y3d
