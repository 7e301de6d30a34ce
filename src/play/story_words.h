// Story lines are not only text: lists of ways out, people and things and
// the skills of the turn banner are clickable words that queue a command,
// and the persons a line is about show as small faces. Sizes are UI units.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "session/text_log.h"
#include "ui/ui_frame.h"

namespace y3d {

// One chunk of a line; a chunk with a command is one clickable word.
struct WORD_LINK {
  std::string text;
  std::string command;
  uint8_t is_person = 0;
  uint32_t colour = 0;  // 0xRRGGBB; 0 keeps the style's colour
};

// Declares the chunks as rows of words, wrapped to max_width, inside one
// column; sequence numbers the line's word ids.
void wrap_word_links(const std::vector<WORD_LINK>& links, const TEXT_STYLE& style, float max_width,
                     uint32_t sequence);
// The same over the first count links.
void wrap_word_links(const WORD_LINK* links, size_t count, const TEXT_STYLE& style, float max_width,
                     uint32_t sequence);
// The oldest command a click queued; false when none waits.
bool take_text_command(std::string& out);
// Queues a command as a click on a word does (the ways out use it).
void queue_text_command(const std::string& command);

// Field n of a text split at "|" (field 0 before the first); "" when the
// text has fewer than n separators.
std::string text_field_of(const std::string& text, int n);
// Pieces between separators outside parentheses; blanks starting a piece
// are skipped.
std::vector<std::string> split_list(const std::string& text, char separator);
// The same into the first pieces of out, reusing its strings (out never
// shrinks); answers how many.
size_t split_list_into(const std::string& text, char separator, std::vector<std::string>& out);

// A square frame of side s with the face in it: a portrait in a circle,
// a picture fitted, or the initial letter.
void place_inline_icon(const FACE& slot, float s);
// The frame's portraits are kept until this clears them (each frame); it
// also starts the frame's record of which line each word was declared in.
void clear_inline_icons();
// The sequence number of the line whose clickable word had this id in the
// last frame; 0 when no word had it.
uint32_t word_line_last_frame(UI_ID id);
// The custom drawing of a portrait; user is the kept copy of its FACE.
void draw_inline_icon(const float* rect, void* user);

}  // namespace y3d
