// The UI font pack (ui_font.bin): fonts, named images and glyph tables.
#pragma once
#include <cstddef>
#include <cstdint>

namespace y3d {

bool load_ui_fonts(const uint8_t* bytes, size_t length);

}  // namespace y3d
