// The walker's copy of the zone's collision space: sparse 3x3x3 chunks of
// block-kind ids and one shared table of what each kind means.
#pragma once

#include <cstdint>

namespace y3d {

struct WALK_BLOCK_KIND {
  int32_t flags = 0;
  int32_t height = 0;
  int32_t slope = 0;
};

struct WALK_GRID;

int new_walk_grid();
void free_walk_grid(int index);
// The grid itself, or null for an unknown index.
WALK_GRID* walk_grid(int index);

void set_block_kind(int id, int32_t flags, int32_t height, int32_t slope);
// ids null makes the chunk empty (all air).
void set_walk_chunk(int index, int cx, int cy, int cz, const int16_t* ids);
void drop_walk_chunk(int index, int cx, int cy, int cz);
void set_walk_cell(int index, int x, int y, int z, int id);

// 0xFFFF when the chunk is missing.
int grid_block_at(const WALK_GRID* grid, int x, int y, int z);
WALK_BLOCK_KIND grid_kind_at(const WALK_GRID* grid, int x, int y, int z);
bool grid_solid(const WALK_GRID* grid, int x, int y, int z);
bool grid_swim(const WALK_GRID* grid, int x, int y, int z);
bool grid_climb(const WALK_GRID* grid, int x, int y, int z);
// The floor height (1/256 cell) at point (x, y) in 1/256 cell on level z.
int32_t grid_floor_height(const WALK_GRID* grid, int32_t x, int32_t y, int z);
bool grid_can_stand(const WALK_GRID* grid, int x, int y, int z);
// kind 0 none, 1 walk, 2 into water, 3 out of water; level gets the new level.
int grid_find_step(const WALK_GRID* grid, int x0, int y0, int c, int x1, int y1, int& level);
// False when no ground lies between level c and level d.
bool grid_find_ground(const WALK_GRID* grid, int x, int y, int c, int d, int& level);

int walk_cell_id(int index, int x, int y, int z);
bool can_stand_at(int index, int x, int y, int z);
int find_step(int index, int x0, int y0, int c, int x1, int y1, int& level);

// Floor division, for cells of 256 units and chunks of 3 cells.
inline int32_t floor_div(int32_t a, int32_t b) {
  int32_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace y3d
