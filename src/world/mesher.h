// Turns terrain chunks into triangles; the ground shape it draws is also
// what figures stand on and what the camera collides with.
//
// Vertex space: a cell (x, y) covers x..x+1 and y..y+1; its place is
// (x, height, -y), so north lies toward negative z.
#pragma once
#include <cstdint>
#include <vector>

#include "render/render_records.h"
#include "world/terrain_grid.h"

namespace y3d {

// What meshing one chunk gives: triangles (three vertices each, none
// shared) for the opaque pass and for the blended clear pass, and the
// height range they span. Lists keep their capacity between uses.
struct MESH_SLOT {
  std::vector<WORLD_VERTEX> solid;
  std::vector<WORLD_VERTEX> clear;
  float low = 1e9f, high = -1e9f;
};

// Empties the slot and fills it with the chunk's ground and blocks. Reads
// the grid only, so chunks mesh in parallel into their own slots.
void mesh_chunk(const TERRAIN_GRID& grid, const TERRAIN_CHUNK& chunk, MESH_SLOT& slot);

// The smoothed height of the corner of cell (x, y) toward (dx, dy), each
// +1 or -1.
float corner_height(int32_t x, int32_t y, int dx, int dy);
// The height of the drawn ground at (px, pz) in vertex space; 0 where the
// cell is unknown.
float surface_height(float px, float pz);
// The smoothed ground normal there.
void ground_facing(float px, float pz, float out[3]);
// How open a corner at height h is: 1 free, down to 0.5.
float corner_openness(int32_t x, int32_t y, int dx, int dy, float h);

// The same on a given grid.
float corner_height(const TERRAIN_GRID& grid, int32_t x, int32_t y, int dx, int dy);
float surface_height(const TERRAIN_GRID& grid, float px, float pz);
void ground_facing(const TERRAIN_GRID& grid, float px, float pz, float out[3]);
float corner_openness(const TERRAIN_GRID& grid, int32_t x, int32_t y, int dx, int dy, float h);

// One corner of a quad as the mesher builds it.
struct MESH_CORNER {
  float place[3];
  float texture[2];
  float openness;
  float facing[3];
};
// Two triangles: corners (1, 2, 3) and (1, 3, 4).
void emit_quad(std::vector<WORLD_VERTEX>& list, const MESH_CORNER corners[4], float layer, float flags);
void emit_triangle(std::vector<WORLD_VERTEX>& list, const MESH_CORNER& a, const MESH_CORNER& b,
                   const MESH_CORNER& c, float layer, float flags);

// Full opaque: shape "full" with none of liquid, see-through or thin, the
// row read as stored (an index past the table reads as all zero).
bool full_opaque_kind(const TERRAIN_GRID& grid, int kind_index);
bool full_opaque_at(const TERRAIN_GRID& grid, int32_t x, int32_t y, int32_t z);

}  // namespace y3d
