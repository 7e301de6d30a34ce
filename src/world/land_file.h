// land.bin: the terrain's texture layers, the kind and material-name
// tables, and the material tables the world pass blends ground with; and
// the material picture built from them and the terrain grid.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/terrain_grid.h"

namespace y3d {

// The material picture's size: 256 pixels across, 265 rows, RGBA.
constexpr int MATERIAL_PICTURE_WIDTH = 256;
constexpr int MATERIAL_PICTURE_HEIGHT = 265;

bool load_land_file(const uint8_t* bytes, size_t length);
bool land_loaded();

// kinds: 256 rows of {natural, paved, kerb rank}; materials: count rows of
// {reach, lean, texture layer, name length}; named: six material numbers;
// border: line, soft, dark, dim.
void set_terrain_materials(const uint8_t* kinds, int32_t count, const float* materials, const int32_t* named,
                           const float* border);
bool kind_blends_materials(int kind);
// flat: {block layer, small layer, wide picture} each; wide: {first layer,
// across, down} each; -1 for none.
void store_block_materials(int32_t flat_count, const int32_t* flat, int32_t wide_count, const int32_t* wide);

// pixels: MATERIAL_PICTURE_WIDTH * MATERIAL_PICTURE_HEIGHT * 4 bytes.
void build_material_picture(const TERRAIN_GRID& grid, uint8_t* pixels);
void add_block_materials(uint8_t* pixels);

}  // namespace y3d
