// The round's hostile pack: 4,096 pages of 8192 by 8192, each within the
// largest side unpacked, every page record pointing at one stream of
// 256 MiB of zeros (some 260 KB, the whole pack not much more), and the
// named pictures (64 by 16, sorted by name) each alone on a page of its
// own, the first on page 0.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "zlib_zeros.h"

namespace y3d::test {

inline std::vector<uint8_t> many_huge_pages(std::vector<std::string> names) {
  constexpr uint32_t PAGES = 4096, SIDE = 8192;
  std::sort(names.begin(), names.end());
  if (names.size() > PAGES) names.resize(PAGES);
  std::vector<uint8_t> b;
  auto put = [&](uint64_t v, int n) {
    for (int i = 0; i < n; i++) b.push_back((uint8_t)(v >> (8 * i)));
  };
  const std::vector<uint8_t> stream = zlib_zeros((uint64_t)SIDE * SIDE * 4);
  uint64_t name_size = 0;
  for (const std::string& n : names) name_size += n.size() + 1;
  const uint64_t stream_at = 20 + 24ull * PAGES + 16ull * names.size() + name_size;
  b.insert(b.end(), {'Y', 'P', 'A', 'K'});
  put(3, 4), put(PAGES, 4), put(names.size(), 4), put(name_size, 4);
  for (uint32_t i = 0; i < PAGES; i++) put(SIDE, 4), put(SIDE, 4), put(1, 4), put(stream.size(), 4), put(stream_at, 8);
  uint64_t name_at = 0;
  for (size_t i = 0; i < names.size(); i++) {
    put(name_at, 4), put(i, 2), put(0, 2), put(0, 2), put(64, 2), put(16, 2), put(0, 2);
    name_at += names[i].size() + 1;
  }
  for (const std::string& n : names) b.insert(b.end(), n.c_str(), n.c_str() + n.size() + 1);
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

}  // namespace y3d::test
