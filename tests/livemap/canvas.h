// A canvas as the live map's window sets it before drawing, over the real
// draw list of the recording renderer, and the triangles read back in pixels.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "livemap/live_data.h"
#include "livemap/map_view.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"

namespace canvas {

constexpr int TARGET_W = 800, TARGET_H = 600;

struct TRIANGLE {
  float x[3], y[3];
  y3d::COLOUR c[3];
  float area() const { return std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) / 2; }
};

// The draw list's triangles from the first vertex on, in pixels.
inline std::vector<TRIANGLE> triangles(size_t first = 0) {
  const std::vector<y3d::FLAT_VERTEX>& v = y3d::draw_vertices();
  std::vector<TRIANGLE> out;
  for (size_t i = first; i + 2 < v.size(); i += 3) {
    TRIANGLE t;
    for (int k = 0; k < 3; k++) {
      const y3d::FLAT_VERTEX& f = v[i + (size_t)k];
      t.x[k] = (f.place[0] + 1) / 2 * TARGET_W;
      t.y[k] = (1 - f.place[1]) / 2 * TARGET_H;
      t.c[k] = {f.tint[0], f.tint[1], f.tint[2], f.see_through};
    }
    out.push_back(t);
  }
  return out;
}

inline bool same_colour(const y3d::COLOUR& a, const y3d::COLOUR& b, float eps = 0.002f) {
  return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps &&
         std::fabs(a.a - b.a) < eps;
}

// The triangles whose first corner has the colour's red, green and blue.
inline std::vector<TRIANGLE> of_rgb(const y3d::COLOUR& c, float eps = 0.002f) {
  std::vector<TRIANGLE> out;
  for (const TRIANGLE& t : triangles())
    if (same_colour({t.c[0].r, t.c[0].g, t.c[0].b, 0}, {c.r, c.g, c.b, 0}, eps)) out.push_back(t);
  return out;
}

// The canvas at (x, y) of w × h pixels, scale 1, its view in UI units the
// same size, turned by angle and zoomed about the world point (cx, cy).
inline void set_canvas(float x, float y, float w, float h, float zoom, float cx = 0, float cy = 0,
                       float angle = -1.5707964f, float scale = 1) {
  y3d::MAP_VIEW& v = y3d::map_view();
  v = y3d::MAP_VIEW{};
  v.canvas[0] = x, v.canvas[1] = y, v.canvas[2] = w, v.canvas[3] = h;
  v.ui_scale = scale;
  v.width = w / scale, v.height = h / scale;
  v.zoom = zoom;
  v.centre_x = cx, v.centre_y = cy;
  v.angle = angle;
}

struct Canvas : ::testing::Test {
  void SetUp() override {
    y3d::reset_live_map();
    y3d::use_renderer_tables(&y3d::recording_renderer_ops, nullptr);
    ASSERT_TRUE(y3d::start_renderer());
    y3d::draw_reset_textures();
    y3d::draw_begin(TARGET_W, TARGET_H);
    set_canvas(0, 0, TARGET_W, TARGET_H, 1);
  }
  void TearDown() override {
    y3d::draw_begin(1, 1);
    y3d::drop_live_map_data();
    y3d::map_view() = y3d::MAP_VIEW{};
    y3d::stop_renderer();
    y3d::use_renderer_tables(nullptr, nullptr);
    y3d::draw_reset_textures();
  }
};

}  // namespace canvas
