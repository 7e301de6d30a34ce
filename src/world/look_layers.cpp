/*
 * Turns picture sheets into layers laid over a composed figure. layer_picture reads a sheet,
 * undoes its premultiplied alpha and measures its brightness; layer_frame or hair_frame then cuts
 * out one square frame, recolours it and marks its used rows; warp_layer or scale_layer draws that
 * frame into the caller's RGBA output. Pictures and frames stay in two caches until clear_layers,
 * and the references handed out point into them. The caches, the key buffer and the row points are
 * shared between calls, so the work must stay on one thread.
 */
#include "world/look_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "world/picture_pack.h"

namespace y3d {

namespace {

// An unordered_map does not move its elements as it grows, so a reference to one picture survives
// the loading of others.
std::unordered_map<std::string, LAYER_PICTURE>& pictures() {
  static std::unordered_map<std::string, LAYER_PICTURE> cache;
  return cache;
}

std::unordered_map<std::string, LAYER_FRAME>& frames() {
  static std::unordered_map<std::string, LAYER_FRAME> cache;
  return cache;
}

// Frame keys are built every frame for every figure: one buffer serves all.
std::string& key_buffer() {
  static std::string key;
  return key;
}

// Frames are squares as high as the sheet, side by side. In a sheet of 512 by 64, d 7 needs 8 * 64
// = 512 columns and fits; d 8 is refused. On false f keeps size 0, which both drawing functions
// take as nothing to draw.
bool cut_frame(const LAYER_PICTURE& p, int d, LAYER_FRAME& f) {
  if (!p.loaded || d < 0 || (int64_t)(d + 1) * p.height > p.width) return false;
  size_t s = (size_t)p.height;
  f.size = p.height;
  f.rgba.resize(s * s * 4);
  for (size_t y = 0; y < s; y++)
    std::memcpy(&f.rgba[y * s * 4], &p.rgba[(y * (size_t)p.width + (size_t)d * s) * 4], s * 4);
  return true;
}

// Packs one bit a row, 64 rows a word: 70 rows take two words, and row 65 is bit 1 of the second.
// It must run after f.size and the pixels are set.
void build_rows(LAYER_FRAME& f) {
  size_t s = (size_t)f.size;
  f.rows.assign((s + 63) / 64, 0);
  for (size_t y = 0; y < s; y++)
    for (size_t x = 0; x < s; x++)
      if (f.rgba[(y * s + x) * 4 + 3]) {
        f.rows[y >> 6] |= (uint64_t)1 << (y & 63);
        break;
      }
}

void tint_pixel(uint8_t* p, uint32_t colour, double v) {
  p[0] = luminance_tint((int)(colour >> 16 & 255), v);
  p[1] = luminance_tint((int)(colour >> 8 & 255), v);
  p[2] = luminance_tint((int)(colour & 255), v);
}

struct LANDMARKS {
  double top, neck, waist, feet, bottom;
};

// Without a head box the neck is set by proportion. With y0 10, y1 59 and height 50: neck 10 + 12
// = 22, waist 22 + 16 = 38, feet 59 - 4 = 55.
LANDMARKS landmarks(const FRAME_MEASURES& m) {
  LANDMARKS l;
  l.top = m.y0;
  l.neck = m.has_head_box ? m.head_bottom + 2 : m.y0 + std::floor(0.24 * m.height + 0.5);
  l.waist = l.neck + std::floor((m.y1 - l.neck) * 0.42 + 0.5);
  l.feet = m.y1 - std::fmax(std::floor(0.07 * m.height + 0.5), 3);
  l.bottom = m.y1;
  return l;
}

// Maps a person's row to the reference's, stretching each stretch between landmarks on its own.
// With neck and waist at 20 and 40 here and 30 and 60 there, row 30 becomes 45. Rows below the
// bottom are shifted, not stretched, and a stretch without height gives its lower end instead of
// dividing by zero.
double reference_row(double g, const LANDMARKS& a, const LANDMARKS& b) {
  if (g <= a.top) return a.neck == a.top ? b.top + g - a.top : b.top + (g - a.top) * (b.neck - b.top) / (a.neck - a.top);
  const double as[5] = {a.top, a.neck, a.waist, a.feet, a.bottom}, bs[5] = {b.top, b.neck, b.waist, b.feet, b.bottom};
  for (int i = 0; i < 4; i++)
    if (as[i + 1] >= g) return as[i + 1] - as[i] <= 0 ? bs[i + 1] : bs[i] + (g - as[i]) * (bs[i + 1] - bs[i]) / (as[i + 1] - as[i]);
  return g - a.bottom + b.bottom;
}

// Spans include their right pixel, hence the 1: span 10 to 13 covers the edges 10 to 14 and has
// its centre at 12.
double centre(double l, double r) { return (l + r + 1) / 2; }

// Person and reference positions of one row, as pairs; at most 255 spans.
struct POINTS {
  int count = 0;
  double person[512], reference[512];
  void add(double p0, double p1, double r0, double r1) {
    person[count] = p0, person[count + 1] = p1, reference[count] = r0, reference[count + 1] = r1;
    count += 2;
  }
};

// Pairs up stretches of body between the two rows for reference_column. At least one pair comes
// out on every path, which reference_column relies on.
void row_points(const FRAME_MEASURES& a, const FRAME_MEASURES& b, int y, int ref_row, POINTS& pts) {
  pts.count = 0;
  int pn = 0, rn = 0;
  const FIT_SPAN* ps = row_spans(*a.frame, y, pn);
  const FIT_SPAN* rs = row_spans(*b.frame, ref_row, rn);
  double d = a.height / b.height, ac = centre(a.x0, a.x1), bc = centre(b.x0, b.x1);
  if (pn > 0 && rn > 0) {
    if (pn == rn) {
      for (int k = 0; k < pn; k++) pts.add(ps[k].left, ps[k].right + 1, rs[k].left, rs[k].right + 1);
    } else {
      // The counts differ, so each reference span goes to the person span whose centre is nearest
      // once scaled and moved. A group is taken when its person span comes after the last one
      // used, so no span is paired twice and their order is kept.
      int last = -1;
      for (int k = 0; k < rn;) {
        double mapped = (centre(rs[k].left, rs[k].right) - bc) * d + ac;
        int best = 0;
        for (int j = 1; j < pn; j++)
          if (std::fabs(centre(ps[j].left, ps[j].right) - mapped) <
              std::fabs(centre(ps[best].left, ps[best].right) - mapped))
            best = j;
        int first = k;
        // Later reference spans that pick the same person span join the group.
        for (k++; k < rn; k++) {
          double m2 = (centre(rs[k].left, rs[k].right) - bc) * d + ac;
          int b2 = 0;
          for (int j = 1; j < pn; j++)
            if (std::fabs(centre(ps[j].left, ps[j].right) - m2) < std::fabs(centre(ps[b2].left, ps[b2].right) - m2))
              b2 = j;
          if (b2 != best) break;
        }
        if (best > last) {
          pts.add(ps[best].left, ps[best].right + 1, rs[first].left, rs[k - 1].right + 1);
          last = best;
        }
      }
    }
    // A person span much wider than its scaled reference is cut down, keeping the edge nearer the
    // middle of the row. With w 10, a span from 20 to 45 is over the limit of 17; if the row's
    // centre is 25 it becomes 20 to 30.
    double row_centre = (centre(rs[0].left, rs[rn - 1].right) - bc) * d + ac, ad = std::fabs(d);
    for (int i = 0; i < pts.count; i += 2) {
      double w = (pts.reference[i + 1] - pts.reference[i]) * ad;
      if (pts.person[i + 1] - pts.person[i] <= 1.5 * w + 2) continue;
      double keep = std::floor(w + 0.5);
      if ((pts.person[i] + pts.person[i + 1]) / 2 > row_centre)
        pts.person[i + 1] = pts.person[i] + keep;
      else
        pts.person[i] = pts.person[i + 1] - keep;
    }
    return;
  }
  // One of the rows has no spans, so whole extents are paired: above the neck the head span where
  // there is one, elsewhere the body's sides.
  if (y < landmarks(a).neck) {
    const uint8_t *fa = a.frame->box, *fb = b.frame->box;
    pts.add(a.has_head_span ? fa[8] : a.x0, a.has_head_span ? fa[9] + 1 : a.x1 + 1, b.has_head_span ? fb[8] : b.x0,
            b.has_head_span ? fb[9] + 1 : b.x1 + 1);
  } else {
    pts.add(a.x0, a.x1 + 1, b.x0, b.x1 + 1);
  }
}

// Interpolates between the points, gaps between spans included, and shifts without scaling outside
// them. With person 10 to 20 and reference 30 to 50, 12.5 gives 35 and 8 gives 28.
double reference_column(double p, const POINTS& pts) {
  const double *pp = pts.person, *rp = pts.reference;
  int n = pts.count;
  if (p < pp[0]) return p - pp[0] + rp[0];
  int i = 0;
  while (i + 1 < n && pp[i + 1] <= p) i++;
  if (i == n - 1) return p - pp[i] + rp[i];
  double span = pp[i + 1] - pp[i];
  return span <= 0 ? rp[i + 1] : rp[i] + (p - pp[i]) * (rp[i + 1] - rp[i]) / span;
}

}  // namespace

void append_decimal(std::string& s, long v) {
  char text[24];
  int n = std::snprintf(text, sizeof text, "%ld", v);
  s.append(text, (size_t)n);
}

float pixel_luminance(const uint8_t* p) { return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]; }

// Up to v 1 the channel darkens in proportion; above it moves towards white, by at most 55 percent
// of the way. For t 100, v 0.5 gives 50 and v 1.5 gives 138.
uint8_t luminance_tint(int t, double v) {
  // Holds for a value that is not a number, which would pass through the clamp below and has no
  // defined conversion to a byte.
  if (!(v == v)) v = 1;
  double c;
  if (v <= 1) {
    c = std::floor(t * v + 0.5);
  } else {
    double s = std::fmin((v - 1) * 0.9, 1);
    c = std::floor(t + (255 - t) * s * 0.55 + 0.5);
  }
  return (uint8_t)(c < 0 ? 0 : c > 255 ? 255 : c);
}

// The first character is skipped unread and reading stops at the first that is no hex digit. Short
// forms are not widened: "#fff" gives 0x000FFF. Of more than six digits the last six count.
uint32_t colour_text(const std::string& text) {
  if (text.size() < 2) return 0x808080;
  uint32_t v = 0;
  for (size_t i = 1; i < text.size(); i++) {
    char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) break;
    v = v << 4 | (uint32_t)digit;
  }
  return v & 0xFFFFFF;
}

// Source over destination in straight alpha. The early return for a clear source also keeps c
// above zero for the division.
void blend_pixel_over(uint8_t* d, const uint8_t* s) {
  double a = s[3] / 255.0;
  if (a <= 0) return;
  double b = d[3] / 255.0, c = b * (1 - a) + a;
  for (int i = 0; i < 3; i++) d[i] = (uint8_t)std::fmin(std::floor((s[i] * a + d[i] * b * (1 - a)) / c + 0.5), 255);
  d[3] = (uint8_t)std::fmin(std::floor(c * 255 + 0.5), 255);
}

const LAYER_PICTURE& layer_picture(const std::string& name, bool whole) {
  auto& cache = pictures();
  auto found = cache.find(name);
  if (found != cache.end() && !found->second.waiting) return found->second;
  // The entry is made before reading, so a failure is remembered too. A waiting entry is filled in
  // place on a later call.
  LAYER_PICTURE& p = cache[name];
  int w = 0, h = 0;
  try {
    if (!picture_pixels(name.c_str(), p.rgba, w, h, &p.waiting) || w < 1 || h < 1 ||
        (!whole && (int64_t)w < 8 * (int64_t)h) || p.rgba.size() < (size_t)w * (size_t)h * 4) {
      p.rgba = {};
      return p;
    }
  } catch (const std::bad_alloc&) {
    p.rgba = {};
    return p;
  }
  p.loaded = true, p.width = w, p.height = h;
  double sum = 0;
  size_t counted = 0;
  for (size_t i = 0; i < (size_t)w * (size_t)h * 4; i += 4) {
    uint8_t* px = &p.rgba[i];
    int a = px[3];
    // Rounds c * 255 / a to the nearest: 50 at alpha 128 becomes 100. The cap catches channels
    // larger than their alpha. This comes before the luminance, which is measured on straight
    // colours.
    if (a != 0 && a != 255)
      for (int c = 0; c < 3; c++) px[c] = (uint8_t)std::min((2 * px[c] * 255 + a) / (2 * a), 255);
    float l = pixel_luminance(px);
    if (a >= 128 && l > 40) sum += l, counted++;
  }
  p.luminance = counted ? (float)(sum / (double)counted) : 128;
  return p;
}

// The frame is cached under the sheet's name, so picture must be that sheet's own. Pass it once it
// is loaded: an empty frame cut from an unloaded one would be kept under the same key until
// clear_layers.
const LAYER_FRAME& layer_frame(const std::string& sheet, const LAYER_PICTURE& picture, int d, const uint8_t* tint) {
  std::string& key = key_buffer();
  key.assign(sheet).push_back('|');
  append_decimal(key, d);
  if (tint) {
    for (int i = 0; i < 3; i++) key.push_back(i ? ',' : '|'), append_decimal(key, tint[i]);
  }
  auto& cache = frames();
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  LAYER_FRAME& f = cache[key];
  if (!cut_frame(picture, d, f)) return f;
  if (tint) {
    double sum = 0;
    size_t counted = 0;
    for (size_t i = 0; i < f.rgba.size(); i += 4)
      if (f.rgba[i + 3] >= 128) sum += pixel_luminance(&f.rgba[i]), counted++;
    // The frame's own mean is the reference, so a pixel of average brightness takes the tint as
    // given. With a mean of 120, a pixel of 60 has v 0.5 and turns a tint channel of 200 into 100.
    if (counted) {
      double reference = std::fmax(sum / (double)counted, 1);
      uint32_t colour = (uint32_t)tint[0] << 16 | (uint32_t)tint[1] << 8 | tint[2];
      for (size_t i = 0; i < f.rgba.size(); i += 4)
        if (f.rgba[i + 3] >= 128) tint_pixel(&f.rgba[i], colour, pixel_luminance(&f.rgba[i]) / reference);
    }
  }
  build_rows(f);
  return f;
}

// Recolours one direction of a hair sheet, then lays highlights over chosen pixels. The choice
// depends on position and brightness alone, so a look composed again comes out the same.
const LAYER_FRAME& hair_frame(const std::string& sheet, const LAYER_PICTURE& picture, int d, const APPEARANCE& look) {
  std::string& key = key_buffer();
  key.assign(sheet).push_back('|');
  append_decimal(key, d);
  key.append("|").append(look.hair).append("|").append(look.highlights).append("|").append(look.highlight_style);
  auto& cache = frames();
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  LAYER_FRAME& f = cache[key];
  if (!cut_frame(picture, d, f)) return f;
  int s = f.size;
  // The first and last row of hair in each column, -1 for a column without any; alpha of 40 or
  // less does not count.
  std::vector<int> tops((size_t)s, -1), bottoms((size_t)s, -1);
  int least = s, greatest = -1;
  for (int x = 0; x < s; x++) {
    for (int y = 0; y < s; y++)
      if (f.rgba[((size_t)y * s + x) * 4 + 3] > 40) {
        if (tops[(size_t)x] < 0) tops[(size_t)x] = y;
        bottoms[(size_t)x] = y;
      }
    if (tops[(size_t)x] >= 0) least = std::min(least, tops[(size_t)x]), greatest = std::max(greatest, bottoms[(size_t)x]);
  }
  double height = std::max(greatest - least, 1);
  uint32_t hair = colour_text(look.hair), high = colour_text(look.highlights);
  bool highlights = !look.highlights.empty() && look.highlights != look.hair;
  // The condition yields a string by value, and binding it to the reference keeps it alive to the
  // end of the function.
  const std::string& style = look.highlight_style.empty() ? std::string("streaks") : look.highlight_style;
  // The whole sheet's luminance, unlike layer_frame, so all directions are shaded against the same
  // reference.
  double reference = std::fmax(picture.luminance, 1);
  for (int y = 0; y < s; y++)
    for (int x = 0; x < s; x++) {
      uint8_t* p = &f.rgba[((size_t)y * s + x) * 4];
      if (!p[3]) continue;
      double l = pixel_luminance(p), v = l / reference;
      tint_pixel(p, hair, v);
      if (!highlights) continue;
      bool lit;
      int top = tops[(size_t)x], bottom = bottoms[(size_t)x];
      // A column from row 10 to 29 is lit from row 24 down: a quarter of its 20 rows is 5, counted
      // back from the last. Columns spanning 13 or less are lit in their top three rows instead.
      if (style == "tips") {
        lit = top >= 0 && (bottom - top > 13
                               ? y >= bottom - std::max((int)std::floor((bottom - top + 1) * 0.25 + 0.5), 2)
                               : y <= top + 2);
      } else if (style == "frosted") {
        // k is -1, 0 or 1 and bends the strands sideways as y grows. The top five bits of the hash
        // give 0 to 31, of which ten pass the test.
        int k = (int)std::floor(std::sin(0.7 * x + y / 6.0) + 0.5);
        uint32_t h = (uint32_t)(x + k) * 2654435761u;
        lit = l >= 0.9 * reference && (h >> 27) % 7 <= 1;
      } else {
        // The threshold falls from 42 in the highest hair row to 8 in the lowest, so streaks thin
        // out downwards.
        uint32_t h = ((uint32_t)x * 73856093u) ^ ((uint32_t)y * 19349663u);
        lit = l >= 0.8 * reference && 42 - 34 * (y - least) / height > (double)((h >> 24) % 100);
      }
      if (!lit) continue;
      uint8_t q[4] = {0, 0, 0, 255};
      tint_pixel(q, high, v);
      // Three quarters highlight over one quarter hair: 200 over 100 gives 175.
      for (int c = 0; c < 3; c++) p[c] = (uint8_t)std::floor(0.75 * q[c] + 0.25 * p[c] + 0.5);
    }
  build_rows(f);
  return f;
}

void warp_layer(uint8_t* out, int n, const FRAME_MEASURES& a, const FITTING& reference, const FRAME_MEASURES& b,
                const LAYER_FRAME& frame) {
  int nr = reference.size, s = frame.size;
  if (n <= 0 || nr <= 0 || s <= 0 || !a.frame || !b.frame) return;
  LANDMARKS la = landmarks(a), lb = landmarks(b);
  // Some 8 KiB, kept off the stack and refilled for each row.
  static POINTS pts;
  for (int y = 0; y < n; y++) {
    // A body box drawn upside down makes these infinite or not numbers:
    // such rows are skipped before anything becomes an integer.
    double r = std::floor(reference_row(y, la, lb) + 0.5);
    if (!(r >= 0 && r < nr)) continue;
    int ref_row = (int)r;
    // With a reference of 128 and a sheet of 64, row 127 rounds to 64, one past the end; the
    // minimum brings it back to 63.
    int layer_row = (int)std::min(std::floor((double)ref_row * s / nr + 0.5), (double)(s - 1));
    if (!layer_row_used(frame, layer_row)) continue;
    row_points(a, b, y, ref_row, pts);
    const uint8_t* row = &frame.rgba[(size_t)layer_row * (size_t)s * 4];
    for (int x = 0; x < n; x++) {
      double c = std::floor(std::floor(reference_column(x + 0.5, pts)) * s / nr);
      if (!(c >= 0 && c < s)) continue;
      const uint8_t* p = row + (size_t)c * 4;
      // No blending here: a pixel is dropped or written opaque, so a layer drawn later hides the
      // ones below it.
      if (p[3] < 128) continue;
      uint8_t* o = out + ((size_t)y * (size_t)n + (size_t)x) * 4;
      o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = 255;
    }
  }
}

// Scales the frame evenly, unlike warp_layer. e is sheet pixels per reference pixel, f output
// pixels per sheet pixel: sheet 128, reference 64 and head widths 12 and 10 give e 2 and f 0.6.
void scale_layer(uint8_t* out, int n, const FRAME_MEASURES& a, const FRAME_MEASURES& b, int reference_size,
                 const LAYER_FRAME& frame) {
  int s = frame.size;
  if (n <= 0 || s <= 0 || reference_size <= 0) return;
  double e = (double)s / reference_size;
  // Head spans are compared when both bodies have one, otherwise head widths, so the ratio never
  // mixes the two measures.
  bool spans = a.has_head_span && b.has_head_span;
  auto measure = [&](const FRAME_MEASURES& m) {
    double v = spans ? m.head_span_width : m.head_width;
    return v >= 3 ? v : 3;  // not a number fails the comparison too
  };
  double f = measure(a) / measure(b) / e;
  if (!(f > 0) || !std::isfinite(f)) return;
  // Puts the reference's top row on the person's top row and head centre on head centre. With the
  // numbers above, y0 8 and 5 give oy = 8 - 2 * 5 * 0.6 = 2.
  double oy = a.y0 - e * b.y0 * f, ox = a.head_centre - b.head_centre * e * f;
  for (int y = 0; y < n; y++) {
    // Each output pixel looks up its source, so an enlarged frame has no holes.
    double row = std::floor((y + 0.5 - oy) / f);
    if (!(row >= 0 && row < s) || !layer_row_used(frame, (int)row)) continue;
    for (int x = 0; x < n; x++) {
      double col = std::floor((x + 0.5 - ox) / f);
      if (!(col >= 0 && col < s)) continue;
      blend_pixel_over(out + ((size_t)y * (size_t)n + (size_t)x) * 4,
                       &frame.rgba[((size_t)row * (size_t)s + (size_t)col) * 4]);
    }
  }
}

// Both go together: frames are found by sheet name, and ones left behind would be served for a
// sheet read anew. References handed out earlier are dead after this.
void clear_layers() {
  pictures().clear();
  frames().clear();
}

}  // namespace y3d
