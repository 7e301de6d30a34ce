/*
 * Holds the known terrain as chunks of 16 x 16 cells, with a second index from single block
 * positions to block kinds, and the tables and lights that shape its look. apply_terrain_patch
 * sets the centre and radius, which the sharp-cell and block updates then use to place their
 * offsets. Most changes are compared with what is stored, and chunks are marked dirty where
 * something differs, neighbours included when a border cell is touched. Block lists and the block
 * index must change together, and mesh ids must be freed before their chunk is dropped.
 */
#include "world/terrain_grid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/renderer.h"

namespace y3d {
namespace {

// Never destroyed: worker threads may still read it while the process ends.
TERRAIN_GRID& grid_instance() {
  static TERRAIN_GRID* grid = new TERRAIN_GRID;
  return *grid;
}

// Adds in unsigned arithmetic, so passing the end wraps instead of being undefined: INT32_MAX plus
// 1 gives INT32_MIN.
int32_t wrap_add(int32_t a, int64_t b) { return (int32_t)(uint32_t)((uint64_t)(uint32_t)a + (uint64_t)b); }

// Cells this far out are refused, so that the mesher's neighbour arithmetic
// never leaves 32 bits; no world sends them.
constexpr int64_t CELL_LIMIT = (int64_t)1 << 30;
bool cell_in_range(int64_t x, int64_t y) { return x > -CELL_LIMIT && x < CELL_LIMIT && y > -CELL_LIMIT && y < CELL_LIMIT; }

// A cell in the outermost row or column also touches the next chunk, so its changes concern the
// neighbours' meshes too.
bool on_border(int32_t x, int32_t y) {
  int lx = local_of(x), ly = local_of(y);
  return lx == 0 || lx == 15 || ly == 0 || ly == 15;
}

void mark_if_exists(TERRAIN_GRID& g, int32_t cx, int32_t cy) {
  auto it = g.chunks.find(chunk_key(cx, cy));
  if (it != g.chunks.end()) it->second->dirty = 1;
}

// Finds the index keys through the chunk's own block list, so it must run while that list still
// holds the old blocks.
void remove_block_cells(TERRAIN_GRID& g, const TERRAIN_CHUNK& c) {
  for (uint64_t e : c.blocks) {
    int32_t x = c.cx * 16 + entry_local_x(e), y = c.cy * 16 + entry_local_y(e);
    g.block_cells.erase(block_key(x, y, entry_z(e)));
  }
}

}  // namespace

TERRAIN_GRID& terrain_grid() { return grid_instance(); }

// Orders by y, then x, then z and leaves the kind out, so two blocks in one cell count as equal.
bool block_entry_order(uint64_t a, uint64_t b) {
  int ay = entry_local_y(a), by = entry_local_y(b);
  if (ay != by) return ay < by;
  int ax = entry_local_x(a), bx = entry_local_x(b);
  if (ax != bx) return ax < bx;
  return entry_z(a) < entry_z(b);
}

// The casts to 32 bits stop a negative cy from spreading its sign over the cx half: (0, -1) gives
// 0x00000000FFFFFFFF.
uint64_t chunk_key(int32_t cx, int32_t cy) { return ((uint64_t)(uint32_t)cx << 32) | (uint64_t)(uint32_t)cy; }

// Each coordinate has a field of 21 bits. The added 1048576 lifts negatives to zero or above, so x
// and y from -1048576 to 1048575 stay within their fields. z is cut to 16 bits first, as in the
// packed block entries.
uint64_t block_key(int32_t x, int32_t y, int32_t z) {
  uint64_t a = (uint64_t)((int64_t)x + 1048576), b = (uint64_t)((int64_t)y + 1048576);
  uint64_t c = (uint64_t)((int64_t)(int16_t)z + 1048576);
  return (a << 42) ^ (b << 21) ^ c;
}

// ---- Queries ----

const TERRAIN_CHUNK* find_chunk(const TERRAIN_GRID& g, int32_t cx, int32_t cy) {
  auto it = g.chunks.find(chunk_key(cx, cy));
  return it == g.chunks.end() ? nullptr : it->second.get();
}

// A chunk not held and a cell not yet known give the same answer, HEIGHT_UNKNOWN.
int16_t cell_height(const TERRAIN_GRID& g, int32_t x, int32_t y) {
  const TERRAIN_CHUNK* c = find_chunk(g, chunk_of(x), chunk_of(y));
  // Cells are stored row by row: local (3, 2) is at 3 + 16 * 2 = 35.
  return c ? c->height[local_of(x) + 16 * local_of(y)] : HEIGHT_UNKNOWN;
}

uint8_t cell_kind(const TERRAIN_GRID& g, int32_t x, int32_t y) {
  const TERRAIN_CHUNK* c = find_chunk(g, chunk_of(x), chunk_of(y));
  return c ? c->kind[local_of(x) + 16 * local_of(y)] : 0;
}

bool cell_sharp(const TERRAIN_GRID& g, int32_t x, int32_t y) {
  const TERRAIN_CHUNK* c = find_chunk(g, chunk_of(x), chunk_of(y));
  return c && c->sharp[local_of(x) + 16 * local_of(y)];
}

int block_kind_at(const TERRAIN_GRID& g, int32_t x, int32_t y, int32_t z) {
  if (g.block_cells.empty()) return -1;
  auto it = g.block_cells.find(block_key(x, y, z));
  return it == g.block_cells.end() ? -1 : it->second;
}

// The pointer leads into a vector that store_block_kind_row may grow, so do not keep it across
// such a call.
const TERRAIN_BLOCK_KIND* block_kind_row(const TERRAIN_GRID& g, int index) {
  if (index < 0 || (size_t)index >= g.block_kinds.size()) return nullptr;
  return &g.block_kinds[index];
}

// An empty cell gives kind -1, for which block_kind_row returns null, so it counts as not solid.
bool solid_block_at(const TERRAIN_GRID& g, int32_t x, int32_t y, int32_t z) {
  const TERRAIN_BLOCK_KIND* row = block_kind_row(g, block_kind_at(g, x, y, z));
  return row && (row->flags & BLOCK_SOLID) && !(row->flags & BLOCK_THIN);
}

int16_t cell_height(int32_t x, int32_t y) { return cell_height(grid_instance(), x, y); }
uint8_t cell_kind(int32_t x, int32_t y) { return cell_kind(grid_instance(), x, y); }
bool cell_sharp(int32_t x, int32_t y) { return cell_sharp(grid_instance(), x, y); }
int block_kind_at(int32_t x, int32_t y, int32_t z) { return block_kind_at(grid_instance(), x, y, z); }
const TERRAIN_BLOCK_KIND* block_kind_row(int index) { return block_kind_row(grid_instance(), index); }
bool solid_block_at(int32_t x, int32_t y, int32_t z) { return solid_block_at(grid_instance(), x, y, z); }

// Gives the inclusive box around all held chunks: chunk columns -1 to 2 span cells -16 to 47.
// Chunks may be missing inside it, and the height is the full 16-bit range. With no chunk it
// returns false and leaves both arrays untouched.
bool terrain_held_cells(int64_t low[3], int64_t high[3]) {
  const TERRAIN_GRID& g = grid_instance();
  if (g.chunks.empty()) return false;
  int64_t x0 = INT64_MAX, x1 = INT64_MIN, y0 = INT64_MAX, y1 = INT64_MIN;
  for (const auto& entry : g.chunks) {
    const TERRAIN_CHUNK& c = *entry.second;
    x0 = std::min<int64_t>(x0, c.cx), x1 = std::max<int64_t>(x1, c.cx);
    y0 = std::min<int64_t>(y0, c.cy), y1 = std::max<int64_t>(y1, c.cy);
  }
  low[0] = 16 * x0, high[0] = 16 * x1 + 15;
  low[1] = 16 * y0, high[1] = 16 * y1 + 15;
  low[2] = INT16_MIN, high[2] = INT16_MAX;
  return true;
}

// ---- Changes ----

namespace {
// The map owns each chunk through a pointer, so the returned address stays good while the map
// grows, until the chunk is erased.
TERRAIN_CHUNK* chunk_by_coords(int32_t cx, int32_t cy, bool create) {
  TERRAIN_GRID& g = grid_instance();
  uint64_t key = chunk_key(cx, cy);
  auto it = g.chunks.find(key);
  if (it != g.chunks.end()) return it->second.get();
  if (!create) return nullptr;
  auto c = std::make_unique<TERRAIN_CHUNK>();
  c->cx = cx;
  c->cy = cy;
  std::memset(c->kind, 0, sizeof c->kind);
  std::fill(c->height, c->height + 256, HEIGHT_UNKNOWN);
  std::memset(c->sharp, 0, sizeof c->sharp);
  TERRAIN_CHUNK* out = c.get();
  g.chunks.emplace(key, std::move(c));
  return out;
}
}  // namespace

TERRAIN_CHUNK* chunk_at(int32_t x, int32_t y, bool create) { return chunk_by_coords(chunk_of(x), chunk_of(y), create); }

void mark_chunks_around(int32_t cx, int32_t cy) {
  TERRAIN_GRID& g = grid_instance();
  for (int b = -1; b <= 1; b++)
    for (int a = -1; a <= 1; a++) mark_if_exists(g, wrap_add(cx, a), wrap_add(cy, b));
}

// Marks the whole 3 x 3 group for a border cell, otherwise just the cell's own chunk. Chunks not
// held are passed over, not created.
void mark_cell_dirty(int32_t x, int32_t y) {
  if (on_border(x, y))
    mark_chunks_around(chunk_of(x), chunk_of(y));
  else
    mark_if_exists(grid_instance(), chunk_of(x), chunk_of(y));
}

void mark_all_chunks_dirty() {
  for (auto& [key, c] : grid_instance().chunks) c->dirty = 1;
}

void apply_terrain_patch(int32_t x, int32_t y, int32_t z, int32_t r, const uint8_t* kinds,
                         const int16_t* heights) {
  TERRAIN_GRID& g = grid_instance();
  // Stored before the checks below, so the centre moves even when no cells come with it.
  g.origin_x = x;
  g.origin_y = y;
  g.origin_z = z;
  g.radius = r;
  if (r < 0 || !kinds || !heights) return;
  int64_t n = 2 * (int64_t)r + 1;
  for (int64_t j = 0; j < n; j++) {
    // The first row is the northernmost: with radius 2, rows 0 to 4 are y + 2 down to y - 2.
    int32_t cy = wrap_add(y, r - j);
    for (int64_t i = 0; i < n; i++) {
      int64_t at = j * n + i;
      uint8_t k = kinds[at];
      // Such a cell keeps whatever was known of it from an earlier patch.
      if ((k & ~0x20) == 0) continue;  // 0 or a space: nothing known there
      int32_t cx = wrap_add(x, i - r);
      if (!cell_in_range(cx, cy)) continue;
      // The height is relative to z and is added in 16 bits: -3 at z 7 gives 4.
      int16_t h = (int16_t)(uint16_t)((uint32_t)(uint16_t)heights[at] + (uint32_t)(uint16_t)z);
      TERRAIN_CHUNK* c = chunk_at(cx, cy, true);
      int idx = local_of(cx) + 16 * local_of(cy);
      // Cells sent again unchanged stop here, so a repeated patch does not cause chunks to be
      // rebuilt.
      if (c->kind[idx] == k && c->height[idx] == h) continue;
      // Must look at the old height before it is overwritten, so that a cell is counted when it
      // first becomes known and not at later changes.
      if (c->height[idx] == HEIGHT_UNKNOWN) c->known++;
      c->kind[idx] = k;
      c->height[idx] = h;
      c->dirty = 1;
      if (on_border(cx, cy)) mark_chunks_around(c->cx, c->cy);
    }
  }
}

void apply_sharp_cells(size_t count, const int32_t* cells) {
  TERRAIN_GRID& g = grid_instance();
  int32_t r = g.radius;
  if (r < 0) return;
  int64_t n = 2 * (int64_t)r + 1;
  // The list is the full set for the area: a held cell that is not named loses its sharpness, and
  // a null list clears them all.
  std::vector<uint8_t> flags((size_t)(n * n), 0);
  for (size_t i = 0; cells && i < count; i++) {
    int64_t dx = cells[2 * i], dy = cells[2 * i + 1];
    if (std::llabs(dx) > r || std::llabs(dy) > r) continue;
    // Rows here go from -r upward, unlike the patch's. With radius 1, offset (1, -1) is at 0 * 3 +
    // 2 = 2.
    flags[(size_t)((dy + r) * n + (dx + r))] = 1;
  }
  for (int64_t dy = -r; dy <= r; dy++)
    for (int64_t dx = -r; dx <= r; dx++) {
      int32_t x = wrap_add(g.origin_x, dx), y = wrap_add(g.origin_y, dy);
      TERRAIN_CHUNK* c = chunk_at(x, y, false);
      if (!c) continue;
      uint8_t f = flags[(size_t)((dy + r) * n + (dx + r))];
      uint8_t& s = c->sharp[local_of(x) + 16 * local_of(y)];
      if (s == f) continue;
      s = f;
      c->dirty = 1;
      if (on_border(x, y)) mark_chunks_around(c->cx, c->cy);
    }
}

void apply_terrain_blocks(size_t count, const TERRAIN_BLOCK* blocks) {
  TERRAIN_GRID& g = grid_instance();
  int32_t r = g.radius;
  if (r < 0) return;
  // Given blocks by chunk, packed.
  std::unordered_map<uint64_t, std::vector<uint64_t>> given;
  for (size_t i = 0; blocks && i < count; i++) {
    const TERRAIN_BLOCK& b = blocks[i];
    int32_t x = wrap_add(g.origin_x, b.dx), y = wrap_add(g.origin_y, b.dy), z = wrap_add(g.origin_z, b.dz);
    if (!cell_in_range(x, y)) continue;
    given[chunk_key(chunk_of(x), chunk_of(y))].push_back(
        pack_block_entry(local_of(x), local_of(y), (int16_t)(uint16_t)(uint32_t)z, b.kind));
  }
  // The given blocks replace those inside this square, while blocks outside it stay from earlier
  // views. The bounds are 64-bit so that centre plus radius cannot overflow.
  int64_t ax0 = (int64_t)g.origin_x - r, ax1 = (int64_t)g.origin_x + r;
  int64_t ay0 = (int64_t)g.origin_y - r, ay1 = (int64_t)g.origin_y + r;
  // Rounds down for negatives too: -1 and -16 give -1, and -17 gives -2, where plain division
  // would put -1 in chunk 0.
  auto floor16 = [](int64_t v) { return v >= 0 ? v / 16 : -((-v + 15) / 16); };
  std::vector<uint64_t> list;
  for (int64_t ccy = floor16(ay0); ccy <= floor16(ay1); ccy++)
    for (int64_t ccx = floor16(ax0); ccx <= floor16(ax1); ccx++) {
      int32_t cx = (int32_t)ccx, cy = (int32_t)ccy;
      uint64_t key = chunk_key(cx, cy);
      auto gi = given.find(key);
      auto ci = g.chunks.find(key);
      // A held chunk goes on even without given blocks, because its old ones inside the area may
      // have to go.
      if (gi == given.end() && ci == g.chunks.end()) continue;
      TERRAIN_CHUNK* c = ci != g.chunks.end() ? ci->second.get() : chunk_by_coords(cx, cy, true);
      list.clear();
      for (uint64_t e : c->blocks) {
        int64_t x = (int64_t)cx * 16 + entry_local_x(e), y = (int64_t)cy * 16 + entry_local_y(e);
        if (x < ax0 || x > ax1 || y < ay0 || y > ay1) list.push_back(e);  // from an earlier view
      }
      if (gi != given.end()) list.insert(list.end(), gi->second.begin(), gi->second.end());
      // Stable, so blocks sharing a cell keep the order they came in and the last one given ends
      // up in the index.
      std::stable_sort(list.begin(), list.end(), block_entry_order);
      // The stored list went through the same sort, so a plain comparison shows whether anything
      // changed.
      if (list == c->blocks) continue;
      // The old keys must leave the index before the swap, which takes away the list they are
      // found by.
      remove_block_cells(g, *c);
      c->blocks.swap(list);
      for (uint64_t e : c->blocks)
        g.block_cells[block_key(cx * 16 + entry_local_x(e), cy * 16 + entry_local_y(e), entry_z(e))] =
            entry_kind(e);
      mark_chunks_around(cx, cy);
    }
}

void evict_far_chunks(int32_t d) {
  TERRAIN_GRID& g = grid_instance();
  for (auto it = g.chunks.begin(); it != g.chunks.end();) {
    TERRAIN_CHUNK& c = *it->second;
    // Measured from the chunk's centre, hence the 8. With the origin at 0 and d 54, chunk 2 lies
    // at 40 and stays, while chunk 3 at 56 goes.
    int64_t ex = 16 * (int64_t)c.cx - g.origin_x + 8, ey = 16 * (int64_t)c.cy - g.origin_y + 8;
    // A chunk with slices stays even when far, because erasing it would lose the mesh ids;
    // free_far_chunk_meshes has to come first.
    if ((std::llabs(ex) <= d && std::llabs(ey) <= d) || !c.slices.empty()) {
      ++it;
      continue;
    }
    remove_block_cells(g, c);
    it = g.chunks.erase(it);
  }
}

namespace {
bool beyond(const TERRAIN_GRID& g, const TERRAIN_CHUNK& c, int64_t d) {
  // The same measure as in evict_far_chunks, so with equal d the chunks freed here are those that
  // can be dropped there.
  int64_t ex = 16 * (int64_t)c.cx - g.origin_x + 8, ey = 16 * (int64_t)c.cy - g.origin_y + 8;
  return std::llabs(ex) > d || std::llabs(ey) > d;
}
}  // namespace

void free_chunk_meshes(TERRAIN_CHUNK& c) {
  for (CHUNK_SLICE& s : c.slices) {
    // A negative id means that the slice has no such mesh.
    if (s.solid >= 0) free_mesh(s.solid);
    if (s.clear >= 0) free_mesh(s.clear);
  }
  c.slices.clear();
}

void free_far_chunk_meshes(int32_t d) {
  TERRAIN_GRID& g = grid_instance();
  for (auto& [key, c] : g.chunks)
    if (beyond(g, *c, d)) free_chunk_meshes(*c);
}

void free_all_chunk_meshes() {
  for (auto& [key, c] : grid_instance().chunks) free_chunk_meshes(*c);
}

void clear_grid() {
  TERRAIN_GRID& g = grid_instance();
  // Mesh ids go with the chunks, so free_all_chunk_meshes belongs before this. Tables, lights,
  // centre and radius stay.
  g.chunks.clear();
  g.block_cells.clear();
}

// ---- Tables ----

bool store_kind_row(int kind, int32_t layer, int32_t flags) {
  if (kind < 0 || kind > 255) return false;
  TERRAIN_GRID& g = grid_instance();
  TERRAIN_KIND& row = g.kinds[kind];
  // Returns false when nothing changed, which spares the search through the chunks.
  if (row.layer == layer && row.flags == flags) return false;
  row.layer = layer;
  row.flags = flags;
  for (auto& [key, c] : g.chunks)
    if (std::memchr(c->kind, kind, sizeof c->kind)) c->dirty = 1;
  return true;
}

void store_kind_blends(int kind, bool blends) {
  // Marks no chunk by itself; update_kind_material_flags marks them all once after setting every
  // kind.
  if (kind >= 0 && kind <= 255) grid_instance().material_flags[kind] = blends ? 1 : 0;
}

bool store_block_kind_row(int index, int32_t layer, int32_t shape, int32_t flags) {
  if (index < 0 || index > 0xFFFF) return false;
  TERRAIN_GRID& g = grid_instance();
  // Rows skipped over are filled with defaults. The set field tells them from given rows, so a
  // first row counts as a change even if its values equal the defaults.
  if (g.block_kinds.size() <= (size_t)index) g.block_kinds.resize((size_t)index + 1, TERRAIN_BLOCK_KIND{});
  TERRAIN_BLOCK_KIND& row = g.block_kinds[index];
  if (row.set && row.layer == layer && row.shape == shape && row.flags == flags) return false;
  row = TERRAIN_BLOCK_KIND{layer, shape, flags, 1};
  for (auto& [key, c] : g.chunks)
    for (uint64_t e : c->blocks)
      if (entry_kind(e) == index) {
        c->dirty = 1;
        break;
      }
  return true;
}

void glow_colour(const TERRAIN_GRID& g, int layer, float out[3]) {
  // The layer's third float must exist as well: layer 2 needs index 8, thus nine floats. A layer
  // without a stored colour gives a warm orange.
  if (layer < 0 || 3 * (size_t)layer + 2 >= g.glow.size()) {
    out[0] = 1.0f;
    out[1] = 0.7f;
    out[2] = 0.35f;
    return;
  }
  for (int i = 0; i < 3; i++) out[i] = g.glow[3 * (size_t)layer + i];
}

void store_glow_colour(int layer, const float rgb[3]) {
  if (layer < 0) return;
  TERRAIN_GRID& g = grid_instance();
  if (g.glow.size() < 3 * ((size_t)layer + 1)) g.glow.resize(3 * ((size_t)layer + 1), 1.0f);
  for (int i = 0; i < 3; i++) g.glow[3 * (size_t)layer + i] = rgb[i];
}

// Marks the chunks within 8 cells of the light in x and y, at any height: x 20 reaches from 12 to
// 28, so chunk columns 0 and 1. For a light parked at INT32_MIN the lower end wraps past the upper
// one and no chunk matches.
void mark_chunks_near(const LIGHT& l) {
  TERRAIN_GRID& g = grid_instance();
  int32_t x0 = chunk_of(wrap_add(l.x, -8)), x1 = chunk_of(wrap_add(l.x, 8));
  int32_t y0 = chunk_of(wrap_add(l.y, -8)), y1 = chunk_of(wrap_add(l.y, 8));
  for (auto& [key, c] : g.chunks)
    if (c->cx >= x0 && c->cx <= x1 && c->cy >= y0 && c->cy <= y1) c->dirty = 1;
}

void store_lights(const std::vector<LIGHT>& lights) {
  TERRAIN_GRID& g = grid_instance();
  auto same = [](const LIGHT& a, const LIGHT& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.r == b.r && a.g == b.g && a.b == b.b;
  };
  auto holds = [&](const std::vector<LIGHT>& list, const LIGHT& l) {
    for (const LIGHT& o : list)
      if (same(o, l)) return true;
    return false;
  };
  // Compares both ways before the list is replaced: vanished lights must darken their surroundings
  // and new ones brighten theirs. A moved or recoloured light counts as both.
  for (const LIGHT& l : g.lights)
    if (!holds(lights, l)) mark_chunks_near(l);
  for (const LIGHT& l : lights)
    if (!holds(g.lights, l)) mark_chunks_near(l);
  g.lights = lights;
}

}  // namespace y3d
