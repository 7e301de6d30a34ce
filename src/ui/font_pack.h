// The UI font pack (ui_font.bin): distance-field letters of a few fonts in
// a few size strikes, sharing one atlas, and the named images of the
// interface, sharing another; measuring and drawing text with inline emoji.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/draw_list.h"

namespace y3d {

struct GLYPH {
  uint32_t code;
  float u0, v0, u1, v1;  // the box in the letter atlas
  float width, height;   // the box, as fractions of the strike's size
  float left, top;       // box offset from the pen and the baseline, fractions
  float advance;         // fraction of the size
  bool ink;
};

struct STRIKE {
  float size;
  float ascent;       // fraction of the size
  float line_height;  // fraction of the size
  std::unordered_map<uint32_t, GLYPH> glyphs;
  const GLYPH* ascii[128];   // quick path, null where the map has none
  const GLYPH* question;     // "?", stands in for what is missing
  // How far any glyph's box or emoji reaches from the pen and the
  // baseline, fractions of the size; and whether every advance is forward.
  float reach_left, reach_top, reach_right, reach_bottom;
  bool forward;
};

struct FONT {
  std::string name;
  std::vector<STRIKE> strikes;  // by size, small to large
};

struct IMAGE {
  std::string name;
  float u0, v0, u1, v1;
  float inset_x, inset_y;  // fractions of the width and height, 0..0.5
  int width, height;       // atlas pixels, never 0
};

// The most ui_font.bin may hold: its header allows at most 416 MiB (64
// strikes of 65536 glyphs, an 8192 by 8192 letter atlas and an image atlas
// of that size in RGBA).
constexpr uint64_t UI_FONT_FILE_MOST = 512ull << 20;

// Replaces every table when the whole pack reads; false keeps them.
bool load_ui_fonts(const uint8_t* bytes, size_t length);
// Counts the packs read, so that kept measurements can tell they are old.
uint64_t font_pack_generation();

// "body" resolves to "mono" when the setting text_style asks for it.
int font_index(const char* name);
int image_index(const char* name);
int font_count();
const FONT* font_at(int font);
int image_count();
const IMAGE* image_at(int image);
// The letter atlas as RGBA (the distance in all four bytes), and the image
// atlas; null before a pack was read.
const uint8_t* letter_atlas_pixels(int* width, int* height);
const uint8_t* image_atlas_pixels(int* width, int* height);

// What ends a text cut short where its box ends.
constexpr char UI_ELLIPSIS[] = "\xE2\x80\xA6";
constexpr size_t UI_ELLIPSIS_BYTES = sizeof UI_ELLIPSIS - 1;

// The strike that draws text of this pixel size; null for a bad font.
const STRIKE* choose_strike(int font, float size);
float font_line_height(int font, float size);
float measure_text_n(int font, const char* text, size_t length, float size, float spacing);
float measure_text(int font, const char* text, float size);
// How many bytes of the text's start, whole characters (an emoji whole),
// take at most `width` pixels; `used` gets their width.
size_t fit_text_n(int font, const char* text, size_t length, float size, float spacing, float width, float* used);
// Draws with the text's top at y; answers the pen x after the last character
// drawn. Drawing stops where the pen passes the clip's right edge (the
// target's without a clip): nothing after it would show.
float draw_text_n(int font, const char* text, size_t length, float size, float x, float y, const COLOUR& colour,
                  float spacing);
float draw_text(int font, const char* text, float size, float x, float y, const COLOUR& colour);
// Whether drawing a line of that measured width with draw_text_n at (x, y)
// in the strike's font would put all its ink outside the clip (x, y, w, h),
// so that it need not be drawn at all.
bool text_line_hidden(const STRIKE& s, float size, float spacing, float x, float y, float width, const float clip[4]);

}  // namespace y3d
