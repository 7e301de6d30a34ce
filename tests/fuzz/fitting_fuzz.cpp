// Any byte string read as a body fitting must load or fail cleanly; every
// frame it keeps must hold spans and runs that stay inside its own lists.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/fittings.h"

namespace y3d {
// The reader is fed bytes directly; nothing comes from a pack here.
bool read_picture_payload(const char*, std::vector<uint8_t>&) { return false; }
}  // namespace y3d

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  y3d::FITTING f = y3d::parse_fitting(data, size);
  if (f.valid && (f.size == 0 || f.frames.size() < 96)) __builtin_trap();
  unsigned sum = 0;
  for (size_t i = 0; i < f.frames.size(); i++) {
    const y3d::FIT_FRAME& fr = f.frames[i];
    if (fr.span_rows.size() != (size_t)f.size + 1 || fr.span_rows.back() != fr.spans.size()) __builtin_trap();
    for (int r = 0; r < f.size; r++) {
      int n;
      const y3d::FIT_SPAN* s = y3d::row_spans(fr, r, n);
      for (int k = 0; k < n; k++) sum += s[k].left + s[k].right;
    }
    for (const y3d::FIT_RUN& run : fr.runs) {
      if (run.right < run.left || run.row >= f.size) __builtin_trap();
      for (int x = run.left; x <= run.right; x++) sum += fr.shades.at(run.shade_offset + (size_t)(x - run.left));
    }
    y3d::FRAME_MEASURES m;
    // A hostile head box may be drawn right to left: its width is negative.
    if (y3d::frame_measures(f, (int)i, m) && m.head_width > 0) sum++;
  }
  return sum == 0xFFFFFFFF ? 1 : 0;
}
