// Body fittings: per frame, where a body lies, where its head is, which
// stretches of each row it covers and (second version) its own shaded
// pixels. Carried as payloads of "data/fits/<body>" pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace y3d {

struct FIT_SPAN {
  uint8_t left = 0, right = 0;  // inclusive
};

struct FIT_RUN {
  uint16_t row = 0;
  uint8_t left = 0, right = 0, part = 0;  // part 0 skin, 1 eyes
  uint32_t shade_offset = 0;              // first shade byte in FIT_FRAME::shades
};

struct FIT_FRAME {
  bool empty = false;
  uint8_t box[10] = {};  // body box, head box, head span as the file has them
  bool has_head_box = false, has_head_span = false;
  // Row r's spans are spans[span_rows[r] .. span_rows[r + 1]): one flat list
  // so a frame costs memory only as its bytes are read.
  std::vector<uint32_t> span_rows;
  std::vector<FIT_SPAN> spans;
  std::vector<FIT_RUN> runs;
  std::vector<uint8_t> shades;
};

struct FITTING {
  bool valid = false;
  bool waiting = false;  // its page was still being unpacked: read again when asked for
  int size = 0;  // every frame is size x size
  float skin_shade = 0, eye_shade = 0;
  std::vector<FIT_FRAME> frames;
};

struct FRAME_MEASURES {
  const FIT_FRAME* frame = nullptr;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0, width = 0, height = 0;
  bool has_head_box = false;
  float head_bottom = 0, head_width = 0, head_centre = 0;
  bool has_head_span = false;
  float head_span_width = 0;
};

// Frames every composed look needs.
constexpr int FIT_LOOK_FRAMES = 96;

// Reads a fitting from its file bytes; an unreadable one stays invalid and
// keeps no frames.
FITTING parse_fitting(const uint8_t* data, size_t size);

// The fitting of a body, read from the picture pack on first request and
// cached (valid or not) until clear_fittings; one whose page was still
// being unpacked is read again at the next request.
const FITTING& load_fitting(const std::string& body);
void clear_fittings();

bool frame_measures(const FITTING& fitting, int index, FRAME_MEASURES& out);

// Row r's spans of a frame, [first, end).
inline const FIT_SPAN* row_spans(const FIT_FRAME& f, int row, int& count) {
  if (row < 0 || (size_t)row + 1 >= f.span_rows.size()) {
    count = 0;
    return nullptr;
  }
  count = (int)(f.span_rows[row + 1] - f.span_rows[row]);
  return f.spans.data() + f.span_rows[row];
}

}  // namespace y3d
