/*
 * Turns the first image of a GIF into RGBA pixels. The decoder checks the header, clears the
 * canvas, walks the blocks up to the first image while noting the transparent index, and joins the
 * image's data sub-blocks into one run. That run is unpacked by LZW into one palette index per
 * pixel, and the rows are then placed on the canvas, reordered if interlaced and clipped to the
 * screen. Damaged structure before the image data fails the whole call, while data that breaks off
 * later still gives the part decoded so far.
 */
#include "menus/gif_decoder.h"

#include <cstring>

namespace y3d {
namespace {

// Codes are at most 12 bits wide, so 4096 entries cover every code that can be read.
constexpr int TABLE = 4096;

inline uint32_t u16_at(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }

// The LZW tables; the string lengths let an output be written backwards
// straight into its place instead of through a scratch buffer.
struct LZW {
  int32_t prefix[TABLE];
  uint8_t suffix[TABLE];
  uint8_t first[TABLE];
  uint16_t length[TABLE];
  uint8_t scratch[TABLE];
};

// Writes code's string at out[pos..]; bytes past total are not written.
// Answers how many bytes the string has (cut at TABLE).
inline uint32_t put_string(LZW& t, int32_t code, uint8_t* out, size_t pos, size_t total) {
  // The chain of prefixes runs from the last byte to the first. Knowing the length lets the fast
  // path start at the string's end and fill backwards; near the end of the output the scratch path
  // turns the string round and drops what does not fit.
  uint32_t n = t.length[code];
  if (pos + n <= total) {
    uint8_t* p = out + pos + n;
    for (int32_t c = code; c >= 0; c = t.prefix[c]) *--p = t.suffix[c];
    return n;
  }
  n = 0;
  for (int32_t c = code; c >= 0 && n < (uint32_t)TABLE; c = t.prefix[c]) t.scratch[n++] = t.suffix[c];
  for (uint32_t i = 0; i < n && pos + i < total; i++) out[pos + i] = t.scratch[n - 1 - i];
  return n;
}

// Decodes into indices (total bytes); answers how many were decoded.
size_t lzw_decode(const uint8_t* data, size_t size, int m, uint8_t* indices, size_t total) {
  LZW t;
  // For m = 2 the plain codes are 0 to 3, clear is 4, end is 5, the first new entry is 6 and
  // reading starts with 3 bits.
  const int32_t clear = 1 << m, end = clear + 1;
  for (int32_t i = 0; i < clear; i++) {
    t.prefix[i] = -1;
    t.suffix[i] = t.first[i] = (uint8_t)i;
    t.length[i] = 1;
  }
  int size_bits = m + 1;
  int32_t next = clear + 2, previous = -1;
  size_t pos = 0;
  uint64_t bits = 0;
  int have = 0;
  size_t at = 0;
  while (pos < total) {
    // Codes are packed from the lowest bit up, so each new byte goes in above the bits still
    // waiting. At most 11 bits are left over when a byte is added, far below what bits can hold.
    while (have < size_bits && at < size) {
      bits |= (uint64_t)data[at++] << have;
      have += 8;
    }
    if (have < size_bits) break;
    const int32_t code = (int32_t)(bits & ((1u << size_bits) - 1));
    bits >>= size_bits;
    have -= size_bits;
    if (code == clear) {
      // Old entries are not erased. Lowering next is enough, because no code at or above it is
      // looked up.
      next = clear + 2;
      size_bits = m + 1;
      previous = -1;
      continue;
    }
    if (code == end) break;
    uint8_t first;
    if (code < next) {
      first = t.first[code];
      pos += put_string(t, code, indices, pos, total);
    } else if (code == next && previous >= 0) {
      first = t.first[previous];
      const uint32_t n = put_string(t, previous, indices, pos, total);
      if (pos + n < total) indices[pos + n] = first;
      pos += n + 1;
    } else {
      break;
    }
    // The first code after a clear has no predecessor and adds nothing. Once the table is full it
    // stays as it is, and decoding goes on with the entries it has until a clear.
    if (previous >= 0 && next <= TABLE - 1) {
      t.prefix[next] = previous;
      t.suffix[next] = first;
      t.first[next] = t.first[previous];
      t.length[next] = (uint16_t)(t.length[previous] < TABLE ? t.length[previous] + 1 : TABLE);
      next++;
      // The width grows as soon as the next entry would need another bit: starting from 3 bits,
      // reaching 8 makes it 4. It stops at 12.
      if (next == (1 << size_bits) && size_bits < 12) size_bits++;
    }
    previous = code;
  }
  // A string cut at the edge still moves pos by its full length, so the answer is limited here.
  return pos < total ? pos : total;
}

// The colour table at p when flags say one is there; false when it runs
// past the data.
bool read_table(const uint8_t* bytes, size_t count, size_t& p, uint8_t flags, const uint8_t*& table,
                size_t& table_size) {
  if (!(flags & 0x80)) return true;
  // Three bytes a colour, and a power of two of colours: low bits of 7 give 3 << 8, or 768 bytes
  // for 256 colours. Without a table the caller's pointer is left alone, so an image lacking its
  // own keeps the screen's.
  const size_t n = (size_t)3 << ((flags & 7) + 1);
  if (count - p < n) return false;
  table = bytes + p;
  table_size = n;
  p += n;
  return true;
}

// Skips data sub-blocks up to and including the terminator.
bool skip_sub_blocks(const uint8_t* bytes, size_t count, size_t& p) {
  for (;;) {
    if (p >= count) return false;
    const size_t n = bytes[p++];
    if (n == 0) return true;
    // Compared by subtraction, which cannot wrap because p never exceeds count.
    if (count - p < n) return false;
    p += n;
  }
}

}  // namespace

bool gif_screen_size(const uint8_t* bytes, size_t count, int& width, int& height) {
  if (!bytes || count < 13) return false;
  if (std::memcmp(bytes, "GIF87a", 6) && std::memcmp(bytes, "GIF89a", 6)) return false;
  width = (int)u16_at(bytes + 6);
  height = (int)u16_at(bytes + 8);
  return true;
}

bool decode_gif(const uint8_t* bytes, size_t count, int& width, int& height, std::vector<uint8_t>& pixels) {
  if (!gif_screen_size(bytes, count, width, height)) return false;
  // Checked before the canvas is allocated, which limits it to 4096 x 4096 x 4 bytes, or 64 MB.
  if (width < 1 || width > 4096 || height < 1 || height > 4096) return false;
  pixels.assign((size_t)width * (size_t)height * 4, 0);

  size_t p = 13;
  const uint8_t* table = nullptr;
  size_t table_size = 0;
  if (!read_table(bytes, count, p, bytes[10], table, table_size)) return false;

  int transparent = -1;
  for (;;) {
    if (p >= count) return false;
    if (bytes[p] == 0x21) {
      if (count - p >= 8 && bytes[p + 1] == 0xF9) {
        const size_t s = bytes[p + 2];
        // A later control block replaces an earlier one, also when it switches transparency off.
        transparent = (bytes[p + 3] & 1) ? bytes[p + 6] : -1;
        // Now past the four data bytes that were read. A longer block has its remaining s - 4
        // bytes skipped, so that skip_sub_blocks starts at a length byte.
        p += 7;
        if (s >= 5) {
          if (count - p < s - 4) return false;
          p += s - 4;
        }
      } else {
        if (count - p < 2) return false;
        p += 2;
      }
      if (!skip_sub_blocks(bytes, count, p)) return false;
      continue;
    }
    if (bytes[p] != 0x2C || count - p < 10) return false;
    break;
  }

  const uint8_t* d = bytes + p;
  const int left = (int)u16_at(d + 1), top = (int)u16_at(d + 3);
  const int w = (int)u16_at(d + 5), h = (int)u16_at(d + 7);
  const uint8_t flags = d[9];
  p += 10;
  if (!read_table(bytes, count, p, flags, table, table_size)) return false;
  if (p >= count) return false;
  const int m = bytes[p++];
  if (m < 2 || m > 11 || w < 1 || w > 4096 || h < 1 || h > 4096) return false;

  std::vector<uint8_t> data;
  data.reserve(count - p);
  while (p < count) {
    const size_t n = bytes[p++];
    // A sub-block that claims more than is left ends the gathering instead of failing, and the
    // complete ones before it are still decoded.
    if (n == 0 || count - p < n) break;
    data.insert(data.end(), bytes + p, bytes + p + n);
    p += n;
  }

  const size_t total = (size_t)w * (size_t)h;
  std::vector<uint8_t> indices(total);
  const size_t decoded = lzw_decode(data.data(), data.size(), m, indices.data(), total);

  // The rows of the four interlace passes, in the order they arrive.
  static const int pass_start[4] = {0, 4, 2, 1}, pass_step[4] = {8, 8, 4, 2};
  int pass = 0, row = 0;
  const bool interlaced = (flags & 0x40) != 0;
  const size_t colours = table ? table_size / 3 : 0;
  for (size_t r = 0; r < (size_t)h && r * (size_t)w < decoded; r++) {
    int y = (int)r;
    if (interlaced) {
      // A loop, since a low image can leave several passes empty. With h = 3 the pass starting at
      // 4 is skipped, and the rows arrive as 0, 2, 1. With h = 10 they arrive as 0, 8, 4, 2, 6, 1,
      // 3, 5, 7, 9.
      while (pass < 4 && row >= h) {
        pass++;
        if (pass < 4) row = pass_start[pass];
      }
      if (pass >= 4) break;
      y = row;
      row += pass_step[pass];
    }
    const int cy = top + y;
    if (cy >= height) continue;
    const uint8_t* src = indices.data() + r * (size_t)w;
    // The last decoded row may be incomplete; only its decoded indices are drawn.
    const size_t n = decoded - r * (size_t)w < (size_t)w ? decoded - r * (size_t)w : (size_t)w;
    uint8_t* dst = pixels.data() + (size_t)cy * (size_t)width * 4;
    const size_t visible = left >= width ? 0 : (size_t)(width - left) < n ? (size_t)(width - left) : n;
    for (size_t x = 0; x < visible; x++) {
      const uint8_t i = src[x];
      // Skipped pixels keep the canvas's transparent black. An index beyond the table is skipped
      // too, and so is every index when there is no table.
      if (i == transparent || i >= colours) continue;
      uint8_t* px = dst + ((size_t)left + x) * 4;
      px[0] = table[i * 3];
      px[1] = table[i * 3 + 1];
      px[2] = table[i * 3 + 2];
      px[3] = 255;
    }
  }
  return true;
}

}  // namespace y3d
