// Any byte string must decode or be refused without reading outside it; a
// decoded still is exactly the screen's size, opaque only in table colours.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "menus/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  std::vector<uint8_t> pixels;
  if (!y3d::decode_gif(data, size, w, h, pixels)) return 0;
  if (w < 1 || w > 4096 || h < 1 || h > 4096 || pixels.size() != (size_t)w * h * 4) __builtin_trap();
  for (size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] != 0 && pixels[i] != 255) __builtin_trap();
    else if (pixels[i] == 0 && (pixels[i - 1] | pixels[i - 2] | pixels[i - 3])) __builtin_trap();
  return 0;
}
