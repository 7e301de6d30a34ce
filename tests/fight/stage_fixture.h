// The fight stage's tests: a view area sent as the world sends it, and the
// quads of the draw list read back in pixels.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "fight/fight_stage.h"
#include "session/world_store.h"

namespace y3d::test {

// A cell whose letter or height character differs from the rest ('h' is
// height 0, 'j' height 2), at column dx and row v.
struct STAGE_CELL {
  int dx, v;
  char letter, height;
};

// A full view of radius r centred on (cx, cy, cz); `more` adds members.
inline void send_stage_view(int r, int cx, int cy, char letter = 'm', char height = 'h',
                            const std::vector<STAGE_CELL>& cells = {}, const std::string& more = "", int cz = 0) {
  const int s = 2 * r + 1;
  std::vector<std::string> ls((size_t)s, std::string((size_t)s, letter)), hs((size_t)s, std::string((size_t)s, height));
  for (const STAGE_CELL& c : cells) {
    if (c.letter) ls[(size_t)(r + c.v)][(size_t)(r + c.dx)] = c.letter;
    if (c.height) hs[(size_t)(r + c.v)][(size_t)(r + c.dx)] = c.height;
  }
  std::string rows, heights;
  for (int i = 0; i < s; i++) {
    rows += std::string(i ? "," : "") + "\"" + ls[(size_t)i] + "\"";
    heights += std::string(i ? "," : "") + "\"" + hs[(size_t)i] + "\"";
  }
  const std::string text = R"({"t":"mini","vseq":1,"blockview":true,"at":[)" + std::to_string(cx) + "," +
                           std::to_string(cy) + "," + std::to_string(cz) + R"(],"radius":)" + std::to_string(r) +
                           R"(,"rows":[)" + rows + "],\"heights\":[" + heights + "]" + more + "}";
  ASSERT_EQ(on_view_message(text.data(), text.size()), 1) << text;
}

// One quad of the draw list: corners in pixels, colour, alpha, picture.
struct QUAD {
  float x[4], y[4], u[4], v[4];
  uint32_t rgb;
  float alpha;
  int32_t picture;
  float kind;  // the vertex kind: FLAT_PICTURE, FLAT_PLAIN, ...
  float cx() const { return (x[0] + x[1] + x[2] + x[3]) / 4; }
  float cy() const { return (y[0] + y[1] + y[2] + y[3]) / 4; }
  // Whether (px, py) lies inside the convex quad (either winding).
  bool holds(float px, float py) const {
    int sign = 0;
    for (int i = 0; i < 4; i++) {
      const int j = (i + 1) & 3;
      const float c = (x[j] - x[i]) * (py - y[i]) - (y[j] - y[i]) * (px - x[i]);
      if (std::fabs(c) < 1e-6f) continue;
      const int s = c > 0 ? 1 : -1;
      if (sign && s != sign) return false;
      sign = s;
    }
    return true;
  }
};

inline std::vector<QUAD> drawn_quads(const harness::UI_HARNESS& ui) {
  std::vector<QUAD> out;
  for (const DRAW_BATCH& b : ui.batches)
    for (int i = b.first; i + 6 <= b.first + b.count; i += 6) {
      QUAD q;
      const int corner[4] = {0, 1, 2, 5};
      for (int c = 0; c < 4; c++) {
        const FLAT_VERTEX& v = ui.vertices[(size_t)(i + corner[c])];
        q.x[c] = (v.place[0] + 1) / 2 * (float)ui.width;
        q.y[c] = (1 - v.place[1]) / 2 * (float)ui.height;
        q.u[c] = v.texture[0];
        q.v[c] = v.texture[1];
      }
      const FLAT_VERTEX& v = ui.vertices[(size_t)i];
      q.rgb = (uint32_t)std::lround(v.tint[0] * 255) << 16 | (uint32_t)std::lround(v.tint[1] * 255) << 8 |
              (uint32_t)std::lround(v.tint[2] * 255);
      q.alpha = v.see_through;
      q.picture = b.picture;
      q.kind = v.place[2];
      out.push_back(q);
    }
  return out;
}

// A stage point (a, b) in column and row units at height h, in pixels.
inline void device_point(float a, float b, float h, float out[2]) {
  float p[2];
  stage_point(a, b, h, p);
  stage_to_device(p[0], p[1], out);
}

// The quads centred on the cell (dx, v)'s top at height h.
inline std::vector<QUAD> quads_on(const std::vector<QUAD>& quads, float dx, float v, float h) {
  float p[2];
  device_point(dx, v, h, p);
  std::vector<QUAD> out;
  for (const QUAD& q : quads)
    if (std::fabs(q.cx() - p[0]) < 0.01f && std::fabs(q.cy() - p[1]) < 0.01f) out.push_back(q);
  return out;
}

// The quads drawn from within a picture's rectangle (pictures share pages).
inline std::vector<QUAD> quads_from_picture(const std::vector<QUAD>& quads, int32_t picture, const float rect[4]) {
  std::vector<QUAD> out;
  const float u0 = std::fmin(rect[0], rect[2]), u1 = std::fmax(rect[0], rect[2]);
  const float v0 = std::fmin(rect[1], rect[3]), v1 = std::fmax(rect[1], rect[3]);
  for (const QUAD& q : quads) {
    if (q.picture != picture || q.kind != FLAT_PICTURE) continue;
    bool inside = true;
    for (int c = 0; c < 4; c++)
      inside = inside && q.u[c] >= u0 - 1e-5f && q.u[c] <= u1 + 1e-5f && q.v[c] >= v0 - 1e-5f && q.v[c] <= v1 + 1e-5f;
    if (inside) out.push_back(q);
  }
  return out;
}

}  // namespace y3d::test
