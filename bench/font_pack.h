// The UI benchmarks' font pack: the one the build lays beside the program,
// found from the benchmark's folder or one folder up.
#pragma once
#include <cstdint>
#include <vector>

#include "base/files.h"
#include "ui/font_pack.h"

inline bool load_pack() {
  std::vector<uint8_t> bytes;
  for (const char* name : {"ui_font.bin", "../ui_font.bin"})
    if (y3d::read_binary_file(name, y3d::UI_FONT_FILE_MOST, y3d::REFUSE_LARGER, bytes) == y3d::FILE_READ &&
        y3d::load_ui_fonts(bytes.data(), bytes.size())) return true;
  return false;
}
