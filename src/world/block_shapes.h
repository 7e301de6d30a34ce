// The 3D blocks of a chunk: bevelled boxes, roofs from a 3 by 3 grid of
// heights, diagonal wedges, stairs, liquids and thin panels. Faces against
// a full opaque neighbour are left out.
#pragma once
#include <cstdint>

#include "world/mesher.h"

namespace y3d {

constexpr int BLOCK_SHAPE_COUNT = 27;
// The shape names of block-kind names, by shape index.
extern const char* const BLOCK_SHAPE_NAMES[BLOCK_SHAPE_COUNT];
// The index of a shape name; -1 when it is not one.
int block_shape_index(const char* name, size_t length);

// The blocks of a chunk in list order, into the slot after its ground.
void mesh_chunk_blocks(const TERRAIN_GRID& grid, const TERRAIN_CHUNK& chunk, MESH_SLOT& slot);
// One block at (x, y, z) of the given block-kind index.
void mesh_block(const TERRAIN_GRID& grid, int32_t x, int32_t y, int32_t z, int kind, MESH_SLOT& slot);

}  // namespace y3d
