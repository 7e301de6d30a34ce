// Prop box shapes: rebuilt only when boxes or instances change, every face
// wound counter-clockwise from outside with an outward normal, degenerate
// faces dropped, and boxes turned with their instance.
#include "world/prop_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace y3d {
namespace {

// Widths and depths come first for the bottom, then for the top, so unequal pairs make a tapered
// box. The 3 is the layer that the winding test reads back from each vertex.
SHAPE_BOX box(float bw, float bd, float tw, float td, float h) { return {0, 0, 0, bw, bd, tw, td, h, 3, 0, 0}; }

// Boxes and instances live outside the fixture, so they are emptied before and after each test to
// keep one test's shapes out of the next.
struct PropShapes : ::testing::Test {
  void SetUp() override { clear_shapes(); }
  void TearDown() override { clear_shapes(); }
};

TEST_F(PropShapes, AnUnchangedSceneIsNotRebuiltAndAMovedOrTurnedOneIs) {
  add_shape_box(1, box(1, 1, 1, 1, 1));
  EXPECT_TRUE(shapes_changed());
  add_shape_instance(1, 2, 0, 3, 0);
  build_shape_triangles();
  // Refilling the list with equal values asks for no build: what counts is how it compares with
  // the list last built, not that it was touched.
  clear_shape_instances();
  add_shape_instance(1, 2, 0, 3, 0);
  EXPECT_FALSE(shapes_changed());
  clear_shape_instances();
  add_shape_instance(1, 2.01f, 0, 3, 0);
  EXPECT_TRUE(shapes_changed());
  build_shape_triangles();
  clear_shape_instances();
  add_shape_instance(1, 2.01f, 0, 3, 0.1f);
  EXPECT_TRUE(shapes_changed());
  build_shape_triangles();
  clear_shape_instances();
  add_shape_instance(1, 2.01f, 0, 3, NAN);
  build_shape_triangles();
  EXPECT_TRUE(shapes_changed()) << "a float that is not a number never compares equal";
  // Changing a kind's boxes wants a build even with the same instances.
  clear_shape_instances();
  add_shape_instance(1, 2, 0, 3, 0);
  build_shape_triangles();
  clear_shape_kind(1);
  EXPECT_TRUE(shapes_changed());
  clear_shape_instances();
  build_shape_triangles();
  EXPECT_FALSE(shapes_changed()) << "both lists empty";
}

TEST_F(PropShapes, EveryFaceWindsOutwardWithItsNormal) {
  SHAPE_BOX b = box(1, 2, 0.5f, 1, 3);
  b.offset_x = 0.5f, b.bottom = 1, b.glow = 2;
  add_shape_box(7, b);
  add_shape_instance(7, 10, 5, -4, 0.7f);
  const std::vector<WORLD_VERTEX>& v = build_shape_triangles();
  ASSERT_EQ(v.size(), 36u);  // four sides, top and bottom, two triangles each
  float s = std::sin(0.7f), c = std::cos(0.7f);
  // The middle of the box worked out by hand. Its offset of 0.5 along x turns into 0.5 * c on x
  // and -0.5 * s on z; its height is 5 for the instance, 1 for the bottom and half of the box's 3.
  float centre[3] = {10 + 0.5f * c, 5 + 1 + 1.5f, -4 - 0.5f * s};
  int down = 0;
  for (size_t t = 0; t < v.size(); t += 3) {
    const float* a = v[t].place;
    const float* b1 = v[t + 1].place;
    const float* c1 = v[t + 2].place;
    float e1[3] = {b1[0] - a[0], b1[1] - a[1], b1[2] - a[2]}, e2[3] = {c1[0] - a[0], c1[1] - a[1], c1[2] - a[2]};
    // The cross product of two edges points to the side from which the corners run
    // counter-clockwise, so a positive dot product with the stored normal proves the winding.
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float* f = v[t].facing;
    EXPECT_GT(n[0] * f[0] + n[1] * f[1] + n[2] * f[2], 0) << "triangle " << t / 3 << " winds against its normal";
    // Direction from the middle of the box to the middle of the triangle. As the box is convex, an
    // outward normal must lean the same way.
    float mid[3] = {(a[0] + b1[0] + c1[0]) / 3 - centre[0], (a[1] + b1[1] + c1[1]) / 3 - centre[1],
                    (a[2] + b1[2] + c1[2]) / 3 - centre[2]};
    EXPECT_GT(mid[0] * f[0] + mid[1] * f[1] + mid[2] * f[2], 0) << "normal " << t / 3 << " points inward";
    EXPECT_NEAR(std::hypot(f[0], f[1], f[2]), 1, 1e-5);
    EXPECT_EQ(v[t].layer, 3);
    EXPECT_EQ(v[t].flags, 2);
    // Only the bottom faces this steeply down; the sides tilt slightly upward because the top is
    // narrower.
    if (f[1] < -0.5f) {
      down++;
      EXPECT_FLOAT_EQ(v[t].openness, 0.6f);
    } else {
      EXPECT_FLOAT_EQ(v[t].openness, 1);
    }
  }
  EXPECT_EQ(down, 2);
}

TEST_F(PropShapes, DegenerateBoxesDropFacesAndTurnedBoxesLieAlongZ) {
  struct CASE {
    SHAPE_BOX b;
    float angle;
    size_t vertices;
  } cases[] = {
      {box(1, 1, 0, 0, 1), 0, 30},   // a pyramid: four sides and a bottom, no top
      {box(0, 0, 0, 0, 0), 0, 0},    // nothing at all
      {box(2, 0.2f, 2, 0.2f, 1), (float)M_PI / 2, 36},
  };
  for (const CASE& k : cases) {
    clear_shapes();
    add_shape_box(1, k.b);
    add_shape_instance(1, 0, 0, 0, k.angle);
    add_shape_instance(9, 0, 0, 0, 0);  // a kind without boxes
    const std::vector<WORLD_VERTEX>& v = build_shape_triangles();
    EXPECT_EQ(v.size(), k.vertices);
    if (k.angle != 0) {
      float x_extent = 0, z_extent = 0;
      for (const WORLD_VERTEX& w : v) x_extent = std::fmax(x_extent, std::fabs(w.place[0])),
                                      z_extent = std::fmax(z_extent, std::fabs(w.place[2]));
      // The 2 by 0.2 box has half extents of 1 and 0.1, and the quarter turn swaps them between x
      // and z.
      EXPECT_NEAR(z_extent, 1, 1e-5);
      EXPECT_NEAR(x_extent, 0.1f, 1e-5);
    }
  }
  // A glass box stretches its texture once over each face.
  clear_shapes();
  SHAPE_BOX glass = box(3, 3, 3, 3, 2);
  glass.glass = 1;
  add_shape_box(1, glass);
  add_shape_instance(1, 0, 0, 0, 0);
  for (const WORLD_VERTEX& w : build_shape_triangles()) {
    EXPECT_LE(w.texture[0], 1);
    EXPECT_LE(w.texture[1], 1);
  }
}

}  // namespace
}  // namespace y3d
