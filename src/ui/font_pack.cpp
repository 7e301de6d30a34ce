#include "ui/font_pack.h"

// The pack is not read yet: the UI has no fonts.
namespace y3d {

bool load_ui_fonts(const uint8_t*, size_t) { return false; }

}  // namespace y3d
