/*
 * Builds the triangles of one terrain chunk and answers point queries on the same ground shape.
 * mesh_chunk gathers the chunk with a border of two cells into per-thread tables (blocks, then
 * cells and smoothed corners, then normals), walks its 16 by 16 cells and ends with
 * mesh_chunk_blocks; later steps read the earlier tables, so the order matters. The rules for
 * corners, surface, normals and openness are templates over a cell source: the window during a
 * job, the bare grid for single queries. A cell's top is a fan of four triangles round its centre,
 * the same shape the height queries evaluate.
 */
#include "world/mesher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "world/block_shapes.h"

namespace y3d {
namespace {

// Liquid tops lie this far under the cell's height, in the mesh and in surface_at alike; the two
// must stay equal.
constexpr float LIQUID_DROP = 0.12f;
// Measured from the cell's height, not from the liquid's top. Dry neighbours run their walls down
// to the same depth, so wall and bed meet.
constexpr float BED_DROP = 1.2f;
constexpr float UNKNOWN_DROP = 2.0f;
constexpr float WALL_MIN = 0.02f;
constexpr float FOOT_OPEN = 0.68f;
// Two occluders give 1 - 0.34 = 0.66; three would give 0.49 and are held at the floor of 0.5.
constexpr float OCCLUDER_STEP = 0.17f;
constexpr float OCCLUDER_MARGIN = 0.6f;
constexpr float CENTRE_BONUS = 0.1f;
constexpr float PROBE = 0.35f;
// Two heights one PROBE apart that differ by this much or more count as a break in the ground, not
// as a slope.
constexpr float PROBE_AGREE = 0.6f;

// Corner order used by the tables below: NE, NW, SW, SE. Loops over the
// corners and sides are unrolled, and their helpers inlined, so that each
// corner's branches are told apart.
constexpr int CORNER_DX[4] = {1, -1, -1, 1};
constexpr int CORNER_DY[4] = {1, 1, -1, -1};
int corner_index(int dx, int dy) { return dy > 0 ? (dx > 0 ? 0 : 1) : (dx > 0 ? 3 : 2); }

// Reads cells straight from the grid.
struct GRID_CELLS {
  // A reference, so the grid must outlive this reader; the queries below build one for the length
  // of a single call.
  const TERRAIN_GRID& grid;
  int16_t height(int32_t x, int32_t y) const { return cell_height(grid, x, y); }
  uint8_t kind(int32_t x, int32_t y) const { return cell_kind(grid, x, y); }
  bool sharp(int32_t x, int32_t y) const { return cell_sharp(grid, x, y); }
  // Makes corner_of compute the height afresh, so the corner() below is not reached through it.
  bool has_corner(int32_t, int32_t) const { return false; }
  float corner(int32_t, int32_t, int) const { return 0; }
  // A true answer only permits a lookup; it does not promise a block. openness_at then asks
  // full_opaque_at.
  bool may_hold_blocks(int32_t, int32_t) const { return true; }
};

// floor without a library call; values beyond 32 bits are left as they are
// and refused by the caller.
float quick_floorf(float v) {
  // Written as a negated test so that NaN fails it too; casting such values to int32_t would be
  // undefined.
  if (!(v > -2147483648.0f && v < 2147483647.0f)) return v;
  float t = (float)(int32_t)v;
  // The cast truncates toward zero, so negative fractions need one step down: -2.5 becomes -2,
  // then -3.
  return t > v ? t - 1 : t;
}

bool liquid_kind(const TERRAIN_GRID& g, uint8_t k) { return (g.kinds[k].flags & KIND_LIQUID) != 0; }

// Whether a cell joins in smoothing. h is written even when the answer is no.
template <class CELLS>
bool takes_part(const CELLS& cells, const TERRAIN_GRID& g, int32_t x, int32_t y, int16_t& h) {
  h = cells.height(x, y);
  return h != HEIGHT_UNKNOWN && !cells.sharp(x, y) && !liquid_kind(g, cells.kind(x, y));
}

// Averages the heights of the up to four cells that meet at the corner: 0 is the cell itself, 1
// the neighbour in x, 2 the one in y, 3 the diagonal. A cell that takes no part keeps its own flat
// height. window_corner repeats this rule on arrays, so a change here must be made there as well,
// or drawn ground and queries part ways.
template <class CELLS>
float compute_corner(const CELLS& cells, const TERRAIN_GRID& g, int32_t x, int32_t y, int dx, int dy) {
  int16_t ha;
  if (!takes_part(cells, g, x, y, ha)) return (float)cells.height(x, y);
  int16_t hs[4];
  bool in[4];
  in[0] = true;
  hs[0] = ha;
  in[1] = takes_part(cells, g, x + dx, y, hs[1]);
  in[2] = takes_part(cells, g, x, y + dy, hs[2]);
  in[3] = takes_part(cells, g, x + dx, y + dy, hs[3]);
  // Pairs of cells sharing an edge. Diagonal cells are not compared, so a steady slope of 5, 6, 6,
  // 7 is no cliff and averages 6 although its ends differ by 2.
  static constexpr int pairs[4][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
  bool cliff = false;
  for (const auto& p : pairs)
    if (in[p[0]] && in[p[1]] && std::abs((int)hs[p[0]] - (int)hs[p[1]]) > 1) cliff = true;
  int sum = 0, n = 0;
  for (int i = 0; i < 4; i++) {
    if (!in[i]) continue;
    // At a cliff a cell averages just the cells within 1 of itself. With 5 here and 6, 5, 9
    // around, the result is 16 / 3 = 5.33, while the cell at 9 gets 9 for the same corner; a wall
    // fills the gap.
    if (cliff && std::abs((int)hs[i] - (int)ha) > 1) continue;
    sum += hs[i];
    n++;
  }
  // n is at least 1, since the cell itself is in and differs from itself by 0.
  return (float)sum / (float)n;
}

// Takes the stored corner if the source has one and computes it otherwise; both give the same
// height.
template <class CELLS>
[[gnu::always_inline]] inline float corner_of(const CELLS& cells, const TERRAIN_GRID& g, int32_t x, int32_t y, int dx, int dy) {
  if (cells.has_corner(x, y)) return cells.corner(x, y, corner_index(dx, dy));
  return compute_corner(cells, g, x, y, dx, dy);
}

float interpolate(float u, float v, const float a[3], const float b[3], const float c[3]) {
  // Barycentric weights of (u, v) in the triangle a, b, c (u, v, height).
  float d = (b[1] - c[1]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[1] - c[1]);
  // A triangle without area has no weights to divide by; the first point's height stands in.
  if (std::fabs(d) < 1e-12f) return a[2];
  float wa = ((b[1] - c[1]) * (u - c[0]) + (c[0] - b[0]) * (v - c[1])) / d;
  float wb = ((c[1] - a[1]) * (u - c[0]) + (a[0] - c[0]) * (v - c[1])) / d;
  return wa * a[2] + wb * b[2] + (1 - wa - wb) * c[2];
}

// Finds the cell under the point, then which of the four triangles round its centre holds it, and
// interpolates there. Liquid is flat and skips the corners. The point (3.25, -7.9) lies in cell
// (3, 7) with u = 0.25 and v = 0.9, which is the north quarter.
template <class CELLS>
float surface_at(const CELLS& cells, const TERRAIN_GRID& g, float px, float pz) {
  float fx = quick_floorf(px), fy = quick_floorf(-pz);
  // Refuses what quick_floorf passed through, NaN included, before the casts to int32_t.
  if (!(fx >= -2147483648.0f && fx < 2147483647.0f && fy >= -2147483648.0f && fy < 2147483647.0f)) return 0;
  int32_t x = (int32_t)fx, y = (int32_t)fy;
  int16_t h = cells.height(x, y);
  if (h == HEIGHT_UNKNOWN) return 0;
  if (liquid_kind(g, cells.kind(x, y))) return (float)h - LIQUID_DROP;
  // v is measured northward, so z changes sign here as it did for the row.
  float u = px - fx, v = -pz - fy;
  float c[3] = {0.5f, 0.5f, (float)h};
  int first, second;  // corner indices, NE 0, NW 1, SW 2, SE 3
  if (v >= u && v >= 1 - u) {
    first = 0, second = 1;  // north quarter
  } else if (v <= u && v <= 1 - u) {
    first = 2, second = 3;  // south
  } else if (u >= v) {
    first = 3, second = 0;  // east
  } else {
    first = 1, second = 2;  // west
  }
  float a[3] = {CORNER_DX[first] > 0 ? 1.0f : 0.0f, CORNER_DY[first] > 0 ? 1.0f : 0.0f,
                corner_of(cells, g, x, y, CORNER_DX[first], CORNER_DY[first])};
  float b[3] = {CORNER_DX[second] > 0 ? 1.0f : 0.0f, CORNER_DY[second] > 0 ? 1.0f : 0.0f,
                corner_of(cells, g, x, y, CORNER_DX[second], CORNER_DY[second])};
  return interpolate(u, v, c, a, b);
}

// The slope at mid from samples one PROBE to either side, without reaching across a break. With 5,
// 5.2 and 7 the upper step of 1.8 is dropped and the result is 0.2 / 0.35 = 0.57; with breaks on
// both sides the ground counts as level.
float slope(float lo, float mid, float hi) {
  bool low_ok = std::fabs(mid - lo) < PROBE_AGREE, high_ok = std::fabs(hi - mid) < PROBE_AGREE;
  if (low_ok && high_ok) return (hi - lo) / (2 * PROBE);
  if (low_ok) return (mid - lo) / PROBE;
  if (high_ok) return (hi - mid) / PROBE;
  return 0;
}

template <class CELLS>
float surface_of(const CELLS& cells, const TERRAIN_GRID& g, float px, float pz) {
  return surface_at(cells, g, px, pz);
}
struct WINDOW_CELLS;
// Declared ahead of facing_at: for a window this plain function is preferred to the template
// above, so normals use the stored corners.
inline float surface_of(const WINDOW_CELLS& w, const TERRAIN_GRID& g, float px, float pz);

// Samples the surface at the point and at four probes round it. The normal of a height field is
// (-slope in x, 1, -slope in z) brought to length 1; a slope of 1 in x gives about (-0.71, 0.71,
// 0).
template <class CELLS>
void facing_at(const CELLS& cells, const TERRAIN_GRID& g, float px, float pz, float out[3]) {
  float s = surface_of(cells, g, px, pz);
  float sx = slope(surface_of(cells, g, px - PROBE, pz), s, surface_of(cells, g, px + PROBE, pz));
  float sz = slope(surface_of(cells, g, px, pz - PROBE), s, surface_of(cells, g, px, pz + PROBE));
  float n[3] = {-sx, 1, -sz};
  float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len < 1e-8f) {
    out[0] = 0, out[1] = 1, out[2] = 0;
    return;
  }
  for (int i = 0; i < 3; i++) out[i] = n[i] / len;
}

// Counts which of the four cells meeting at the corner rise above it, by ground or by a block. A
// cell counts once even if both apply.
template <class CELLS>
[[gnu::always_inline]] inline float openness_at(const CELLS& cells, const TERRAIN_GRID& g, int32_t x, int32_t y, int dx, int dy, float h) {
  int count = 0;
  // The block level beside the corner. The 0.3 lifts corners that smoothing has pulled slightly
  // down: 4.75 gives level 5, 4.6 gives level 4.
  int32_t bz = (int32_t)quick_floorf(h + 0.3f);  // heights stay far inside 32 bits
  const int32_t xs[4] = {x, x + dx, x, x + dx}, ys[4] = {y, y, y + dy, y + dy};
  for (int i = 0; i < 4; i++) {
    int16_t ch = cells.height(xs[i], ys[i]);
    if (ch != HEIGHT_UNKNOWN && (float)ch > h + OCCLUDER_MARGIN)
      count++;
    else if (cells.may_hold_blocks(xs[i], ys[i]) && full_opaque_at(g, xs[i], ys[i], bz))
      count++;
  }
  return std::max(0.5f, 1.0f - OCCLUDER_STEP * (float)count);
}

// The chunk and two cells around it, copied once per job; the corner
// heights of the chunk and one cell around it are computed once.
struct WINDOW_CELLS {
  // 16 cells and 2 on either side. The walls and normals of the chunk need corners of the cells
  // one step out, and those corners need cells one step further.
  static constexpr int SIDE = 20;
  int32_t x0, y0;  // south-west cell of the window
  int16_t h[SIDE * SIDE];
  uint8_t k[SIDE * SIDE];
  uint8_t s[SIDE * SIDE];
  // Entries of unknown cells are not written and may hold values of an earlier job, so test the
  // height before reading them.
  float corners[18 * 18][4];
  bool corners_ready = false;
  // Lets openness_at skip the block search for empty columns. Kind and level are not recorded
  // here.
  uint8_t columns[SIDE * SIDE];  // 1 where some block stands

  bool inside(int32_t x, int32_t y) const {
    // Cells stay far inside 32 bits (the grid refuses others), so the
    // differences cannot overflow.
    return (uint32_t)(x - x0) < (uint32_t)SIDE && (uint32_t)(y - y0) < (uint32_t)SIDE;
  }
  const TERRAIN_GRID* grid;
  // Cells outside the window are asked of the grid, so any coordinate is allowed, just slower.
  int16_t height(int32_t x, int32_t y) const {
    return inside(x, y) ? h[(x - x0) + SIDE * (y - y0)] : cell_height(*grid, x, y);
  }
  uint8_t kind(int32_t x, int32_t y) const { return inside(x, y) ? k[(x - x0) + SIDE * (y - y0)] : cell_kind(*grid, x, y); }
  bool sharp(int32_t x, int32_t y) const {
    return inside(x, y) ? s[(x - x0) + SIDE * (y - y0)] != 0 : cell_sharp(*grid, x, y);
  }
  bool has_corner(int32_t x, int32_t y) const {
    // The stored corners start one cell inside the window. Negative differences wrap to large
    // unsigned values, so one comparison covers both ends.
    return corners_ready && (uint32_t)(x - x0 - 1) < 18u && (uint32_t)(y - y0 - 1) < 18u;
  }
  // Has no bounds check; call it after has_corner has said yes.
  float corner(int32_t x, int32_t y, int i) const { return corners[(x - x0 - 1) + 18 * (y - y0 - 1)][i]; }
  bool may_hold_blocks(int32_t x, int32_t y) const {
    // Outside the window the answer is coarse: false if the grid holds no blocks at all.
    return inside(x, y) ? columns[(x - x0) + SIDE * (y - y0)] != 0 : !grid->block_cells.empty();
  }
};

// surface_at on the window's arrays: the plane of the quarter the point lies
// in, through the centre and the quarter's two corners.
[[gnu::always_inline]] inline float surface_of(const WINDOW_CELLS& w, const TERRAIN_GRID& g, float px, float pz) {
  float fx = quick_floorf(px), fy = quick_floorf(-pz);
  if (!(fx >= -2147483648.0f && fx < 2147483647.0f && fy >= -2147483648.0f && fy < 2147483647.0f)) return 0;
  int32_t x = (int32_t)fx, y = (int32_t)fy;
  if (!w.has_corner(x, y)) return surface_at(w, g, px, pz);
  int at = (x - w.x0) + WINDOW_CELLS::SIDE * (y - w.y0);
  int16_t h = w.h[at];
  if (h == HEIGHT_UNKNOWN) return 0;
  float hc = (float)h;
  if (liquid_kind(g, w.k[at])) return hc - LIQUID_DROP;
  const float* c = w.corners[(x - w.x0 - 1) + 18 * (y - w.y0 - 1)];  // NE, NW, SW, SE
  // Measured from the cell's centre, so both run from -0.5 to 0.5 and the quarter tests match
  // those of surface_at.
  float u = px - fx - 0.5f, v = -pz - fy - 0.5f;
  // At the north-east corner, u = v = 0.5, the terms reduce to c[0]; at the north-west one, u =
  // -0.5, to c[1]; at the centre to hc. The other three quarters follow the same pattern.
  if (v >= u && v >= -u) return hc + (c[0] - c[1]) * u + (c[0] + c[1] - 2 * hc) * v;    // north
  if (v <= u && v <= -u) return hc + (c[3] - c[2]) * u - (c[3] + c[2] - 2 * hc) * v;    // south
  if (u >= v) return hc + (c[0] + c[3] - 2 * hc) * u + (c[0] - c[3]) * v;               // east
  return hc - (c[1] + c[2] - 2 * hc) * u + (c[1] - c[2]) * v;                            // west
}

// compute_corner on the window's own arrays; (i, j) at least 1 and at most
// SIDE - 2, so every neighbour is inside.
[[gnu::always_inline]] inline float window_corner(const WINDOW_CELLS& w, const uint8_t* part, int i, int j, int dx, int dy) {
  constexpr int S = WINDOW_CELLS::SIDE;
  int a = i + S * j;
  int ha = w.h[a];
  if (!part[a]) return (float)ha;
  const int at[4] = {a, a + dx, a + S * dy, a + dx + S * dy};
  int hs[4];
  bool in[4];
  for (int n = 0; n < 4; n++) in[n] = part[at[n]] != 0, hs[n] = w.h[at[n]];
  // The same four edge-sharing pairs as in compute_corner.
  bool cliff = (in[1] && std::abs(ha - hs[1]) > 1) || (in[2] && std::abs(ha - hs[2]) > 1) ||
               (in[1] && in[3] && std::abs(hs[1] - hs[3]) > 1) || (in[2] && in[3] && std::abs(hs[2] - hs[3]) > 1);
  int sum = 0, count = 0;
  for (int n = 0; n < 4; n++) {
    if (!in[n] || (cliff && std::abs(hs[n] - ha) > 1)) continue;
    sum += hs[n];
    count++;
  }
  return (float)sum / (float)count;
}

// Copies cells and marks block columns from the chunk and its eight neighbours, then computes the
// corners. The corners come last because each may read cells of several chunks.
void fill_window(WINDOW_CELLS& w, const TERRAIN_GRID& g, const TERRAIN_CHUNK& chunk) {
  w.grid = &g;
  w.x0 = chunk.cx * 16 - 2;
  w.y0 = chunk.cy * 16 - 2;
  w.corners_ready = false;
  std::memset(w.columns, 0, sizeof w.columns);
  for (int ny = -1; ny <= 1; ny++)
    for (int nx = -1; nx <= 1; nx++) {
      // The centre is the chunk passed in, without a lookup. A neighbour that is not found leaves
      // its cells unknown.
      const TERRAIN_CHUNK* c = (nx == 0 && ny == 0) ? &chunk : find_chunk(g, chunk.cx + nx, chunk.cy + ny);
      // Window columns covered by this chunk.
      int i0 = nx < 0 ? 0 : nx == 0 ? 2 : 18, i1 = nx < 0 ? 2 : nx == 0 ? 18 : 20;
      int j0 = ny < 0 ? 0 : ny == 0 ? 2 : 18, j1 = ny < 0 ? 2 : ny == 0 ? 18 : 20;
      if (c)
        for (uint64_t e : c->blocks) {
          // Moves a block into window columns: local 15 of the western chunk gives 15 + 2 - 16 = 1
          // and is kept, local 3 gives -11 and is dropped.
          int i = (entry_local_x(e) + 2 + 16 * nx), j = (entry_local_y(e) + 2 + 16 * ny);
          if (i >= 0 && i < WINDOW_CELLS::SIDE && j >= 0 && j < WINDOW_CELLS::SIDE) w.columns[i + WINDOW_CELLS::SIDE * j] = 1;
        }
      for (int j = j0; j < j1; j++)
        for (int i = i0; i < i1; i++) {
          int at = i + WINDOW_CELLS::SIDE * j;
          if (!c) {
            w.h[at] = HEIGHT_UNKNOWN, w.k[at] = 0, w.s[at] = 0;
            continue;
          }
          // The border wraps to the neighbour's own cells: window 0 and 1 give local 14 and 15 of
          // the chunk before, 18 and 19 give 0 and 1 of the one after.
          int li = (i + 14) & 15, lj = (j + 14) & 15;  // window 2 is local 0
          int idx = li + 16 * lj;
          w.h[at] = c->height[idx];
          w.k[at] = c->kind[idx];
          w.s[at] = c->sharp[idx];
        }
    }
  // Which cells take part in smoothing: known, not sharp, not liquid.
  uint8_t part[WINDOW_CELLS::SIDE * WINDOW_CELLS::SIDE];
  for (int n = 0; n < WINDOW_CELLS::SIDE * WINDOW_CELLS::SIDE; n++)
    part[n] = w.h[n] != HEIGHT_UNKNOWN && !w.s[n] && !liquid_kind(g, w.k[n]);
  for (int j = 0; j < 18; j++)
    for (int i = 0; i < 18; i++) {
      if (w.h[(i + 1) + WINDOW_CELLS::SIDE * (j + 1)] == HEIGHT_UNKNOWN) continue;
      #pragma GCC unroll 4
      for (int c = 0; c < 4; c++) w.corners[i + 18 * j][c] = window_corner(w, part, i + 1, j + 1, CORNER_DX[c], CORNER_DY[c]);
    }
  // Set last, so that has_corner offers no corner before the table is filled.
  w.corners_ready = true;
}

inline WORLD_VERTEX world_vertex(const MESH_CORNER& m, float layer, float flags) {
  return WORLD_VERTEX{{m.place[0], m.place[1], m.place[2]}, {m.texture[0], m.texture[1]}, layer, m.openness, flags,
                      {m.facing[0], m.facing[1], m.facing[2]}};
}

// A cell's triangles gather here and join their list in one copy.
struct CELL_OUT {
  // Nothing checks this bound. A dry cell needs the most: 4 top triangles and 4 walls of 2 make 12
  // + 24 = 36 vertices.
  WORLD_VERTEX v[48];
  size_t n = 0;
  void triangle(const MESH_CORNER& a, const MESH_CORNER& b, const MESH_CORNER& c, float layer, float flags) {
    v[n] = world_vertex(a, layer, flags);
    v[n + 1] = world_vertex(b, layer, flags);
    v[n + 2] = world_vertex(c, layer, flags);
    n += 3;
  }
  void quad(const MESH_CORNER q[4], float layer, float flags) {
    triangle(q[0], q[1], q[2], layer, flags);
    triangle(q[0], q[2], q[3], layer, flags);
  }
  void flush(std::vector<WORLD_VERTEX>& list) {
    list.insert(list.end(), v, v + n);
    // Emptied so that the same buffer can serve a second list, as for a liquid's bed and top.
    n = 0;
  }
};

void widen(MESH_SLOT& slot, float h) {
  slot.low = std::min(slot.low, h);
  slot.high = std::max(slot.high, h);
}

// A corner facing up and fully open; dry cells overwrite both. Texture coordinates come from the
// place itself, so the picture spans two cells and runs on across cell and chunk borders.
MESH_CORNER ground_corner(float px, float h, float pz) {
  MESH_CORNER c;
  c.place[0] = px, c.place[1] = h, c.place[2] = pz;
  c.texture[0] = px / 2, c.texture[1] = pz / 2;
  c.openness = 1;
  c.facing[0] = 0, c.facing[1] = 1, c.facing[2] = 0;
  return c;
}

// Draws an opaque bed and a clear top. It draws no sides; dry neighbours bring their walls down to
// the bed.
void mesh_liquid_cell(const TERRAIN_GRID& g, int32_t x, int32_t y, int16_t h, uint8_t k, MESH_SLOT& slot) {
  const TERRAIN_KIND& kind = g.kinds[k];
  float layer = (float)kind.layer;
  float fx = (float)x, fy = (float)y;
  float bed = (float)h - BED_DROP;
  MESH_CORNER q[4] = {ground_corner(fx, bed, -fy), ground_corner(fx + 1, bed, -fy),
                      ground_corner(fx + 1, bed, -(fy + 1)), ground_corner(fx, bed, -(fy + 1))};
  CELL_OUT out;
  out.quad(q, layer, 0);
  out.flush(slot.solid);
  float top = (float)h - LIQUID_DROP;
  // The flags are sums of bits: 1 for a liquid top, 2 for a glowing kind. The bed above gets 0.
  float flags = 1 + ((kind.flags & KIND_GLOWS) ? 2 : 0);
  MESH_CORNER centre = ground_corner(fx + 0.5f, top, -(fy + 0.5f));
  MESH_CORNER c[4];
  for (int i = 0; i < 4; i++)
    c[i] = ground_corner(fx + (CORNER_DX[i] > 0 ? 1 : 0), top, -(fy + (CORNER_DY[i] > 0 ? 1 : 0)));
  // The fan runs counter-clockwise seen from above, and & 3 joins the last corner to the first.
  for (int i = 0; i < 4; i++) out.triangle(centre, c[i], c[(i + 1) & 3], layer, flags);
  out.flush(slot.clear);
  widen(slot, top);
  // At height 10 the range becomes 8.68 to 9.88, which takes in the bed at 8.8.
  widen(slot, top - BED_DROP);
}

// Sides in the order north, south, east, west: direction and the corner
// indices (a, b) of the wall's top edge.
struct SIDE {
  int dx, dy, a, b;
};
// a and b are ordered so that low a, low b, top b, top a runs counter-clockwise seen from outside
// the cell.
constexpr SIDE SIDES[4] = {{0, 1, 0, 1}, {0, -1, 2, 3}, {1, 0, 3, 0}, {-1, 0, 1, 2}};

// Ground normals of one chunk, each shared point computed once: the 17 by
// 17 cell corners and the 16 by 16 cell centres.
struct FACINGS {
  // 17 a side, because 16 cells in a row have 17 edges. Cells meeting at a point share one normal,
  // which keeps shading smooth between them.
  float corner[17 * 17][3];
  // Left unwritten for unknown cells, which mesh_chunk does not draw.
  float centre[256][3];
};

// Needs a filled window, since the normals are read off its corners. The rows run toward negative
// z, hence the minus signs.
void fill_facings(FACINGS& f, const WINDOW_CELLS& w, const TERRAIN_GRID& g, const TERRAIN_CHUNK& chunk) {
  float bx = (float)(chunk.cx * 16), by = (float)(chunk.cy * 16);
  for (int j = 0; j < 17; j++)
    for (int i = 0; i < 17; i++) facing_at(w, g, bx + (float)i, -(by + (float)j), f.corner[i + 17 * j]);
  for (int j = 0; j < 16; j++)
    for (int i = 0; i < 16; i++)
      if (chunk.height[i + 16 * j] != HEIGHT_UNKNOWN)
        facing_at(w, g, bx + (float)i + 0.5f, -(by + (float)j + 0.5f), f.centre[i + 16 * j]);
}

// Draws the top as a fan round the centre, then a wall on each side where the neighbour's edge
// lies lower.
void mesh_dry_cell(const WINDOW_CELLS& w, const FACINGS& facings, const TERRAIN_GRID& g, int32_t x, int32_t y,
                   int16_t h, uint8_t k, MESH_SLOT& slot) {
  const TERRAIN_KIND& kind = g.kinds[k];
  float layer = (float)kind.layer;
  // Adds 2 for a glowing kind and 4 where the grid has material flags for it. Walls do not get
  // these flags.
  float flags = ((kind.flags & KIND_GLOWS) ? 2 : 0) + (g.material_flags[k] ? 4 : 0);
  float fx = (float)x, fy = (float)y, fh = (float)h;
  MESH_CORNER c[4];
  float open_sum = 0;
  #pragma GCC unroll 4
  for (int i = 0; i < 4; i++) {
    int dx = CORNER_DX[i], dy = CORNER_DY[i];
    float ch = corner_of(w, g, x, y, dx, dy);
    c[i] = ground_corner(fx + (dx > 0 ? 1 : 0), ch, -(fy + (dy > 0 ? 1 : 0)));
    // An eastern or northern corner is the next point of the 17 by 17 table, so the index reaches
    // 16.
    int ci = local_of(x) + (dx > 0 ? 1 : 0), cj = local_of(y) + (dy > 0 ? 1 : 0);
    std::memcpy(c[i].facing, facings.corner[ci + 17 * cj], sizeof c[i].facing);
    c[i].openness = openness_at(w, g, x, y, dx, dy, ch);
    open_sum += c[i].openness;
    widen(slot, ch);
  }
  MESH_CORNER centre = ground_corner(fx + 0.5f, fh, -(fy + 0.5f));
  std::memcpy(centre.facing, facings.centre[local_of(x) + 16 * local_of(y)], sizeof centre.facing);
  // The centre is a little more open than the mean of its corners: four at 0.83 give 0.93, and 1
  // is the cap.
  centre.openness = std::min(1.0f, open_sum / 4 + CENTRE_BONUS);
  widen(slot, fh);
  CELL_OUT out;
  for (int i = 0; i < 4; i++) out.triangle(centre, c[i], c[(i + 1) & 3], layer, flags);

  #pragma GCC unroll 4
  for (const SIDE& side : SIDES) {
    int32_t nx = x + side.dx, ny = y + side.dy;
    int16_t nh = w.height(nx, ny);
    int ends[2] = {side.a, side.b};
    float top[2], low[2];
    #pragma GCC unroll 4
    for (int e = 0; e < 2; e++) {
      int ci = ends[e];
      top[e] = c[ci].place[1];
      if (nh == HEIGHT_UNKNOWN) {
        // Nothing is known of the ground there, so the wall hangs a fixed depth below this cell's
        // height.
        low[e] = fh - UNKNOWN_DROP;
      } else if (liquid_kind(g, w.kind(nx, ny))) {
        low[e] = (float)nh - BED_DROP;
      } else {
        // The same world corner seen from the neighbour.
        int32_t cx = x + (CORNER_DX[ci] > 0 ? 1 : 0), cy = y + (CORNER_DY[ci] > 0 ? 1 : 0);
        // A corner past the neighbour's own origin is its east or north one. From cell (3, 5)
        // toward (4, 5), the south-east corner is the point (4, 5), the neighbour's south-west
        // corner, so both signs are -1.
        low[e] = corner_of(w, g, nx, ny, cx > nx ? 1 : -1, cy > ny ? 1 : -1);
      }
      // A neighbour that stands higher leaves a wall of no height here; it draws the wall from its
      // own side.
      low[e] = std::min(low[e], top[e]);
    }
    // Both ends must be nearly closed. A wedge open at one end is still drawn, or a hole would
    // show.
    if (top[0] - low[0] < WALL_MIN && top[1] - low[1] < WALL_MIN) continue;
    MESH_CORNER q[4];
    const float heights[4] = {low[0], low[1], top[1], top[0]};
    const int which[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; i++) {
      const MESH_CORNER& end = c[ends[which[i]]];
      float wx = end.place[0], wy = -end.place[2];
      MESH_CORNER& m = q[i];
      m.place[0] = wx, m.place[1] = heights[i], m.place[2] = end.place[2];
      // Along a wall either x or y stays fixed, so their sum moves by 1 per cell and the texture
      // scale matches the ground's.
      m.texture[0] = (wx + wy) / 2, m.texture[1] = -heights[i] / 2;
      m.openness = i < 2 ? FOOT_OPEN : 1;
      // North is negative z, so dy changes sign.
      m.facing[0] = (float)side.dx, m.facing[1] = 0, m.facing[2] = (float)-side.dy;
      widen(slot, heights[i]);
    }
    out.quad(q, layer, 0);
  }
  out.flush(slot.solid);
}

}  // namespace

// ---- Output ----

void emit_triangle(std::vector<WORLD_VERTEX>& list, const MESH_CORNER& a, const MESH_CORNER& b, const MESH_CORNER& c,
                   float layer, float flags) {
  // Inserted as one run, so the list grows at most once per triangle.
  const WORLD_VERTEX t[3] = {world_vertex(a, layer, flags), world_vertex(b, layer, flags), world_vertex(c, layer, flags)};
  list.insert(list.end(), t, t + 3);
}

void emit_quad(std::vector<WORLD_VERTEX>& list, const MESH_CORNER corners[4], float layer, float flags) {
  emit_triangle(list, corners[0], corners[1], corners[2], layer, flags);
  emit_triangle(list, corners[0], corners[2], corners[3], layer, flags);
}

bool full_opaque_kind(const TERRAIN_GRID& g, int index) {
  // Negative is the answer of job_block_kind for a cell without a block.
  if (index < 0) return false;
  const TERRAIN_BLOCK_KIND* row = block_kind_row(g, index);
  if (!row) return true;  // a row never stored reads as all zero
  return row->shape == 0 && !(row->flags & (BLOCK_LIQUID | BLOCK_SEE_THROUGH | BLOCK_THIN));
}

// ---- Block lookups of one job ----

namespace {

// Neighbouring blocks and ground corners ask for the same cells again and
// again. A job gathers the blocks of the chunk and two cells around it by
// column, from the chunks' lists, which the grid's map is built from (the
// last entry of a cell is the one the map holds); cells further out are
// asked of the map. The grid does not change while jobs run.
struct BLOCK_WINDOW {
  static constexpr int SIDE = 20;
  int64_t x0 = 0, y0 = 0;
  // Column counts of 2, 0 and 3 give starts 0, 2, 2, 5; the extra entry closes the last column.
  uint32_t start[SIDE * SIDE + 1];  // column n's blocks: [start[n], start[n + 1])
  std::vector<int16_t> z;
  std::vector<uint16_t> kind;
  // Also tells whether the tables are valid: null, or another grid, sends lookups to the map.
  const TERRAIN_GRID* grid = nullptr;  // of the job in progress
};
// One per thread, so parallel jobs do not disturb each other.
thread_local BLOCK_WINDOW block_window;

int job_block_kind(const TERRAIN_GRID& g, int32_t x, int32_t y, int32_t z) {
  const BLOCK_WINDOW& b = block_window;
  // A column left or below the window wraps to a huge unsigned number and fails the same test as
  // one beyond it. 64 bits keep the subtraction from overflowing.
  uint64_t i = (uint64_t)((int64_t)x - b.x0), j = (uint64_t)((int64_t)y - b.y0);
  if (b.grid != &g || i >= (uint64_t)BLOCK_WINDOW::SIDE || j >= (uint64_t)BLOCK_WINDOW::SIDE)
    return block_kind_at(g, x, y, z);
  size_t n = (size_t)i + BLOCK_WINDOW::SIDE * (size_t)j;
  // The map keeps the low 16 bits of a height, as the lists do.
  int16_t level = (int16_t)z;
  int kind = -1;
  // Goes through the whole column without stopping at a match, because the last entry of a cell is
  // the valid one.
  for (uint32_t k = b.start[n]; k < b.start[n + 1]; k++)
    if (b.z[k] == level) kind = b.kind[k];
  return kind;
}

// A counting sort by column: count, turn the counts into starts, then place. The passes must visit
// the lists in the same order, since job_block_kind relies on later entries coming later.
void begin_block_window(const TERRAIN_GRID& g, const TERRAIN_CHUNK& chunk) {
  BLOCK_WINDOW& b = block_window;
  constexpr int S = BLOCK_WINDOW::SIDE;
  b.x0 = (int64_t)chunk.cx * 16 - 2;
  b.y0 = (int64_t)chunk.cy * 16 - 2;
  const TERRAIN_CHUNK* near[9];
  for (int ny = -1; ny <= 1; ny++)
    for (int nx = -1; nx <= 1; nx++) near[(ny + 1) * 3 + nx + 1] = find_chunk(g, chunk.cx + nx, chunk.cy + ny);
  // Counted per column, then laid out in list order.
  uint32_t count[S * S] = {};
  // c numbers the chunks row by row from the south-west, so c = 5 is the eastern one: its local x
  // 1 lands in window column 19, and 2 falls outside and gives -1.
  auto column = [&](int c, uint64_t e) {
    int i = entry_local_x(e) + 2 + 16 * (c % 3 - 1), j = entry_local_y(e) + 2 + 16 * (c / 3 - 1);
    return (i >= 0 && i < S && j >= 0 && j < S) ? i + S * j : -1;
  };
  for (int c = 0; c < 9; c++)
    if (near[c])
      for (uint64_t e : near[c]->blocks)
        if (int n = column(c, e); n >= 0) count[n]++;
  uint32_t total = 0;
  for (int n = 0; n < S * S; n++) {
    b.start[n] = total;
    total += count[n];
  }
  b.start[S * S] = total;
  b.z.resize(total);
  b.kind.resize(total);
  // From here on the counts serve as the next free place of each column.
  for (int n = 0; n < S * S; n++) count[n] = b.start[n];
  for (int c = 0; c < 9; c++)
    if (near[c])
      for (uint64_t e : near[c]->blocks)
        if (int n = column(c, e); n >= 0) {
          b.z[count[n]] = (int16_t)entry_z(e);
          b.kind[count[n]++] = entry_kind(e);
        }
  b.grid = &g;
}

}  // namespace

// Uses the gathered columns during a job on this grid and the map at other times.
bool full_opaque_at(const TERRAIN_GRID& g, int32_t x, int32_t y, int32_t z) {
  return full_opaque_kind(g, job_block_kind(g, x, y, z));
}

// ---- Ground queries ----

float corner_height(const TERRAIN_GRID& g, int32_t x, int32_t y, int dx, int dy) {
  // Reads the grid directly and builds no window, which suits single questions.
  return compute_corner(GRID_CELLS{g}, g, x, y, dx, dy);
}
float surface_height(const TERRAIN_GRID& g, float px, float pz) { return surface_at(GRID_CELLS{g}, g, px, pz); }
void ground_facing(const TERRAIN_GRID& g, float px, float pz, float out[3]) {
  facing_at(GRID_CELLS{g}, g, px, pz, out);
}
float corner_openness(const TERRAIN_GRID& g, int32_t x, int32_t y, int dx, int dy, float h) {
  return openness_at(GRID_CELLS{g}, g, x, y, dx, dy, h);
}

float corner_height(int32_t x, int32_t y, int dx, int dy) { return corner_height(terrain_grid(), x, y, dx, dy); }
float surface_height(float px, float pz) { return surface_height(terrain_grid(), px, pz); }
void ground_facing(float px, float pz, float out[3]) { ground_facing(terrain_grid(), px, pz, out); }
float corner_openness(int32_t x, int32_t y, int dx, int dy, float h) {
  return corner_openness(terrain_grid(), x, y, dx, dy, h);
}

// ---- Chunks ----

void mesh_chunk(const TERRAIN_GRID& g, const TERRAIN_CHUNK& chunk, MESH_SLOT& slot) {
  slot.solid.clear();
  slot.clear.clear();
  // Starts inverted so that the first height sets both ends; a chunk that draws nothing keeps low
  // above high.
  slot.low = 1e9f;
  slot.high = -1e9f;
  // A window per thread: jobs on the pool mesh different chunks at once.
  thread_local WINDOW_CELLS window;
  thread_local FACINGS facings;
  // Must come before the cells are meshed, whose openness looks up blocks through it.
  begin_block_window(g, chunk);
  fill_window(window, g, chunk);
  fill_facings(facings, window, g, chunk);
  for (int ly = 0; ly < 16; ly++)
    for (int lx = 0; lx < 16; lx++) {
      int idx = lx + 16 * ly;
      int16_t h = chunk.height[idx];
      uint8_t k = chunk.kind[idx];
      // Kind 0 is not drawn even where a height is known.
      if (h == HEIGHT_UNKNOWN || k == 0) continue;
      int32_t x = chunk.cx * 16 + lx, y = chunk.cy * 16 + ly;
      if (liquid_kind(g, k))
        mesh_liquid_cell(g, x, y, h, k, slot);
      else
        mesh_dry_cell(window, facings, g, x, y, h, k, slot);
    }
  // Runs while the block window still holds, so block lookups made on the way can use it.
  mesh_chunk_blocks(g, chunk, slot);
  // Without this, later lookups on this thread would read these columns even after the grid had
  // changed.
  block_window.grid = nullptr;
}

}  // namespace y3d
