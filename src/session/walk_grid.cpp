/*
 * Keeps block ids in sparse chunks per grid and answers what a cell holds, whether a body can
 * stand there and which level a step reaches. A lookup goes from cell to chunk through a small
 * cache, then from id to flags in one table that the grids share. Cells of missing chunks read as
 * solid. The cache holds raw pointers into the chunk map and is written even through a const grid,
 * so adding or dropping a chunk must forget it first.
 */
#include "session/walk_grid.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace y3d {

struct WALK_CHUNK {
  bool empty = true;
  int16_t ids[27] = {};
};

struct WALK_GRID {
  std::unordered_map<uint64_t, WALK_CHUNK> chunks;
  // The walker asks about the same few neighbouring chunks many times a
  // step; neighbours along any axis fall in different slots.
  mutable uint64_t cached_key[8];
  mutable const WALK_CHUNK* cached[8];
  WALK_GRID() { forget(); }
  void forget() const {
    for (int i = 0; i < 8; i++) cached_key[i] = ~0ull, cached[i] = nullptr;
  }
};

namespace {

// Allocated once and never freed: no static destructors run at exit.
std::vector<std::unique_ptr<WALK_GRID>>& grids() {
  static auto* list = new std::vector<std::unique_ptr<WALK_GRID>>();
  return *list;
}

// Read on every cell lookup: a plain pointer, made before main and never freed.
std::vector<WALK_BLOCK_KIND>* const kind_table = new std::vector<WALK_BLOCK_KIND>();
std::vector<WALK_BLOCK_KIND>& kinds() { return *kind_table; }

// Flag 1 is the bit grid_solid tests, so unknown cells block movement.
const WALK_BLOCK_KIND missing_kind{1, 256, 0};

uint64_t chunk_key(int cx, int cy, int cz) {
  // Each axis keeps its low 21 bits, so -1 becomes 0x1FFFFF. Keys are distinct for chunk
  // coordinates from -2^20 to 2^20 - 1.
  const uint64_t mask = (1u << 21) - 1;
  return ((uint64_t)cx & mask) | (((uint64_t)cy & mask) << 21) | (((uint64_t)cz & mask) << 42);
}

int cell_index(int x, int y, int z) {
  // Floor division keeps each part in 0 .. 2 for negative cells too: x = -1 lies in chunk -1 and
  // gives -1 + 3 = 2.
  return (x - 3 * floor_div(x, 3)) + 3 * (y - 3 * floor_div(y, 3)) + 9 * (z - 3 * floor_div(z, 3));
}

}  // namespace

int new_walk_grid() {
  auto& list = grids();
  // A freed slot is handed out again, so an index must not be used after free_walk_grid: it may
  // name a newer grid.
  for (size_t i = 0; i < list.size(); i++) {
    if (!list[i]) {
      list[i] = std::make_unique<WALK_GRID>();
      return (int)i;
    }
  }
  list.push_back(std::make_unique<WALK_GRID>());
  return (int)list.size() - 1;
}

void free_walk_grid(int index) {
  if (index >= 0 && (size_t)index < grids().size()) grids()[(size_t)index].reset();
}

WALK_GRID* walk_grid(int index) {
  if (index < 0 || (size_t)index >= grids().size()) return nullptr;
  return grids()[(size_t)index].get();
}

void set_block_kind(int id, int32_t flags, int32_t height, int32_t slope) {
  // 0xFFFF is kept out of the table because grid_block_at returns it for a missing chunk.
  if (id < 0 || id > 0xFFFE) return;
  auto& table = kinds();
  // Ids skipped by the growth get flags 0 and read as air, while ids past the end read as solid.
  if ((size_t)id >= table.size()) table.resize((size_t)id + 1);
  table[(size_t)id] = {flags, height, slope};
}

void set_walk_chunk(int index, int cx, int cy, int cz, const int16_t* ids) {
  WALK_GRID* grid = walk_grid(index);
  if (!grid) return;
  // A remembered miss for this key would otherwise hide the new chunk.
  grid->forget();
  WALK_CHUNK& chunk = grid->chunks[chunk_key(cx, cy, cz)];
  chunk.empty = ids == nullptr;
  for (int i = 0; i < 27; i++) chunk.ids[i] = ids ? ids[i] : 0;
}

void drop_walk_chunk(int index, int cx, int cy, int cz) {
  WALK_GRID* grid = walk_grid(index);
  if (!grid) return;
  grid->forget();
  grid->chunks.erase(chunk_key(cx, cy, cz));
}

void set_walk_cell(int index, int x, int y, int z, int id) {
  WALK_GRID* grid = walk_grid(index);
  if (!grid) return;
  auto it = grid->chunks.find(chunk_key(floor_div(x, 3), floor_div(y, 3), floor_div(z, 3)));
  // A missing chunk stays missing: creating it for one cell would turn the other 26 from solid
  // into air.
  if (it == grid->chunks.end()) return;
  it->second.empty = false;
  it->second.ids[cell_index(x, y, z)] = (int16_t)(uint16_t)id;
}

int grid_block_at(const WALK_GRID* grid, int x, int y, int z) {
  if (!grid) return 0xFFFF;
  int cx = floor_div(x, 3), cy = floor_div(y, 3), cz = floor_div(z, 3);
  uint64_t key = chunk_key(cx, cy, cz);
  unsigned slot = (unsigned)(cx + 3 * cy + 5 * cz) & 7;
  const WALK_CHUNK* chunk = grid->cached[slot];
  if (key != grid->cached_key[slot]) {
    auto it = grid->chunks.find(key);
    chunk = it == grid->chunks.end() ? nullptr : &it->second;
    grid->cached_key[slot] = key, grid->cached[slot] = chunk;
  }
  if (!chunk) return 0xFFFF;
  if (chunk->empty) return 0;
  return (uint16_t)chunk->ids[(x - 3 * cx) + 3 * (y - 3 * cy) + 9 * (z - 3 * cz)];
}

WALK_BLOCK_KIND grid_kind_at(const WALK_GRID* grid, int x, int y, int z) {
  int id = grid_block_at(grid, x, y, z);
  if (id == 0xFFFF) return missing_kind;
  const auto& table = kinds();
  if ((size_t)id < table.size()) return table[(size_t)id];
  // Id 0 is air even before the table has an entry for it.
  return id == 0 ? WALK_BLOCK_KIND{} : missing_kind;
}

bool grid_solid(const WALK_GRID* grid, int x, int y, int z) { return (grid_kind_at(grid, x, y, z).flags & 1) != 0; }
// Bit 8 cancels swimming here, as bit 0x20 cancels climbing below.
bool grid_swim(const WALK_GRID* grid, int x, int y, int z) { return (grid_kind_at(grid, x, y, z).flags & 0xA) == 2; }
bool grid_climb(const WALK_GRID* grid, int x, int y, int z) {
  return (grid_kind_at(grid, x, y, z).flags & 0x24) == 4;
}

int32_t grid_floor_height(const WALK_GRID* grid, int32_t x, int32_t y, int z) {
  int32_t base = 256 * z;
  int32_t cx = floor_div(x, 256), cy = floor_div(y, 256);
  WALK_BLOCK_KIND k = grid_kind_at(grid, cx, cy, z);
  // Without flag 0x10 the floor is the bottom of the cell. With it, slopes 1 and 2 rise along y
  // and x, and 3 and 4 fall: height 256 at fy = 128 gives 128 for slope 1 and 127 for slope 3.
  if (!(k.flags & 0x10)) return base;
  int64_t fx = (int64_t)x - 256 * (int64_t)cx, fy = (int64_t)y - 256 * (int64_t)cy;
  int64_t h = k.height;
  switch (k.slope) {
    case 1: return base + (int32_t)(h * fy / 256);
    case 2: return base + (int32_t)(h * fx / 256);
    case 3: return base + (int32_t)(h * (255 - fy) / 256);
    case 4: return base + (int32_t)(h * (255 - fx) / 256);
    default: return base + k.height;
  }
}

bool grid_can_stand(const WALK_GRID* grid, int x, int y, int z) {
  // A body fills two levels, so both must be open before support in the cell or below it counts.
  if (grid_solid(grid, x, y, z) || grid_solid(grid, x, y, z + 1)) return false;
  if (grid_kind_at(grid, x, y, z).flags & (2 | 4 | 0x10)) return true;
  return (grid_kind_at(grid, x, y, z - 1).flags & (1 | 4 | 0x10)) != 0;
}

int grid_find_step(const WALK_GRID* grid, int x0, int y0, int c, int x1, int y1, int& level) {
  // The order is the preference: the same level, one up, then down as far as three.
  const int order[5] = {0, 1, -1, -2, -3};
  for (int d : order) {
    int candidate = c + d;
    // Rising one level puts the head at c + 2 in the starting column.
    if (d == 1 && grid_solid(grid, x0, y0, c + 2)) continue;
    // A solid cell on the way down bars every lower level as well.
    if (d < 0 && grid_solid(grid, x1, y1, candidate + 1)) break;
    if (grid_can_stand(grid, x1, y1, candidate)) {
      level = candidate;
      return 1;
    }
  }
  // A deeper drop, down to c - 8, is accepted only into water.
  for (int h = c - 1; h >= c - 8; h--) {
    if (grid_solid(grid, x1, y1, h + 1)) break;
    if (grid_swim(grid, x1, y1, h) && grid_can_stand(grid, x1, y1, h)) {
      level = h;
      return 2;
    }
    if (grid_solid(grid, x1, y1, h)) break;
  }
  if (grid_swim(grid, x0, y0, c)) {
    for (int k = 1; k <= 5; k++) {
      // The swimmer rises in its own column first, so that must be open up to the head at each
      // height.
      if (grid_solid(grid, x0, y0, c + k + 1)) break;
      if (k == 1 && grid_block_at(grid, x0, y0, c + k + 1) == 0xFFFF) break;
      if (grid_can_stand(grid, x1, y1, c + k)) {
        level = c + k;
        return 3;
      }
    }
  }
  return 0;
}

bool grid_find_ground(const WALK_GRID* grid, int x, int y, int c, int d, int& level) {
  while (!grid_can_stand(grid, x, y, c)) {
    // Level d itself is still tested: c = 5 and d = 3 tries 5, 4 and 3. On failure level keeps its
    // old value.
    if (d >= c || grid_solid(grid, x, y, c)) return false;
    c--;
  }
  level = c;
  return true;
}

int walk_cell_id(int index, int x, int y, int z) { return grid_block_at(walk_grid(index), x, y, z); }

bool can_stand_at(int index, int x, int y, int z) {
  const WALK_GRID* grid = walk_grid(index);
  return grid && grid_can_stand(grid, x, y, z);
}

int find_step(int index, int x0, int y0, int c, int x1, int y1, int& level) {
  const WALK_GRID* grid = walk_grid(index);
  return grid ? grid_find_step(grid, x0, y0, c, x1, y1, level) : 0;
}

}  // namespace y3d
