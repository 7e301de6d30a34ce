// land.bin: the terrain's texture layers, the kind and material-name
// tables, and the material tables the world pass blends ground with; and
// the material picture built from them and the terrain grid. Main thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/ground_data.h"
#include "world/terrain_grid.h"

namespace y3d {

// The most land.bin may hold. It is handed over with an int length, so 2 GiB
// is out of reach; 1 GiB holds the largest texture array the header allows
// (2048 layers of 1024 by 1024) compressed to an eighth.
constexpr uint64_t LAND_FILE_MOST = 1ull << 30;
// The most layer pixels a land gives the terrain: 256 MiB, 1024 layers of
// 256 by 256 (as many as the flat materials reach) or 64 of 1024 by 1024,
// which with the renderer's copy and its mipmaps still leaves a machine
// room to play. The layers of a file past it are left out: its stream is
// inflated only as far as the layers kept.
constexpr uint64_t LAND_PIXELS_MOST = 256ull << 20;

// Reads a whole land file held in memory. False for a file that is not one
// or is cut short; a failure after the header leaves the texture array
// created and the tables read so far set, but nothing loaded. A file of more
// layers than LAND_PIXELS_MOST holds gives the terrain its first ones.
bool load_land_file(const uint8_t* bytes, size_t length);
bool land_loaded();
// The four layers after the file's, for i 0..3 while a land file is
// loaded; -1 otherwise.
int32_t spare_layer(int i);
// The file's layer size while one is loaded, else 0.
int terrain_layer_size();
// Land files started: every load that passed the header counts.
int32_t land_generation();

// kinds: 256 rows of {natural + 1, paved + 1, kerb rank}; materials: count
// rows of {reach, lean, texture layer, name length}; named: six material
// numbers (water, woods, beach, sand, lane, road); border: line, soft, dark,
// dim. A null argument or a count below 1 leaves the tables reset.
void set_terrain_materials(const uint8_t* kinds, int32_t count, const float* materials, const int32_t* named,
                           const float* border);
// The tables are set, kind is neither 'C' nor 'c', and it has a natural or
// a paved material.
bool kind_blends_materials(int kind);
// flat: {block layer, small layer, wide picture} each; wide: {first layer,
// across, down} each in sixteenths of a block; -1 for none.
void store_block_materials(int32_t flat_count, const int32_t* flat, int32_t wide_count, const int32_t* wide);

// pixels: MATERIAL_PICTURE_WIDTH * MATERIAL_PICTURE_HEIGHT * 4 bytes, all
// of them written.
void build_material_picture(const TERRAIN_GRID& grid, uint8_t* pixels);
// Adds the block-material rows to a picture of that full size.
void add_block_materials(uint8_t* pixels);

// v in -8..8 as the two bytes the ground rules read, high byte first; a
// value that is not a number counts as 0.
uint16_t two_byte_number(float v);

}  // namespace y3d
