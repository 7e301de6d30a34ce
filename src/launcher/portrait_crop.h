// Where a figure's head lies in one frame of its sheet, read once per
// figure from its fitting picture: the square its portraits are cut from.
#pragma once
#include <string>

namespace y3d::launcher {

// x0, y0, x1, y1 as fractions of one frame; not clamped to it.
struct PORTRAIT_RECT {
  float x0, y0, x1, y1;
};

// name: the figure's key, the fitting picture being "data/fits/" + name.
PORTRAIT_RECT portrait_crop(const std::string& name);

}  // namespace y3d::launcher
