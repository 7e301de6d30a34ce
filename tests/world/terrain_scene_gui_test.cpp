// The sample scene's terrain, meshed and lit, drawn by the OpenGL ES 3 world
// pass under Xvfb and read back: grass and water where the area has them,
// ground below the horizon, and a sky that darkens toward night.
#include <vector>

#include "../render/gl_fixture.h"
#include "frame/sample_scene.h"
#include "world/chunk_lighting.h"
#include "world/mesher.h"
#include "world/terrain_grid.h"

namespace y3d::test {
namespace {

using SampleTerrain = GlWindow;

struct MESHES {
  std::vector<MESH_ID> solid, clear;
};

MESHES mesh_all_chunks() {
  MESHES out;
  MESH_SLOT slot;
  for (auto& [key, c] : terrain_grid().chunks) {
    mesh_chunk(terrain_grid(), *c, slot);
    light_chunk(terrain_grid(), c->cx, c->cy, slot);
    if (!slot.solid.empty()) out.solid.push_back(create_mesh(slot.solid.data(), (int)slot.solid.size()));
    if (!slot.clear.empty()) out.clear.push_back(create_mesh(slot.clear.data(), (int)slot.clear.size()));
  }
  return out;
}

void draw(const FRAME_SCENE& s, const MESHES& m) {
  begin_frame(s);
  for (MESH_ID id : m.solid) draw_mesh(id);
  begin_clear_pass();
  for (MESH_ID id : m.clear) draw_clear_mesh(id);
}

// Pixel of a world point, from the bottom left; false when off screen.
bool project(const FRAME_SCENE& s, V3 p, int w, int h, int& x, int& y) {
  double c[4] = {0, 0, 0, 0};
  double in[4] = {p[0], p[1], p[2], 1};
  for (int r = 0; r < 4; r++)
    for (int k = 0; k < 4; k++) c[r] += s.view_and_lens[k * 4 + r] * in[k];
  if (c[3] <= 0) return false;
  x = (int)((c[0] / c[3] * 0.5 + 0.5) * w);
  y = (int)((c[1] / c[3] * 0.5 + 0.5) * h);
  return x >= 0 && x < w && y >= 0 && y < h;
}

FRAME_SCENE scene_at_time(float t) {
  float day = 0.5f + 0.5f * std::cos(6.2831853f * t / 60);
  set_sky_and_fog(0.52f * day + 0.08f, 0.65f * day + 0.1f, 0.7f * day + 0.2f, day, 10, 22);
  FRAME_SCENE s = frame_scene();
  s.lantern_strength = 0;
  s.shadow_count = 0;
  s.mark_count = 0;
  s.board_area[0] = 1, s.board_area[2] = 0;
  return s;
}

TEST_F(SampleTerrain, GrassAndThePondShowWhereTheAreaHasThem) {
  terrain_grid().chunks.clear();
  build_sample_scene();
  MESHES m = mesh_all_chunks();
  ASSERT_FALSE(m.solid.empty());
  ASSERT_FALSE(m.clear.empty());
  for (MESH_ID id : m.solid) ASSERT_GE(id, 0);

  FRAME_SCENE s = scene_at_time(0);
  // From the road north of the pond, looking down between the pond's
  // centre (cell 9, -8) and the grass west of it (cell 3, -8).
  V3 pond{9.5, -1.12, 7.5};
  aim(s, {6.5, 7, 1}, {6.5, -0.5, 7.5}, pw, ph);
  draw(s, m);

  int x, y;
  ASSERT_TRUE(project(s, pond, pw, ph, x, y));
  RGB water = pixel(x, y);
  EXPECT_GT(water.b, water.r + 20) << "water at " << x << "," << y;
  EXPECT_GT(water.b, water.g);
  // Grass west of the pond: green over blue and red.
  V3 grass{3.5, surface_height(3.5f, 7.5f), 7.5};
  ASSERT_EQ(cell_kind(3, -8), 'g');
  ASSERT_TRUE(project(s, grass, pw, ph, x, y));
  RGB g = pixel(x, y);
  EXPECT_GT(g.g, g.b + 10) << "grass at " << x << "," << y;
  EXPECT_GT(g.g, g.r);
  // The lower half is ground everywhere, never the sky's colour.
  LOOK look;
  look.sky = {s.sky[0], s.sky[1], s.sky[2]};
  look.daylight = s.daylight;
  for (int py : {2, ph / 4, ph / 2 - 2})
    for (int px : {2, pw / 3, pw / 2, pw - 3}) {
      V3 sky = sky_colour(look, way_through(s, px, py, pw, ph));
      RGB got = pixel(px, py);
      double d = std::fabs(got.r - sky[0] * 255) + std::fabs(got.g - sky[1] * 255) + std::fabs(got.b - sky[2] * 255);
      EXPECT_GT(d, 40) << "sky colour in the lower half at " << px << "," << py;
    }
  end_frame();
}

TEST_F(SampleTerrain, SkyDarkensTowardHalfAMinute) {
  terrain_grid().chunks.clear();
  build_sample_scene();
  MESHES m = mesh_all_chunks();
  int brightness[3];
  const float times[3] = {0, 15, 30};
  for (int i = 0; i < 3; i++) {
    FRAME_SCENE s = scene_at_time(times[i]);
    aim(s, {0.5, 3, 10}, {0.5, 3.5, 0}, pw, ph);
    draw(s, m);
    RGB top = pixel(pw / 2, ph - 3);
    brightness[i] = top.r + top.g + top.b;
    end_frame();
  }
  EXPECT_GT(brightness[0], brightness[1] + 30);
  EXPECT_GT(brightness[1], brightness[2] + 30);
}

}  // namespace
}  // namespace y3d::test
