// Pictures of the picture pack, looked up by name.
#pragma once
#include "render/render_records.h"

namespace y3d {

// What a look-up gives: the page's picture, the texture rectangle on it
// (left u, top v, right u, bottom v) and the picture's size in pixels.
struct PICTURE_REF {
  PICTURE_ID picture;
  float rect[4];
  float size[2];
};

// 0 unknown, 1 found, 2 tiled (size only, picture -1).
int picture_by_name(const char* name, PICTURE_REF* out);
// A sub-rectangle of a named picture, in its pixels; true when found.
bool picture_part(const char* name, int x, int y, int w, int h, PICTURE_REF* out);

}  // namespace y3d
