/*
 * Decodes a body's fitting bytes into per-frame spans and shaded runs, caches the result by body
 * name and derives measures from a frame's box bytes. A cursor moves only forward through header
 * and frames, and one short read fails the whole parse. Measures point into the fitting they came
 * from, so clearing the cache or reading a waiting entry again leaves them stale.
 */
#include "world/fittings.h"

#include <cstring>
#include <map>
#include <new>

#include "world/picture_pack.h"

namespace y3d {

namespace {

struct CURSOR {
  const uint8_t* data;
  size_t size, at;
};

bool take(CURSOR& c, size_t n, const uint8_t*& out) {
  // Comparing with the bytes left, not with at + n, cannot overflow, since at never passes size.
  if (n > c.size - c.at) return false;
  out = c.data + c.at;
  c.at += n;
  return true;
}

uint16_t u16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

// Every container grows only after the bytes it describes were read, so a
// header promising millions of rows costs nothing until the rows are there.
bool read_frame(CURSOR& c, int n, bool with_pixels, FIT_FRAME& f) {
  const uint8_t* p;
  if (!take(c, 10, p)) return false;
  std::memcpy(f.box, p, 10);
  // The first byte of each group doubles as its absence mark, 255 meaning none.
  f.empty = p[0] == 255;
  f.has_head_box = p[4] != 255;
  f.has_head_span = p[8] != 255;
  // The leading 0 gives n + 1 entries: rows of 2, 0 and 1 spans store 0, 2, 2, 3.
  f.span_rows.push_back(0);
  for (int r = 0; r < n; r++) {
    if (!take(c, 1, p)) return false;
    size_t count = p[0];
    if (!take(c, 2 * count, p)) return false;
    for (size_t k = 0; k < count; k++) f.spans.push_back({p[2 * k], p[2 * k + 1]});
    f.span_rows.push_back((uint32_t)f.spans.size());
  }
  if (!with_pixels) return true;
  for (int r = 0; r < n; r++) {
    if (!take(c, 1, p)) return false;
    int count = p[0];
    for (int k = 0; k < count; k++) {
      if (!take(c, 3, p)) return false;
      uint8_t left = p[0], right = p[1], part = p[2];
      // Both ends are inclusive, so 5 to 7 takes 3 shades; a reversed pair would break that
      // length.
      if (right < left) return false;
      const uint8_t* shades;
      if (!take(c, (size_t)(right - left) + 1, shades)) return false;
      f.runs.push_back({(uint16_t)r, left, right, (uint8_t)(part == 0 ? 0 : 1), (uint32_t)f.shades.size()});
      f.shades.insert(f.shades.end(), shades, shades + (right - left) + 1);
    }
  }
  return true;
}

bool read_fitting(CURSOR& c, FITTING& out) {
  const uint8_t* p;
  if (!take(c, 8, p)) return false;
  bool two = std::memcmp(p, "FIT2", 4) == 0;
  if (!two && std::memcmp(p, "FIT1", 4) != 0) return false;
  int n = u16(p + 4), frames = u16(p + 6);
  if (two) {
    if (!take(c, 4, p)) return false;
    // Shades are fixed point in 1/256 steps: 384 reads as 1.5.
    out.skin_shade = u16(p) / 256.0f;
    out.eye_shade = u16(p + 2) / 256.0f;
  }
  for (int i = 0; i < frames; i++) {
    out.frames.emplace_back();
    if (!read_frame(c, n, two && n != 0, out.frames.back())) return false;
  }
  out.size = n;
  out.valid = n != 0 && frames >= FIT_LOOK_FRAMES;
  return true;
}

// Map nodes stay put, so references from load_fitting survive later insertions.
std::map<std::string, FITTING>& fitting_cache() {
  static std::map<std::string, FITTING> cache;
  return cache;
}

}  // namespace

FITTING parse_fitting(const uint8_t* data, size_t size) {
  FITTING f;
  CURSOR c{data, data ? size : 0, 0};
  bool ok;
  try {
    ok = read_fitting(c, f);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // Drops frames read before the failure.
  if (!ok) f = FITTING{};
  return f;
}

const FITTING& load_fitting(const std::string& body) {
  auto& cache = fitting_cache();
  auto found = cache.find(body);
  if (found != cache.end() && !found->second.waiting) return found->second;
  FITTING& entry = cache[body];
  std::vector<uint8_t> bytes;
  bool later = false;
  entry = read_picture_payload(("data/fits/" + body).c_str(), bytes, &later) ? parse_fitting(bytes.data(), bytes.size())
                                                                             : FITTING{};
  // Set last, because the assignment above replaces the whole entry, flag included.
  entry.waiting = later;
  return entry;
}

void clear_fittings() { fitting_cache().clear(); }

bool frame_measures(const FITTING& fitting, int index, FRAME_MEASURES& m) {
  if (!fitting.valid || index < 0 || (size_t)index >= fitting.frames.size()) return false;
  const FIT_FRAME& f = fitting.frames[(size_t)index];
  if (f.empty) return false;
  m = FRAME_MEASURES{};
  m.frame = &f;
  m.x0 = f.box[0], m.y0 = f.box[1], m.x1 = f.box[2], m.y1 = f.box[3];
  m.width = m.x1 - m.x0 + 1;
  m.height = m.y1 - m.y0 + 1;
  m.has_head_box = f.has_head_box;
  // Without a head box, the middle 40% of the body's width stands in: x 10 to 29 gives 16 to 23,
  // width 8, centre 20.
  float left = m.x0 + 0.3f * m.width, right = m.x1 - 0.3f * m.width;
  m.head_bottom = m.y0 + 0.2f * m.height;
  if (f.has_head_box) left = f.box[4], right = f.box[6], m.head_bottom = f.box[7];
  m.head_width = right - left + 1;
  m.head_centre = (left + right + 1) / 2;
  m.has_head_span = f.has_head_span;
  // Meaningful only when has_head_span is set.
  m.head_span_width = (float)f.box[9] - (float)f.box[8] + 1;
  return true;
}

}  // namespace y3d
