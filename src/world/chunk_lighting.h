// Light baked into a meshed chunk's vertices: how much open sky a place
// sees, and the coloured light of glowing ground, glowing blocks and the
// scene's point lights, flooded through a small voxel volume around the
// chunk.
#pragma once
#include <cstdint>
#include <vector>

#include "world/mesher.h"

namespace y3d {

// The chunk and 8 cells around it, at most 192 levels high; voxel (i, j, k)
// (east, north, up) at index i + 32 * (j + 32 * k), spanning heights
// z0 + k to z0 + k + 1.
struct LIGHT_VOLUME {
  int32_t x0 = 0, y0 = 0, z0 = 0, nz = 0;
  std::vector<uint8_t> solid, sky, red, green, blue;  // levels 0..15
};
constexpr int LIGHT_SIDE = 32;
constexpr int LIGHT_MAX_HEIGHT = 192;

// Adds the packed light to the flags of every vertex of the slot. Reads the
// grid only.
void light_chunk(const TERRAIN_GRID& grid, int32_t chunk_x, int32_t chunk_y, MESH_SLOT& slot);
// The mean colour (0..1) of a size by size RGBA picture's pixels whose
// alpha is above 15; (1, 0.7, 0.35) when there is none.
void layer_mean_colour(const uint8_t* pixels, int size, float out[3]);
// The packed light of full sky and no colour.
int32_t default_land_light();
// A light source at a voxel: only its hue counts, its brightest channel
// becomes 15. Ignored for a negative index or a colour of at most 0.01.
void seed_light(LIGHT_VOLUME& volume, int64_t index, float r, float g, float b, std::vector<int32_t>& queue);

}  // namespace y3d
