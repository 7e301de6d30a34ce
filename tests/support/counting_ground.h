// The terrain as the camera reads it, counting the cells a sight line
// steps through (one solid-block question per cell). Past the budget every
// cell turns solid, so that a walk that would run away ends at once and the
// test fails on the count instead of hanging.
#pragma once
#include <cstdint>

#include "world/camera.h"
#include "world/mesher.h"
#include "world/terrain_grid.h"

namespace y3d::test {

struct GROUND_COUNT {
  uint64_t cells = 0;
  uint64_t budget = UINT64_MAX;
};

inline GROUND_COUNT& ground_count() {
  static GROUND_COUNT count;
  return count;
}

inline bool counted_solid_block_at(int32_t x, int32_t y, int32_t z) {
  GROUND_COUNT& c = ground_count();
  if (++c.cells > c.budget) return true;
  return solid_block_at(x, y, z);
}

inline int16_t grid_cell_height(int32_t x, int32_t y) { return cell_height(x, y); }
inline float grid_surface_height(float px, float pz) { return surface_height(px, pz); }
inline int grid_block_kind_at(int32_t x, int32_t y, int32_t z) { return block_kind_at(x, y, z); }
inline const TERRAIN_BLOCK_KIND* grid_block_kind_row(int index) { return block_kind_row(index); }

inline const GROUND_READER counting_ground = {grid_cell_height,    grid_surface_height,    grid_block_kind_at,
                                              grid_block_kind_row, counted_solid_block_at, terrain_held_cells};

// Counts from zero with the budget given.
inline void count_ground_cells(uint64_t budget) {
  ground_count() = GROUND_COUNT{0, budget};
  use_ground_reader(&counting_ground);
}

}  // namespace y3d::test
