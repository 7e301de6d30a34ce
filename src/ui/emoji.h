// The program's own emoji set: a fixed table whose index is an emoji's
// identity everywhere (its sheet cell, what the picker remembers), the
// recogniser that finds an emoji at a position in a text, and name search.
#pragma once
#include <cstdint>

namespace y3d {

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
// The renderer picture holding the emoji's cell of the sheet and the cell's
// texture rectangle; false (outputs as cached) while no picture is known.
bool emoji_sprite(uint32_t index, int32_t* out_picture, float out_rect[4]);
// Up to max indices of emoji whose names contain pattern, in table order.
int32_t emoji_search(const char* pattern, int32_t* out_indices, int32_t max);

// Cuts the cell (x, y, w, h pixels) out of the emoji sheet: the picture that
// holds it and its texture rectangle; false while there is none. The sheet
// holds 40 cells of 32 x 32 a row, in the table's order.
using SHEET_LOOKUP = bool (*)(int x, int y, int w, int h, int32_t* picture, float rect[4]);
// Where emoji_sprite finds sheet cells, handed in by the program at start;
// null (as at start) shows no emoji as pictures. Forgets the cached cells.
void use_emoji_sheet_lookup(SHEET_LOOKUP lookup);

}  // namespace y3d
