// A small RGBA canvas in straight alpha for drawing the demo pack's art in
// plain shapes; named() premultiplies it into a pack picture.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "picture_pack_maker.h"

namespace y3d {

// Holds a picture as rows of four-byte pixels, all transparent at first. The shapes draw through
// put, which clips at the edges and overwrites colour and alpha without blending, so a later shape
// replaces what lies under it. Call named last and once, since it premultiplies rgba in place.
struct CANVAS {
  uint32_t width, height;
  std::vector<uint8_t> rgba;
  CANVAS(uint32_t w, uint32_t h) : width(w), height(h), rgba((size_t)w * h * 4, 0) {}
  void put(int x, int y, uint32_t rgb, uint8_t a = 255) {
    if (x < 0 || y < 0 || x >= (int)width || y >= (int)height) return;
    uint8_t* p = rgba.data() + ((size_t)y * width + x) * 4;
    p[0] = (uint8_t)(rgb >> 16), p[1] = (uint8_t)(rgb >> 8), p[2] = (uint8_t)rgb, p[3] = a;
  }
  const uint8_t* at(int x, int y) const { return rgba.data() + ((size_t)y * width + x) * 4; }
  void box(int x, int y, int w, int h, uint32_t rgb, uint8_t a = 255) {
    for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++) put(i, j, rgb, a);
  }
  void ellipse(float cx, float cy, float rx, float ry, uint32_t rgb, uint8_t a = 255) {
    for (int j = (int)(cy - ry); j <= (int)(cy + ry); j++)
      for (int i = (int)(cx - rx); i <= (int)(cx + rx); i++) {
        // Tested at the pixel's centre: with cx 8 and rx 7, column 1 gives -6.5 / 7, just inside.
        float dx = (i + 0.5f - cx) / rx, dy = (j + 0.5f - cy) / ry;
        if (dx * dx + dy * dy <= 1) put(i, j, rgb, a);
      }
  }
  NAMED_PICTURE named(const std::string& name) {
    premultiply(rgba);
    return {name, width, height, rgba};
  }
};

inline uint32_t shade(uint32_t rgb, float f) {
  // Without the clamp, 255 * 1.2 = 306 would spill into the next channel.
  auto c = [&](int s) { return (uint32_t)std::clamp((int)((rgb >> s & 255) * f), 0, 255) << s; };
  return c(16) | c(8) | c(0);
}

}  // namespace y3d
