// Tiny hand-built worlds for the terrain tests, and meshes compared as
// sets of faces regardless of vertex order.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "world/block_shapes.h"
#include "world/mesher.h"
#include "world/terrain_grid.h"

namespace terrain_test {

using namespace y3d;

// An empty grid with zeroed tables.
inline void reset_grid() {
  clear_grid();
  TERRAIN_GRID& g = terrain_grid();
  for (auto& k : g.kinds) k = TERRAIN_KIND{};
  std::fill(std::begin(g.material_flags), std::end(g.material_flags), 0);
  g.block_kinds.clear();
  g.glow.clear();
  g.lights.clear();
  g.origin_x = g.origin_y = g.origin_z = g.radius = 0;
}

// Writes a cell straight into its chunk.
inline void put_cell(int32_t x, int32_t y, uint8_t kind, int16_t h, bool sharp = false) {
  TERRAIN_CHUNK* c = chunk_at(x, y, true);
  int i = local_of(x) + 16 * local_of(y);
  c->kind[i] = kind;
  c->height[i] = h;
  c->sharp[i] = sharp ? 1 : 0;
}

inline void fill_cells(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t kind, int16_t h) {
  for (int32_t y = y0; y <= y1; y++)
    for (int32_t x = x0; x <= x1; x++) put_cell(x, y, kind, h);
}

// Places one block, keeping the chunk's list sorted and the map in step.
inline void put_block(int32_t x, int32_t y, int32_t z, uint16_t kind) {
  TERRAIN_GRID& g = terrain_grid();
  TERRAIN_CHUNK* c = chunk_at(x, y, true);
  c->blocks.push_back(pack_block_entry(local_of(x), local_of(y), (int16_t)z, kind));
  std::stable_sort(c->blocks.begin(), c->blocks.end(), block_entry_order);
  g.block_cells[block_key(x, y, z)] = kind;
}

inline void block_kind(int index, int layer, int shape, int flags) { store_block_kind_row(index, layer, shape, flags); }

inline MESH_SLOT mesh_at(int32_t x, int32_t y) {
  MESH_SLOT slot;
  const TERRAIN_CHUNK* c = chunk_at(x, y, false);
  if (c) mesh_chunk(terrain_grid(), *c, slot);
  return slot;
}

inline long quant(float v) { return std::lround(v * 1000.0); }

// A point rounded to 1/1000, with an optional shift.
using POINT = std::array<long, 3>;
inline POINT point_of(const WORLD_VERTEX& v, float sx = 0, float sy = 0, float sz = 0) {
  return {quant(v.place[0] + sx), quant(v.place[1] + sy), quant(v.place[2] + sz)};
}

// A triangle as the sorted set of its corners.
using FACE = std::array<POINT, 3>;
inline FACE face_of(const WORLD_VERTEX* t, float sx = 0, float sy = 0, float sz = 0) {
  FACE f = {point_of(t[0], sx, sy, sz), point_of(t[1], sx, sy, sz), point_of(t[2], sx, sy, sz)};
  std::sort(f.begin(), f.end());
  return f;
}

inline std::multiset<FACE> faces(const std::vector<WORLD_VERTEX>& list, float sx = 0, float sy = 0, float sz = 0) {
  std::multiset<FACE> out;
  for (size_t i = 0; i + 2 < list.size(); i += 3) out.insert(face_of(&list[i], sx, sy, sz));
  return out;
}

inline POINT pt(float x, float y, float z) { return {quant(x), quant(y), quant(z)}; }
inline FACE tri(POINT a, POINT b, POINT c) {
  FACE f = {a, b, c};
  std::sort(f.begin(), f.end());
  return f;
}

inline std::string describe(const std::multiset<FACE>& set) {
  std::string s;
  char buf[160];
  for (const FACE& f : set) {
    std::snprintf(buf, sizeof buf, "(%.3f %.3f %.3f | %.3f %.3f %.3f | %.3f %.3f %.3f)\n", f[0][0] / 1e3, f[0][1] / 1e3,
                  f[0][2] / 1e3, f[1][0] / 1e3, f[1][1] / 1e3, f[1][2] / 1e3, f[2][0] / 1e3, f[2][1] / 1e3,
                  f[2][2] / 1e3);
    s += buf;
  }
  return s;
}

// Vertices at a place (any of the lists' copies).
inline std::vector<WORLD_VERTEX> vertices_at(const std::vector<WORLD_VERTEX>& list, float x, float y, float z) {
  std::vector<WORLD_VERTEX> out;
  POINT want = pt(x, y, z);
  for (const WORLD_VERTEX& v : list)
    if (point_of(v) == want) out.push_back(v);
  return out;
}

}  // namespace terrain_test
