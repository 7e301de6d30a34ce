// The client's copy of the ground around the player: cells in chunks of
// 16 by 16, and the 3D blocks standing on them. One process-wide grid,
// changed on the main thread only; the queries below only read it and are
// safe while mesh jobs run.
#pragma once
#include <cstdint>

namespace y3d {

// What a 3D block looks like; rows never set read as all zero.
struct TERRAIN_BLOCK_KIND {
  int32_t layer;
  int32_t shape;  // a block shape, 0..26
  // 1 solid, 2 liquid, 4 see-through, 8 thin (ladders, doors...), 16 glows
  int32_t flags;
  int32_t set;
};

// Unknown heights, and cells of chunks that do not exist.
constexpr int16_t HEIGHT_UNKNOWN = (int16_t)0x8000;

int16_t cell_height(int32_t x, int32_t y);
// The block-kind index at the cell, -1 for none.
int block_kind_at(int32_t x, int32_t y, int32_t z);
// Null for an index outside the block-kind table.
const TERRAIN_BLOCK_KIND* block_kind_row(int index);
// A block of a kind that is solid and not thin.
bool solid_block_at(int32_t x, int32_t y, int32_t z);

}  // namespace y3d
