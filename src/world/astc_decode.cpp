/*
 * Decodes one 16-byte ASTC block of 4x4 texels into 64 bytes of RGBA, low dynamic range only.
 * decode reads the block mode, partition count and endpoint modes from the low end, takes the
 * weights from the top end down, and gives the colour values the room between. decode_ise unpacks
 * both sequences, colour_value and weight_value scale them, endpoints builds a colour pair per
 * partition, and the weights blend each pair. The header checks must come before the unpacking,
 * since they bound the counts that the fixed arrays hold. A block that decode refuses comes out
 * magenta.
 */
#include "world/astc_decode.h"

#include <algorithm>
#include <cstring>

namespace y3d {
namespace {

// The format's 21 ranges: levels, and how a value is stored (trit, quint or
// neither, plus plain bits).
struct RANGE {
  int levels, trit, quint, bits;
};
// Sorted by rising level count, which the search for the colour range and the weight range index
// both rely on. Levels are 2^bits, times 3 with a trit or 5 with a quint: {12, 1, 0, 2} is 3 * 4.
constexpr RANGE RANGES[21] = {
    {2, 0, 0, 1},   {3, 1, 0, 0},   {4, 0, 0, 2},   {5, 0, 1, 0},   {6, 1, 0, 1},   {8, 0, 0, 3},   {10, 0, 1, 1},
    {12, 1, 0, 2},  {16, 0, 0, 4},  {20, 0, 1, 2},  {24, 1, 0, 3},  {32, 0, 0, 5},  {40, 0, 1, 3},  {48, 1, 0, 4},
    {64, 0, 0, 6},  {80, 0, 1, 4},  {96, 1, 0, 5},  {128, 0, 0, 7}, {160, 0, 1, 5}, {192, 1, 0, 6}, {256, 0, 0, 8},
};
// Index of the six-level range, the coarsest that decode accepts for colours. From here up each
// trit or quint range has at least one plain bit, so colour_value needs no bitless case.
constexpr int RANGE_6 = 4;

int ise_bits(int count, int range) {
  const RANGE& r = RANGES[range];
  // Five trits share 8 bits and three quints share 7, rounded up for a short last group: 6 values
  // of 6 levels take 6 + (48 + 4) / 5 = 16 bits.
  return count * r.bits + (r.trit ? (8 * count + 4) / 5 : 0) + (r.quint ? (7 * count + 2) / 3 : 0);
}

// Bits of one 128-bit block, zero beyond a limit (a sequence's last group
// may be cut short).
struct BITS {
  uint64_t low, high;
  int limit;
  // n of at most 31 bits from bit at.
  int take(int at, int n) const {
    // A read that starts at or past the limit gives zero, and one that straddles it keeps only the
    // bits below.
    if (at < 0 || at >= limit || n <= 0) return 0;
    int width = std::min(n, limit - at);
    // Bit 0 is a case of its own because shifting a 64-bit value by 64 is undefined.
    uint64_t v = at >= 64 ? high >> (at - 64) : at == 0 ? low : (low >> at) | (high << (64 - at));
    return (int)(v & ((1ull << width) - 1));
  }
};

uint64_t reverse64(uint64_t v) {
  // Swaps neighbouring bits, then pairs, then nibbles; the byte swap finishes the reversal.
  v = (v >> 1 & 0x5555555555555555ull) | (v & 0x5555555555555555ull) << 1;
  v = (v >> 2 & 0x3333333333333333ull) | (v & 0x3333333333333333ull) << 2;
  v = (v >> 4 & 0x0F0F0F0F0F0F0F0Full) | (v & 0x0F0F0F0F0F0F0F0Full) << 4;
  return __builtin_bswap64(v);
}

// Eight bits hold five trits, since 3^5 = 243 fits in 256. t = 37 (00100101) gives c = 5, out[3] =
// 1 and out[4] = 0, then out[0], out[1], out[2] = 1, 1, 0.
void decode_trits(int t, int out[5]) {
  int c;
  if (((t >> 2) & 7) == 7) {
    c = ((t >> 5) & 7) << 2 | (t & 3);
    out[4] = 2;
    out[3] = 2;
  } else {
    c = t & 31;
    if (((t >> 5) & 3) == 3) {
      out[4] = 2;
      out[3] = (t >> 7) & 1;
    } else {
      out[4] = (t >> 7) & 1;
      out[3] = (t >> 5) & 3;
    }
  }
  if ((c & 3) == 3) {
    out[2] = 2;
    out[1] = (c >> 4) & 1;
    out[0] = ((c >> 3) & 1) << 1 | (((c >> 2) & 1) & ~((c >> 3) & 1));
  } else if (((c >> 2) & 3) == 3) {
    out[2] = 2;
    out[1] = 2;
    out[0] = c & 3;
  } else {
    out[2] = (c >> 4) & 1;
    out[1] = (c >> 2) & 3;
    out[0] = ((c >> 1) & 1) << 1 | ((c & 1) & ~((c >> 1) & 1));
  }
}

// Seven bits hold three quints, since 5^3 = 125 fits in 128. q = 42 (0101010) gives out[2] = 1 and
// c = 10, then out[1] = 1 and out[0] = 2.
void decode_quints(int q, int out[3]) {
  auto bit = [q](int i) { return (q >> i) & 1; };
  if (((q >> 1) & 3) == 3 && ((q >> 5) & 3) == 0) {
    out[2] = bit(0) << 2 | (bit(4) & ~bit(0) & 1) << 1 | (bit(3) & ~bit(0) & 1);
    out[1] = 4;
    out[0] = 4;
    return;
  }
  int c;
  if (((q >> 1) & 3) == 3) {
    out[2] = 4;
    c = ((q >> 3) & 3) << 3 | ((~q >> 5) & 3) << 1 | bit(0);
  } else {
    out[2] = (q >> 5) & 3;
    c = q & 31;
  }
  if ((c & 7) == 5) {
    out[1] = 4;
    out[0] = (c >> 3) & 3;
  } else {
    out[1] = (c >> 3) & 3;
    out[0] = c & 7;
  }
}

// count values of a range from bit at; each value's plain bits in bits[],
// its trit or quint in digits[].
void decode_ise(const BITS& b, int at, int count, int range, int* bits, int* digits) {
  const RANGE& r = RANGES[range];
  int n = r.bits;
  if (r.trit) {
    for (int group = 0; group < count; group += 5) {
      // The packed trits are scattered: after each value's plain bits come 2, 2, 1, 2 and 1 bits
      // of t, lowest first.
      static const int SPLIT[5] = {2, 2, 1, 2, 1};
      int t = 0, shift = 0, m[5];
      // A whole group is read even when fewer values remain; the reader's limit supplies zeros and
      // the copy below stops at count.
      for (int i = 0; i < 5; i++) {
        m[i] = b.take(at, n);
        at += n;
        t |= b.take(at, SPLIT[i]) << shift;
        at += SPLIT[i];
        shift += SPLIT[i];
      }
      int d[5];
      decode_trits(t, d);
      for (int i = 0; i < 5 && group + i < count; i++) bits[group + i] = m[i], digits[group + i] = d[i];
    }
  } else if (r.quint) {
    for (int group = 0; group < count; group += 3) {
      static const int SPLIT[3] = {3, 2, 2};
      int q = 0, shift = 0, m[3];
      for (int i = 0; i < 3; i++) {
        m[i] = b.take(at, n);
        at += n;
        q |= b.take(at, SPLIT[i]) << shift;
        at += SPLIT[i];
        shift += SPLIT[i];
      }
      int d[3];
      decode_quints(q, d);
      for (int i = 0; i < 3 && group + i < count; i++) bits[group + i] = m[i], digits[group + i] = d[i];
    }
  } else {
    for (int i = 0; i < count; i++, at += n) bits[i] = b.take(at, n), digits[i] = 0;
  }
}

// Plain bits repeated to fill width bits.
int replicate(int v, int bits, int width) {
  int out = 0, have = 0;
  while (have < width) {
    out = out << bits | v;
    have += bits;
  }
  // Drops the surplus low bits: v = 5 in 3 bits grows to 101101101 for width 8, and the shift by 1
  // leaves 10110110 = 182.
  return out >> (have - width);
}

// The scramble factors of trit and quint values: B from the plain bits,
// C by digit.
int colour_value(int range, int m, int d) {
  const RANGE& r = RANGES[range];
  if (!r.trit && !r.quint) return replicate(m, r.bits, 8);
  auto bit = [m](int i) { return (m >> i) & 1; };
  // The lowest plain bit mirrors the scale, since a flips all of t. With six levels and d = 1, m =
  // 0 gives 204 >> 2 = 51, and m = 1 gives 128 | (204 ^ 511) >> 2 = 204.
  int a = bit(0) ? 0x1FF : 0, b = 0, c = 0;
  if (r.trit) {
    switch (r.bits) {
      case 1: c = 204; break;
      case 2: c = 93, b = bit(1) * 0x116; break;
      case 3: c = 44, b = bit(2) * 0x10A + bit(1) * 0x85; break;
      case 4: c = 22, b = bit(3) * 0x104 + bit(2) * 0x82 + bit(1) * 0x41; break;
      case 5: c = 11, b = bit(4) * 0x102 + bit(3) * 0x81 + bit(2) * 0x40 + bit(1) * 0x20; break;
      default: c = 5, b = bit(5) * 0x101 + bit(4) * 0x80 + bit(3) * 0x40 + bit(2) * 0x20 + bit(1) * 0x10; break;
    }
  } else {
    switch (r.bits) {
      case 1: c = 113; break;
      case 2: c = 54, b = bit(1) * 0x10C; break;
      case 3: c = 26, b = bit(2) * 0x105 + bit(1) * 0x82; break;
      case 4: c = 13, b = bit(3) * 0x102 + bit(2) * 0x81 + bit(1) * 0x40; break;
      default: c = 6, b = bit(4) * 0x101 + bit(3) * 0x80 + bit(2) * 0x40 + bit(1) * 0x20; break;
    }
  }
  int t = (d * c + b) ^ a;
  return (a & 0x80) | t >> 2;
}

int weight_value(int range, int m, int d) {
  const RANGE& r = RANGES[range];
  int t;
  if (!r.trit && !r.quint) {
    t = replicate(m, r.bits, 6);
  } else if (r.bits == 0) {
    static const int THREE[3] = {0, 32, 63}, FIVE[5] = {0, 16, 32, 47, 63};
    t = r.trit ? THREE[d] : FIVE[d];
  } else {
    auto bit = [m](int i) { return (m >> i) & 1; };
    int a = bit(0) ? 0x7F : 0, b = 0, c;
    if (r.trit) {
      if (r.bits == 1)
        c = 50;
      else if (r.bits == 2)
        c = 23, b = bit(1) * 0x45;
      else
        c = 11, b = bit(2) * 0x42 + bit(1) * 0x21;
    } else {
      if (r.bits == 1)
        c = 28;
      else
        c = 13, b = bit(1) * 0x42;
    }
    t = (a & 0x20) | ((d * c + b) ^ a) >> 2;
  }
  // Stretches 0..63 to 0..64, so that the top weight takes the second endpoint whole: 63 becomes
  // 64 while 32 stays.
  return t > 32 ? t + 1 : t;
}

// The format fixes these steps; another constant or order would put texels in the wrong
// partitions. The arithmetic must stay unsigned, as it relies on wrapping.
uint32_t hash52(uint32_t p) {
  p ^= p >> 15;
  p -= p << 17;
  p += p << 7;
  p += p << 4;
  p ^= p >> 5;
  p += p << 16;
  p ^= p >> 7;
  p ^= p >> 3;
  p ^= p << 6;
  p ^= p >> 17;
  return p;
}

// The partition of each texel, rows of four from the top left; small
// blocks double their coordinates.
void partition_table(int seed, int partitions, int out[16]) {
  // Folds the partition count into the seed, so the same ten bits give separate patterns for 2, 3
  // and 4 partitions.
  seed += (partitions - 1) * 1024;
  uint32_t r = hash52((uint32_t)seed);
  int s[12];
  for (int i = 0; i < 8; i++) s[i] = (int)((r >> (4 * i)) & 15);
  s[8] = (int)((r >> 18) & 15);
  s[9] = (int)((r >> 22) & 15);
  s[10] = (int)((r >> 26) & 15);
  s[11] = (int)(((r >> 30) | (r << 2)) & 15);
  for (int& v : s) v *= v;
  int sh1, sh2;
  if (seed & 1) {
    sh1 = seed & 2 ? 4 : 5;
    sh2 = partitions == 3 ? 6 : 5;
  } else {
    sh1 = partitions == 3 ? 6 : 5;
    sh2 = seed & 2 ? 4 : 5;
  }
  int sh3 = seed & 0x10 ? sh1 : sh2;
  for (int i = 0; i < 8; i++) s[i] >>= i % 2 ? sh2 : sh1;
  for (int i = 8; i < 12; i++) s[i] >>= sh3;
  for (int t = 0; t < 4; t++)
    for (int u = 0; u < 4; u++) {
      int x = 2 * u, y = 2 * t;
      int a = (int)((s[0] * x + s[1] * y + (int)(r >> 14)) & 0x3F);
      int b = (int)((s[2] * x + s[3] * y + (int)(r >> 10)) & 0x3F);
      // Partitions the block lacks score 0 and ties go to the lower index, so the result stays
      // below the partition count. With two partitions, a = 10 and b = 20 picks 1.
      int c = partitions < 3 ? 0 : (int)((s[4] * x + s[5] * y + (int)(r >> 6)) & 0x3F);
      int d = partitions < 4 ? 0 : (int)((s[6] * x + s[7] * y + (int)(r >> 2)) & 0x3F);
      out[t * 4 + u] = a >= b && a >= c && a >= d ? 0 : b >= c && b >= d ? 1 : c >= d ? 2 : 3;
    }
}

struct COLOUR {
  int c[4];
};

// Averages red and green with blue and passes blue and alpha through: (200, 100, 50) becomes (125,
// 75, 50).
COLOUR blue_contract(int r, int g, int b, int a) { return {{(r + b) >> 1, (g + b) >> 1, b, a}}; }

// Moves the offset's top bit into the base and leaves a signed six-bit offset, -32 to 31. Base 100
// with offset 194 becomes base 50 | 128 = 178 and offset 33 - 64 = -31.
void transfer(int& offset, int& base) {
  base = (base >> 1) | (offset & 0x80);
  offset = (offset >> 1) & 0x3F;
  if (offset & 0x20) offset -= 0x40;
}

// Endpoints of an LDR mode from its unquantised values; false for HDR.
bool endpoints(int mode, int* v, COLOUR& e0, COLOUR& e1) {
  // The base-and-offset modes rewrite v in place, so a set of values can be passed in only once.
  switch (mode) {
    case 0:
      e0 = {{v[0], v[0], v[0], 255}}, e1 = {{v[1], v[1], v[1], 255}};
      break;
    case 1: {
      // The second value lends its top two bits to the base and keeps six as the offset: 200 and
      // 70 give l0 = 50 | 64 = 114 and l1 = 114 + 6 = 120.
      int l0 = (v[0] >> 2) | (v[1] & 0xC0), l1 = std::min(l0 + (v[1] & 0x3F), 255);
      e0 = {{l0, l0, l0, 255}}, e1 = {{l1, l1, l1, 255}};
      break;
    }
    case 4:
      e0 = {{v[0], v[0], v[0], v[2]}}, e1 = {{v[1], v[1], v[1], v[3]}};
      break;
    case 5:
      transfer(v[1], v[0]);
      transfer(v[3], v[2]);
      e0 = {{v[0], v[0], v[0], v[2]}};
      e1 = {{v[0] + v[1], v[0] + v[1], v[0] + v[1], v[2] + v[3]}};
      break;
    case 6:
      e0 = {{v[0] * v[3] >> 8, v[1] * v[3] >> 8, v[2] * v[3] >> 8, 255}}, e1 = {{v[0], v[1], v[2], 255}};
      break;
    case 10:
      e0 = {{v[0] * v[3] >> 8, v[1] * v[3] >> 8, v[2] * v[3] >> 8, v[4]}}, e1 = {{v[0], v[1], v[2], v[5]}};
      break;
    case 8:
    case 12: {
      int a0 = mode == 12 ? v[6] : 255, a1 = mode == 12 ? v[7] : 255;
      // The order of the endpoints carries a flag: a second colour with the smaller sum means blue
      // contraction, with the two swapped back.
      if (v[1] + v[3] + v[5] >= v[0] + v[2] + v[4]) {
        e0 = {{v[0], v[2], v[4], a0}}, e1 = {{v[1], v[3], v[5], a1}};
      } else {
        e0 = blue_contract(v[1], v[3], v[5], a1), e1 = blue_contract(v[0], v[2], v[4], a0);
      }
      break;
    }
    case 9:
    case 13: {
      for (int i = 0; i < (mode == 13 ? 8 : 6); i += 2) transfer(v[i + 1], v[i]);
      int a0 = mode == 13 ? v[6] : 255, a1 = mode == 13 ? v[6] + v[7] : 255;
      // Here the sign of the summed offsets carries the same flag.
      if (v[1] + v[3] + v[5] >= 0) {
        e0 = {{v[0], v[2], v[4], a0}}, e1 = {{v[0] + v[1], v[2] + v[3], v[4] + v[5], a1}};
      } else {
        e0 = blue_contract(v[0] + v[1], v[2] + v[3], v[4] + v[5], a1), e1 = blue_contract(v[0], v[2], v[4], a0);
      }
      break;
    }
    default:
      return false;
  }
  // A base plus its offset can fall outside a byte: 250 + 20 is held at 255.
  for (int i = 0; i < 4; i++) e0.c[i] = std::clamp(e0.c[i], 0, 255), e1.c[i] = std::clamp(e1.c[i], 0, 255);
  return true;
}

// Weight grid size, weight range and dual plane from the block mode; false
// for a reserved mode.
bool block_mode(int m, int& across, int& down, int& range, bool& dual) {
  // For example m = 0x53 has a = 2, b = 0 and r = 7, which is a 4 by 4 grid with range 5, eight
  // levels.
  int r, high = (m >> 9) & 1;
  dual = (m >> 10) & 1;
  int a = (m >> 5) & 3, b = (m >> 7) & 3;
  if (m & 3) {
    r = ((m >> 4) & 1) | (m & 3) << 1;
    switch ((m >> 2) & 3) {
      case 0: across = b + 4, down = a + 2; break;
      case 1: across = b + 8, down = a + 2; break;
      case 2: across = a + 2, down = b + 8; break;
      default:
        b &= 1;
        if (m & 0x100)
          across = b + 2, down = a + 2;
        else
          across = a + 2, down = b + 6;
    }
  } else {
    r = ((m >> 1) & 6) | ((m >> 4) & 1);
    if (((m >> 2) & 3) == 0) return false;
    switch ((m >> 7) & 3) {
      case 0: across = 12, down = a + 2; break;
      case 1: across = a + 2, down = 12; break;
      case 2:
        across = a + 6, down = ((m >> 9) & 3) + 6;
        // Bits 9 and 10 hold the grid height in this layout, so they cannot also mean the high
        // ranges or a second plane.
        high = 0, dual = false;
        break;
      default:
        if (a == 0)
          across = 6, down = 10;
        else if (a == 1)
          across = 10, down = 6;
        else
          return false;
    }
  }
  if (r < 2) return false;
  // Weight ranges of 2 to 32 levels: the table's first twelve.
  range = (r - 2) + 6 * high;
  return true;
}

void error_colour(uint8_t* texels) {
  for (int i = 0; i < 16; i++) texels[4 * i] = 255, texels[4 * i + 1] = 0, texels[4 * i + 2] = 255, texels[4 * i + 3] = 255;
}

bool decode(const uint8_t* block, uint8_t* texels) {
  BITS b;
  b.low = b.high = 0;
  // Loaded from the last byte down, so bit 0 of b is the lowest bit of block[0] whatever the
  // machine's byte order.
  for (int i = 7; i >= 0; i--) b.low = b.low << 8 | block[i], b.high = b.high << 8 | block[8 + i];
  b.limit = 128;
  int mode = b.take(0, 11);
  // A block of one colour: four 16-bit channels fill bytes 8 to 15, low byte first, and only each
  // high byte is kept. Bit 9 marks HDR values, which are refused.
  if ((mode & 0x1FF) == 0x1FC) {
    if (mode & 0x200) return false;
    for (int i = 0; i < 16; i++)
      for (int ch = 0; ch < 4; ch++) texels[4 * i + ch] = block[8 + 2 * ch + 1];
    return true;
  }
  int across, down, range;
  bool dual;
  // The grid may not exceed the 4x4 texels, which also caps the weights at 4 * 4 * 2 = 32, the
  // size of the weight arrays below.
  if (!block_mode(mode, across, down, range, dual) || across > 4 || down > 4) return false;
  int weights = across * down * (dual ? 2 : 1);
  int weight_bits = ise_bits(weights, range);
  if (weight_bits < 24 || weight_bits > 96) return false;
  int partitions = b.take(11, 2) + 1;
  if (dual && partitions == 4) return false;

  int modes[4];
  // config counts the bits used from the bottom (11 of mode, 2 of partition count, 4 of endpoint
  // mode), and below counts those used from the top.
  int config = 17, below = weight_bits;
  if (partitions == 1) {
    modes[0] = b.take(13, 4);
  } else {
    // Several partitions add a ten-bit seed and a six-bit mode field: 11 + 2 + 10 + 6 = 29.
    config = 29;
    int field = b.take(23, 6);
    if ((field & 3) == 0) {
      for (int p = 0; p < partitions; p++) modes[p] = (field >> 2) & 15;
    } else {
      // The modes take 2 + 3 * partitions bits, six of them already read. The rest sit just under
      // the weights: 2 for two partitions, 8 for four.
      int extra = 3 * partitions - 4;
      below += extra;
      field |= b.take(128 - below, extra) << 6;
      // Each partition's mode class is this base or one more, chosen by a single bit; two further
      // bits pick the mode within the class.
      int base = (field & 3) - 1;
      for (int p = 0; p < partitions; p++)
        modes[p] = ((base + ((field >> (2 + p)) & 1)) << 2) | ((field >> (2 + partitions + 2 * p)) & 3);
    }
  }
  int selector = 0;
  if (dual) {
    // The selector lies under any extra mode bits, so below must already include them.
    below += 2;
    selector = b.take(128 - below, 2);
  }
  int values = 0;
  for (int p = 0; p < partitions; p++) {
    static const bool HDR[16] = {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1};
    if (HDR[modes[p]]) return false;
    // The upper two bits of a mode give its value count: mode 8 needs 2 * (2 + 1) = 6.
    values += 2 * ((modes[p] >> 2) + 1);
  }
  // Bounds the arrays m, d and v below, which hold 18.
  if (values > 18) return false;
  int colour_bits = 128 - config - below;
  int colour_range = -1;
  // The range is not stored but follows from the room left: the finest that fits. With 48 weight
  // bits and one partition, 128 - 17 - 48 = 63 bits remain; 6 values fit at 256 levels (48 bits),
  // 8 values only at 192 (61 bits).
  for (int r = 20; r >= 0 && colour_range < 0; r--)
    if (colour_bits > 0 && ise_bits(values, r) <= colour_bits) colour_range = r;
  if (colour_range < RANGE_6) return false;

  int m[18], d[18], v[18];
  BITS colour = b;
  // Ends the reader where the colours end, so a short last group cannot pick up the bits that
  // follow.
  colour.limit = config + ise_bits(values, colour_range);
  decode_ise(colour, config, values, colour_range, m, d);
  for (int i = 0; i < values; i++) v[i] = colour_value(colour_range, m[i], d[i]);
  COLOUR e0[4], e1[4];
  for (int p = 0, at = 0; p < partitions; at += 2 * ((modes[p] >> 2) + 1), p++)
    if (!endpoints(modes[p], v + at, e0[p], e1[p])) return false;

  // Weights run from the block's top bit downwards.
  BITS reversed{reverse64(b.high), reverse64(b.low), weight_bits};
  int wm[32], wd[32], grid[32];
  decode_ise(reversed, 0, weights, range, wm, wd);
  for (int i = 0; i < weights; i++) grid[i] = weight_value(range, wm[i], wd[i]);

  int planes = dual ? 2 : 1;
  int partition[16] = {};
  if (partitions > 1) partition_table(b.take(13, 10), partitions, partition);
  for (int t = 0; t < 4; t++)
    for (int s = 0; s < 4; s++) {
      // Grid position in sixteenths, spreading texels 0 to 3 over the grid's width. With across =
      // 2, s = 1 gives 374 >> 6 = 5, so js = 0 and fs = 5; s = 3 gives 16, exactly column 1.
      int gs = (342 * s * (across - 1) + 32) >> 6, gt = (342 * t * (down - 1) + 32) >> 6;
      int js = gs >> 4, fs = gs & 15, jt = gt >> 4, ft = gt & 15;
      // The four corner shares always add up to 16, which the rounding shift by 4 below divides
      // out.
      int w11 = (fs * ft + 8) >> 4, w10 = ft - w11, w01 = fs - w11, w00 = 16 - fs - ft + w11;
      int texel_weight[2];
      for (int plane = 0; plane < planes; plane++) {
        auto at = [&](int x, int y) {
          // The last texel lands exactly on the last column or row, so a neighbour outside the
          // grid has share 0 and only its read must be avoided. Two planes lie interleaved, weight
          // by weight.
          return x < across && y < down ? grid[(y * across + x) * planes + plane] : 0;
        };
        texel_weight[plane] = (at(js, jt) * w00 + at(js + 1, jt) * w01 + at(js, jt + 1) * w10 +
                               at(js + 1, jt + 1) * w11 + 8) >> 4;
      }
      int p = partition[t * 4 + s];
      uint8_t* out = texels + (t * 4 + s) * 4;
      for (int ch = 0; ch < 4; ch++) {
        // With two planes, the selected channel follows the second and the other three the first.
        int w = dual && ch == selector ? texel_weight[1] : texel_weight[0];
        // Multiplying by 257 widens the bytes to 16 bits, and the shift divides by 64 and keeps
        // the high byte: 0 and 255 at w = 32 give (8160 * 257 + 32) >> 14 = 128.
        out[ch] = (uint8_t)(((e0[p].c[ch] * (64 - w) + e1[p].c[ch] * w) * 257 + 32) >> 14);
      }
    }
  return true;
}

}  // namespace

void decode_astc_block(const uint8_t block[16], uint8_t texels[64]) {
  // decode writes no texel before it returns false, so the error colour fills the whole output.
  if (!decode(block, texels)) error_colour(texels);
}

}  // namespace y3d
