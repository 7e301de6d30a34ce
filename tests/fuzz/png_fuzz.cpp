// Any byte string must decode or be refused without reading outside it; a
// decoded picture is 1..1024 a side with exactly its RGBA bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "menus/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  std::vector<uint8_t> pixels;
  if (!y3d::decode_png(data, size, w, h, pixels)) return 0;
  if (w < 1 || w > 1024 || h < 1 || h > 1024 || pixels.size() != (size_t)w * h * 4) __builtin_trap();
  return 0;
}
