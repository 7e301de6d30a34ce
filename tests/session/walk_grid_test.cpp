// The walk grid: chunk addressing, kinds, floors, standing and stepping.
#include <gtest/gtest.h>

#include "session/walk_grid.h"

namespace {

using namespace y3d;

enum { SOLID = 1, WATER = 2, LADDER = 3, RAMP = 4, SLAB = 5 };

void set_kinds() {
  set_block_kind(SOLID, 1, 256, 0);
  set_block_kind(WATER, 2, 0, 0);
  set_block_kind(LADDER, 4, 0, 0);
  set_block_kind(RAMP, 0x10, 256, 2);
  set_block_kind(SLAB, 0x10, 128, 0);
}

// Air chunks over cells -6 .. 14 in x and y and -6 .. 8 in height, with a
// solid floor under level 0.
int open_field() {
  set_kinds();
  int g = new_walk_grid();
  for (int cx = -2; cx <= 4; cx++)
    for (int cy = -2; cy <= 4; cy++)
      for (int cz = -2; cz <= 2; cz++) set_walk_chunk(g, cx, cy, cz, nullptr);
  for (int x = -6; x <= 14; x++)
    for (int y = -6; y <= 14; y++) set_walk_cell(g, x, y, -1, SOLID);
  return g;
}

TEST(WalkGrid, NegativeCellsFallInNegativeChunks) {
  int g = new_walk_grid();
  int16_t ids[27] = {};
  for (int i = 0; i < 27; i++) ids[i] = (int16_t)(100 + i);
  set_walk_chunk(g, -1, -1, -1, ids);
  EXPECT_EQ(walk_cell_id(g, -1, -1, -1), 126);  // index 2 + 6 + 18
  EXPECT_EQ(walk_cell_id(g, -3, -3, -3), 100);
  EXPECT_EQ(walk_cell_id(g, -2, -3, -3), 101);
  EXPECT_EQ(walk_cell_id(g, -3, -2, -3), 103);
  EXPECT_EQ(walk_cell_id(g, -3, -3, -2), 109);
  EXPECT_EQ(walk_cell_id(g, 0, -1, -1), 0xFFFF);  // chunk (0, -1, -1) was never sent
  free_walk_grid(g);
}

TEST(WalkGrid, KindsBeyondTheTableAndMissingChunks) {
  set_kinds();
  int g = new_walk_grid();
  set_walk_chunk(g, 0, 0, 0, nullptr);
  WALK_GRID* grid = walk_grid(g);
  EXPECT_EQ(walk_cell_id(g, 1, 1, 1), 0);
  EXPECT_FALSE(grid_solid(grid, 1, 1, 1));     // id 0 is air
  EXPECT_TRUE(grid_solid(grid, 3, 1, 1));      // missing chunk
  set_walk_cell(g, 1, 1, 1, 60000);            // beyond the table
  EXPECT_TRUE(grid_solid(grid, 1, 1, 1));
  EXPECT_EQ(grid_kind_at(grid, 1, 1, 1).height, 256);
  EXPECT_EQ(walk_cell_id(g, 0, 0, 0), 0);      // the other 26 became explicit zeros
  set_walk_cell(g, 4, 1, 1, SOLID);            // missing chunk stays missing
  EXPECT_EQ(walk_cell_id(g, 4, 1, 1), 0xFFFF);
  set_block_kind(0x10000, 1, 0, 0);            // ignored, no growth to 65537 rows
  drop_walk_chunk(g, 0, 0, 0);
  EXPECT_EQ(walk_cell_id(g, 1, 1, 1), 0xFFFF);

  // Unknown and negative indices answer the missing cell.
  EXPECT_EQ(walk_cell_id(-1, 0, 0, 0), 0xFFFF);
  EXPECT_FALSE(can_stand_at(12345, 0, 0, 0));
  int level = 7;
  EXPECT_EQ(find_step(-3, 0, 0, 0, 1, 0, level), 0);
  free_walk_grid(-1);
  free_walk_grid(99999);

  // A freed index is reused first.
  int h = new_walk_grid();
  free_walk_grid(g);
  EXPECT_EQ(new_walk_grid(), g);
  free_walk_grid(g);
  free_walk_grid(h);
}

TEST(WalkGrid, FloorHeights) {
  set_kinds();
  set_block_kind(6, 0x10, 200, 1);
  set_block_kind(7, 0x10, 200, 3);
  set_block_kind(8, 0x10, 200, 4);
  int g = new_walk_grid();
  set_walk_chunk(g, -1, 0, 0, nullptr);
  set_walk_chunk(g, 0, 0, 0, nullptr);
  set_walk_cell(g, 0, 0, 1, RAMP);
  set_walk_cell(g, 1, 0, 1, 6);
  set_walk_cell(g, 2, 0, 1, 7);
  set_walk_cell(g, -1, 0, 1, 8);
  set_walk_cell(g, 0, 1, 1, SLAB);
  set_walk_cell(g, 0, 2, 1, SOLID);  // solid without the floor flag
  const WALK_GRID* grid = walk_grid(g);
  struct CASE {
    int32_t x, y;
    int z;
    int32_t floor;
  } cases[] = {
      {0 + 100, 50, 1, 256 + 100},          // slope 2 follows x
      {256 + 30, 200, 1, 256 + 200 * 200 / 256},  // slope 1 follows y
      {512 + 30, 200, 1, 256 + 200 * 55 / 256},   // slope 3 falls with y
      {-256 + 10, 0, 1, 256 + 200 * 245 / 256},   // slope 4 falls with x, negative cell
      {20, 256 + 20, 1, 256 + 128},         // a flat slab
      {20, 512 + 20, 1, 256},               // no floor flag
      {20, 20, 0, 0},
  };
  for (const CASE& c : cases) EXPECT_EQ(grid_floor_height(grid, c.x, c.y, c.z), c.floor) << c.x << "," << c.y;
  free_walk_grid(g);
}

TEST(WalkGrid, StandingAndStepping) {
  int g = open_field();
  // A wall two high at x = 3, one block at x = 5, a pit four deep at x = 8,
  // a pit six deep with water at its bottom at x = 11 and a ledge beside it.
  for (int z = 0; z <= 1; z++) set_walk_cell(g, 3, 0, z, SOLID);
  set_walk_cell(g, 5, 0, 0, SOLID);
  for (int z = -5; z <= -1; z++) set_walk_cell(g, 8, 0, z, 0);
  set_walk_cell(g, 8, 0, -6, SOLID);
  for (int z = -6; z <= -1; z++) set_walk_cell(g, 11, 0, z, 0);
  set_walk_cell(g, 11, 0, -6, WATER);
  for (int z = -6; z <= -5; z++) set_walk_cell(g, 12, 0, z, SOLID);
  set_walk_cell(g, 1, 0, 0, LADDER);
  set_walk_cell(g, 2, 2, 0, SLAB);
  set_walk_cell(g, 1, 5, 0, WATER);
  set_walk_cell(g, 6, 5, 1, SOLID);

  struct STAND {
    int x, y, z;
    bool can;
  } stands[] = {
      {0, 0, 0, true},   {0, 0, 1, false},  // nothing below
      {1, 0, 0, true},                      // a ladder
      {1, 0, 1, true},                      // on top of a ladder
      {2, 2, 0, true},                      // a floor inside the cell
      {1, 5, 0, true},                      // water
      {3, 0, 0, false},                     // solid
      {6, 5, 0, false},                     // no head room
      {3, 0, 2, true},   {5, 0, 1, true},
  };
  for (const STAND& c : stands) EXPECT_EQ(can_stand_at(g, c.x, c.y, c.z), c.can) << c.x << "," << c.y << "," << c.z;

  struct STEP {
    const char* what;
    int x0, y0, c, x1, y1, kind, level;
  } steps[] = {
      {"flat", 0, 0, 0, 0, 1, 1, 0},
      {"one up", 4, 0, 0, 5, 0, 1, 1},
      {"two up is a wall", 2, 0, 0, 3, 0, 0, 0},
      {"one down", 5, 0, 1, 6, 0, 1, 0},
      {"four deep without water", 7, 0, 0, 8, 0, 0, 0},
      {"six deep into water", 10, 0, 0, 11, 0, 2, -6},
      {"out of water onto a ledge two up", 11, 0, -6, 12, 0, 3, -4},
  };
  for (const STEP& c : steps) {
    int level = 99;
    EXPECT_EQ(find_step(g, c.x0, c.y0, c.c, c.x1, c.y1, level), c.kind) << c.what;
    if (c.kind != 0) {
      EXPECT_EQ(level, c.level) << c.what;
    }
  }
  // A step up needs head room above the origin: a block two above it refuses.
  set_walk_cell(g, 4, 0, 2, SOLID);
  int level = 99;
  EXPECT_EQ(find_step(g, 4, 0, 0, 5, 0, level), 0);
  free_walk_grid(g);
}

}  // namespace
