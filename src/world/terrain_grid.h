// The client's copy of the ground around the player: cells in chunks of
// 16 by 16, and the 3D blocks standing on them. One process-wide grid,
// changed on the main thread only; the queries below only read it and are
// safe while mesh jobs run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/render_records.h"

namespace y3d {

// Unknown heights, and cells of chunks that do not exist.
constexpr int16_t HEIGHT_UNKNOWN = (int16_t)0x8000;

// Cell-kind flags.
constexpr int32_t KIND_LIQUID = 2;
constexpr int32_t KIND_GLOWS = 16;

// Block-kind flags.
constexpr int32_t BLOCK_SOLID = 1;
constexpr int32_t BLOCK_LIQUID = 2;
constexpr int32_t BLOCK_SEE_THROUGH = 4;
constexpr int32_t BLOCK_THIN = 8;
constexpr int32_t BLOCK_GLOWS = 16;

// One row per cell-kind byte, from the land file's kind rows.
struct TERRAIN_KIND {
  int32_t layer;
  int32_t flags;  // 2 liquid, 16 glows; other bits carried
};

// What a 3D block looks like; rows never set read as all zero.
struct TERRAIN_BLOCK_KIND {
  int32_t layer;
  int32_t shape;  // a block shape, 0..26
  // 1 solid, 2 liquid, 4 see-through, 8 thin (ladders, doors...), 16 glows
  int32_t flags;
  int32_t set;
};

// One 16-step-high slice of a chunk's meshes, written by the frame driver.
struct CHUNK_SLICE {
  int32_t slice;  // floor(height / 16)
  MESH_ID solid;
  MESH_ID clear;
  float low, high;
};

// A point light baked into the terrain lighting.
struct LIGHT {
  int32_t x, y, z;
  float r, g, b;
};

// Packed block entry of a chunk: bits 0-15 local x, 16-31 local y, 32-47 z,
// 48-63 block-kind index. Sorting the packed value would order by kind
// first, so lists are sorted with block_entry_order instead.
inline uint64_t pack_block_entry(int lx, int ly, int16_t z, uint16_t kind) {
  return (uint64_t)(uint16_t)lx | ((uint64_t)(uint16_t)ly << 16) | ((uint64_t)(uint16_t)z << 32) |
         ((uint64_t)kind << 48);
}
inline int entry_local_x(uint64_t e) { return (int)(e & 0xFFFF); }
inline int entry_local_y(uint64_t e) { return (int)((e >> 16) & 0xFFFF); }
inline int32_t entry_z(uint64_t e) { return (int16_t)(uint16_t)((e >> 32) & 0xFFFF); }
inline uint16_t entry_kind(uint64_t e) { return (uint16_t)(e >> 48); }
// Local y, then local x, then z, ascending.
bool block_entry_order(uint64_t a, uint64_t b);

struct TERRAIN_CHUNK {
  int32_t cx = 0, cy = 0;
  uint8_t kind[256];     // index local x + 16 * local y; 0 nothing known
  int16_t height[256];   // absolute, HEIGHT_UNKNOWN where unknown
  uint8_t sharp[256];
  std::vector<uint64_t> blocks;  // packed, in block_entry_order
  uint8_t dirty = 1;
  std::vector<CHUNK_SLICE> slices;
  int32_t known = 0;  // cells that received a known height
  float low = 0, high = 0;
};

struct TERRAIN_GRID {
  std::unordered_map<uint64_t, std::unique_ptr<TERRAIN_CHUNK>> chunks;
  std::unordered_map<uint64_t, uint16_t> block_cells;
  TERRAIN_KIND kinds[256] = {};
  uint8_t material_flags[256] = {};  // 1 when the kind blends ground materials
  std::vector<TERRAIN_BLOCK_KIND> block_kinds;
  std::vector<float> glow;  // three per texture layer
  std::vector<LIGHT> lights;
  int32_t origin_x = 0, origin_y = 0, origin_z = 0;
  int32_t radius = 0;
};

// The one grid.
TERRAIN_GRID& terrain_grid();

// Floor division by 16 and the place inside a chunk.
inline int32_t chunk_of(int32_t v) { return v >> 4; }
inline int local_of(int32_t v) { return v & 15; }
uint64_t chunk_key(int32_t cx, int32_t cy);
uint64_t block_key(int32_t x, int32_t y, int32_t z);

// ---- Queries (never create chunks) ----

int16_t cell_height(int32_t x, int32_t y);
uint8_t cell_kind(int32_t x, int32_t y);
bool cell_sharp(int32_t x, int32_t y);
// The block-kind index at the cell, -1 for none.
int block_kind_at(int32_t x, int32_t y, int32_t z);
// Null for an index outside the block-kind table.
const TERRAIN_BLOCK_KIND* block_kind_row(int index);
// A block of a kind that is solid and not thin.
bool solid_block_at(int32_t x, int32_t y, int32_t z);
// The cells the chunks cover, as inclusive ranges of x, y and level (every
// level a height or a block can have); false when there are no chunks.
bool terrain_held_cells(int64_t low[3], int64_t high[3]);

// The same on a given grid.
const TERRAIN_CHUNK* find_chunk(const TERRAIN_GRID& grid, int32_t cx, int32_t cy);
int16_t cell_height(const TERRAIN_GRID& grid, int32_t x, int32_t y);
uint8_t cell_kind(const TERRAIN_GRID& grid, int32_t x, int32_t y);
bool cell_sharp(const TERRAIN_GRID& grid, int32_t x, int32_t y);
int block_kind_at(const TERRAIN_GRID& grid, int32_t x, int32_t y, int32_t z);
const TERRAIN_BLOCK_KIND* block_kind_row(const TERRAIN_GRID& grid, int index);
bool solid_block_at(const TERRAIN_GRID& grid, int32_t x, int32_t y, int32_t z);

// ---- Changes (main thread, never while mesh jobs run) ----

TERRAIN_CHUNK* chunk_at(int32_t x, int32_t y, bool create);
// kinds and heights: (2r + 1)^2 cells each, northernmost row first.
void apply_terrain_patch(int32_t x, int32_t y, int32_t z, int32_t r, const uint8_t* kinds,
                         const int16_t* heights);
// cells: count pairs of (dx, dy) from the origin.
void apply_sharp_cells(size_t count, const int32_t* cells);
struct TERRAIN_BLOCK {
  int32_t dx, dy, dz;
  uint16_t kind;
};
// Blocks relative to the origin.
void apply_terrain_blocks(size_t count, const TERRAIN_BLOCK* blocks);
void evict_far_chunks(int32_t distance);
// Frees every chunk and empties the block-cell map; tables, lights and the
// origin stay.
void clear_grid();

// ---- Chunk meshes ----

// Frees a chunk's slice meshes and empties its slice list.
void free_chunk_meshes(TERRAIN_CHUNK& chunk);
// The same for every chunk whose centre lies more than distance cells from
// the origin on either axis, so that eviction can drop them.
void free_far_chunk_meshes(int32_t distance);
void free_all_chunk_meshes();

// ---- Table changes with their dirty marking, for the scene state ----

// The chunk and, for a border cell, the eight around it.
void mark_cell_dirty(int32_t x, int32_t y);
// The chunk at chunk coordinates and its eight neighbours, where they exist.
void mark_chunks_around(int32_t cx, int32_t cy);
void mark_all_chunks_dirty();
// Stores a cell kind's row; marks the chunks that use the kind. False when
// the kind is out of range or the row is unchanged.
bool store_kind_row(int kind, int32_t layer, int32_t flags);
void store_kind_blends(int kind, bool blends);
// Grows the table to the index, stores and sets the row; marks the chunks
// that hold the kind. False when out of range or already set the same.
bool store_block_kind_row(int index, int32_t layer, int32_t shape, int32_t flags);
// The colour a glowing layer gives off; (1, 0.7, 0.35) when none is known.
void glow_colour(const TERRAIN_GRID& grid, int layer, float out[3]);
// Grows the list (new entries 1) and stores the layer's colour.
void store_glow_colour(int layer, const float rgb[3]);
// Replaces the point lights; marks the chunks a changed light reaches.
void store_lights(const std::vector<LIGHT>& lights);
// Every existing chunk within 8 cells of the light.
void mark_chunks_near(const LIGHT& light);

}  // namespace y3d
