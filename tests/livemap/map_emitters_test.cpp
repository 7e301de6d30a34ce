// The canvas's two emitters and its projection, read back from the draw list.
#include <gtest/gtest.h>

#include <cmath>

#include "canvas.h"
#include "livemap/map_view.h"

using namespace y3d;
using canvas::triangles;

namespace {

using Emitters = canvas::Canvas;

const COLOUR RED = {1, 0, 0, 1}, BLUE = {0, 0, 1, 0.5f};

TEST_F(Emitters, TooFewPointsAndShortLinesAddNothing) {
  const MAP_VERTEX two[2] = {{10, 10, 0, 0, RED}, {50, 50, 0, 0, RED}};
  add_polygon(-1, two, 2);
  add_line(10, 10, 10.009f, 10, 4, RED, RED);
  add_line(10, 10, 10, 10, 4, RED, RED);
  EXPECT_TRUE(draw_vertices().empty());
  add_line(10, 10, 10.02f, 10, 4, RED, RED);
  EXPECT_EQ(draw_vertices().size(), 6u);
}

// The cull keeps polygons whose box only touches the canvas rectangle.
TEST_F(Emitters, CullsOnlyWhatLiesWhollyOutside) {
  canvas::set_canvas(100, 50, 200, 100, 1);
  struct CASE {
    float x0, y0, x1, y1;  // the box of a triangle, canvas units
    bool drawn;
  } cases[] = {
      {-20, 10, 0, 30, true},       {-20, 10, -0.01f, 30, false},  // left edge at canvas x
      {200, 10, 220, 30, true},     {200.01f, 10, 220, 30, false}, // right
      {10, -20, 30, 0, true},       {10, -20, 30, -0.01f, false},  // top
      {10, 100, 30, 120, true},     {10, 100.01f, 30, 120, false}, // bottom
      {-500, -500, 900, 900, true},                                // around it
  };
  for (const CASE& c : cases) {
    draw_begin(canvas::TARGET_W, canvas::TARGET_H);
    const MAP_VERTEX v[3] = {{c.x0, c.y0, 0, 0, RED}, {c.x1, c.y0, 0, 0, RED}, {c.x0, c.y1, 0, 0, RED}};
    add_polygon(-1, v, 3);
    EXPECT_EQ(!draw_vertices().empty(), c.drawn) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

TEST_F(Emitters, CanvasUnitsBecomePixelsWithTheScale) {
  canvas::set_canvas(100, 50, 400, 300, 1, 0, 0, -1.5707964f, 2);
  const MAP_VERTEX v[3] = {{10, 10, 0.25f, 0.5f, RED}, {30, 10, 1, 0.5f, BLUE}, {10, 40, 0, 1, RED}};
  add_polygon(7, v, 3);
  std::vector<canvas::TRIANGLE> t = triangles();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NEAR(t[0].x[0], 120, 1e-3);
  EXPECT_NEAR(t[0].y[0], 70, 1e-3);
  EXPECT_NEAR(t[0].x[1], 160, 1e-3);
  EXPECT_NEAR(t[0].y[2], 130, 1e-3);
  EXPECT_TRUE(canvas::same_colour(t[0].c[1], BLUE));
  // A picture's coordinates pass unchanged, in its own batch.
  EXPECT_EQ(draw_vertices()[0].texture[0], 0.25f);
  EXPECT_EQ(draw_vertices()[2].texture[1], 1.0f);
  ASSERT_FALSE(draw_batches().empty());
  EXPECT_EQ(draw_batches().back().picture, 7);
}

TEST_F(Emitters, LineIsABandWithSquareEndsAndItsGradient) {
  canvas::set_canvas(100, 100, 400, 300, 1);
  add_line(0, 0, 10, 0, 4, RED, BLUE);
  std::vector<canvas::TRIANGLE> t = triangles();
  ASSERT_EQ(t.size(), 2u);
  // The fan of (0, 2), (10, 2), (10, -2), (0, -2) from the first corner.
  const float want[2][3][2] = {{{0, 2}, {10, 2}, {10, -2}}, {{0, 2}, {10, -2}, {0, -2}}};
  const COLOUR colours[2][3] = {{RED, BLUE, BLUE}, {RED, BLUE, RED}};
  for (int i = 0; i < 2; i++)
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(t[(size_t)i].x[k] - 100, want[i][k][0], 1e-4) << i << " " << k;
      EXPECT_NEAR(t[(size_t)i].y[k] - 100, want[i][k][1], 1e-4) << i << " " << k;
      EXPECT_TRUE(canvas::same_colour(t[(size_t)i].c[k], colours[i][k])) << i << " " << k;
    }
}

TEST_F(Emitters, UnprojectUndoesProjectAtAnyAngleAndLevel) {
  for (float angle : {-1.5707964f, 0.0f, 0.7f, 2.5f, -3.1f, 10.0f})
    for (float z : {0.0f, 1.0f, -0.25f}) {
      canvas::set_canvas(0, 0, 640, 480, 0.05f, 3000, -1200, angle);
      for (MAP_POINT w : {MAP_POINT{0, 0}, MAP_POINT{3000, -1200}, MAP_POINT{-4500, 8000}, MAP_POINT{123.5f, 77}}) {
        MAP_POINT p = project(w.x, w.y, z);
        MAP_POINT back = unproject(p.x, p.y, z);
        EXPECT_NEAR(back.x, w.x, 0.02) << angle << " " << z;
        EXPECT_NEAR(back.y, w.y, 0.02) << angle << " " << z;
      }
    }
  // The default angle puts +x to the upper right and +y to the upper left.
  canvas::set_canvas(0, 0, 640, 480, 1);
  MAP_POINT o = project(0, 0, 0), x = project(10, 0, 0), y = project(0, 10, 0);
  EXPECT_GT(x.x, o.x);
  EXPECT_LT(x.y, o.y);
  EXPECT_LT(y.x, o.x);
  EXPECT_LT(y.y, o.y);
  // One level up lifts a point by 6750 zoom.
  EXPECT_NEAR(project(0, 0, 1).y, o.y - 6750, 1e-2);
}

}  // namespace
