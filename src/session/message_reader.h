// A text from the world too large to parse within a frame's share is
// parsed on a thread of its own, and a later frame takes the value. One at
// a time, so that the messages behind it wait and keep their order; the
// reader's thread also lets go of the large values the frame is done with.
#pragma once
#include <cstdint>
#include <vector>

#include "base/json.h"

namespace y3d {

// Texts longer than this are parsed on the reader's thread: a parse takes
// about a millisecond for each 256 KiB here.
constexpr size_t PARSE_IN_FRAME_MOST = size_t(256) << 10;

// Hands a text to the reader's thread; false (and nothing taken) while the
// last one was not taken yet.
bool start_reading(std::vector<uint8_t>&& text);
// Whether a text is with the reader, parsed or not, and not yet taken.
bool reading_message();
// Takes the value once the reader has parsed it: true then, with parsed
// telling whether the text was JSON the parser takes.
bool take_read_message(json::VALUE& out, bool& parsed);
// Gives a value to the reader's thread to let go of.
void let_go_of(json::VALUE&& value);
// Forgets the text with the reader: its value is let go of when it is
// parsed, and never taken.
void forget_read_message();

}  // namespace y3d
