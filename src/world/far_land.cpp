#include "world/far_land.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/outbox.h"
#include "render/renderer.h"
#include "session/world_store.h"
#include "world/view_distance.h"

namespace y3d {
namespace {

constexpr size_t MAX_REQUEST = 48;
// Chunks further out would hold cells beyond the terrain's own limit of
// 2^30, where cell arithmetic leaves 32 bits; no world sends them.
constexpr int64_t CHUNK_LIMIT = (int64_t)1 << 26;
constexpr float LIQUID_DROP = 0.12f;
// The packed land light of full sky share and no coloured light.
constexpr float FULL_SKY = 8.0f * (65536 + 15);

std::unordered_map<uint64_t, FAR_CHUNK> chunks;
// The centre chunk of the last round; replies only count near it.
int32_t centre_x = 0, centre_y = 0;
bool centred = false;
int pending = 0;
double sent_at = -1e9, wait_until = -1e9;
// The request rounds' clock, also the clock a "wait" is counted on.
double last_round = -1e9;

struct CANDIDATE {
  int32_t x, y, step;
};
// Work lists of a round and of meshing, kept for their capacity. The round
// looks chunks up in a square around the centre instead of the maps, so a
// round at the largest distance stays a few microseconds; the square of far
// chunks is placed again only when the centre, the distance or the map
// changed.
std::vector<CANDIDATE> candidates;
std::vector<FAR_CHUNK*> held_near;
std::vector<int32_t> known_near;
uint64_t map_changes = 1, placed_changes = 0;
int32_t placed_x = 0, placed_y = 0, placed_distance = 0;
std::string request;
std::vector<FAR_CHUNK*> waiting;
// One chunk's triangles: sized once for the most a chunk can have (a top
// and four sides for each of 256 samples) and written in place.
constexpr size_t MOST_VERTICES = 256 * 5 * 6;
std::vector<WORLD_VERTEX> vertices;
size_t vertex_count = 0;

double now_ms() {
  using namespace std::chrono;
  return (double)duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 1e6;
}

int64_t chebyshev(int64_t x, int64_t y, int64_t cx, int64_t cy) { return std::max(std::llabs(x - cx), std::llabs(y - cy)); }

int32_t floor_to(int32_t h, int32_t step) { return (h >= 0 ? h / step : -((-h + step - 1) / step)) * step; }

void free_far_meshes(FAR_CHUNK& f) {
  if (f.solid_mesh >= 0) free_mesh(f.solid_mesh);
  if (f.clear_mesh >= 0) free_mesh(f.clear_mesh);
  f.solid_mesh = f.clear_mesh = -1;
}

void append_number(std::string& out, int32_t v) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// A chunk coordinate of a reply, when it is a number in range.
bool chunk_coordinate(const json::VALUE& v, int32_t& out) {
  if (v.kind != 2 || !(v.number_value > (double)-CHUNK_LIMIT && v.number_value < (double)CHUNK_LIMIT)) return false;
  out = trunc32(v.number_value);
  return true;
}

// ---- Meshing ----

// The 3 x 3 terrain and far chunks around the one being meshed.
struct AROUND {
  const TERRAIN_CHUNK* terrain[3][3];
  const FAR_CHUNK* far[3][3];
};

// Height of the cell at local (lx, ly), which may lie one cell outside the
// chunk: the terrain's when known, else the far sample's quantised to its
// own step; fallback when neither knows it.
int32_t neighbour_height(const AROUND& around, int lx, int ly, int32_t fallback) {
  int ox = lx < 0 ? 0 : lx > 15 ? 2 : 1, oy = ly < 0 ? 0 : ly > 15 ? 2 : 1;
  int cell = (lx & 15) + 16 * (ly & 15);
  const TERRAIN_CHUNK* t = around.terrain[oy][ox];
  if (t && t->height[cell] != HEIGHT_UNKNOWN) return t->height[cell];
  const FAR_CHUNK* f = around.far[oy][ox];
  if (!f || f->step == 0) return fallback;
  int32_t w = f->step;
  int32_t h = floor_to(f->heights[((ly & 15) / w) * (16 / w) + (lx & 15) / w], w);
  return h == -32768 ? fallback : h;
}

// Two triangles from corners p[0..3], wound so that they face along n.
void emit_quad(const float p[4][3], const float uv[4][2], float layer, float openness, float flags,
               const float n[3]) {
  float a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
  float b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
  float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  static constexpr int along[6] = {0, 1, 2, 0, 2, 3}, against[6] = {0, 2, 1, 0, 3, 2};
  const int* order = c[0] * n[0] + c[1] * n[1] + c[2] * n[2] >= 0 ? along : against;
  WORLD_VERTEX* out = vertices.data() + vertex_count;
  for (int i = 0; i < 6; i++) {
    const int k = order[i];
    out[i] = WORLD_VERTEX{{p[k][0], p[k][1], p[k][2]}, {uv[k][0], uv[k][1]}, layer, openness, flags, {n[0], n[1], n[2]}};
  }
  vertex_count += 6;
}

// A side towards (dx, dy) of the sample at (x0, y0), local (lx0, ly0).
struct SIDE {
  int dx, dy;
};
constexpr SIDE SIDES[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

void emit_side(const AROUND& around, const SIDE& side, int lx0, int ly0, float x0, float y0, int32_t step,
               int32_t hq, float layer, float flags) {
  int nx = side.dx > 0 ? lx0 + step : side.dx < 0 ? lx0 - 1 : lx0;
  int ny = side.dy > 0 ? ly0 + step : side.dy < 0 ? ly0 - 1 : ly0;
  int32_t m = neighbour_height(around, nx, ny, hq - 2 * step);
  if (m >= hq) return;
  float s = (float)step;
  // The edge's two ends in (x, z).
  float ax, az, bx, bz;
  if (side.dx != 0) {
    ax = bx = side.dx > 0 ? x0 + s : x0;
    az = -y0;
    bz = -(y0 + s);
  } else {
    az = bz = side.dy > 0 ? -(y0 + s) : -y0;
    ax = x0;
    bx = x0 + s;
  }
  float bottom = (float)m, top = (float)hq, tall = (float)(hq - m);
  const float p[4][3] = {{ax, bottom, az}, {bx, bottom, bz}, {bx, top, bz}, {ax, top, az}};
  const float uv[4][2] = {{0, tall}, {s, tall}, {s, 0}, {0, 0}};
  const float n[3] = {(float)side.dx, 0, (float)-side.dy};
  emit_quad(p, uv, layer, 0.85f, flags, n);
}

// Whether the terrain knows any cell of the step x step square at local
// (lx0, ly0): the detailed ground is drawn there instead.
bool terrain_knows(const TERRAIN_CHUNK* t, int lx0, int ly0, int32_t step) {
  if (!t || t->known == 0) return false;
  for (int ly = ly0; ly < ly0 + step; ly++)
    for (int lx = lx0; lx < lx0 + step; lx++)
      if (t->height[lx + 16 * ly] != HEIGHT_UNKNOWN) return true;
  return false;
}

void place_mesh(MESH_ID& id, const WORLD_VERTEX* list, size_t count) {
  if (count > 0) {
    if (id < 0)
      id = create_mesh(list, (int)count);
    else
      update_mesh(id, list, (int)count);
  } else if (id >= 0) {
    free_mesh(id);
    id = -1;
  }
}

void mesh_one(const TERRAIN_GRID& grid, FAR_CHUNK& f) {
  AROUND around;
  for (int oy = 0; oy < 3; oy++)
    for (int ox = 0; ox < 3; ox++) {
      int32_t x = f.x + ox - 1, y = f.y + oy - 1;  // in range: coordinates are limited to 2^26
      around.terrain[oy][ox] = find_chunk(grid, x, y);
      auto it = chunks.find(chunk_key(x, y));
      around.far[oy][ox] = it == chunks.end() ? nullptr : &it->second;
    }
  const TERRAIN_CHUNK* own = around.terrain[1][1];
  f.known = own ? own->known : 0;
  if (vertices.size() < MOST_VERTICES) vertices.resize(MOST_VERTICES);
  vertex_count = 0;
  float low = 1e9f, high = -1e9f;
  const int32_t step = f.step, g = 16 / step;
  const float s = (float)step;
  for (int r = 0; r < g; r++)
    for (int c = 0; c < g; c++) {
      int lx0 = c * step, ly0 = r * step;
      if (terrain_knows(own, lx0, ly0, step)) continue;
      int16_t h = f.heights[r * g + c];
      // A sample the world itself does not know is no ground to draw.
      if (h == HEIGHT_UNKNOWN) continue;
      const TERRAIN_KIND& kind = grid.kinds[f.letters[r * g + c]];
      bool liquid = (kind.flags & KIND_LIQUID) != 0;
      float flags = (liquid ? 1.0f : 0.0f) + ((kind.flags & KIND_GLOWS) ? 2.0f : 0.0f) + FULL_SKY;
      float layer = (float)kind.layer;
      int32_t hq = floor_to(h, step);
      float x0 = (float)(16 * f.x + lx0), y0 = (float)(16 * f.y + ly0);
      float top = (float)hq - (liquid ? LIQUID_DROP : 0.0f);
      const float p[4][3] = {{x0, top, -y0}, {x0 + s, top, -y0}, {x0 + s, top, -(y0 + s)}, {x0, top, -(y0 + s)}};
      const float uv[4][2] = {
          {x0 / 2, y0 / 2}, {(x0 + s) / 2, y0 / 2}, {(x0 + s) / 2, (y0 + s) / 2}, {x0 / 2, (y0 + s) / 2}};
      const float up[3] = {0, 1, 0};
      emit_quad(p, uv, layer, 1.0f, flags, up);
      if (!liquid)
        for (const SIDE& side : SIDES) emit_side(around, side, lx0, ly0, x0, y0, step, hq, layer, flags);
      low = std::min(low, (float)(hq - 2 * step));
      high = std::max(high, (float)hq);
    }
  if (low > high) low = high = 0;
  f.low = low;
  f.high = high;
  place_mesh(f.solid_mesh, vertices.data(), vertex_count);
  place_mesh(f.clear_mesh, nullptr, 0);
  f.dirty = 0;
}

}  // namespace

int32_t far_ring_step(int32_t ring, int32_t distance) {
  if (ring <= distance) return 1;
  return ring <= distance + distance / 2 ? 2 : 4;
}

bool skip_far_chunk(const FAR_CHUNK* chunk, int32_t terrain_known, int32_t wanted_step, double now) {
  if (terrain_known > 255) return true;
  if (!chunk) return false;
  bool held = chunk->step != 0 && chunk->step <= wanted_step;
  if (!held && chunk->asked_step != wanted_step) return false;
  // Good data stays unless rough and unrefined for 20 s; an unanswered
  // request is repeated after 8 s.
  if (held) return !chunk->rough || now - chunk->asked_at < 20;
  return now - chunk->asked_at < 8;
}

void request_far_land(const TERRAIN_GRID& grid, double t) {
  if (t - last_round < 0.2) return;
  last_round = t;
  // Only a world's own view is asked about: the sample scene's ground (that
  // line mode shows too) is no world's, and without a session nothing queued
  // here should meet the next world.
  if (grid.radius <= 0 || !have_view()) return;
  const int32_t cx = grid.origin_x >> 4, cy = grid.origin_y >> 4;
  const int32_t d = view_distance_chunks();
  centre_x = cx;
  centre_y = cy;
  centred = true;

  // Forget what fell out of reach, and place what stays near in the square
  // of the rings a round may visit. Nothing falls out of reach while the
  // centre and the distance stay, and replies beyond it are not taken.
  const int32_t span = 2 * d, side = 2 * span + 1;
  auto near_index = [&](int64_t x, int64_t y) -> int64_t {
    int64_t dx = x - cx, dy = y - cy;
    if (std::llabs(dx) > span || std::llabs(dy) > span) return -1;
    return (dy + span) * side + dx + span;
  };
  if (placed_changes != map_changes || placed_x != cx || placed_y != cy || placed_distance != d) {
    held_near.assign((size_t)side * side, nullptr);
    for (auto it = chunks.begin(); it != chunks.end();) {
      FAR_CHUNK& f = it->second;
      if (chebyshev(f.x, f.y, cx, cy) > 2 * (int64_t)d + 1) {
        free_far_meshes(f);
        it = chunks.erase(it);
        continue;
      }
      int64_t at = near_index(f.x, f.y);
      if (at >= 0) held_near[(size_t)at] = &f;
      ++it;
    }
    placed_changes = map_changes;
    placed_x = cx;
    placed_y = cy;
    placed_distance = d;
  }
  known_near.assign((size_t)side * side, 0);
  for (const auto& entry : grid.chunks) {
    int64_t at = near_index(entry.second->cx, entry.second->cy);
    if (at >= 0) known_near[(size_t)at] = entry.second->known;
  }

  if (pending > 0 && t - sent_at > 8) pending = 0;
  if (pending > 1 || t < wait_until) return;

  candidates.clear();
  for (int32_t i = 0;; i++) {
    const int32_t wanted = far_ring_step(i, d);
    for (int32_t dy = -i; dy <= i; dy++) {
      // Edge rows whole; rows between only at their two ends.
      const int32_t stride = (dy == -i || dy == i) ? 1 : 2 * i;
      for (int32_t dx = -i; dx <= i; dx += stride) {
        int64_t x = (int64_t)cx + dx, y = (int64_t)cy + dy;
        if (std::llabs(x) >= CHUNK_LIMIT || std::llabs(y) >= CHUNK_LIMIT) continue;
        size_t at = (size_t)near_index(x, y);
        if (skip_far_chunk(held_near[at], known_near[at], wanted, t)) continue;
        candidates.push_back({(int32_t)x, (int32_t)y, wanted});
      }
    }
    if (candidates.size() >= MAX_REQUEST || i >= span) break;
  }
  if (candidates.empty()) return;

  const int32_t step = candidates[0].step;
  request.assign("{\"t\":\"far_land\",\"step\":");
  append_number(request, step);
  request += ",\"chunks\":[";
  size_t taken = 0;
  for (const CANDIDATE& c : candidates) {
    if (c.step != step) continue;
    if (taken == MAX_REQUEST) break;
    auto [it, made] = chunks.try_emplace(chunk_key(c.x, c.y));
    map_changes += made;
    FAR_CHUNK& f = it->second;
    f.x = c.x;
    f.y = c.y;
    f.asked_at = t;
    f.asked_step = step;
    if (taken++ > 0) request += ',';
    append_number(request, c.x);
    request += ',';
    append_number(request, c.y);
  }
  request += "]}";
  send_text(request.c_str());
  pending++;
  sent_at = t;
}

bool on_far_land_message(const json::VALUE& message) {
  if (std::strcmp(message.text("t", ""), "far_land") != 0) return false;
  if (pending > 0) pending--;
  if (message.number("wait", 0) > 0) {
    wait_until = last_round + 5;
    for (auto& entry : chunks) entry.second.asked_at = -1e9;
    return true;
  }
  const double s = message.number("step", 1);
  if (s != 1 && s != 2 && s != 4) return true;
  const int32_t step = (int32_t)s;
  const size_t n = (size_t)(16 / step) * (size_t)(16 / step);
  const bool rough = message.number("rough", 0) > 0;
  const json::VALUE& list = message.get("chunks");
  if (list.kind != 4) return true;
  const int64_t reach = 2 * (int64_t)view_distance_chunks() + 1;
  for (const json::VALUE& e : list.items) {
    if (e.kind != 5) continue;
    int32_t x, y;
    if (!chunk_coordinate(e.get("x"), x) || !chunk_coordinate(e.get("y"), y)) continue;
    const json::VALUE& letters = e.get("l");
    const json::VALUE& heights = e.get("h");
    if (letters.kind != 3 || letters.text_value.size() != n || heights.kind != 4 || heights.items.size() != n)
      continue;
    // Out of reach it would be forgotten at the next round; before any
    // round nothing was asked. Holding it would let a world grow the map.
    if (!centred || chebyshev(x, y, centre_x, centre_y) > reach) continue;
    auto [it, made] = chunks.try_emplace(chunk_key(x, y));
    map_changes += made;
    FAR_CHUNK& f = it->second;
    // Coarser data replaces finer only when it settles rough data.
    if (f.step != 0 && f.step < step && !(!rough && f.rough)) continue;
    const int64_t base = trunc32(e.number("b", 0));
    f.x = x;
    f.y = y;
    f.step = step;
    f.letters.assign(letters.text_value.begin(), letters.text_value.end());
    f.heights.resize(n);
    for (size_t i = 0; i < n; i++) {
      const json::VALUE& h = heights.items[i];
      int64_t sum = (h.kind == 2 ? trunc32(h.number_value) : 0) + base;
      f.heights[i] = (int16_t)(uint16_t)(uint64_t)sum;
    }
    f.rough = rough ? 1 : 0;
    // Side faces of the neighbours follow the new heights.
    for (int32_t dy = -1; dy <= 1; dy++)
      for (int32_t dx = -1; dx <= 1; dx++) {
        auto it = chunks.find(chunk_key(x + dx, y + dy));
        if (it != chunks.end() && it->second.step != 0) it->second.dirty = 1;
      }
  }
  return true;
}

int mesh_far_land(const TERRAIN_GRID& grid, double budget_ms) {
  waiting.clear();
  for (auto& entry : chunks) {
    FAR_CHUNK& f = entry.second;
    if (f.step == 0) continue;
    const TERRAIN_CHUNK* t = find_chunk(grid, f.x, f.y);
    if ((t ? t->known : 0) != f.known) f.dirty = 1;
    if (f.dirty) waiting.push_back(&f);
  }
  auto nearer = [](const FAR_CHUNK* a, const FAR_CHUNK* b) {
    int64_t da = chebyshev(a->x, a->y, centre_x, centre_y), db = chebyshev(b->x, b->y, centre_x, centre_y);
    if (da != db) return da < db;
    return a->y != b->y ? a->y < b->y : a->x < b->x;
  };
  std::sort(waiting.begin(), waiting.end(), nearer);
  double start = now_ms();
  size_t meshed = 0;
  for (FAR_CHUNK* f : waiting) {
    if (meshed > 0 && now_ms() - start > budget_ms) break;
    mesh_one(grid, *f);
    meshed++;
  }
  return (int)(waiting.size() - meshed);
}

void add_far_land_draw_items(std::vector<DRAW_SLICE>& visible) {
  for (const auto& entry : chunks) {
    const FAR_CHUNK& f = entry.second;
    if (f.solid_mesh < 0) continue;
    float x = (float)(16 * f.x), y = (float)(16 * f.y);
    visible.push_back({f.solid_mesh, f.clear_mesh, {x, f.low, -(y + 16), x + 16, f.high, -y}});
  }
}

void clear_far_land() {
  for (auto& entry : chunks) free_far_meshes(entry.second);
  chunks.clear();
  map_changes++;
  pending = 0;
  wait_until = -1e9;
}

const std::unordered_map<uint64_t, FAR_CHUNK>& far_chunks() { return chunks; }

}  // namespace y3d
