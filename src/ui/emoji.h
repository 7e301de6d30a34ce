// The program's own emoji set: a fixed table whose index is an emoji's
// identity everywhere (its sheet cell, what the picker remembers), the
// recogniser that finds an emoji at a position in a text, and name search.
#pragma once
#include <cstdint>

namespace y3d {

struct PICTURE_REF;

struct EMOJI {
  const char* text;  // one code point, maybe followed by U+FE0F
  const char* name;  // lower-case, words joined by underscores
};

uint32_t emoji_count();
// The empty text for an index past the table.
const char* emoji_text(uint32_t index);
const char* emoji_name(uint32_t index);
// The index of the emoji that starts text (of length bytes), its byte length
// in out_length (a redundant U+FE0F after it included); -1 and 0 when none.
int32_t emoji_match(const char* text, uint64_t length, uint64_t* out_length);
// The renderer picture holding the emoji's cell of "emoji/sheet" and the
// cell's texture rectangle; false (outputs as cached) while no picture is known.
bool emoji_sprite(uint32_t index, int32_t* out_picture, float out_rect[4]);
// Up to max indices of emoji whose names contain pattern, in table order.
int32_t emoji_search(const char* pattern, int32_t* out_indices, int32_t max);

// Where emoji_sprite finds sheet cells: picture_part of the picture pack
// unless replaced (null puts it back). Forgets the cached cells. For tests.
using SHEET_LOOKUP = bool (*)(const char* name, int x, int y, int w, int h, PICTURE_REF* out);
void use_emoji_sheet_lookup(SHEET_LOOKUP lookup);

}  // namespace y3d
