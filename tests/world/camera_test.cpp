#include "world/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "../support/counting_ground.h"
#include "world/scene_state.h"
#include "world/terrain_grid.h"

namespace y3d {
namespace {

// A hand-made ground: known columns with flat tops and a few blocks.
std::map<std::pair<int, int>, int> heights;
std::map<std::tuple<int, int, int>, int> blocks;
TERRAIN_BLOCK_KIND kinds[8];

int16_t fake_height(int32_t x, int32_t y) {
  auto it = heights.find({x, y});
  return it == heights.end() ? HEIGHT_UNKNOWN : (int16_t)it->second;
}
float fake_surface(float px, float pz) {
  if (!(std::fabs(px) < 2e9f && std::fabs(pz) < 2e9f)) return 0.0f;
  int16_t h = fake_height((int32_t)std::floor(px), (int32_t)std::floor(-pz));
  return h == HEIGHT_UNKNOWN ? 0.0f : (float)h;
}
int fake_kind_at(int32_t x, int32_t y, int32_t z) {
  auto it = blocks.find({x, y, z});
  return it == blocks.end() ? -1 : it->second;
}
const TERRAIN_BLOCK_KIND* fake_row(int index) { return index >= 0 && index < 8 ? &kinds[index] : nullptr; }
bool fake_solid(int32_t x, int32_t y, int32_t z) {
  const TERRAIN_BLOCK_KIND* row = fake_row(fake_kind_at(x, y, z));
  return row && (row->flags & 1) && !(row->flags & 8);
}
const GROUND_READER fake_ground = {fake_height, fake_surface, fake_kind_at, fake_row, fake_solid, nullptr};

enum { FULL = 0, HALF = 1, STAIRS = 2, WATER = 3, LADDER = 4, GLASS = 5, UPPER = 6 };

class Camera : public testing::Test {
 protected:
  void SetUp() override {
    heights.clear();
    blocks.clear();
    kinds[FULL] = {1, 0, 1, 1};
    kinds[HALF] = {1, 1, 1, 1};
    kinds[STAIRS] = {1, 26, 1, 1};
    kinds[WATER] = {1, 0, 2, 1};
    kinds[LADDER] = {1, 0, 8, 1};
    kinds[GLASS] = {1, 0, 5, 1};
    kinds[UPPER] = {1, 2, 1, 1};
    use_ground_reader(&fake_ground);
    set_view_size(1600, 900);
    set_sky_and_fog(0.6f, 0.75f, 0.9f, 1.0f, 30.0f, 60.0f);
    set_camera_ortho(0);
    set_view_offset(0);
  }
  void TearDown() override { use_ground_reader(nullptr); }

  // Long enough steps of time that any easing has finished.
  static void settle() {
    for (int i = 0; i < 60; i++) update_camera_at(camera().last_update + 250.0);
  }
  static float eye_distance() {
    const CAMERA& c = camera();
    float x = c.eye[0] - c.target[0], y = c.eye[1] - c.target[1], z = c.eye[2] - c.target[2];
    return std::sqrt(x * x + y * y + z * z);
  }
};

TEST_F(Camera, OrbitPlacesTheEye) {
  struct CASE {
    float yaw, pitch, distance;
    float eye[3];
  };
  const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2;
  const CASE cases[] = {
      {0, 0, 6, {10, 2, 1}},                                  // behind the target, at its height
      {(float)M_PI / 2, 0, 6, {4, 2, -5}},                    // looking east: the eye is west
      {(float)M_PI, 0, 3, {10, 2, -8}},                       // looking south
      {0, (float)M_PI / 6, 4, {10, 2 + 4 * s30, -5 + 4 * c30}},
      {0, 0, 0.1f, {10, 2, -4.6f}},                           // never closer than 0.4
  };
  for (const CASE& c : cases) {
    set_camera(10, 2, -5, c.yaw, c.pitch, c.distance, 55);
    settle();
    float x, y, z;
    camera_eye(&x, &y, &z);
    EXPECT_NEAR(x, c.eye[0], 1e-4) << c.yaw << " " << c.pitch << " " << c.distance;
    EXPECT_NEAR(y, c.eye[1], 1e-4) << c.yaw << " " << c.pitch << " " << c.distance;
    EXPECT_NEAR(z, c.eye[2], 1e-4) << c.yaw << " " << c.pitch << " " << c.distance;
  }
}

TEST_F(Camera, PullsInAtOnceAndEasesBackOverTime) {
  set_camera(0.5f, 10.5f, 0, 0, 0, 6, 55);
  settle();
  EXPECT_NEAR(eye_distance(), 6, 1e-4);

  // A wall three units behind the target, on the eye's side: half the way.
  blocks[{0, -4, 10}] = FULL;
  update_camera_at(camera().last_update + 16.0);
  EXPECT_NEAR(eye_distance(), 6 * 0.5f - 0.25f, 1e-4);

  // Gone again: each update closes 1 - e^(-4 dt) of the gap, dt at most 0.25 s.
  blocks.clear();
  struct STEP {
    double ms;
    double dt;
  };
  const STEP steps[] = {{1000.0 / 60, 1.0 / 60}, {100, 0.1}, {1000, 0.25}, {0, 0}};
  for (const STEP& s : steps) {
    double before = eye_distance();
    update_camera_at(camera().last_update + s.ms);
    double expected = before + (6 - before) * (1 - std::exp(-4 * s.dt));
    EXPECT_NEAR(eye_distance(), expected, 1e-4) << s.ms;
  }
  // About 6.5 % of the gap in one frame at 60 a second.
  EXPECT_NEAR(1 - std::exp(-4.0 / 60), 0.0645, 1e-3);
}

TEST_F(Camera, SeeThroughAndThinBlocksStillPullInOnlyWhenSolid) {
  set_camera(0.5f, 10.5f, 0, 0, 0, 6, 55);
  settle();
  blocks[{0, -4, 10}] = LADDER;
  update_camera_at(camera().last_update + 16.0);
  EXPECT_NEAR(eye_distance(), 6, 1e-4);
  blocks[{0, -4, 10}] = GLASS;
  update_camera_at(camera().last_update + 16.0);
  EXPECT_NEAR(eye_distance(), 2.75f, 1e-4);
}

TEST_F(Camera, OrthographicViewShowsItsSizeAndIgnoresWalls) {
  blocks[{0, -4, 10}] = FULL;
  set_camera(0.5f, 10.5f, 0, 0, 0, 6, 55);
  set_camera_ortho(10);
  settle();
  EXPECT_NEAR(eye_distance(), 6, 1e-4);  // no collision

  float out[3];
  struct CASE {
    float offset[3];
    float screen[2];
  };
  const float half_width = 10 * 1600.0f / 900.0f / 2;  // about 17.8 wide in all
  const CASE cases[] = {
      {{0, 0, 0}, {800, 450}},
      {{0, 5, 0}, {800, 0}},
      {{0, -5, 0}, {800, 900}},
      {{half_width, 0, 0}, {1600, 450}},
      {{-half_width, 2.5f, 0}, {0, 225}},
      {{0, 0, -20}, {800, 450}},  // depth does not shrink an orthographic view
  };
  for (const CASE& c : cases) {
    EXPECT_TRUE(project_to_screen(out, 0.5f + c.offset[0], 10.5f + c.offset[1], c.offset[2]));
    EXPECT_NEAR(out[0], c.screen[0], 0.05) << c.offset[0] << "," << c.offset[1];
    EXPECT_NEAR(out[1], c.screen[1], 0.05) << c.offset[0] << "," << c.offset[1];
  }
  set_camera_ortho(-3);
  EXPECT_EQ(camera().ortho_size, 0);
}

TEST_F(Camera, PerspectiveProjectionAndViewOffset) {
  set_camera(0, 0, 0, 0, 0, 6, 55);
  settle();
  float out[3];
  const float top = 6 * std::tan(27.5f * (float)M_PI / 180);  // the top edge at the target's depth
  const float side = top * 1600.0f / 900.0f;
  struct CASE {
    float offset;
    float point[3];
    float screen[2];
  };
  const CASE cases[] = {
      {0, {0, 0, 0}, {800, 450}},
      {0, {0, top, 0}, {800, 0}},
      {0, {side, -top, 0}, {1600, 900}},
      {0.25f, {0, 0, 0}, {1200, 450}},     // a quarter of the width to the right
      {0.25f, {0, top, -30}, {1200, 450 - 450 * 6 / 36.0f}},
      {-0.5f, {side, 0, 0}, {800, 450}},
  };
  for (const CASE& c : cases) {
    set_view_offset(c.offset);
    EXPECT_TRUE(project_to_screen(out, c.point[0], c.point[1], c.point[2]));
    EXPECT_NEAR(out[0], c.screen[0], 0.1) << c.offset << " " << c.point[1];
    EXPECT_NEAR(out[1], c.screen[1], 0.1) << c.offset << " " << c.point[1];
  }
}

TEST_F(Camera, PointsBehindTheEyeAreStillWritten) {
  set_camera(0, 0, 0, 0, 0, 6, 55);
  settle();
  float out[3] = {-1, -1, -1};
  EXPECT_FALSE(project_to_screen(out, 0, 0, 10));  // the eye is at z 6
  EXPECT_NE(out[0], -1);
  EXPECT_NE(out[1], -1);
  EXPECT_NE(out[2], -1);
  EXPECT_FALSE(project_to_screen(out, 0, 0, 6));  // in the eye itself
  EXPECT_TRUE(project_to_screen(out, 0, 0, 5.9f));
}

TEST_F(Camera, FarPlaneFollowsTheFog) {
  set_camera(0, 0, 0, 0, 0, 6, 55);
  settle();
  float out[3];
  // Depth runs from 0 at the near plane (0.08) to 1 at fog far + 30.
  ASSERT_TRUE(project_to_screen(out, 0, 0, 6 - 0.08f));
  EXPECT_NEAR(out[2], 0, 1e-3);
  ASSERT_TRUE(project_to_screen(out, 0, 0, 6 - 90.0f));
  EXPECT_NEAR(out[2], 1, 1e-4);
  set_sky_and_fog(0.6f, 0.75f, 0.9f, 1.0f, 10.0f, 20.0f);
  update_camera();
  ASSERT_TRUE(project_to_screen(out, 0, 0, 6 - 50.0f));
  EXPECT_NEAR(out[2], 1, 1e-4);
}

TEST_F(Camera, UndoInvertsTheMatrix) {
  set_camera(3, 4, -7, 0.7f, 0.4f, 8, 60);
  settle();
  const CAMERA& c = camera();
  for (int col = 0; col < 4; col++)
    for (int row = 0; row < 4; row++) {
      float s = 0;
      for (int k = 0; k < 4; k++) s += c.undo[k * 4 + row] * c.view_and_lens[col * 4 + k];
      EXPECT_NEAR(s, col == row ? 1 : 0, 1e-4) << col << "," << row;
    }

  const float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
  float out[16];
  for (float& f : out) f = 42;
  EXPECT_FALSE(invert_matrix(singular, out));
  for (float f : out) EXPECT_EQ(f, 42);
  const float scale[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 1, 2, 3, 1};
  ASSERT_TRUE(invert_matrix(scale, out));
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[5], 0.25f);
  EXPECT_FLOAT_EQ(out[10], 2);
  EXPECT_FLOAT_EQ(out[12], -0.5f);
  EXPECT_FLOAT_EQ(out[13], -0.5f);
  EXPECT_FLOAT_EQ(out[14], -6);
}

TEST_F(Camera, GroundHeightStandsOnBlocks) {
  struct CASE {
    const char* what;
    int ground;  // height of column (3, 4), or unknown
    std::map<int, int> levels;  // block kind per level
    float figure;
    float expected;
  };
  const int unknown = HEIGHT_UNKNOWN;
  const CASE cases[] = {
      {"half block at 3", 0, {{3, HALF}}, 3.2f, 3.5f},
      {"stairs at 3", 0, {{3, STAIRS}}, 3.2f, 3.5f},
      {"full block at 3", 0, {{3, FULL}}, 3.2f, 4.0f},
      {"upper half counts whole", 0, {{3, UPPER}}, 3.2f, 4.0f},
      {"liquid is ignored", 0, {{3, WATER}}, 3.2f, 0.0f},
      {"thin is ignored", 0, {{3, LADDER}}, 3.2f, 0.0f},
      {"first below the liquid", 0, {{3, WATER}, {2, FULL}}, 3.2f, 3.0f},
      {"the highest within reach wins", 0, {{1, FULL}, {3, HALF}}, 3.2f, 3.5f},
      {"a step up within 0.6", 0, {{3, HALF}}, 2.5f, 3.5f},
      {"too far above", 0, {{3, HALF}}, 2.3f, 0.0f},
      {"four levels down at most", 0, {{1, FULL}}, 5.2f, 0.0f},
      {"lowest level reached", 0, {{0, FULL}}, 3.2f, 1.0f},
      {"ground above the block", 6, {{3, FULL}}, 3.2f, 6.0f},
      {"ground below the block", 2, {{3, HALF}}, 3.2f, 3.5f},
      {"no row for the kind", 0, {{3, 99}}, 3.2f, 0.0f},
      {"unknown ground, block", unknown, {{3, FULL}}, 3.2f, 4.0f},
      {"bare ground", 5, {}, 3.2f, 5.0f},
  };
  for (const CASE& c : cases) {
    heights.clear();
    blocks.clear();
    if (c.ground != unknown) heights[{3, 4}] = c.ground;
    for (auto [level, kind] : c.levels) blocks[{3, 4, level}] = kind;
    EXPECT_FLOAT_EQ(ground_height(3.5f, -4.5f, c.figure), c.expected) << c.what;
  }
}

// Places from the world may lie beyond the int range: their cells are the
// range's ends, not whatever a cast gives.
TEST_F(Camera, GroundHeightBeyondTheIntRange) {
  heights.clear();
  blocks.clear();
  blocks[{INT32_MAX, INT32_MIN, INT32_MAX}] = FULL;
  blocks[{INT32_MIN, INT32_MAX, INT32_MIN}] = FULL;
  EXPECT_FLOAT_EQ(ground_height(3e9f, 3e9f, 3e9f), (float)INT32_MAX + 1.0f);
  // The block's top lies far under the ground there; the search below the
  // lowest level stops at the range's end.
  EXPECT_FLOAT_EQ(ground_height(-3e9f, -3e9f, -3e9f), 0.0f);
  EXPECT_FLOAT_EQ(ground_height(NAN, NAN, NAN), 0.0f);
}

TEST_F(Camera, LineOfSightFraction) {
  struct CASE {
    const char* what;
    float from[3], to[3];
    float expected;
  };
  auto solid = [](int x, int row, int level) { blocks[{x, row, level}] = FULL; };
  // Blocks along +z from (0.5, 10.5, 0): z cell 3 is row -4.
  solid(0, -4, 10);
  // Along -x at row 0, level 1: a block in column 2.
  solid(2, 0, 1);
  // Where a crossing of x and z coincide, x is crossed first, which never
  // enters this cell.
  solid(0, -1, 0);
  // A ladder in the way of nothing.
  blocks[{7, 0, 1}] = LADDER;
  // A known hill at z cell 1 (row -2), height 5, in column 4.
  heights[{4, -2}] = 5;
  // Known flat ground of height 0 along column 6.
  for (int row = -10; row < 10; row++) heights[{6, row}] = 0;
  // A tall cell in column 6 at z cell 3 (row -4).
  heights[{6, -4}] = 5;
  // Blocks in the last column, row and level at both ends of the range.
  solid(INT32_MAX, 0, 1);
  solid(INT32_MIN, 0, 1);
  solid(0, INT32_MAX, 1);
  solid(0, INT32_MIN, 1);
  solid(0, 0, INT32_MAX);
  solid(0, 0, INT32_MIN);

  const float nan = std::nanf("");
  const CASE cases[] = {
      {"too short", {0.5f, 10.5f, 0}, {0.5f, 10.5f, 0.00001f}, 1},
      {"open air", {20.5f, 1.5f, 0}, {26.5f, 3.5f, 5}, 1},
      {"block halfway", {0.5f, 10.5f, 0}, {0.5f, 10.5f, 6}, 0.5f},
      {"block halfway, other way", {0.5f, 10.5f, 6}, {0.5f, 10.5f, 0}, 2.0f / 6},
      {"block along -x", {5.5f, 1.5f, -0.5f}, {-0.5f, 1.5f, -0.5f}, 2.5f / 6},
      {"starting inside a block", {2.5f, 1.5f, -0.5f}, {8.5f, 1.5f, -0.5f}, 1},
      {"ladders are not solid", {7.5f, 1.5f, 2.5f}, {7.5f, 1.5f, -3.5f}, 1},
      {"over known ground", {6.5f, 0.5f, -9}, {6.5f, 0.5f, 2}, 1.0f},
      {"into a tall cell", {6.5f, 3, 0.5f}, {6.5f, 3, 6.5f}, 2.5f / 6},
      {"dips under inside a cell", {4.5f, 6.5f, 0.5f}, {4.5f, 2.5f, 2.5f}, 0.375f},
      {"corner ties step along x first", {0.5f, 0.5f, -0.5f}, {3.5f, 0.5f, 2.5f}, 1},
      {"not a number", {nan, 0, 0}, {1, 1, 1}, 1},
      {"no end", {0.5f, 10.5f, 0}, {0.5f, 10.5f, INFINITY}, 1},
      // 2^31 - 128 to 2^31 + 256: the last cell is entered 127 along.
      {"into the last column east", {2147483520.f, 1.5f, -0.5f}, {2147483904.f, 1.5f, -0.5f}, 127.0f / 384},
      {"into the last column west", {-2147483520.f, 1.5f, -0.5f}, {-2147483904.f, 1.5f, -0.5f}, 127.0f / 384},
      {"into the last row north", {0.5f, 1.5f, -2147483520.f}, {0.5f, 1.5f, -2147483904.f}, 127.0f / 384},
      {"into the last row south", {0.5f, 1.5f, 2147483520.f}, {0.5f, 1.5f, 2147483904.f}, 127.0f / 384},
      {"up into the top level", {0.5f, 2147483520.f, -0.5f}, {0.5f, 2147483904.f, -0.5f}, 127.0f / 384},
      {"down into the bottom level", {0.5f, -2147483520.f, -0.5f}, {0.5f, -2147483904.f, -0.5f}, 127.0f / 384},
      {"past the east end", {2147483520.f, 1.5f, 2.5f}, {2147483904.f, 1.5f, 2.5f}, 1},
      {"past the west end", {-2147483520.f, 1.5f, 2.5f}, {-2147483904.f, 1.5f, 2.5f}, 1},
      {"past the top", {10.5f, 2147483520.f, -0.5f}, {10.5f, 2147483904.f, -0.5f}, 1},
      {"past the bottom", {10.5f, -2147483520.f, -0.5f}, {10.5f, -2147483904.f, -0.5f}, 1},
  };
  for (const CASE& c : cases) {
    EXPECT_NEAR(line_of_sight_fraction(c.from, c.to), c.expected, 1e-5) << c.what;
    EXPECT_EQ(line_of_sight_clear(c.from, c.to), c.expected >= 1) << c.what;
  }
}

TEST_F(Camera, ScreenToGroundFindsWhatIsUnderThePointer) {
  for (int x = -20; x < 20; x++)
    for (int row = -20; row < 40; row++) heights[{x, row}] = 0;
  blocks[{2, 8, 0}] = FULL;
  set_camera(0.5f, 0, -10.5f, 0, 0.8f, 10, 55);
  settle();
  float out[3];
  ASSERT_TRUE(screen_to_ground(out, 800, 450));
  // The middle of the screen looks at the target, on the ground.
  EXPECT_NEAR(out[0], 0.5f, 0.06f);
  EXPECT_NEAR(out[1], 0, 0.06f);
  EXPECT_NEAR(out[2], -10.5f, 0.06f);

  // Aim at the block's top: it is found before the ground behind it.
  float screen[3];
  ASSERT_TRUE(project_to_screen(screen, 2.5f, 1.0f, -8.5f));
  ASSERT_TRUE(screen_to_ground(out, screen[0], screen[1]));
  EXPECT_NEAR(out[0], 2.5f, 0.06f);
  EXPECT_NEAR(out[1], 1.0f, 0.06f);
  EXPECT_NEAR(out[2], -8.5f, 0.06f);

  // Nothing known: nothing found.
  heights.clear();
  blocks.clear();
  EXPECT_FALSE(screen_to_ground(out, 800, 450));
}

// Without a replaced reader the camera reads the terrain grid itself.
TEST(CameraOnTheGrid, ReadsTheTerrain) {
  use_ground_reader(nullptr);
  const int r = 4, n = 2 * r + 1;
  std::vector<uint8_t> kinds(n * n, 'g');
  std::vector<int16_t> heights(n * n, 0);
  heights[(r - 2) * n + (r + 3)] = 6;  // cell (3, 2): a tall pillar of ground
  apply_terrain_patch(0, 0, 0, r, kinds.data(), heights.data());
  store_block_kind_row(1, 0, 1, 1);  // a half block
  store_block_kind_row(2, 0, 0, 1);  // a full block
  ASSERT_NE(block_kind_row(2), nullptr);
  const TERRAIN_BLOCK placed[] = {{1, 1, 2, 1}, {-2, 0, 1, 2}};
  apply_terrain_blocks(2, placed);

  EXPECT_FLOAT_EQ(ground_height(1.5f, -1.5f, 2.2f), 2.5f);
  EXPECT_FLOAT_EQ(ground_height(0.5f, -0.5f, 2.2f), 0.0f);

  const float from[3] = {0.5f, 1.5f, -0.5f}, west[3] = {-3.5f, 1.5f, -0.5f};
  EXPECT_NEAR(line_of_sight_fraction(from, west), 1.5f / 4, 1e-5);  // the full block in column -2
  const float north[3] = {3.5f, 1.5f, -0.5f}, past[3] = {3.5f, 1.5f, -4.5f};
  EXPECT_NEAR(line_of_sight_fraction(north, past), 1.5f / 4, 1e-5);  // into the pillar at row 2
  const float above[3] = {3.5f, 8, -0.5f}, beyond[3] = {3.5f, 8, -4.5f};
  EXPECT_TRUE(line_of_sight_clear(above, beyond));
  clear_grid();
}

// Sight lines to places at the ends of the 32-bit range, as hostile views
// give them, walk only the cells the grid holds: the far ends of such a
// line cost nothing, and what lies near still blocks it.
TEST(CameraOnTheGrid, FarSightLinesWalkOnlyTheHeldCells) {
  use_ground_reader(nullptr);
  const int r = 4, n = 2 * r + 1;
  std::vector<uint8_t> kinds(n * n, 'g');
  std::vector<int16_t> heights(n * n, 0);
  heights[(r - 2) * n + (r + 3)] = 6;  // cell (3, 2): a tall pillar of ground
  apply_terrain_patch(0, 0, 0, r, kinds.data(), heights.data());
  store_block_kind_row(2, 0, 0, 1);
  const TERRAIN_BLOCK placed[] = {{-2, 0, 1, 2}};  // a full block in column -2
  apply_terrain_blocks(1, placed);

  struct CASE {
    const char* what;
    float from[3], to[3];
    float low, high;  // the fraction lies in [low, high]
    uint64_t most;    // cells stepped at most
  } cases[] = {
      // The person of the folk message: every offset 2^31 - 1 from (40, -20).
      {"to the far corner of the range", {0.5f, 1.5f, -0.5f}, {-2147483608.5f, 1.2f, -2147483627.5f}, 1, 1, 80},
      {"toward the pillar from far", {0.5f, 1.5f, -0.5f}, {3e9f + 0.5f, 1.5f, -2e9f - 0.5f}, 1e-10f, 1e-8f, 80},
      {"from beyond the held columns", {-40.5f, 1.5f, -0.5f}, {0.5f, 1.5f, -0.5f}, 38.5f / 41, 38.5f / 41, 40},
      {"down an unknown column", {10.5f, 1.5f, -0.5f}, {10.5f, -3e9f, -0.5f}, 1, 1, 32800},
      {"down a known column", {0.5f, 1.5f, -0.5f}, {0.5f, -3e9f, -0.5f}, 1e-10f, 1e-8f, 8},
      {"up from deep under a known column", {0.5f, -3e9f, -0.5f}, {0.5f, 1.5f, -0.5f}, 0, 0, 8},
      {"down from far above", {0.5f, 3e9f, -0.5f}, {0.5f, 1.5f, -0.5f}, 1, 1, 32800},
  };
  for (const CASE& c : cases) {
    test::count_ground_cells(1000000);
    const float f = line_of_sight_fraction(c.from, c.to);
    EXPECT_GE(f, c.low) << c.what;
    EXPECT_LE(f, c.high) << c.what;
    EXPECT_LE(test::ground_count().cells, c.most) << c.what;
  }
  use_ground_reader(nullptr);
  clear_grid();
}

}  // namespace
}  // namespace y3d
