// The zlib decoder against streams made by Python's zlib and by zlib
// itself, and against hand-made deflate blocks for what encoders never
// write: code sets that over-subscribe or leave room, codes outside them,
// symbols and distances out of range.
#include "world/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "zlib_zeros.h"

namespace y3d {
namespace {

using BYTES = std::vector<uint8_t>;

BYTES from_hex(const std::string& hex) {
  BYTES out;
  if (hex == "-") return out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back((uint8_t)std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

struct VECTOR {
  std::string name;
  bool ok;
  size_t size;
  BYTES data, stream;
};

std::vector<VECTOR> python_vectors() {
  std::vector<VECTOR> out;
  std::string cmd = "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/world/fixtures/inflate_vectors.py'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
  pclose(p);
  std::istringstream lines(text);
  std::string name, data, stream;
  int ok = 0;
  size_t size = 0;
  while (lines >> name >> ok >> size >> data >> stream) out.push_back({name, ok != 0, size, from_hex(data), from_hex(stream)});
  return out;
}

TEST(Inflate, PythonStreamsDecodeOrAreRefusedAsTheyShould) {
  std::vector<VECTOR> vectors = python_vectors();
  ASSERT_EQ(vectors.size(), 16u) << "the vector script did not run";
  for (const VECTOR& v : vectors) {
    BYTES out(v.size + 1, 0xAA);
    bool ok = inflate_zlib(v.stream.data(), v.stream.size(), out.data(), v.size);
    EXPECT_EQ(ok, v.ok) << v.name;
    if (ok && v.ok) {
      EXPECT_TRUE(std::equal(v.data.begin(), v.data.end(), out.begin())) << v.name;
    }
  }
}

TEST(Inflate, EveryLevelAndStrategyOfZlibRoundTrips) {
  std::mt19937 random(17);
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (int level = 0; level <= 9; level++)
    for (int strategy : strategies) {
      // Runs, text-like bytes and noise, as pictures and tables hold them.
      size_t n = 1 + random() % 70000;
      BYTES data(n);
      for (size_t i = 0; i < n; i++)
        data[i] = (i / 300) % 3 == 0 ? (uint8_t)(i / 50) : (i / 300) % 3 == 1 ? "yorvane"[random() % 7] : (uint8_t)random();
      z_stream z{};
      ASSERT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
      BYTES packed(deflateBound(&z, n));
      z.next_in = data.data();
      z.avail_in = (uInt)n;
      z.next_out = packed.data();
      z.avail_out = (uInt)packed.size();
      ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
      packed.resize(z.total_out);
      deflateEnd(&z);
      BYTES out(n);
      ASSERT_TRUE(inflate_zlib(packed.data(), packed.size(), out.data(), n)) << level << " " << strategy;
      EXPECT_EQ(out, data) << level << " " << strategy;
      // Cut anywhere, the stream no longer decodes.
      size_t cut = 2 + random() % (packed.size() - 2);
      EXPECT_FALSE(inflate_zlib(packed.data(), cut, out.data(), n)) << level << " " << strategy << " cut " << cut;
    }
}

// data by zlib; with flush_at, the data before it end in a full flush, whose
// end lands in *flushed.
BYTES zlib_stream(const BYTES& data, int level, int strategy, size_t flush_at = 0, size_t* flushed = nullptr) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy);
  BYTES packed(deflateBound(&z, data.size()) + 64);
  z.next_in = const_cast<uint8_t*>(data.data());
  z.next_out = packed.data();
  z.avail_out = (uInt)packed.size();
  if (flush_at) {
    z.avail_in = (uInt)flush_at;
    deflate(&z, Z_FULL_FLUSH);
    *flushed = z.total_out;
  }
  z.avail_in = (uInt)(data.size() - flush_at);
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  return packed;
}

TEST(Inflate, AStartOfTheDataIsReadAndTheRestIsNot) {
  std::mt19937 random(5);
  const size_t n = 70000, half = n / 2;
  BYTES data(n);
  for (size_t i = 0; i < n; i++) data[i] = (i / 500) % 2 ? (uint8_t)random() : (uint8_t)(i / 40);
  struct CODING {
    int level, strategy;
  } codings[] = {{0, Z_DEFAULT_STRATEGY}, {6, Z_FIXED}, {6, Z_DEFAULT_STRATEGY}, {9, Z_RLE}};
  for (const CODING& c : codings) {
    size_t flushed = 0;
    BYTES stream = zlib_stream(data, c.level, c.strategy, half, &flushed);
    for (size_t length : {(size_t)0, (size_t)1, (size_t)258, half, n - 1, n}) {
      BYTES out(length + 1, 0xAA);
      ASSERT_TRUE(inflate_zlib_start(stream.data(), stream.size(), out.data(), length)) << c.level << " " << length;
      EXPECT_TRUE(std::equal(data.begin(), data.begin() + (ptrdiff_t)length, out.begin())) << c.level << " " << length;
      EXPECT_EQ(out[length], 0xAA) << "nothing is written past the start asked for";
    }
    BYTES out(n + 1);
    EXPECT_FALSE(inflate_zlib_start(stream.data(), stream.size(), out.data(), n + 1)) << "more than the stream holds";
    // Past the flush the stream is junk, a trailer's four bytes of it: the
    // first half reads as before, since not one bit past it is looked at,
    // while the whole stream and anything more than the half fail.
    BYTES cut(stream.begin(), stream.begin() + (ptrdiff_t)flushed);
    cut.insert(cut.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(inflate_zlib_start(cut.data(), cut.size(), out.data(), half)) << c.level;
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + (ptrdiff_t)half, out.begin())) << c.level;
    EXPECT_FALSE(inflate_zlib_start(cut.data(), cut.size(), out.data(), half + 1)) << c.level;
    EXPECT_FALSE(inflate_zlib(cut.data(), cut.size(), out.data(), n)) << c.level;
  }
}

TEST(Inflate, AGibOfZerosStopsWhereItsOutputEnds) {
  // The maker of such streams, checked against zlib itself.
  for (uint64_t zeros : {0ull, 1ull, 258ull, 259ull, 1000000ull}) {
    BYTES start = {7, 1, 9};
    BYTES stream = test::zlib_zeros(zeros, start);
    BYTES want(start.size() + zeros, 0), out(want.size() + 1);
    std::copy(start.begin(), start.end(), want.begin());
    uLongf length = (uLongf)out.size();
    ASSERT_EQ(uncompress(out.data(), &length, stream.data(), (uLong)stream.size()), Z_OK) << zeros;
    ASSERT_EQ(length, want.size());
    ASSERT_TRUE(inflate_zlib(stream.data(), stream.size(), out.data(), want.size())) << zeros;
    EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin())) << zeros;
  }
  // A megabyte asked of a GiB: decoding stops there. Decoding on would fail
  // on the junk that follows a megabyte's codes here.
  BYTES stream = test::zlib_zeros(1ull << 30, {1, 2});
  BYTES out(1u << 20, 0xAA);
  ASSERT_TRUE(inflate_zlib_start(stream.data(), stream.size(), out.data(), out.size()));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), (ptrdiff_t)out.size() - 2);
  size_t codes = 2 + 5 + 2 + (out.size() / 258 + 2) * 13 / 8;
  BYTES cut(stream.begin(), stream.begin() + (ptrdiff_t)codes);
  cut.insert(cut.end(), 64, 0xFF);
  EXPECT_TRUE(inflate_zlib_start(cut.data(), cut.size(), out.data(), out.size()));
  EXPECT_FALSE(inflate_zlib(cut.data(), cut.size(), out.data(), out.size())) << "the whole stream is more";
}

// Deflate bits, least significant first; Huffman codes go most significant
// bit first, as RFC 1951 writes them.
struct BIT_WRITER {
  BYTES bytes;
  uint32_t used = 0;
  void put(uint32_t value, int bits) {
    for (int i = 0; i < bits; i++, used++) {
      if (used % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= (uint8_t)(1 << (used % 8));
    }
  }
  void code(uint32_t code, int bits) {
    for (int i = bits - 1; i >= 0; i--) put((code >> i) & 1, 1);
  }
  // A symbol of the fixed literal/length code.
  void fixed(int symbol) {
    if (symbol < 144)
      code(0x30 + symbol, 8);
    else if (symbol < 256)
      code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
      code(symbol - 256, 7);
    else
      code(0xC0 + symbol - 280, 8);
  }
};

// Header, deflate bits and the Adler-32 of what they should decode to.
BYTES wrap(const BYTES& deflate, const BYTES& data) {
  BYTES out = {0x78, 0x01};
  out.insert(out.end(), deflate.begin(), deflate.end());
  uint32_t a = (uint32_t)adler32(adler32(0, nullptr, 0), data.data(), (uInt)data.size());
  for (int i = 3; i >= 0; i--) out.push_back((uint8_t)(a >> (8 * i)));
  return out;
}

// A dynamic block's header: code-length code lengths in the stored order,
// then the literal/length and distance lengths as code-length symbols,
// each {symbol, extra value}, with the code-length code given by its
// canonical codes.
struct LENGTH_CODE {
  int symbol, extra;
};
const int ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

void dynamic_header(BIT_WRITER& w, bool last, int hlit, int hdist, const int (&clen)[19],
                    const std::vector<LENGTH_CODE>& lengths) {
  w.put(last, 1);
  w.put(2, 2);
  w.put(hlit, 5);
  w.put(hdist, 5);
  int hclen = 19;
  while (hclen > 4 && clen[ORDER[hclen - 1]] == 0) hclen--;
  w.put(hclen - 4, 4);
  for (int i = 0; i < hclen; i++) w.put(clen[ORDER[i]], 3);
  // Canonical codes of the code-length code.
  int count[8] = {}, next[8] = {};
  for (int s = 0; s < 19; s++) count[clen[s]]++;
  count[0] = 0;
  for (int len = 1, c = 0; len < 8; len++) next[len] = c = (c + count[len - 1]) << 1;
  int codes[19] = {};
  for (int s = 0; s < 19; s++)
    if (clen[s]) codes[s] = next[clen[s]]++;
  for (const LENGTH_CODE& l : lengths) {
    w.code(codes[l.symbol], clen[l.symbol]);
    if (l.symbol == 16) w.put(l.extra, 2);
    if (l.symbol == 17) w.put(l.extra, 3);
    if (l.symbol == 18) w.put(l.extra, 7);
  }
}

// Code lengths 0, 1, 2 and the zero runs, two bits each.
const int SMALL_CLEN[19] = {2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};

// 'A' one bit, the end of block two bits: half the codes of length 2 are
// unused; then one distance code of one bit.
const std::vector<LENGTH_CODE> INCOMPLETE = {{18, 65 - 11}, {1, 0}, {18, 138 - 11}, {18, 52 - 11}, {2, 0}, {1, 0}};
// 'A' and the end of block one bit each and one distance code, padded with
// codes of length 0 to the given counts (runs of at least 11).
std::vector<LENGTH_CODE> complete_lengths(int literals, int distances) {
  std::vector<LENGTH_CODE> l = {{18, 65 - 11}, {1, 0}, {18, 138 - 11}, {18, 52 - 11}, {1, 0}};
  auto zeros = [&](int n) {
    for (int run; n > 0; n -= run) l.push_back({18, (run = std::min(n, 138)) - 11});
  };
  zeros(literals - 257);
  l.push_back({1, 0});
  zeros(distances - 1);
  return l;
}

// Deflate bits and the data they stand for: what a decoder that skipped
// the rule in question would produce. The stream is wrapped with that
// data's Adler-32 and decoded into exactly its size, so only the rule can
// refuse it.
struct HAND_MADE {
  const char* name;
  std::string data;
  bool ok;
  std::function<void(BIT_WRITER&)> bits;
};

std::vector<HAND_MADE> hand_made() {
  return {
      {"an incomplete literal code is taken", "AAA", true,
       [](BIT_WRITER& w) {
         dynamic_header(w, true, 0, 0, SMALL_CLEN, INCOMPLETE);
         w.code(0, 1), w.code(0, 1), w.code(0, 1), w.code(2, 2);
       }},
      {"a pattern outside an incomplete code is refused", "A", false,
       [](BIT_WRITER& w) {
         dynamic_header(w, true, 0, 0, SMALL_CLEN, INCOMPLETE);
         w.code(0, 1), w.code(3, 2), w.code(2, 2);
       }},
      {"an incomplete code-length code is taken", "A", true,
       [](BIT_WRITER& w) {
         // Lengths 1 and 2 and the zero runs, no code for length 0.
         const int clen[19] = {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
         dynamic_header(w, true, 0, 0, clen, INCOMPLETE);
         w.code(0, 1), w.code(2, 2);
       }},
      {"literal lengths that over-subscribe are refused", "B", false,
       [](BIT_WRITER& w) {
         // 'A', 'B' and the end of block one bit each: the end of block's
         // code 10 cut to one bit lands on 'A'.
         dynamic_header(w, true, 0, 0, SMALL_CLEN, {{18, 54}, {1, 0}, {1, 0}, {18, 127}, {18, 40}, {1, 0}, {1, 0}});
         w.code(1, 1), w.code(0, 1);
       }},
      {"a code-length code that over-subscribes is refused", "A", false,
       [](BIT_WRITER& w) {
         // Lengths 1 and 2 and the zero runs all one bit long.
         const int clen[19] = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
         dynamic_header(w, true, 0, 0, clen,
                        {{18, 54}, {2, 0}, {2, 0}, {2, 0}, {18, 127}, {18, 39}, {2, 0}, {2, 0}});
         w.code(0, 2), w.code(3, 2);
       }},
      {"a repeat as the first length is refused", "", false,
       [](BIT_WRITER& w) {
         const int clen[19] = {2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0};
         dynamic_header(w, true, 0, 0, clen, {{16, 0}, {0, 0}});
         w.put(0, 32);
       }},
      {"a zero run past the last length is refused", "A", false,
       [](BIT_WRITER& w) {
         dynamic_header(w, true, 0, 0, SMALL_CLEN, {{18, 54}, {1, 0}, {18, 127}, {18, 41}, {2, 0}, {18, 0}});
         w.code(0, 1), w.code(2, 2);
       }},
      {"no code for the end of block is refused", "A", false,
       [](BIT_WRITER& w) {
         dynamic_header(w, true, 0, 0, SMALL_CLEN, {{18, 54}, {1, 0}, {2, 0}, {18, 127}, {18, 41}, {1, 0}});
         w.code(0, 1);
       }},
      {"287 literal codes are refused", "A", false,
       [](BIT_WRITER& w) {
         dynamic_header(w, true, 30, 0, SMALL_CLEN, complete_lengths(287, 1));
         w.code(0, 1), w.code(1, 1);
       }},
      {"31 distance codes are refused", "A", false,
       [](BIT_WRITER& w) {
         dynamic_header(w, true, 0, 30, SMALL_CLEN, complete_lengths(257, 31));
         w.code(0, 1), w.code(1, 1);
       }},
      {"block type 3 is refused", "", false, [](BIT_WRITER& w) { w.put(1, 1), w.put(3, 2), w.put(0, 29); }},
      {"a stored length without its complement is refused", "hi", false,
       [](BIT_WRITER& w) {
         w.put(1, 8), w.put(2, 16), w.put(0xFEFD, 16), w.put('h', 8), w.put('i', 8);
       }},
      {"a stored block longer than the input is refused", "hi", false,
       [](BIT_WRITER& w) {
         w.put(1, 8), w.put(3, 16), w.put(0xFFFC, 16), w.put('h', 8), w.put('i', 8);
       }},
      {"a stored block, then fixed codes with a run of 258", std::string(259, 'z'), true,
       [](BIT_WRITER& w) {
         w.put(0, 8), w.put(1, 16), w.put(0xFFFE, 16), w.put('z', 8);  // stored, not last
         w.put(1, 1), w.put(1, 2);                                     // fixed, last
         w.fixed(285), w.code(0, 5), w.fixed(256);                     // 258 from distance 1
       }},
      {"an empty stored block is taken", "", true, [](BIT_WRITER& w) { w.put(1, 8), w.put(0, 16), w.put(0xFFFF, 16); }},
      {"length symbol 286 is refused", "aaaa", false,
       [](BIT_WRITER& w) { w.put(1, 1), w.put(1, 2), w.fixed('a'), w.fixed(286), w.code(0, 5), w.fixed(256); }},
      {"distance code 30 is refused", "aaaa", false,
       [](BIT_WRITER& w) { w.put(1, 1), w.put(1, 2), w.fixed('a'), w.fixed(257), w.code(30, 5), w.fixed(256); }},
      {"a distance before the start is refused", "aaaa", false,
       [](BIT_WRITER& w) { w.put(1, 1), w.put(1, 2), w.fixed('a'), w.fixed(257), w.code(1, 5), w.fixed(256); }},
      {"a stream without a last block is refused", "a", false,
       [](BIT_WRITER& w) { w.put(0, 1), w.put(1, 2), w.fixed('a'), w.fixed(256); }},
      {"a whole unused byte before the trailer is refused", "a", false,
       [](BIT_WRITER& w) { w.put(1, 1), w.put(1, 2), w.fixed('a'), w.fixed(256), w.put(0, 8); }},
  };
}

TEST(Inflate, HandMadeBlocksAreTakenOrRefusedByTheRules) {
  for (const HAND_MADE& c : hand_made()) {
    BIT_WRITER w;
    c.bits(w);
    BYTES data(c.data.begin(), c.data.end());
    BYTES stream = wrap(w.bytes, data);
    BYTES out(data.size() + 1, 0);
    bool ok = inflate_zlib(stream.data(), stream.size(), out.data(), data.size());
    EXPECT_EQ(ok, c.ok) << c.name;
    if (ok && c.ok) {
      EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin())) << c.name;
    }
  }
}

TEST(Inflate, NullsAndTinyInputsAreRefused) {
  BYTES empty = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  uint8_t out[4];
  EXPECT_TRUE(inflate_zlib(empty.data(), empty.size(), out, 0));
  EXPECT_FALSE(inflate_zlib(nullptr, empty.size(), out, 0));
  EXPECT_FALSE(inflate_zlib(empty.data(), empty.size(), nullptr, 0));
  EXPECT_FALSE(inflate_zlib(empty.data(), 5, out, 0));
  EXPECT_TRUE(inflate_zlib_start(empty.data(), empty.size(), out, 0));
  EXPECT_FALSE(inflate_zlib_start(empty.data(), empty.size(), out, 1));
  EXPECT_FALSE(inflate_zlib_start(nullptr, empty.size(), out, 0));
  EXPECT_FALSE(inflate_zlib_start(empty.data(), 5, out, 0));
}

TEST(Inflate, AdlerMatchesZlibAcrossTheModuloBoundary) {
  BYTES data(20000);
  for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(255 - i % 7);
  for (size_t n : {0, 1, 15, 16, 5551, 5552, 5553, 20000}) {
    uint32_t want = (uint32_t)adler32(adler32(0, nullptr, 0), data.data(), (uInt)n);
    EXPECT_EQ(adler32_of(1, data.data(), n), want) << n;
  }
}

}  // namespace
}  // namespace y3d
