// The looks' tests' body fitting: columns 4..11, rows 2..15, shade 128
// against a reference of 128 (so skin shows its own colour), an eye at
// (7, 3) likewise.
#pragma once
#include <cstdint>
#include <vector>

#include "look_data_maker.h"

namespace y3d::test {

inline std::vector<uint8_t> body_fitting() {
  FIT_SOURCE s;
  s.size = 16, s.skin_shade = 128 << 8, s.eye_shade = 128 << 8;
  for (int i = 0; i < 96; i++) {
    FIT_FRAME_SOURCE f = block_body_frame(4, 2, 11, 15, 128);
    f.runs.insert(f.runs.begin() + 2, {3, 7, 7, 1, {128}});
    s.frames.push_back(f);
  }
  return fitting_bytes(s);
}

}  // namespace y3d::test
