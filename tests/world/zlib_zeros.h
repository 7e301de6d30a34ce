// zlib streams of huge runs of zeros, made without compressing anything:
// the start given, in stored blocks, then a zero and copies of 258 bytes one
// back, 13 bits each in the fixed codes. A GiB of zeros takes 6.5 MB and a
// few milliseconds, where zlib itself takes seconds.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace y3d::test {

inline std::vector<uint8_t> zlib_zeros(uint64_t zeros, const std::vector<uint8_t>& start = {}) {
  std::vector<uint8_t> out = {0x78, 0x01};
  out.reserve(16 + start.size() + start.size() / 65535 * 5 + zeros / 258 * 13 / 8);
  for (size_t at = 0; at < start.size(); at += 65535) {
    uint16_t n = (uint16_t)std::min<size_t>(65535, start.size() - at);
    out.insert(out.end(), {0, (uint8_t)n, (uint8_t)(n >> 8), (uint8_t)~n, (uint8_t)(~n >> 8)});
    out.insert(out.end(), start.begin() + (ptrdiff_t)at, start.begin() + (ptrdiff_t)(at + n));
  }
  uint64_t bits = 0;
  int count = 0;
  auto put = [&](uint32_t value, int n) {  // least significant bit first
    bits |= (uint64_t)value << count;
    for (count += n; count >= 8; count -= 8, bits >>= 8) out.push_back((uint8_t)bits);
  };
  // Codes as the stream holds them, their first bit lowest.
  auto code = [](uint32_t c, int n) {
    uint32_t r = 0;
    for (int i = 0; i < n; i++) r |= ((c >> i) & 1) << (n - 1 - i);
    return r;
  };
  const uint32_t zero = code(0x30, 8), longest = code(0xC5, 8);  // literal 0; length 258 (symbol 285)
  put(1, 1), put(1, 2);                                         // the last block, of fixed codes
  uint64_t left = zeros;
  if (left) put(zero, 8), left--;
  // A copy is 13 bits, so eight of them from a byte's start are the same 13
  // bytes over and over.
  for (; left >= 258 && count != 0; left -= 258) put(longest, 8), put(0, 5);  // distance code 0: one back
  if (left >= 258 * 8) {
    const size_t at = out.size();
    for (int i = 0; i < 8; i++, left -= 258) put(longest, 8), put(0, 5);
    const uint64_t blocks = left / (258 * 8);
    out.resize(at + 13 * (blocks + 1));
    for (uint64_t done = 1; done <= blocks;) {
      const uint64_t n = std::min(done, blocks + 1 - done);
      std::memcpy(out.data() + at + 13 * done, out.data() + at, 13 * n);
      done += n;
    }
    left -= blocks * 258 * 8;
  }
  for (; left >= 258; left -= 258) put(longest, 8), put(0, 5);
  for (; left; left--) put(zero, 8);
  put(0, 7);  // end of block
  if (count) put(0, 8 - count);
  // Adler-32 of the data: each zero leaves a as it is and adds a to b.
  uint32_t a = 1, b = 0;
  for (uint8_t v : start) a = (a + v) % 65521, b = (b + a) % 65521;
  b = (uint32_t)((b + (zeros % 65521) * a) % 65521);
  uint32_t adler = b << 16 | a;
  out.insert(out.end(), {(uint8_t)(adler >> 24), (uint8_t)(adler >> 16), (uint8_t)(adler >> 8), (uint8_t)adler});
  return out;
}

}  // namespace y3d::test
