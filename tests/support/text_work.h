// What a frame of the interface cost in text, read from the tree and the
// draw list of the last frame: its letters' vertices, all its vertices,
// and the bytes of text its lines laid out.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/draw_list.h"
#include "ui/ui_frame.h"

namespace y3d::test {

struct TEXT_WORK {
  size_t letters = 0, vertices = 0;
  uint64_t laid_out = 0;
};

inline TEXT_WORK text_work(const std::vector<FLAT_VERTEX>& vertices) {
  TEXT_WORK w;
  w.vertices = vertices.size();
  for (const FLAT_VERTEX& v : vertices)
    if (v.place[2] == FLAT_LETTER) w.letters++;
  for (int i = 0; i < ui_element_count(); i++)
    for (const TEXT_LINE& line : ui_element_at(i)->lines) w.laid_out += line.length;
  return w;
}

}  // namespace y3d::test
