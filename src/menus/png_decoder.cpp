/*
 * Turns a PNG held in memory into rows of 8-bit RGBA, four bytes a pixel, for pictures up to 1024
 * by 1024 without interlacing. decode_png walks the chunks and notes where header, palette,
 * transparency and compressed data lie, inflates the data into one buffer, undoes the row filters
 * there from top to bottom, and then widens each row to RGBA. The outputs are written after the
 * last check that can fail, so on false the caller's width, height and pixels are unchanged.
 */
#include "menus/png_decoder.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "world/inflate.h"

namespace y3d {

namespace {

// PNG numbers have the high byte first. The casts come before the shifts so that a top byte of 128
// or more does not overflow an int.
uint32_t be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

// Written without branches on the data, so the compiler picks with
// conditional moves: the predictor is the hot spot of a Paeth-filtered picture.
inline int paeth(int a, int b, int c) {
  // The distances from a + b - c to a, b and c, with the sum cancelled out. Ties go to a, then b,
  // then c, as the format demands. For a 10, b 20, c 12 they are 8, 2 and 6, so b is picked.
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int ab = pb < pa ? b : a, least = pb < pa ? pb : pa;
  return pc < least ? c : ab;
}

#if defined(__SSE2__)
// Paeth for four-byte pixels, a pixel at a time in 16-bit lanes: the chain
// from each pixel to the next is what bounds a picture's decoding.
void paeth4(uint8_t* row, const uint8_t* prior, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = zero, c = zero;
  for (size_t i = 0; i + 4 <= n; i += 4) {
    uint32_t up, here;
    std::memcpy(&up, prior + i, 4);
    std::memcpy(&here, row + i, 4);
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)up), zero);
    const __m128i x = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)here), zero);
    // The differences reach from -510 to 510, which is why the bytes are widened to 16 bits.
    const __m128i p1 = _mm_sub_epi16(b, c), p2 = _mm_sub_epi16(a, c);
    const __m128i p3 = _mm_add_epi16(p1, p2);
    const __m128i pa = _mm_max_epi16(p1, _mm_sub_epi16(zero, p1));
    const __m128i pb = _mm_max_epi16(p2, _mm_sub_epi16(zero, p2));
    const __m128i pc = _mm_max_epi16(p3, _mm_sub_epi16(zero, p3));
    const __m128i least = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
    const __m128i take_a = _mm_cmpeq_epi16(least, pa), take_b = _mm_cmpeq_epi16(least, pb);
    __m128i pick = _mm_or_si128(_mm_and_si128(take_b, b), _mm_andnot_si128(take_b, c));
    pick = _mm_or_si128(_mm_and_si128(take_a, a), _mm_andnot_si128(take_a, pick));
    // The mask makes the sum wrap as bytes do: 200 + 100 becomes 44. Without it the packing below
    // would saturate to 255.
    const __m128i d = _mm_and_si128(_mm_add_epi16(x, pick), _mm_set1_epi16(255));
    const uint32_t out = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(d, zero));
    std::memcpy(row + i, &out, 4);
    // The next pixel's left neighbour is this one decoded, and its upper left is the pixel above
    // this one.
    a = d;
    c = b;
  }
}
#endif

// Undoes one row's filter in place; prior is the row above (zeros for the first).
bool unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, size_t n, size_t bpp) {
  // Works from left to right, because row[i - bpp] must already be decoded when it is used. The
  // first bpp bytes have no left neighbour and count it as 0. An unknown filter type fails the
  // whole picture.
  switch (type) {
    case 0:
      return true;
    case 1:
      for (size_t i = bpp; i < n; i++) row[i] = (uint8_t)(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < n; i++) row[i] = (uint8_t)(row[i] + prior[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bpp && i < n; i++) row[i] = (uint8_t)(row[i] + (prior[i] >> 1));
      for (size_t i = bpp; i < n; i++) row[i] = (uint8_t)(row[i] + ((row[i - bpp] + prior[i]) >> 1));
      return true;
    case 4:
#if defined(__SSE2__)
      if (bpp == 4) {
        paeth4(row, prior, n);
        return true;
      }
#endif
      // With left and upper left at 0 the Paeth predictor is the byte above.
      for (size_t i = 0; i < bpp && i < n; i++) row[i] = (uint8_t)(row[i] + prior[i]);
      for (size_t i = bpp; i < n; i++)
        row[i] = (uint8_t)(row[i] + paeth(row[i - bpp], prior[i], prior[i - bpp]));
      return true;
    default:
      return false;
  }
}

// Sample x of a row of samples depth bits wide (1, 2, 4, 8 or the high byte of 16).
inline uint32_t sample(const uint8_t* row, size_t x, int depth) {
  // The leftmost sample sits in the high bits: at depth 2, sample 5 is in byte 1, shifted down by
  // 4.
  switch (depth) {
    case 1: return (uint32_t)(row[x >> 3] >> (7 - (x & 7))) & 1;
    case 2: return (uint32_t)(row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4: return (uint32_t)(row[x >> 1] >> (4 - 4 * (x & 1))) & 15;
    case 8: return row[x];
    default: return row[2 * x];
  }
}

}  // namespace

bool decode_png(const uint8_t* bytes, size_t count, int& width, int& height, std::vector<uint8_t>& pixels) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 20 bytes are the signature and the smallest chunk, so the first length can be read. The loop
  // keeps this rule: at least 12 bytes remain at its start.
  if (!bytes || count < 20 || std::memcmp(bytes, signature, 8) != 0) return false;
  uint64_t w = 0, h = 0;
  int depth = 0, type = -1;
  bool header = false;
  const uint8_t *palette = nullptr, *trns = nullptr;
  size_t palette_size = 0, trns_size = 0;
  // Most pictures carry one IDAT: it is inflated where it lies.
  const uint8_t* first_idat = nullptr;
  size_t first_size = 0, idat_count = 0;
  std::vector<uint8_t> joined;
  for (size_t at = 8;;) {
    const uint64_t length = be32(bytes + at);
    // In 64 bits length + 12 cannot wrap, so a huge length fails here and does not pass as a small
    // one.
    if (length + 12 > (uint64_t)(count - at)) return false;
    const uint8_t* type_bytes = bytes + at + 4;
    const uint8_t* data = bytes + at + 8;
    const size_t n = (size_t)length;
    // The size is tested before data[12] is read. A shorter header chunk is ignored, and without
    // another the picture is refused below.
    if (std::memcmp(type_bytes, "IHDR", 4) == 0 && n >= 13) {
      w = be32(data);
      h = be32(data + 4);
      depth = data[8];
      type = data[9];
      if (data[10] != 0 || data[11] != 0 || data[12] != 0) return false;
      header = true;
    } else if (std::memcmp(type_bytes, "PLTE", 4) == 0) {
      palette = data;
      palette_size = n;
    } else if (std::memcmp(type_bytes, "tRNS", 4) == 0) {
      trns = data;
      trns_size = n;
    } else if (std::memcmp(type_bytes, "IDAT", 4) == 0) {
      // At the second IDAT the first is copied, then later ones are appended: together they form
      // one zlib stream.
      if (idat_count == 1) joined.assign(first_idat, first_idat + first_size);
      if (idat_count == 0) {
        first_idat = data;
        first_size = n;
      } else {
        joined.insert(joined.end(), data, data + n);
      }
      idat_count++;
    } else if (std::memcmp(type_bytes, "IEND", 4) == 0) {
      break;
    }
    at += 12 + n;
    // Data that stops without an IEND ends the walk but is still decoded if the pixels are
    // complete.
    if (count - at < 12) break;
  }
  if (!header || w < 1 || w > 1024 || h < 1 || h > 1024) return false;
  // Indexed by colour type; 0 marks the types that do not exist.
  static const int channels_of[7] = {1, 0, 3, 1, 2, 0, 4};
  if (type < 0 || type > 6 || channels_of[type] == 0) return false;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return false;
  if (depth < 8 && type != 0 && type != 3) return false;
  if (type == 3 && (depth > 8 || !palette)) return false;
  const int channels = channels_of[type];

  // Rows are rounded up to whole bytes: 10 pixels of 1 bit take 2. Each row has one filter byte
  // more, counted in total.
  const uint64_t row_bytes = ((uint64_t)channels * (uint64_t)depth * w + 7) / 8;
  const uint64_t total = (row_bytes + 1) * h;
  // Every byte is written by the inflater before it is read: no fill.
  std::unique_ptr<uint8_t[]> raw_bytes(new uint8_t[(size_t)total]);
  uint8_t* const raw = raw_bytes.get();
  const uint8_t* stream = idat_count > 1 ? joined.data() : first_idat;
  const size_t stream_size = idat_count > 1 ? joined.size() : first_size;
  if (!stream || !inflate_zlib(stream, stream_size, raw, (size_t)total)) return false;

  // The filters look back by whole bytes, so pixels narrower than a byte use 1.
  const size_t rb = (size_t)row_bytes, bpp = channels * depth / 8 > 1 ? (size_t)(channels * depth / 8) : 1;
  std::vector<uint8_t> zeros(rb, 0);
  for (uint64_t y = 0; y < h; y++) {
    uint8_t* line = raw + y * (rb + 1);
    // The rb bytes just before this row's filter byte are the row above, already unfiltered.
    const uint8_t* prior = y == 0 ? zeros.data() : line - rb;
    if (!unfilter(line[0], line + 1, prior, rb, bpp)) return false;
  }

  width = (int)w;
  height = (int)h;
  pixels.resize((size_t)(w * h * 4));
  const bool wide = depth == 16;
  // 8-bit grey and RGB may name one colour as see-through; 16-bit ignores it.
  const bool grey_key = type == 0 && depth == 8 && trns_size >= 2;
  const bool rgb_key = type == 2 && depth == 8 && trns_size >= 6;
  // Spreads the samples over 0 to 255: depth 2 has the factor 85, so sample 2 becomes 170.
  const uint32_t grey_scale = depth < 8 ? 255u / ((1u << depth) - 1) : 1;
  for (uint64_t y = 0; y < h; y++) {
    const uint8_t* row = raw + y * (rb + 1) + 1;
    uint8_t* out = pixels.data() + y * w * 4;
    switch (type) {
      case 0:
        for (size_t x = 0; x < w; x++, out += 4) {
          const uint32_t g = sample(row, x, depth) * grey_scale;
          out[0] = out[1] = out[2] = (uint8_t)g;
          out[3] = grey_key && g == trns[1] ? 0 : 255;
        }
        break;
      case 2:
        for (size_t x = 0; x < w; x++, out += 4) {
          const uint8_t* p = wide ? row + 6 * x : row + 3 * x;
          const size_t step = wide ? 2 : 1;
          out[0] = p[0], out[1] = p[step], out[2] = p[2 * step];
          // tRNS holds two bytes for each channel, so the 8-bit values are at 1, 3 and 5.
          out[3] = rgb_key && out[0] == trns[1] && out[1] == trns[3] && out[2] == trns[5] ? 0 : 255;
        }
        break;
      case 3:
        for (size_t x = 0; x < w; x++, out += 4) {
          const uint32_t i = sample(row, x, depth);
          // An index past the palette gives black; one past the tRNS entries is opaque.
          if ((uint64_t)i * 3 + 3 <= palette_size) {
            out[0] = palette[3 * i], out[1] = palette[3 * i + 1], out[2] = palette[3 * i + 2];
          } else {
            out[0] = out[1] = out[2] = 0;
          }
          out[3] = i < trns_size ? trns[i] : 255;
        }
        break;
      case 4:
        for (size_t x = 0; x < w; x++, out += 4) {
          const uint8_t* p = wide ? row + 4 * x : row + 2 * x;
          out[0] = out[1] = out[2] = p[0];
          out[3] = p[wide ? 2 : 1];
        }
        break;
      default:
        if (!wide) {
          std::memcpy(out, row, (size_t)w * 4);
        } else {
          for (size_t x = 0; x < w; x++, out += 4) {
            const uint8_t* p = row + 8 * x;
            out[0] = p[0], out[1] = p[2], out[2] = p[4], out[3] = p[6];
          }
        }
        break;
    }
  }
  return true;
}

}  // namespace y3d
