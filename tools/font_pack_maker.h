// Makes ui_font.bin packs: distance-field letters rendered with FreeType,
// placeholder images, and the byte layout the program reads. Tests use the
// same records to write small (and deliberately broken) packs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace y3d {

struct MADE_GLYPH {
  uint32_t code;
  uint16_t x, y, width, height;  // box in the letter atlas
  float left, top, advance;      // fractions of the strike's size
};

struct MADE_STRIKE {
  std::string name;  // at most 16 bytes are written
  float size;
  float ascent, line_height;  // fractions of the size
  std::vector<MADE_GLYPH> glyphs;
};

struct MADE_IMAGE {
  std::string name;
  uint16_t x, y, width, height;
  float inset_x, inset_y;
};

struct MADE_PACK {
  uint32_t version = 3;
  uint32_t letter_width = 0, letter_height = 0;
  std::vector<MADE_STRIKE> strikes;
  std::vector<uint8_t> letters;  // letter_width x letter_height distances
  uint32_t image_width = 0, image_height = 0;
  std::vector<MADE_IMAGE> images;
  std::vector<uint8_t> image_pixels;  // RGBA
};

// One font of the pack: its name in the pack, the font file, its strikes,
// and the fonts asked in turn for a character the file lacks (a colour
// font gives its shape in one colour). In strikes under whole_pixels_below
// the file's own Latin letters, digits and signs are fitted to whole pixels
// by the font's hints across as well as down, keeping the advances they
// have hinted down only, and every glyph is drawn heavier by the pixels of
// heavier. Elsewhere letters are hinted down only, which keeps the widths
// the font was drawn with.
struct FONT_SOURCE {
  std::string name;
  std::string path;
  std::vector<int> sizes;
  std::vector<std::string> fallbacks = {};
  int whole_pixels_below = 0;
  float heavier = 0;
};

// The bytes of the pack, in file order (the atlases padded or cut to the
// sizes the header states).
std::vector<uint8_t> write_font_pack(const MADE_PACK& pack);

// Renders every code point each font has into distance-field strikes
// (edge at 128) packed into one atlas of the given width. False with a
// sentence in error when a font cannot be read.
bool render_font_strikes(const std::vector<FONT_SOURCE>& fonts, const std::vector<uint32_t>& code_points,
                         uint32_t atlas_width, MADE_PACK& pack, std::string& error);

// The interface's named images as plain placeholder drawings; label_font
// draws their initials (may be empty for shapes only).
void add_placeholder_images(MADE_PACK& pack, const std::string& label_font);

// The code points the screens draw.
std::vector<uint32_t> interface_code_points();
// Debian's colour emoji font (fonts-noto-color-emoji).
constexpr const char* COLOUR_EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// The fonts the screens name, from the DejaVu family in dejavu_dir; what a
// face lacks comes from DejaVu Sans of its weight, then from emoji_font.
std::vector<FONT_SOURCE> interface_fonts(const std::string& dejavu_dir,
                                         const std::string& emoji_font = COLOUR_EMOJI_FONT);

}  // namespace y3d
