// Meshing and lighting one terrain chunk, the work of one pool job: a flat
// chunk, a hilly one, and a hilly one with a house of blocks. Goal: at most
// 0.25 ms on one core for the hilly chunk with blocks. Also how many chunks
// one changed cell sends back to the mesher.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "world/chunk_lighting.h"
#include "world/mesher.h"
#include "world/terrain_grid.h"

using namespace y3d;

namespace {

enum LAND { FLAT, HILLY, HOUSE };

// A 3 by 3 block of chunks around chunk (0, 0), written as one patch.
void build_land(LAND land) {
  clear_grid();
  store_kind_row('g', 0, 0);
  store_kind_row('s', 1, 0);
  store_kind_row('w', 2, KIND_LIQUID);
  store_block_kind_row(1, 1, 0, BLOCK_SOLID);
  store_block_kind_row(2, 3, 3, BLOCK_SOLID);
  store_block_kind_row(3, 3, 5, BLOCK_SOLID);
  store_block_kind_row(4, 4, 0, BLOCK_SOLID | BLOCK_SEE_THROUGH);
  const int r = 24, n = 2 * r + 1;
  std::vector<uint8_t> kinds((size_t)n * n, 'g');
  std::vector<int16_t> heights((size_t)n * n, 0);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      int x = 8 - r + i, y = 8 + r - j;
      size_t at = (size_t)j * n + i;
      if (land == FLAT) continue;
      heights[at] = (int16_t)std::lround(2.5 * std::sin(0.35 * x) + 2.0 * std::cos(0.27 * y) + 0.8 * std::sin(0.9 * (x + y)));
      if ((x - 3) * (x - 3) + (y - 12) * (y - 12) < 6) kinds[at] = 'w', heights[at] = -2;
      if (y == 1 || y == 2) kinds[at] = 's';
    }
  apply_terrain_patch(8, 8, 0, r, kinds.data(), heights.data());
  std::vector<int32_t> sharp = {0, 0, 1, 0, -3, 4};
  apply_sharp_cells(sharp.size() / 2, sharp.data());
  std::vector<TERRAIN_BLOCK> blocks;
  if (land == HOUSE) {
    // Walls, windows and a roof, standing on the ground at the house's centre.
    int16_t base = cell_height(8, 8);
    for (int x = -3; x <= 3; x++) {
      for (int z = 0; z < 3; z++) {
        if (x != 0 || z == 2) blocks.push_back({x, -2, base + z, (uint16_t)(z == 1 && (x == 2 || x == -2) ? 4 : 1)});
        blocks.push_back({x, 2, base + z, 1});
      }
      for (int y = -1; y <= 1; y++)
        if (x == -3 || x == 3)
          for (int z = 0; z < 3; z++) blocks.push_back({x, y, base + z, 1});
      blocks.push_back({x, -3, base + 3, 2});
      blocks.push_back({x, -2, base + 4, 2});
      blocks.push_back({x, -1, base + 5, 2});
      blocks.push_back({x, 0, base + 6, 1});
      blocks.push_back({x, 1, base + 5, 3});
      blocks.push_back({x, 2, base + 4, 3});
      blocks.push_back({x, 3, base + 3, 3});
    }
  }
  apply_terrain_blocks(blocks.size(), blocks.data());
}

void mesh_and_light(benchmark::State& state, LAND land) {
  build_land(land);
  const TERRAIN_CHUNK* chunk = chunk_at(8, 8, false);
  MESH_SLOT slot;
  size_t vertices = 0;
  for (auto _ : state) {
    mesh_chunk(terrain_grid(), *chunk, slot);
    light_chunk(terrain_grid(), 0, 0, slot);
    vertices = slot.solid.size() + slot.clear.size();
    benchmark::DoNotOptimize(slot.solid.data());
  }
  state.counters["vertices"] = (double)vertices;
  state.counters["blocks"] = (double)chunk->blocks.size();
}

void BM_mesh_light_flat(benchmark::State& s) { mesh_and_light(s, FLAT); }
void BM_mesh_light_hilly(benchmark::State& s) { mesh_and_light(s, HILLY); }
void BM_mesh_light_hilly_house(benchmark::State& s) { mesh_and_light(s, HOUSE); }
BENCHMARK(BM_mesh_light_flat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_mesh_light_hilly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_mesh_light_hilly_house)->Unit(benchmark::kMicrosecond);

// One cell changed by a new view: how many chunks must be meshed again.
// The rule names one chunk for an inner cell and nine for a border cell.
void changed_cell(benchmark::State& state, int32_t x, int32_t y) {
  build_land(HILLY);
  const int r = 24, n = 2 * r + 1;
  std::vector<uint8_t> kinds((size_t)n * n, 'g');
  std::vector<int16_t> heights((size_t)n * n, 0);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      heights[(size_t)j * n + i] = cell_height(8 - r + i, 8 + r - j);
      kinds[(size_t)j * n + i] = cell_kind(8 - r + i, 8 + r - j);
    }
  size_t at = (size_t)(8 + r - y) * n + (size_t)(x - 8 + r);
  int dirty = 0;
  for (auto _ : state) {
    for (auto& [key, c] : terrain_grid().chunks) c->dirty = 0;
    heights[at] = (int16_t)(heights[at] ^ 1);
    apply_terrain_patch(8, 8, 0, r, kinds.data(), heights.data());
    dirty = 0;
    for (auto& [key, c] : terrain_grid().chunks) dirty += c->dirty;
  }
  state.counters["chunks_to_mesh"] = dirty;
}
void BM_changed_inner_cell(benchmark::State& s) { changed_cell(s, 7, 7); }
void BM_changed_border_cell(benchmark::State& s) { changed_cell(s, 0, 7); }
BENCHMARK(BM_changed_inner_cell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_changed_border_cell)->Unit(benchmark::kMicrosecond);

}  // namespace
