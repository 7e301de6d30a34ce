// Writes body fittings ("FIT1"/"FIT2") from short descriptions, so a test
// or the demo pack states a body, a frame or a run in a few lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace y3d {

struct FIT_RUN_SOURCE {
  uint8_t row = 0, left = 0, right = 0, part = 0;
  std::vector<uint8_t> shades;  // written as they are, whatever right - left says
};

struct FIT_FRAME_SOURCE {
  uint8_t box[10] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0};
  // Spans of rows 0, 1, ...: (left, right) pairs; rows not listed have none.
  std::vector<std::vector<uint8_t>> spans;
  std::vector<FIT_RUN_SOURCE> runs;  // in row order
};

struct FIT_SOURCE {
  bool two = true;
  uint16_t size = 0;
  int count = -1;  // the frame count written; -1: frames.size()
  uint16_t skin_shade = 0, eye_shade = 0;
  std::vector<FIT_FRAME_SOURCE> frames;
};

std::vector<uint8_t> fitting_bytes(const FIT_SOURCE& source);

// A frame whose body fills the box x0..x1, y0..y1 (one span a row) with the
// head box on its top fifth and skin runs of one shade over the body.
FIT_FRAME_SOURCE block_body_frame(int x0, int y0, int x1, int y1, uint8_t shade);

}  // namespace y3d
