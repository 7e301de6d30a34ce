/*
 * Turns a description of a body fitting into little-endian bytes, and builds one simple frame to
 * put in such a description. After the header, fitting_bytes writes each frame as its box, its
 * span rows and, when two is set, its run rows. A frame from block_body_frame needs a size above
 * its y1, since rows from size on are not written.
 */
#include "look_data_maker.h"

#include <cstddef>

namespace y3d {

std::vector<uint8_t> fitting_bytes(const FIT_SOURCE& s) {
  std::vector<uint8_t> out;
  auto put16 = [&](uint32_t v) { out.insert(out.end(), {(uint8_t)v, (uint8_t)(v >> 8)}); };
  out.insert(out.end(), {'F', 'I', 'T', (uint8_t)(s.two ? '2' : '1')});
  put16(s.size);
  // A count of 0 or more is written as it is, while the loop below still writes all the frames.
  put16(s.count < 0 ? (uint32_t)s.frames.size() : (uint32_t)s.count);
  if (s.two) put16(s.skin_shade), put16(s.eye_shade);
  for (const FIT_FRAME_SOURCE& f : s.frames) {
    out.insert(out.end(), f.box, f.box + 10);
    for (uint32_t r = 0; r < s.size; r++) {
      const std::vector<uint8_t>* row = r < f.spans.size() ? &f.spans[r] : nullptr;
      out.push_back(row ? (uint8_t)(row->size() / 2) : 0);
      if (row) out.insert(out.end(), row->begin(), row->end());
    }
    if (!s.two || s.size == 0) continue;
    // One cursor walks the runs, so they must be in row order: with rows 3, 1 the run of row 1 is
    // never written.
    size_t next = 0;
    for (uint32_t r = 0; r < s.size; r++) {
      size_t first = next;
      while (next < f.runs.size() && f.runs[next].row == r) next++;
      out.push_back((uint8_t)(next - first));
      for (size_t k = first; k < next; k++) {
        const FIT_RUN_SOURCE& run = f.runs[k];
        out.insert(out.end(), {run.left, run.right, run.part});
        out.insert(out.end(), run.shades.begin(), run.shades.end());
      }
    }
  }
  return out;
}

FIT_FRAME_SOURCE block_body_frame(int x0, int y0, int x1, int y1, uint8_t shade) {
  FIT_FRAME_SOURCE f;
  int head_bottom = y0 + (y1 - y0 + 1) / 5;
  // For x 0..9 the width is 10 and the inset 3, so the head spans columns 3..6.
  int hx0 = x0 + (x1 - x0 + 1) * 3 / 10, hx1 = x1 - (x1 - x0 + 1) * 3 / 10;
  uint8_t box[10] = {(uint8_t)x0, (uint8_t)y0, (uint8_t)x1, (uint8_t)y1, (uint8_t)hx0,
                     (uint8_t)y0, (uint8_t)hx1, (uint8_t)head_bottom, (uint8_t)hx0, (uint8_t)hx1};
  for (int i = 0; i < 10; i++) f.box[i] = box[i];
  f.spans.resize((size_t)y1 + 1);
  for (int y = y0; y <= y1; y++) {
    f.spans[(size_t)y] = {(uint8_t)x0, (uint8_t)x1};
    f.runs.push_back({(uint8_t)y, (uint8_t)x0, (uint8_t)x1, 0, std::vector<uint8_t>((size_t)(x1 - x0 + 1), shade)});
  }
  return f;
}

}  // namespace y3d
