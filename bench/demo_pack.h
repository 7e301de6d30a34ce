// The demo pack's pictures, made once in memory and opened as the picture
// pack, for the benchmarks that draw over it.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture_pack_maker.h"
#include "world/picture_pack.h"

inline std::vector<uint8_t>& demo_pack() {
  static std::vector<uint8_t>* bytes = new std::vector<uint8_t>();
  return *bytes;
}

inline bool read_demo_pack(void*, uint64_t offset, uint8_t* to, uint32_t length) {
  const std::vector<uint8_t>& b = demo_pack();
  if (offset > b.size() || length > b.size() - offset) return false;
  std::memcpy(to, b.data() + offset, length);
  return true;
}

inline bool open_demo_pack() {
  using namespace y3d;
  if (demo_pack().empty()) demo_pack() = write_picture_pack(lay_out_pictures(demo_pictures(), 1024, 1, 1024)).bytes;
  return open_picture_pack(read_demo_pack, nullptr);
}
