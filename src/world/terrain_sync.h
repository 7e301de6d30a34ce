// Pushes each new view of the world store into the terrain grid, and gives
// the world's block-kind names ("material:shape") their meaning: a texture
// layer, a block shape and flags. Shares the material name table with the
// land file reader. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "world/terrain_grid.h"

namespace y3d {

// Once a frame: pushes the store's view when its generation moved, clearing
// the terrain first when the zone changed.
void sync_terrain_from_store();
// Session start and end: the next view is pushed whole, without a zone
// check. Kinds already pushed stay.
void reset_terrain_sync();
// A land file was loaded: every block kind is pushed again.
void forget_pushed_block_kinds();

// The row a block-kind name stands for (set, layer from the material table).
TERRAIN_BLOCK_KIND block_kind_for_name(std::string_view name);

// The land file's table of material names to texture layers.
void clear_material_layers();
void set_material_layer(std::string_view name, int32_t layer);
// 0 for a name not in the table.
int32_t material_layer(std::string_view name);

}  // namespace y3d
