#include "world/inflate.h"

#include <cstring>

// Codes are decoded through lookup tables on the stack: a root table
// indexed by the next ROOT bits of input, whose entries for longer codes
// point at a subtable indexed by the bits after those. Entries say how many
// bits the code takes and what it means, with a length or distance base and
// its count of extra bits folded in, so a match costs two lookups.
namespace y3d {
namespace {

// An entry: bits 0-7 the code's whole length in bits, 8-11 extra bits (or a
// subtable's index bits), 12-15 its kind, 16-31 its value.
enum : uint32_t { LITERAL = 0, BASE = 1, END = 2, SUBTABLE = 3, BAD = 4 };

constexpr uint32_t entry(uint32_t kind, uint32_t value, uint32_t extra = 0, uint32_t bits = 0) {
  return bits | extra << 8 | kind << 12 | value << 16;
}
inline uint32_t bits_of(uint32_t e) { return e & 0xFF; }
inline uint32_t extra_of(uint32_t e) { return (e >> 8) & 0xF; }
inline uint32_t kind_of(uint32_t e) { return (e >> 12) & 0xF; }
inline uint32_t value_of(uint32_t e) { return e >> 16; }

constexpr int MAX_BITS = 15;
constexpr int LIT_ROOT = 10;
constexpr int DIST_ROOT = 8;
constexpr int LENGTH_ROOT = 7;
constexpr int LIT_SYMBOLS = 288;
constexpr int DIST_SYMBOLS = 32;
// Every subtable holds at least one code and at most 2^(15 - root)
// entries, so these hold any code that does not over-subscribe, complete or
// not.
constexpr int LIT_CAPACITY = (1 << LIT_ROOT) + LIT_SYMBOLS * (1 << (MAX_BITS - LIT_ROOT));
constexpr int DIST_CAPACITY = (1 << DIST_ROOT) + DIST_SYMBOLS * (1 << (MAX_BITS - DIST_ROOT));
constexpr int LENGTH_CAPACITY = 1 << LENGTH_ROOT;

constexpr uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DIST_BASE[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t LENGTH_ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

uint32_t lit_meaning(int symbol) {
  if (symbol < 256) return entry(LITERAL, (uint32_t)symbol);
  if (symbol == 256) return entry(END, 0);
  if (symbol < 286) return entry(BASE, LENGTH_BASE[symbol - 257], LENGTH_EXTRA[symbol - 257]);
  return entry(BAD, 0);  // 286 and 287
}
uint32_t dist_meaning(int symbol) {
  return symbol < 30 ? entry(BASE, DIST_BASE[symbol], DIST_EXTRA[symbol]) : entry(BAD, 0);
}
uint32_t plain_meaning(int symbol) { return entry(LITERAL, (uint32_t)symbol); }

uint32_t reversed(uint32_t code, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; i++, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

// Fills table from n code lengths (0 = no code) as a canonical code. False
// when the lengths over-subscribe the code space; an incomplete code is
// taken, and bit patterns outside it find BAD entries.
bool build_table(const uint8_t* lengths, int n, uint32_t (*meaning)(int), int root, uint32_t* table) {
  uint16_t count[MAX_BITS + 1] = {};
  for (int i = 0; i < n; i++) count[lengths[i]]++;
  count[0] = 0;
  int left = 1;
  for (int len = 1; len <= MAX_BITS; len++) {
    left = (left << 1) - count[len];
    if (left < 0) return false;
  }
  uint16_t offset[MAX_BITS + 2] = {};
  for (int len = 1; len <= MAX_BITS; len++) offset[len + 1] = (uint16_t)(offset[len] + count[len]);
  uint16_t sorted[LIT_SYMBOLS];
  for (int i = 0; i < n; i++)
    if (lengths[i]) sorted[offset[lengths[i]]++] = (uint16_t)i;
  int codes = offset[MAX_BITS + 1];

  const uint32_t root_size = 1u << root;
  for (uint32_t i = 0; i < root_size; i++) table[i] = entry(BAD, 0);
  uint32_t used = root_size;
  uint32_t code = 0;
  int len = 0;
  uint32_t prefix = ~0u, sub_start = 0;
  int sub_bits = 0;
  for (int c = 0; c < codes; c++) {
    int symbol = sorted[c];
    if (lengths[symbol] != len) {
      code <<= lengths[symbol] - len;
      len = lengths[symbol];
    }
    uint32_t r = reversed(code, len);
    uint32_t e = meaning(symbol) | (uint32_t)len;
    if (len <= root) {
      for (uint32_t i = r; i < root_size; i += 1u << len) table[i] = e;
    } else {
      uint32_t p = r & (root_size - 1);
      if (p != prefix) {
        // Codes sharing a root prefix follow one another, longest last:
        // walk them to size the subtable.
        prefix = p;
        sub_bits = 0;
        uint32_t k_code = code;
        int k_len = len;
        for (int k = c; k < codes; k++) {
          int l = lengths[sorted[k]];
          if (l != k_len) {
            k_code <<= l - k_len;
            k_len = l;
          }
          if ((k_code >> (k_len - root)) != (code >> (len - root))) break;
          sub_bits = k_len - root;
          k_code++;
        }
        sub_start = used;
        used += 1u << sub_bits;
        for (uint32_t i = 0; i < (1u << sub_bits); i++) table[sub_start + i] = entry(BAD, 0);
        table[p] = entry(SUBTABLE, sub_start, (uint32_t)sub_bits, (uint32_t)root);
      }
      uint32_t step = 1u << (len - root);
      for (uint32_t i = r >> root; i < (1u << sub_bits); i += step) table[sub_start + i] = e;
    }
    code++;
  }
  return true;
}

struct FIXED_TABLES {
  uint32_t lit[LIT_CAPACITY];
  uint32_t dist[DIST_CAPACITY];
};

const FIXED_TABLES& fixed_tables() {
  // Built once, on first use; the initialisation of a local static is safe
  // between threads.
  static FIXED_TABLES tables;
  static const bool built = [] {
    uint8_t lengths[LIT_SYMBOLS];
    for (int i = 0; i < LIT_SYMBOLS; i++) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    build_table(lengths, LIT_SYMBOLS, lit_meaning, LIT_ROOT, tables.lit);
    uint8_t dist[DIST_SYMBOLS];
    std::memset(dist, 5, sizeof dist);
    return build_table(dist, DIST_SYMBOLS, dist_meaning, DIST_ROOT, tables.dist);
  }();
  (void)built;
  return tables;
}

// The input's bits, least significant first. Past the end of the deflate
// data the buffer fills with zeros, counted in overrun, so that reading too
// far is found once, where it matters, instead of at every bit.
struct BITS {
  const uint8_t* next;
  const uint8_t* end;
  uint64_t buffer = 0;
  uint32_t count = 0;
  uint32_t overrun = 0;
  bool failed = false;

  // At least 56 bits in the buffer afterwards.
  inline void refill() {
    if (end - next >= 8) {
      uint64_t word;
      std::memcpy(&word, next, 8);
      buffer |= word << count;
      next += (63 - count) >> 3;
      count |= 56;
      return;
    }
    // Zeros already taken mean the input ran out.
    if (overrun * 8 > count) failed = true;
    while (count <= 56) {
      uint64_t byte = 0;
      if (next < end)
        byte = *next++;
      else
        overrun++;
      buffer |= byte << count;
      count += 8;
    }
  }
  inline uint32_t peek(uint32_t n) const { return (uint32_t)(buffer & ((1ull << n) - 1)); }
  inline void drop(uint32_t n) {
    buffer >>= n;
    count -= n;
  }
  inline uint32_t take(uint32_t n) {
    uint32_t v = peek(n);
    drop(n);
    return v;
  }
  // Whether bits beyond the input were taken.
  bool overran() const { return failed || overrun * 8 > count; }
};

inline uint32_t decode(BITS& in, const uint32_t* table, int root) {
  uint32_t e = table[in.peek((uint32_t)root)];
  if (kind_of(e) == SUBTABLE) e = table[value_of(e) + ((uint32_t)(in.buffer >> root) & ((1u << extra_of(e)) - 1))];
  in.drop(bits_of(e));
  return e;
}

// Copies length bytes from distance back; the caller checked both fit.
inline uint8_t* copy_match(uint8_t* out, uint8_t* out_end, size_t distance, size_t length) {
  const uint8_t* from = out - distance;
  if ((size_t)(out_end - out) >= length + 8) {
    if (distance >= 8) {
      uint8_t* stop = out + length;
      while (out < stop) {
        std::memcpy(out, from, 8);
        out += 8;
        from += 8;
      }
      return stop;
    }
    if (distance == 1) {
      std::memset(out, *from, length);
      return out + length;
    }
  }
  for (size_t i = 0; i < length; i++) out[i] = from[i];
  return out + length;
}

// How a block ended: with a defect, at its end code, or (reading a start
// only) with the output full.
enum BLOCK_END { DEFECT, BLOCK_DONE, OUTPUT_FULL };

// One block of Huffman codes. START_ONLY: the output is a start of the data,
// and decoding stops the moment it is full; otherwise more output than room
// is a defect.
template <bool START_ONLY>
BLOCK_END inflate_codes(BITS& in, const uint32_t* lit, const uint32_t* dist, uint8_t* start, uint8_t*& out,
                        uint8_t* out_end) {
  for (;;) {
    if (START_ONLY && out == out_end) return OUTPUT_FULL;
    if (in.count < 48) {
      in.refill();
      if (in.failed) return DEFECT;
    }
    uint32_t e = decode(in, lit, LIT_ROOT);
    uint32_t kind = kind_of(e);
    if (kind == LITERAL) {
      if (out == out_end) return DEFECT;
      *out++ = (uint8_t)value_of(e);
      continue;
    }
    if (kind == END) return BLOCK_DONE;
    if (kind != BASE) return DEFECT;
    size_t length = value_of(e) + in.take(extra_of(e));
    uint32_t d = decode(in, dist, DIST_ROOT);
    if (kind_of(d) != BASE) return DEFECT;
    size_t distance = value_of(d) + in.take(extra_of(d));
    if (distance > (size_t)(out - start)) return DEFECT;
    if (length > (size_t)(out_end - out)) {
      if (!START_ONLY) return DEFECT;
      length = (size_t)(out_end - out);
    }
    out = copy_match(out, out_end, distance, length);
  }
}

// A stored block; START_ONLY takes what fits and stops there.
template <bool START_ONLY>
BLOCK_END inflate_stored(BITS& in, uint8_t*& out, uint8_t* out_end) {
  in.drop(in.count & 7);
  in.refill();
  uint32_t len = in.take(16), nlen = in.take(16);
  if (in.overran() || (len ^ 0xFFFF) != nlen) return DEFECT;
  // Give the whole bytes still buffered back to the input.
  in.next -= in.count / 8 - in.overrun;
  in.buffer = 0;
  in.count = 0;
  in.overrun = 0;
  size_t room = (size_t)(out_end - out), taken = len;
  if (START_ONLY && taken > room) taken = room;
  if ((size_t)(in.end - in.next) < taken || room < taken) return DEFECT;
  std::memcpy(out, in.next, taken);
  in.next += taken;
  out += taken;
  return taken < len ? OUTPUT_FULL : BLOCK_DONE;
}

bool read_dynamic_tables(BITS& in, uint32_t* lit, uint32_t* dist) {
  in.refill();
  uint32_t hlit = in.take(5), hdist = in.take(5), hclen = in.take(4);
  if (hlit > 29 || hdist > 29) return false;
  uint8_t code_lengths[19] = {};
  for (uint32_t i = 0; i < hclen + 4; i++) {
    if (in.count < 3) in.refill();
    code_lengths[LENGTH_ORDER[i]] = (uint8_t)in.take(3);
  }
  uint32_t length_table[LENGTH_CAPACITY];
  if (in.overran() || !build_table(code_lengths, 19, plain_meaning, LENGTH_ROOT, length_table)) return false;

  uint8_t lengths[LIT_SYMBOLS + DIST_SYMBOLS];
  const uint32_t wanted = hlit + 257 + hdist + 1;
  uint32_t have = 0;
  while (have < wanted) {
    if (in.count < 32) {
      in.refill();
      if (in.failed) return false;
    }
    uint32_t e = decode(in, length_table, LENGTH_ROOT);
    if (kind_of(e) != LITERAL) return false;
    uint32_t symbol = value_of(e);
    if (symbol < 16) {
      lengths[have++] = (uint8_t)symbol;
      continue;
    }
    uint8_t fill = 0;
    uint32_t repeat;
    if (symbol == 16) {
      if (have == 0) return false;
      fill = lengths[have - 1];
      repeat = 3 + in.take(2);
    } else if (symbol == 17) {
      repeat = 3 + in.take(3);
    } else {
      repeat = 11 + in.take(7);
    }
    if (repeat > wanted - have) return false;
    std::memset(lengths + have, fill, repeat);
    have += repeat;
  }
  if (in.overran() || lengths[256] == 0) return false;
  return build_table(lengths, (int)(hlit + 257), lit_meaning, LIT_ROOT, lit) &&
         build_table(lengths + hlit + 257, (int)(hdist + 1), dist_meaning, DIST_ROOT, dist);
}

}  // namespace

uint32_t adler32_of(uint32_t adler, const uint8_t* bytes, size_t length) {
  // 5552 is the most bytes whose sums cannot overflow 32 bits before the
  // modulo.
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (length > 0) {
    size_t n = length < 5552 ? length : 5552;
    length -= n;
    while (n >= 16) {
      for (int i = 0; i < 16; i++) {
        a += bytes[i];
        b += a;
      }
      bytes += 16;
      n -= 16;
    }
    while (n-- > 0) {
      a += *bytes++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return b << 16 | a;
}

namespace {

// The stream's data into output: all of it and checked (START_ONLY false),
// or only its start, up to the output's end.
template <bool START_ONLY>
bool inflate_stream(const uint8_t* input, size_t input_length, uint8_t* output, size_t output_length) {
  if (!input || !output || input_length < 6) return false;
  uint32_t cmf = input[0], flg = input[1];
  if ((cmf & 0x0F) != 8 || (cmf & 0x80) || (flg & 0x20) || (cmf * 256 + flg) % 31 != 0) return false;

  BITS in;
  in.next = input + 2;
  in.end = input + input_length - 4;
  uint8_t* out = output;
  uint8_t* const out_end = output + output_length;
  uint32_t lit[LIT_CAPACITY];
  uint32_t dist[DIST_CAPACITY];
  bool last = false;
  while (!last) {
    if (START_ONLY && out == out_end) return true;
    in.refill();
    last = in.take(1) != 0;
    uint32_t type = in.take(2);
    if (in.overran()) return false;
    BLOCK_END end;
    if (type == 0) {
      end = inflate_stored<START_ONLY>(in, out, out_end);
    } else if (type == 1) {
      const FIXED_TABLES& f = fixed_tables();
      end = inflate_codes<START_ONLY>(in, f.lit, f.dist, output, out, out_end);
    } else if (type == 2) {
      end = read_dynamic_tables(in, lit, dist) ? inflate_codes<START_ONLY>(in, lit, dist, output, out, out_end)
                                               : DEFECT;
    } else {
      end = DEFECT;
    }
    if (end == DEFECT || in.overran()) return false;
    // Full before the stream's end: the rest, trailer included, stays unread.
    if (end == OUTPUT_FULL) return true;
  }
  // The stream must end in the byte before the trailer, and fill the output.
  int64_t unread = (int64_t)(in.end - in.next) * 8 + (int64_t)in.count - (int64_t)in.overrun * 8;
  if (unread >= 8 || out != out_end) return false;
  const uint8_t* t = input + input_length - 4;
  uint32_t expected = (uint32_t)t[0] << 24 | (uint32_t)t[1] << 16 | (uint32_t)t[2] << 8 | t[3];
  return adler32_of(1, output, output_length) == expected;
}

}  // namespace

bool inflate_zlib(const uint8_t* input, size_t input_length, uint8_t* output, size_t output_length) {
  return inflate_stream<false>(input, input_length, output, output_length);
}

bool inflate_zlib_start(const uint8_t* input, size_t input_length, uint8_t* output, size_t output_length) {
  return inflate_stream<true>(input, input_length, output, output_length);
}

}  // namespace y3d
