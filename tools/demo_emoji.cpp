// The demo pack's emoji sheet: each emoji of the program's set drawn from
// Debian's colour emoji font, 40 cells of 32 x 32 a row in the set's order.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "demo_art.h"
#include "demo_canvas.h"

namespace y3d {
namespace {

// Draws each row of the emoji table into its own cell of one sheet, left to right and then down. A
// row's text gives a code point, the font gives that glyph's colour bitmap, and paint_cell scales
// it into the cell. A row that fails on the way leaves its cell transparent, so the later cells
// keep their places.
struct EMOJI_ROW {
  const char* text;
  const char* name;
};

const EMOJI_ROW emoji_rows[] = {
#include "ui/emoji_table.inc"
};

constexpr int CELL = 32, ACROSS = 40;

// Decodes only the first UTF-8 character, so an emoji of several code points is looked up by its
// first. A broken sequence gives 0.
uint32_t first_code_point(const char* text) {
  const unsigned char* p = (const unsigned char*)text;
  if (p[0] < 0x80) return p[0];
  const int follow = p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : 1;
  // The mask keeps the lead byte's payload bits: F0 9F 98 80 gives 0, 0x1F, 0x7D8, then 0x1F600.
  uint32_t cp = p[0] & (0x3F >> follow);
  for (int k = 1; k <= follow; k++) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[k] & 0x3F);
  }
  return cp;
}

// The glyph's colour bitmap (premultiplied BGRA) fitted into the cell at
// (x0, y0), each cell pixel the mean of the source pixels under it.
void paint_cell(CANVAS& c, const FT_Bitmap& b, int x0, int y0) {
  // The longer side becomes 30 pixels: a 136 x 128 bitmap gives w = 30 and h = 28, set 1 from the
  // left and 2 from the top.
  const float k = (float)(CELL - 2) / (float)std::max(b.width, b.rows);
  const int w = std::max(1, (int)std::lround(b.width * k)), h = std::max(1, (int)std::lround(b.rows * k));
  const int left = x0 + (CELL - w) / 2, top = y0 + (CELL - h) / 2;
  std::vector<float> sum((size_t)w * h * 4, 0), count((size_t)w * h, 0);
  for (unsigned sy = 0; sy < b.rows; sy++)
    for (unsigned sx = 0; sx < b.width; sx++) {
      const int x = std::min(w - 1, (int)((float)sx * k)), y = std::min(h - 1, (int)((float)sy * k));
      const unsigned char* s = b.buffer + (ptrdiff_t)sy * b.pitch + (ptrdiff_t)sx * 4;
      float* d = &sum[((size_t)y * w + (size_t)x) * 4];
      d[0] += s[2], d[1] += s[1], d[2] += s[0], d[3] += s[3];
      count[(size_t)y * w + (size_t)x] += 1;
    }
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const float n = count[(size_t)y * w + (size_t)x];
      const float* d = &sum[((size_t)y * w + (size_t)x) * 4];
      // An enlarged bitmap leaves some pixels without a source; skipping these and the transparent
      // ones avoids dividing by zero.
      if (!(n > 0) || !(d[3] > 0)) continue;
      // Back to straight colour: the canvas premultiplies when it is named.
      auto straight = [&](float v) { return (uint32_t)std::clamp(std::lround(v / d[3] * 255), 0L, 255L); };
      c.put(left + x, top + y, straight(d[0]) << 16 | straight(d[1]) << 8 | straight(d[2]),
            (uint8_t)std::clamp(std::lround(d[3] / n), 0L, 255L));
    }
}

}  // namespace

NAMED_PICTURE demo_emoji_sheet(const char* font_path) {
  constexpr int rows = (int)(sizeof emoji_rows / sizeof emoji_rows[0]);
  // Rounds up, so 41 emoji take two rows of cells.
  CANVAS c(ACROSS * CELL, (rows + ACROSS - 1) / ACROSS * CELL);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font_path, 0, &face) != 0 || !FT_HAS_COLOR(face) ||
      face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
    std::fprintf(stderr, "make_pictures: the colour emoji font %s could not be read; the emoji sheet is empty\n",
                 font_path);
  } else {
    int drawn = 0;
    for (int n = 0; n < rows; n++) {
      const FT_UInt index = FT_Get_Char_Index(face, first_code_point(emoji_rows[n].text));
      // Index 0 means the font has no glyph for the code point.
      if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0) continue;
      const FT_Bitmap& b = face->glyph->bitmap;
      if (b.pixel_mode != FT_PIXEL_MODE_BGRA || b.width == 0 || b.rows == 0) continue;
      paint_cell(c, b, n % ACROSS * CELL, n / ACROSS * CELL);
      drawn++;
    }
    if (drawn < rows)
      std::fprintf(stderr, "make_pictures: the colour emoji font lacks %d of the %d emoji\n", rows - drawn, rows);
  }
  // The face goes first, because freeing the library destroys its faces too.
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
  return c.named("emoji/sheet");
}

}  // namespace y3d
