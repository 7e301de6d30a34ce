/*
 * Turns the blocks of a chunk into triangles in world space. mesh_block looks up the block's kind,
 * chooses the vertex list, layer and flags, and hands them with the position in a BLOCK_CONTEXT to
 * one builder, which works in local coordinates and places its corners through local_corner.
 * Builders that look at neighbours read them from the grid by world position, so the mesh of a
 * border block also depends on the chunk beside it. The shape index ties the tables together: it
 * is the position in BLOCK_SHAPE_NAMES, it selects the builder and, less an offset, the builder's
 * table row.
 */
#include "world/block_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace y3d {

// The order is fixed by the ranges in mesh_block: 0 to 2 are boxes, 3 to 21 height grids, 22 to 25
// wedges and 26 stairs. A name inserted in the middle would shift the later ones onto other
// geometry.
const char* const BLOCK_SHAPE_NAMES[BLOCK_SHAPE_COUNT] = {
    "full",         "half",        "upper",        "slope_north", "slope_east", "slope_south", "slope_west",
    "ridge_ns",     "ridge_ew",    "peak",         "hipend_north", "hipend_east", "hipend_south", "hipend_west",
    "hip_ne",       "hip_nw",      "hip_se",       "hip_sw",      "valley_ne",  "valley_nw",   "valley_se",
    "valley_sw",    "diag_ne",     "diag_nw",      "diag_se",     "diag_sw",    "stairs"};

int block_shape_index(const char* name, size_t length) {
  // The name needs no terminator. Comparing lengths first keeps memcmp inside both strings and
  // stops a prefix such as "slope" from matching "slope_north".
  for (int i = 0; i < BLOCK_SHAPE_COUNT; i++)
    if (std::strlen(BLOCK_SHAPE_NAMES[i]) == length && std::memcmp(BLOCK_SHAPE_NAMES[i], name, length) == 0)
      return i;
  return -1;
}

namespace {

constexpr float LIQUID_TOP = 0.88f;
// Centred on 0.5, so a panel is 0.12 thick and sits the same from both sides.
constexpr float THIN_LO = 0.44f, THIN_HI = 0.56f;
// Used both as the plan width of a chamfer and as the height and inset of the sloped band at the
// top. It must stay below 0.5, or the wall of a half-high box has no height left.
constexpr float BEVEL = 0.07f;
// Openness of the two lower wall corners where foot_is_dark holds; other corners keep 1.
constexpr float FOOT_OPEN = 0.68f;

// Heights of the 3 by 3 grid, in the order NW, N, NE, W, C, E, SW, S, SE.
constexpr float HEIGHT_GRIDS[19][9] = {
    {1, 1, 1, 0.5f, 0.5f, 0.5f, 0, 0, 0},              // slope_north
    {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1},              // slope_east
    {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1},              // slope_south
    {1, 0.5f, 0, 1, 0.5f, 0, 1, 0.5f, 0},              // slope_west
    {0, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0},              // ridge_ns
    {0, 0, 0, 0.5f, 0.5f, 0.5f, 0, 0, 0},              // ridge_ew
    {0, 0, 0, 0, 0.5f, 0, 0, 0, 0},                    // peak
    {0, 0, 0, 0, 0.5f, 0, 0, 0.5f, 0},                 // hipend_north
    {0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0},                 // hipend_east
    {0, 0.5f, 0, 0, 0.5f, 0, 0, 0, 0},                 // hipend_south
    {0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0},                 // hipend_west
    {0, 0, 0, 0.25f, 0.25f, 0, 0.5f, 0.25f, 0},        // hip_ne
    {0, 0, 0, 0, 0.25f, 0.25f, 0, 0.25f, 0.5f},        // hip_nw
    {0.5f, 0.25f, 0, 0.25f, 0.25f, 0, 0, 0, 0},        // hip_se
    {0, 0.25f, 0.5f, 0, 0.25f, 0.25f, 0, 0, 0},        // hip_sw
    {0.5f, 0.25f, 0, 0.5f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f},  // valley_ne
    {0, 0.25f, 0.5f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f},  // valley_nw
    {0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.5f, 0.25f, 0},  // valley_se
    {0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.5f, 0, 0.25f, 0.5f},  // valley_sw
};

// What every face of one block shares.
struct BLOCK_CONTEXT {
  // Borrowed, like list below: the context lives only for one mesh_block call and owns neither.
  const TERRAIN_GRID* grid;
  int32_t x, y, z;
  int kind;
  float layer, flags;
  std::vector<WORLD_VERTEX>* list;
};

// Maps local east, north and up to vertex space as (east, up, -north). For a block at (3, 5, 2),
// local (1, 0, 0.5) becomes (4, 2.5, -5). The facing is taken as already in vertex space, so
// callers negate the north part themselves.
MESH_CORNER local_corner(const BLOCK_CONTEXT& b, float lx, float ly, float lh, float u, float v, float fx, float fy,
                         float fz) {
  MESH_CORNER c;
  c.place[0] = (float)b.x + lx;
  c.place[1] = (float)b.z + lh;
  c.place[2] = -((float)b.y + ly);
  c.texture[0] = u, c.texture[1] = v;
  c.openness = 1;
  c.facing[0] = fx, c.facing[1] = fy, c.facing[2] = fz;
  return c;
}

// Texture (x', 1 - y').
MESH_CORNER plan_corner(const BLOCK_CONTEXT& b, float lx, float ly, float lh, float fy) {
  return local_corner(b, lx, ly, lh, lx, 1 - ly, 0, fy, 0);
}

bool opaque_at(const BLOCK_CONTEXT& b, int dx, int dy, int dz) {
  return full_opaque_at(*b.grid, b.x + dx, b.y + dy, b.z + dz);
}

// A panel corner texture (0, 1), (1, 1), (1, 0), (0, 0), bottom edge first.
void panel_quad(const BLOCK_CONTEXT& b, const float p[4][3], float fx, float fy, float fz) {
  // The whole tile is stretched over the panel whatever its size, and p must list its corners in
  // this same order.
  static constexpr float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  MESH_CORNER q[4];
  for (int i = 0; i < 4; i++) q[i] = local_corner(b, p[i][0], p[i][1], p[i][2], uv[i][0], uv[i][1], fx, fy, fz);
  emit_quad(*b.list, q, b.layer, b.flags);
}

// A vertical quad from (ax, ay) to (bx, by), h' from 0 to the two tops.
void side_quad(const BLOCK_CONTEXT& b, float ax, float ay, float bx, float by, float top_a, float top_b, float da,
               float db, float fx, float fz) {
  MESH_CORNER q[4] = {local_corner(b, ax, ay, 0, da, 1, fx, 0, fz), local_corner(b, bx, by, 0, db, 1, fx, 0, fz),
                      local_corner(b, bx, by, top_b, db, 1 - top_b, fx, 0, fz),
                      local_corner(b, ax, ay, top_a, da, 1 - top_a, fx, 0, fz)};
  emit_quad(*b.list, q, b.layer, b.flags);
}

// The face lies at h' 0, on the boundary with the block below, so a full opaque block there hides
// it entirely.
void bottom_quad(const BLOCK_CONTEXT& b) {
  if (opaque_at(b, 0, 0, -1)) return;
  MESH_CORNER q[4] = {plan_corner(b, 0, 1, 0, -1), plan_corner(b, 1, 1, 0, -1), plan_corner(b, 1, 0, 0, -1),
                      plan_corner(b, 0, 0, 0, -1)};
  emit_quad(*b.list, q, b.layer, b.flags);
}

// Sides east (SE to NE), north (NE to NW), west (NW to SW), south (SW to
// SE): corner, middle and corner points, and the outward direction.
struct GRID_SIDE {
  float p[3][2];
  int grid[3];  // indices into the nine heights
  int dx, dy;
};
constexpr GRID_SIDE GRID_SIDES[4] = {
    {{{1, 0}, {1, 0.5f}, {1, 1}}, {8, 5, 2}, 1, 0},
    {{{1, 1}, {0.5f, 1}, {0, 1}}, {2, 1, 0}, 0, 1},
    {{{0, 1}, {0, 0.5f}, {0, 0}}, {0, 3, 6}, -1, 0},
    {{{0, 0}, {0.5f, 0}, {1, 0}}, {6, 7, 8}, 0, -1},
};

// Builds the walls under a height grid, two quads to a side because the top edge may bend at the
// middle point. Texture v is 1 minus the height, so a low wall shows the lower part of the tile
// rather than a squashed one.
void grid_sides(const BLOCK_CONTEXT& b, const float* heights) {
  for (const GRID_SIDE& s : GRID_SIDES) {
    if (opaque_at(b, s.dx, s.dy, 0)) continue;
    for (int half = 0; half < 2; half++) {
      float ta = heights[s.grid[half]], tb = heights[s.grid[half + 1]];
      // Both ends at zero would give a quad without area. With one end at zero the quad narrows to
      // a triangle and is still needed.
      if (ta == 0 && tb == 0) continue;
      side_quad(b, s.p[half][0], s.p[half][1], s.p[half + 1][0], s.p[half + 1][1], ta, tb, 0.5f * (float)half,
                0.5f * (float)(half + 1), (float)s.dx, (float)-s.dy);
    }
  }
}

void mesh_height_grid(const BLOCK_CONTEXT& b, const float* g) {
  // Grid points by column (0 west .. 2 east) and row (0 south .. 2 north).
  auto height = [&](int col, int row) { return g[(2 - row) * 3 + col]; };
  // Quarters NW, NE, SW, SE by their south-west grid point.
  static constexpr int quarters[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  for (const auto& q : quarters) {
    const int pts[4][2] = {{q[0], q[1]}, {q[0] + 1, q[1]}, {q[0] + 1, q[1] + 1}, {q[0], q[1] + 1}};
    MESH_CORNER c[4];
    for (int i = 0; i < 4; i++)
      c[i] = plan_corner(b, 0.5f * (float)pts[i][0], 0.5f * (float)pts[i][1], height(pts[i][0], pts[i][1]), 1);
    // From the local points: far from the origin the places lose precision.
    float local[3][3];
    for (int i = 0; i < 3; i++) {
      local[i][0] = 0.5f * (float)pts[i][0];
      local[i][1] = height(pts[i][0], pts[i][1]);
      local[i][2] = -0.5f * (float)pts[i][1];
    }
    // Flat normal from the first three corners, given to all four. For slope_north the south-west
    // quarter has e1 (0.5, 0, 0) and e2 (0.5, 0.5, -0.5), so n is (0, 0.25, 0.25), which faces up
    // and south. The upward part is 0.25 for any heights, so len is never zero.
    float e1[3], e2[3], n[3];
    for (int i = 0; i < 3; i++) e1[i] = local[1][i] - local[0][i], e2[i] = local[2][i] - local[0][i];
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (auto& m : c)
      for (int i = 0; i < 3; i++) m.facing[i] = n[i] / len;
    emit_quad(*b.list, c, b.layer, b.flags);
  }
  bottom_quad(b);
  grid_sides(b, g);
}

void mesh_stairs(const BLOCK_CONTEXT& b) {
  MESH_CORNER top[4] = {plan_corner(b, 0, 0, 0.5f, 1), plan_corner(b, 1, 0, 0.5f, 1), plan_corner(b, 1, 1, 0.5f, 1),
                        plan_corner(b, 0, 1, 0.5f, 1)};
  emit_quad(*b.list, top, b.layer, b.flags);
  bottom_quad(b);
  // Nine equal heights let grid_sides build the walls of a flat slab half a block high.
  static constexpr float slab[9] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  grid_sides(b, slab);
}

void mesh_wedge(const BLOCK_CONTEXT& b, int shape) {
  // The solid half's triangle, counter-clockwise from above, and which of
  // its three edges lies on the diagonal.
  static constexpr float tris[4][3][2] = {
      {{0, 0}, {1, 0}, {0, 1}},  // diag_ne: south-west half
      {{0, 0}, {1, 0}, {1, 1}},  // diag_nw: south-east half
      {{0, 0}, {1, 1}, {0, 1}},  // diag_se: north-west half
      {{1, 0}, {1, 1}, {0, 1}},  // diag_sw: north-east half
  };
  // Wedge shapes start at index 22, so any other value than 22 to 25 reads outside the table.
  const auto& t = tris[shape - 22];
  MESH_CORNER top[3], bottom[3];
  for (int i = 0; i < 3; i++) {
    top[i] = local_corner(b, t[i][0], t[i][1], 1, 0, 0, 0, 1, 0);
    bottom[i] = local_corner(b, t[i][0], t[i][1], 0, 0, 0, 0, -1, 0);
    // Texture follows the world place instead of the block, so the pattern runs on across
    // adjoining wedges.
    top[i].texture[0] = top[i].place[0], top[i].texture[1] = top[i].place[2];
    bottom[i].texture[0] = bottom[i].place[0], bottom[i].texture[1] = bottom[i].place[2];
  }
  emit_triangle(*b.list, top[0], top[1], top[2], b.layer, b.flags);
  // The last two corners are swapped to give the underside the opposite winding to the top.
  emit_triangle(*b.list, bottom[0], bottom[2], bottom[1], b.layer, b.flags);
  for (int i = 0; i < 3; i++) {
    const float* a = t[i];
    const float* c = t[(i + 1) % 3];
    // Outward normal of the edge a -> c of a counter-clockwise triangle, in
    // plan (east, north); north is -z in vertex space.
    float ex = c[0] - a[0], ey = c[1] - a[1];
    // Turning the edge a quarter clockwise gives the outward side. For diag_ne the edge from (1,
    // 0) to (0, 1) is (-1, 1), its normal (1, 1), or about (0.71, 0.71) at unit length:
    // north-east, away from the solid half.
    float nx = ey, ny = -ex;
    float len = std::sqrt(nx * nx + ny * ny);
    nx /= len, ny /= len;
    const float p[4][3] = {{a[0], a[1], 0}, {c[0], c[1], 0}, {c[0], c[1], 1}, {a[0], a[1], 1}};
    panel_quad(b, p, nx, 0, -ny);
  }
}

void mesh_thin(const BLOCK_CONTEXT& b) {
  const TERRAIN_GRID& g = *b.grid;
  // The panel runs east to west if a solid block stands on either of those sides, or if none
  // stands on any side. It turns north to south only when its solid neighbours are all on that
  // axis.
  bool east_west = solid_block_at(g, b.x + 1, b.y, b.z) || solid_block_at(g, b.x - 1, b.y, b.z) ||
                   (!solid_block_at(g, b.x, b.y + 1, b.z) && !solid_block_at(g, b.x, b.y - 1, b.z));
  float x0 = 0, x1 = 1, y0 = THIN_LO, y1 = THIN_HI;
  if (!east_west) x0 = THIN_LO, x1 = THIN_HI, y0 = 0, y1 = 1;
  const float south[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y0, 1}, {x0, y0, 1}};
  const float north[4][3] = {{x1, y1, 0}, {x0, y1, 0}, {x0, y1, 1}, {x1, y1, 1}};
  const float west[4][3] = {{x0, y1, 0}, {x0, y0, 0}, {x0, y0, 1}, {x0, y1, 1}};
  const float east[4][3] = {{x1, y0, 0}, {x1, y1, 0}, {x1, y1, 1}, {x1, y0, 1}};
  const float top[4][3] = {{x0, y0, 1}, {x1, y0, 1}, {x1, y1, 1}, {x0, y1, 1}};
  panel_quad(b, south, 0, 0, 1);
  panel_quad(b, north, 0, 0, -1);
  panel_quad(b, west, -1, 0, 0);
  panel_quad(b, east, 1, 0, 0);
  panel_quad(b, top, 0, 1, 0);
}

void mesh_liquid(const BLOCK_CONTEXT& b) {
  // Only the surface is drawn, so a block with the same kind above it adds nothing.
  if (block_kind_at(*b.grid, b.x, b.y, b.z + 1) == b.kind) return;
  static constexpr float pts[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  MESH_CORNER q[4];
  for (int i = 0; i < 4; i++) {
    q[i] = local_corner(b, pts[i][0], pts[i][1], LIQUID_TOP, 0, 0, 0, 1, 0);
    // Halving the world place spreads one tile over 2 by 2 blocks and keeps it continuous between
    // them.
    q[i].texture[0] = q[i].place[0] / 2, q[i].texture[1] = q[i].place[2] / 2;
  }
  emit_quad(*b.list, q, b.layer, b.flags);
}

// ---- Bevelled boxes ----

// One edge of a box's outline, walked clockwise from above.
struct OUTLINE_EDGE {
  // Each edge's b is the next edge's a, and the last edge closes on the first; the facing and
  // inset steps rely on this.
  float a[2], b[2];  // plan points (x', y')
  float normal[2];   // outward, plan
  bool drawn;        // an open side or a chamfer
  int look[2];       // the cell it faces, relative
};

// Writes 4 to 8 edges from the north-west corner and returns their number. A corner is cut only
// when both sides that meet there are open: with just north and east open there are five edges,
// the extra one at the north-east. Closed sides stay in the list undrawn, so that the loop is
// still complete for the top and bottom fans.
int box_outline(const bool open[4], OUTLINE_EDGE* out) {
  // open: north, east, south, west.
  const float c = BEVEL, d = 1 - BEVEL;
  const float r = 0.70710678f;
  bool nw = open[3] && open[0], ne = open[0] && open[1], se = open[1] && open[2], sw = open[2] && open[3];
  int n = 0;
  auto add = [&](float ax, float ay, float bx, float by, float nx, float ny, bool drawn, int lx, int ly) {
    out[n++] = OUTLINE_EDGE{{ax, ay}, {bx, by}, {nx, ny}, drawn, {lx, ly}};
  };
  if (nw) add(0, d, c, 1, -r, r, true, -1, 1);
  add(nw ? c : 0, 1, ne ? d : 1, 1, 0, 1, open[0], 0, 1);
  if (ne) add(d, 1, 1, d, r, r, true, 1, 1);
  add(1, ne ? d : 1, 1, se ? c : 0, 1, 0, open[1], 1, 0);
  if (se) add(1, c, d, 0, r, -r, true, 1, -1);
  add(se ? d : 1, 0, sw ? c : 0, 0, 0, -1, open[2], 0, -1);
  if (sw) add(c, 0, 0, c, -r, -r, true, -1, -1);
  add(0, sw ? c : 0, 0, nw ? d : 1, -1, 0, open[3], -1, 0);
  return n;
}

// Where the inset lines of two consecutive edges meet.
void inset_point(const OUTLINE_EDGE& e1, const OUTLINE_EDGE& e2, float out[2]) {
  // Each edge's line is moved inward by BEVEL if drawn, otherwise left in place, and the two are
  // solved by Cramer's rule. A drawn north edge (y = 0.93) and a closed east edge (x = 1) meet at
  // (1, 0.93), so the top reaches right up to the joined block. Consecutive outline edges turn by
  // 45 or 90 degrees, so det is not zero.
  float d1 = e1.drawn ? BEVEL : 0, d2 = e2.drawn ? BEVEL : 0;
  float c1 = e1.normal[0] * e1.b[0] + e1.normal[1] * e1.b[1] - d1;
  float c2 = e2.normal[0] * e2.a[0] + e2.normal[1] * e2.a[1] - d2;
  float det = e1.normal[0] * e2.normal[1] - e1.normal[1] * e2.normal[0];
  out[0] = (c1 * e2.normal[1] - c2 * e1.normal[1]) / det;
  out[1] = (e1.normal[0] * c2 - e2.normal[0] * c1) / det;
}

// Averages the normals of two drawn edges so that both get the same facing at their shared point
// and the shading runs round the corner. Beside an undrawn edge the wall keeps its own normal.
void vertex_facing(const OUTLINE_EDGE& self, const OUTLINE_EDGE& other, float out[2]) {
  if (!other.drawn) {
    out[0] = self.normal[0], out[1] = self.normal[1];
    return;
  }
  float x = self.normal[0] + other.normal[0], y = self.normal[1] + other.normal[1];
  float len = std::sqrt(x * x + y * y);
  out[0] = x / len, out[1] = y / len;
}

bool foot_is_dark(const BLOCK_CONTEXT& b, const OUTLINE_EDGE& e) {
  int32_t cx = b.x + e.look[0], cy = b.y + e.look[1];
  int16_t h = cell_height(*b.grid, cx, cy);
  // An unknown height must not be compared as a number; then only the block below the faced cell's
  // level decides.
  if (h != HEIGHT_UNKNOWN) {
    if (h >= b.z) return true;
  }
  return full_opaque_at(*b.grid, cx, cy, b.z - 1);
}

void mesh_box(const BLOCK_CONTEXT& b, int shape) {
  float lo = shape == 2 ? 0.5f : 0, hi = shape == 1 ? 0.5f : 1;
  bool open[4] = {!opaque_at(b, 0, 1, 0), !opaque_at(b, 1, 0, 0), !opaque_at(b, 0, -1, 0), !opaque_at(b, -1, 0, 0)};
  // Only a top at full height touches the block above, so a half-high box draws its top even under
  // an opaque block.
  bool top_joined = hi == 1 && opaque_at(b, 0, 0, 1);
  bool bottom_joined = lo == 0 && opaque_at(b, 0, 0, -1);
  OUTLINE_EDGE edges[8];
  int n = box_outline(open, edges);
  // A joined top has no bevel, so the wall must run to full height or a gap would remain under the
  // block above.
  float band_top = top_joined ? hi : hi - BEVEL;

  // Facings at each edge's two ends, and the distance walked at each point.
  float fa[8][2], fb[8][2], dist[9];
  // The distance walked becomes texture u, so the pattern continues round chamfers. With all sides
  // open, the first chamfer takes about 0.099 and the north side then runs on for 0.86.
  dist[0] = 0;
  for (int i = 0; i < n; i++) {
    const OUTLINE_EDGE& e = edges[i];
    vertex_facing(e, edges[(i + n - 1) % n], fa[i]);
    vertex_facing(e, edges[(i + 1) % n], fb[i]);
    dist[i + 1] = dist[i] + std::hypot(e.b[0] - e.a[0], e.b[1] - e.a[1]);
  }

  for (int i = 0; i < n; i++) {
    const OUTLINE_EDGE& e = edges[i];
    if (!e.drawn) continue;
    // The upper half starts at 0.5, so its lower edge is never darkened.
    float foot = lo == 0 && foot_is_dark(b, e) ? FOOT_OPEN : 1;
    MESH_CORNER q[4] = {
        local_corner(b, e.a[0], e.a[1], lo, dist[i], 1 - lo, fa[i][0], 0, -fa[i][1]),
        local_corner(b, e.b[0], e.b[1], lo, dist[i + 1], 1 - lo, fb[i][0], 0, -fb[i][1]),
        local_corner(b, e.b[0], e.b[1], band_top, dist[i + 1], 1 - band_top, fb[i][0], 0, -fb[i][1]),
        local_corner(b, e.a[0], e.a[1], band_top, dist[i], 1 - band_top, fa[i][0], 0, -fa[i][1])};
    q[0].openness = q[1].openness = foot;
    emit_quad(*b.list, q, b.layer, b.flags);
  }

  if (!top_joined) {
    float inset[8][2];  // inset[i]: where edge i starts
    for (int i = 0; i < n; i++) inset_point(edges[(i + n - 1) % n], edges[i], inset[i]);
    for (int i = 0; i < n; i++) {
      const OUTLINE_EDGE& e = edges[i];
      if (!e.drawn) continue;
      const float* ia = inset[i];
      const float* ib = inset[(i + 1) % n];
      MESH_CORNER q[4] = {plan_corner(b, e.a[0], e.a[1], hi - BEVEL, 0), plan_corner(b, e.b[0], e.b[1], hi - BEVEL, 0),
                          plan_corner(b, ib[0], ib[1], hi, 1), plan_corner(b, ia[0], ia[1], hi, 1)};
      // The lower corners take the wall's facing while the upper ones point straight up, so the
      // shading rolls over the edge with no visible crease at the wall.
      q[0].facing[0] = fa[i][0], q[0].facing[1] = 0, q[0].facing[2] = -fa[i][1];
      q[1].facing[0] = fb[i][0], q[1].facing[1] = 0, q[1].facing[2] = -fb[i][1];
      emit_quad(*b.list, q, b.layer, b.flags);
    }
    MESH_CORNER centre = plan_corner(b, 0.5f, 0.5f, hi, 1);
    for (int i = 0; i < n; i++) {
      const float* p = inset[i];
      const float* q = inset[(i + 1) % n];
      emit_triangle(*b.list, centre, plan_corner(b, p[0], p[1], hi, 1), plan_corner(b, q[0], q[1], hi, 1), b.layer,
                    b.flags);
    }
  }
  if (!bottom_joined) {
    MESH_CORNER centre = plan_corner(b, 0.5f, 0.5f, lo, -1);
    for (int i = 0; i < n; i++) {
      const OUTLINE_EDGE& e = edges[i];
      emit_triangle(*b.list, centre, plan_corner(b, e.b[0], e.b[1], lo, -1), plan_corner(b, e.a[0], e.a[1], lo, -1),
                    b.layer, b.flags);
    }
  }
}

}  // namespace

// A missing or unset kind returns before the slot is touched. Any other kind widens the slot's
// range by the full cell, z to z + 1, even if its shape is lower or it emits no faces.
void mesh_block(const TERRAIN_GRID& g, int32_t x, int32_t y, int32_t z, int kind, MESH_SLOT& slot) {
  const TERRAIN_BLOCK_KIND* row = block_kind_row(g, kind);
  if (!row || !row->set) return;
  slot.low = std::min(slot.low, (float)z);
  slot.high = std::max(slot.high, (float)z + 1);
  int32_t f = row->flags;
  bool liquid = (f & BLOCK_LIQUID) != 0, thin = !liquid && (f & BLOCK_THIN) != 0;
  BLOCK_CONTEXT b;
  b.grid = &g;
  b.x = x, b.y = y, b.z = z;
  b.kind = kind;
  b.layer = (float)row->layer;
  // Adds 2 for glowing and 1 for liquid, so a glowing liquid gets 3; thin panels get 0 even if
  // their kind glows.
  b.flags = thin ? 0.0f : (float)(((f & BLOCK_GLOWS) ? 2 : 0) + (liquid ? 1 : 0));
  // Thin panels go to the solid list even when their kind is see-through.
  b.list = !thin && (f & (BLOCK_SEE_THROUGH | BLOCK_LIQUID)) ? &slot.clear : &slot.solid;
  if (liquid) return mesh_liquid(b);
  if (thin) return mesh_thin(b);
  int shape = row->shape;
  if (shape >= 0 && shape <= 2) return mesh_box(b, shape);
  // Grid shapes start at index 3, so slope_north uses row 0 and valley_sw, index 21, uses row 18.
  if (shape >= 3 && shape <= 21) return mesh_height_grid(b, HEIGHT_GRIDS[shape - 3]);
  if (shape >= 22 && shape <= 25) return mesh_wedge(b, shape);
  if (shape == 26) return mesh_stairs(b);
}

void mesh_chunk_blocks(const TERRAIN_GRID& g, const TERRAIN_CHUNK& chunk, MESH_SLOT& slot) {
  // Entries hold x and y within the chunk, and the chunk is 16 blocks wide: in chunk -1, local x 3
  // is world x -13.
  for (uint64_t e : chunk.blocks)
    mesh_block(g, chunk.cx * 16 + entry_local_x(e), chunk.cy * 16 + entry_local_y(e), entry_z(e), entry_kind(e), slot);
}

}  // namespace y3d
