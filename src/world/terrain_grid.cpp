#include "world/terrain_grid.h"

namespace y3d {

// Nothing is filled in yet: every cell reads as unknown and empty.

int16_t cell_height(int32_t, int32_t) { return HEIGHT_UNKNOWN; }

int block_kind_at(int32_t, int32_t, int32_t) { return -1; }

const TERRAIN_BLOCK_KIND* block_kind_row(int) { return nullptr; }

bool solid_block_at(int32_t, int32_t, int32_t) { return false; }

}  // namespace y3d
