// Lands that take the mesher and the chunk lighting down most of their
// roads, and a digest of every bit they give, so that a faster road that
// gives anything else shows.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "world/chunk_lighting.h"
#include "world/mesher.h"
#include "world/terrain_grid.h"

namespace mesh_pins {

using namespace y3d;

inline void reset() {
  clear_grid();
  TERRAIN_GRID& g = terrain_grid();
  for (auto& k : g.kinds) k = TERRAIN_KIND{};
  for (auto& f : g.material_flags) f = 0;
  g.block_kinds.clear();
  g.glow.clear();
  g.lights.clear();
  g.origin_x = g.origin_y = g.origin_z = g.radius = 0;
}

// Rolling hills over 5 by 5 chunks around (8, 8), with a pond, a sand
// road, sharp cells, a glowing pool, a cliff and a hole of unknown cells.
inline void hills(int seed) {
  store_kind_row('g', 0, 0);
  store_kind_row('s', 1, 0);
  store_kind_row('w', 2, KIND_LIQUID);
  store_kind_row('m', 5, KIND_LIQUID | KIND_GLOWS);
  store_kind_row('c', 6, KIND_GLOWS);
  store_kind_blends('s', true);
  const float amber[3] = {0.9f, 0.5f, 0.1f};
  store_glow_colour(5, amber);
  const int r = 40, n = 2 * r + 1;
  std::vector<uint8_t> kinds((size_t)n * n, 'g');
  std::vector<int16_t> heights((size_t)n * n, 0);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      int x = 8 - r + i, y = 8 + r - j;
      size_t at = (size_t)j * n + i;
      double s = seed;
      heights[at] = (int16_t)std::lround(2.5 * std::sin(0.35 * x + s) + 2.0 * std::cos(0.27 * y - s) +
                                         0.8 * std::sin(0.9 * (x + y)));
      if ((x - 3) * (x - 3) + (y - 12) * (y - 12) < 6) kinds[at] = 'w', heights[at] = -2;
      if ((x - 20) * (x - 20) + (y + 3) * (y + 3) < 5) kinds[at] = 'm', heights[at] = 1;
      if (y == 1 || y == 2) kinds[at] = 's';
      if (x == 12 && y > 4) kinds[at] = 'c';
      if (x > 24 && y > 18) heights[at] = (int16_t)(heights[at] + 7);  // a cliff
      if (x >= -6 && x <= -3 && y >= 5 && y <= 9) kinds[at] = 0;  // never seen
    }
  apply_terrain_patch(8, 8, 0, r, kinds.data(), heights.data());
  std::vector<int32_t> sharp = {0, 0, 1, 0, -3, 4, 15, 15, 16, 15};
  apply_sharp_cells(sharp.size() / 2, sharp.data());
}

// The ground under a block given from the origin (8, 8).
inline int16_t ground(int32_t dx, int32_t dy) { return cell_height(8 + dx, 8 + dy); }

// Every block shape in a row, then a house of walls, windows, a roof,
// liquids, thin panels and glowing blocks, some of them across chunk
// borders and stacked so that faces join.
inline void blocks() {
  store_block_kind_row(1, 1, 0, BLOCK_SOLID);
  for (int shape = 1; shape < 27; shape++) store_block_kind_row(1 + shape, 3 + shape % 4, shape, BLOCK_SOLID);
  store_block_kind_row(30, 4, 0, BLOCK_SOLID | BLOCK_SEE_THROUGH);
  store_block_kind_row(31, 2, 0, BLOCK_LIQUID);
  store_block_kind_row(32, 7, 0, BLOCK_THIN);
  store_block_kind_row(33, 8, 0, BLOCK_SOLID | BLOCK_GLOWS);
  store_block_kind_row(34, 8, 1, BLOCK_SOLID | BLOCK_GLOWS | BLOCK_SEE_THROUGH);
  const float green[3] = {0.2f, 0.9f, 0.3f};
  store_glow_colour(8, green);
  std::vector<TERRAIN_BLOCK> list;
  for (int shape = 0; shape < 27; shape++) {
    int32_t x = -12 + shape, y = -5;
    list.push_back({x, y, ground(x, y) + 1, (uint16_t)(1 + shape)});
    if (shape % 3 == 0) list.push_back({x, y, ground(x, y) + 2, 1});
  }
  int32_t base = ground(0, 0);
  for (int x = -3; x <= 3; x++) {
    for (int z = 0; z < 3; z++) {
      if (x != 0 || z == 2) list.push_back({x, -2, base + z, (uint16_t)(z == 1 && (x == 2 || x == -2) ? 30 : 1)});
      list.push_back({x, 2, base + z, 1});
    }
    for (int y = -1; y <= 1; y++)
      if (x == -3 || x == 3)
        for (int z = 0; z < 3; z++) list.push_back({x, y, base + z, (uint16_t)(y == 0 && z == 1 ? 32 : 1)});
    list.push_back({x, -3, base + 3, 4});
    list.push_back({x, -2, base + 4, 4});
    list.push_back({x, -1, base + 5, 4});
    list.push_back({x, 0, base + 6, 1});
    list.push_back({x, 1, base + 5, 6});
    list.push_back({x, 2, base + 4, 6});
    list.push_back({x, 3, base + 3, 6});
  }
  for (int z = 0; z < 3; z++) list.push_back({14, 10, ground(14, 10) + 1 + z, 31});
  list.push_back({15, 10, ground(15, 10) + 1, 32});
  list.push_back({16, 10, ground(16, 10) + 1, 33});
  list.push_back({15, 11, ground(15, 11) + 2, 34});
  list.push_back({0, 0, 200, 1});  // far above: the light volume's top
  apply_terrain_blocks(list.size(), list.data());
  // Absolute cells: one in the house, one by the glowing pool.
  store_lights({{13, 14, base + 1, 1.0f, 0.4f, 0.1f}, {26, 4, 3, 0.1f, 0.2f, 1.0f}});
}

// Roofs over open ground: a bridge across a chunk border, a second deck
// above part of it, a porch of two floors and a lone slab at the light
// volume's edge, so that sky reaches under them from the side; and blocks
// standing just beyond a chunk's border, where a neighbour's ground asks.
inline void overhangs() {
  store_block_kind_row(1, 1, 0, BLOCK_SOLID);
  store_block_kind_row(2, 3, 1, BLOCK_SOLID);  // half height
  std::vector<TERRAIN_BLOCK> list;
  for (int32_t x = 3; x <= 12; x++)
    for (int32_t y = -1; y <= 1; y++) {
      list.push_back({x, y, ground(x, y) + 3, 1});
      if (x >= 6 && x <= 9) list.push_back({x, y, ground(x, y) + 6, (uint16_t)(y == 0 ? 2 : 1)});
    }
  for (int32_t x = -6; x <= -2; x++)
    for (int32_t y = 9; y <= 11; y++) {
      list.push_back({x, y, ground(x, y) + 2, 1});
      list.push_back({x, y, ground(x, y) + 4, 1});
    }
  list.push_back({-10, -10, ground(-10, -10) + 2, 1});
  for (int32_t y = -3; y <= 3; y++) list.push_back({-9, y, ground(-9, y) + 1, 1});
  for (int32_t x = -1; x <= 0; x++) list.push_back({x, 20, ground(x, 20) + 1, (uint16_t)(x == 0 ? 2 : 1)});
  apply_terrain_blocks(list.size(), list.data());
}

// FNV-1a over the bits of everything a slot holds.
inline uint64_t digest(uint64_t h, const MESH_SLOT& s) {
  auto mix = [&h](const void* p, size_t n) {
    const unsigned char* b = (const unsigned char*)p;
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 0x100000001B3ull;
  };
  for (const auto* list : {&s.solid, &s.clear}) {
    uint64_t count = list->size();
    mix(&count, sizeof count);
    if (!list->empty()) mix(list->data(), list->size() * sizeof(WORLD_VERTEX));
  }
  mix(&s.low, sizeof s.low);
  mix(&s.high, sizeof s.high);
  return h;
}

// Builds a pinned land and hands each of its chunks, freshly meshed, to see(slot, cx, cy).
template <typename SEE>
void each_chunk(int land, SEE see) {
  reset();
  hills(land);
  if (land == 1 || land == 2) blocks();
  if (land == 3) overhangs();
  MESH_SLOT slot;
  for (int cy = -2; cy <= 3; cy++)
    for (int cx = -2; cx <= 3; cx++) {
      const TERRAIN_CHUNK* c = find_chunk(terrain_grid(), cx, cy);
      if (!c) continue;
      mesh_chunk(terrain_grid(), *c, slot);
      see(slot, cx, cy);
    }
}

// The digest of meshing, then lighting, every chunk of a land.
inline uint64_t land_digest(int land) {
  uint64_t h = 0xCBF29CE484222325ull;
  each_chunk(land, [&](MESH_SLOT& slot, int cx, int cy) {
    h = digest(h, slot);
    light_chunk(terrain_grid(), cx, cy, slot);
    h = digest(h, slot);
  });
  return h;
}

}  // namespace mesh_pins
