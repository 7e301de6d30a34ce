// Any byte string read as a body fitting must load or fail cleanly; every
// frame it keeps must hold spans and runs that stay inside its own lists.
// A valid one then has a small layer fitted onto each of its look frames, as
// a look is composed: the wear warped by the body, the hair scaled by the head.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/fittings.h"
#include "world/look_layers.h"

namespace y3d {
// The reader is fed bytes directly; nothing comes from a pack here.
bool read_picture_payload(const char*, std::vector<uint8_t>&, bool*) { return false; }
bool picture_pixels(const char*, std::vector<uint8_t>&, int&, int&, bool*) { return false; }
}  // namespace y3d

namespace {

// An 8 x 8 layer: opaque, faint and clear pixels, its last row empty.
const y3d::LAYER_FRAME& small_layer() {
  static y3d::LAYER_FRAME f = [] {
    y3d::LAYER_FRAME l;
    l.size = 8;
    l.rgba.assign(8 * 8 * 4, 0);
    l.rows.assign(1, 0);
    for (int y = 0; y < 7; y++)
      for (int x = 0; x < 8; x++) {
        uint8_t* p = &l.rgba[(size_t)(y * 8 + x) * 4];
        p[0] = (uint8_t)(x * 32), p[1] = (uint8_t)(y * 32), p[2] = 9, p[3] = (uint8_t)((x + y) % 3 ? 255 : 90);
        l.rows[0] |= (uint64_t)1 << y;
      }
    return l;
  }();
  return f;
}

// Frame i composed the way a look is: against the reference frame of its
// direction (here of the same hostile fitting), onto a fixed 16 x 16 output
// held on the heap so that one byte outside it is a sanitizer report.
unsigned compose_one(const y3d::FITTING& f, int frame, std::vector<uint8_t>& out) {
  constexpr int n = 16;
  int d = frame < 32 ? frame / 4 : frame / 8 - 4;
  y3d::FRAME_MEASURES a, b, front;
  if (!y3d::frame_measures(f, frame, a) || !y3d::frame_measures(f, 4 * d, b)) return 0;
  out.assign((size_t)n * n * 4, 0);
  y3d::warp_layer(out.data(), n, a, f, b, small_layer());
  if (y3d::frame_measures(f, 4 * d, front)) {
    y3d::FRAME_MEASURES head = a;
    head.head_width = front.head_width;
    if (front.has_head_span) head.has_head_span = true, head.head_span_width = front.head_span_width;
    y3d::scale_layer(out.data(), n, head, b, f.size, small_layer());
  }
  unsigned sum = 0;
  for (size_t i = 3; i < out.size(); i += 4) sum += out[i];
  return sum;
}

}  // namespace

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
  if (f.valid) {
    std::vector<uint8_t> out;
    for (int i = 0; i < y3d::FIT_LOOK_FRAMES; i++) sum += compose_one(f, i, out);
  }
  return sum == 0xFFFFFFFF ? 1 : 0;
}
