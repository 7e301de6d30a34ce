#include "world/chunk_lighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace y3d {
namespace {

constexpr int SIDE = LIGHT_SIDE;
constexpr int LAYER = SIDE * SIDE;
// Sixteen bytes handled at once; comparisons give 0xFF or 0 per byte.
typedef uint8_t BYTES16 __attribute__((vector_size(16)));

// Solid and sky are written whole by light_chunk; the colours start dark.
void prepare(LIGHT_VOLUME& v, int32_t x0, int32_t y0, int32_t z0, int32_t nz) {
  v.x0 = x0, v.y0 = y0, v.z0 = z0, v.nz = nz;
  size_t n = (size_t)LAYER * (size_t)nz;
  v.solid.resize(n);
  v.sky.resize(n);
  for (auto* grid : {&v.red, &v.green, &v.blue}) grid->assign(n, 0);
}

bool inside(const LIGHT_VOLUME& v, int64_t i, int64_t j, int64_t k) {
  return i >= 0 && i < SIDE && j >= 0 && j < SIDE && k >= 0 && k < v.nz;
}

int32_t voxel(int64_t i, int64_t j, int64_t k) { return (int32_t)(i + SIDE * (j + SIDE * k)); }

// Neighbours in the order east, west, north, south, up, down; -1 outside.
inline void neighbours(const LIGHT_VOLUME& v, int32_t at, int32_t out[6]) {
  int i = (int)((uint32_t)at % SIDE), j = (int)((uint32_t)at / SIDE % SIDE), k = (int)((uint32_t)at / LAYER);
  out[0] = i + 1 < SIDE ? at + 1 : -1;
  out[1] = i > 0 ? at - 1 : -1;
  out[2] = j + 1 < SIDE ? at + SIDE : -1;
  out[3] = j > 0 ? at - SIDE : -1;
  out[4] = k + 1 < v.nz ? at + LAYER : -1;
  out[5] = k > 0 ? at - LAYER : -1;
}

void flood_sky(LIGHT_VOLUME& v, std::vector<int32_t>& queue) {
  int32_t next[6];
  for (size_t q = 0; q < queue.size(); q++) {
    int32_t at = queue[q];
    int level = v.sky[at];
    if (level <= 2) continue;
    uint8_t offer = (uint8_t)(level - 2);
    neighbours(v, at, next);
    for (int32_t n : next) {
      if (n < 0 || v.solid[n] || v.sky[n] >= offer) continue;
      v.sky[n] = offer;
      queue.push_back(n);
    }
  }
}

void flood_colour(LIGHT_VOLUME& v, std::vector<int32_t>& queue) {
  int32_t next[6];
  for (size_t q = 0; q < queue.size(); q++) {
    int32_t at = queue[q];
    int r = v.red[at], g = v.green[at], b = v.blue[at];
    if (r <= 2 && g <= 2 && b <= 2) continue;
    uint8_t or_ = (uint8_t)std::max(r - 2, 0), og = (uint8_t)std::max(g - 2, 0), ob = (uint8_t)std::max(b - 2, 0);
    neighbours(v, at, next);
    for (int32_t n : next) {
      if (n < 0 || v.solid[n]) continue;
      bool rose = false;
      if (v.red[n] < or_) v.red[n] = or_, rose = true;
      if (v.green[n] < og) v.green[n] = og, rose = true;
      if (v.blue[n] < ob) v.blue[n] = ob, rose = true;
      if (rose) queue.push_back(n);
    }
  }
}

// floor for values well inside 64 bits, without a library call.
double quick_floor(double v) {
  double t = (double)(int64_t)v;
  return t > v ? t - 1 : t;
}

int clamp_level(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 15) return 15;
  return (int)std::lround(v);
}

// coloured: some light source was seeded; without one every colour level
// is 0 and only the sky is summed.
float sample_packed(const LIGHT_VOLUME& v, bool coloured, const WORLD_VERTEX& w) {
  double p[3] = {(double)w.place[0] + 0.5 * w.facing[0] - v.x0, (double)-(w.place[2] + 0.5f * w.facing[2]) - v.y0,
                 (double)w.place[1] + 0.5 * w.facing[1] - v.z0};
  int64_t base[3];
  double frac[3];
  for (int a = 0; a < 3; a++) {
    double b = quick_floor(p[a] - 0.5);
    frac[a] = p[a] - 0.5 - b;
    base[a] = (int64_t)b;
  }
  double sums[4] = {0, 0, 0, 0}, weights = 0;
  const double wx[2] = {1 - frac[0], frac[0]}, wy[2] = {1 - frac[1], frac[1]}, wz[2] = {1 - frac[2], frac[2]};
  if (base[0] >= 0 && base[0] + 1 < SIDE && base[1] >= 0 && base[1] + 1 < SIDE && base[2] >= 0 && base[2] + 1 < v.nz) {
    // All eight corners inside: no bounds to test.
    static constexpr int32_t offsets[8] = {0, 1, SIDE, SIDE + 1, LAYER, LAYER + 1, LAYER + SIDE, LAYER + SIDE + 1};
    int32_t at0 = voxel(base[0], base[1], base[2]);
    const double wxy[4] = {wx[0] * wy[0], wx[1] * wy[0], wx[0] * wy[1], wx[1] * wy[1]};
    if (!coloured) {
      // Open corners of one sky level S give S: their weighted mean differs
      // from S by rounding alone, far less than the half step that would
      // change the rounded level. Whether the open weight passes the
      // threshold below is then all that is left, and that is plain unless
      // it lies within rounding of it.
      // Eight open corners of one level, most of the open land, first.
      const uint8_t top = v.sky[at0];
      bool even = true;
      for (int c = 0; c < 8 && even; c++) even = !v.solid[at0 + offsets[c]] && v.sky[at0 + offsets[c]] == top;
      if (even) return 8.0f * (float)(65536 + top);
      int lo = 255, hi = -1, sky[8];
      double open_weight[8];  // a solid corner weighs +0 and adds nothing
      for (int c = 0; c < 8; c++) {
        int32_t at = at0 + offsets[c];
        bool open = !v.solid[at];
        sky[c] = v.sky[at];
        lo = std::min(lo, open ? sky[c] : 255);
        hi = std::max(hi, open ? sky[c] : -1);
        open_weight[c] = open ? wxy[c & 3] * wz[c >> 2] : 0.0;
      }
      if (lo == hi) {
        double rough = ((open_weight[0] + open_weight[1]) + (open_weight[2] + open_weight[3])) +
                       ((open_weight[4] + open_weight[5]) + (open_weight[6] + open_weight[7]));
        if (rough > 1.0001e-4) return 8.0f * (float)(65536 + lo);
      }
      for (int c = 0; c < 8; c++) {
        sums[0] += open_weight[c] * sky[c];
        weights += open_weight[c];
      }
    } else {
      // Eight open voxels of one light give that light whatever the
      // weights: a weighted mean of equal values rounds back to the value.
      const uint8_t sky = v.sky[at0], red = v.red[at0], green = v.green[at0], blue = v.blue[at0];
      bool even = true;
      for (int c = 0; c < 8 && even; c++) {
        int32_t at = at0 + offsets[c];
        even = !v.solid[at] && v.sky[at] == sky && v.red[at] == red && v.green[at] == green && v.blue[at] == blue;
      }
      if (even) return 8.0f * (float)(65536 + sky + 16 * red + 256 * green + 4096 * blue);
      // Without a branch per corner: a solid corner, or one of no weight,
      // adds +0, which leaves these sums of non-negative terms as they are.
      for (int c = 0; c < 8; c++) {
        double wgt = wxy[c & 3] * wz[c >> 2];
        int32_t at = at0 + offsets[c];
        double open = v.solid[at] ? 0.0 : 1.0;
        sums[0] += wgt * v.sky[at] * open;
        sums[1] += wgt * v.red[at] * open;
        sums[2] += wgt * v.green[at] * open;
        sums[3] += wgt * v.blue[at] * open;
        weights += wgt * open;
      }
    }
  } else {
    for (int c = 0; c < 8; c++) {
      double wgt = wx[c & 1] * wy[(c >> 1) & 1] * wz[c >> 2];
      if (wgt == 0) continue;  // adds nothing either way
      int64_t i = base[0] + (c & 1), j = base[1] + ((c >> 1) & 1), k = base[2] + (c >> 2);
      if (!inside(v, i, j, k)) {
        sums[0] += 15 * wgt;
        weights += wgt;
        continue;
      }
      int32_t at = voxel(i, j, k);
      if (v.solid[at]) continue;
      sums[0] += wgt * v.sky[at];
      sums[1] += wgt * v.red[at];
      sums[2] += wgt * v.green[at];
      sums[3] += wgt * v.blue[at];
      weights += wgt;
    }
  }
  int levels[4] = {0, 0, 0, 0};
  if (weights <= 1e-4) {
    int64_t i = (int64_t)quick_floor(p[0]), j = (int64_t)quick_floor(p[1]), k = (int64_t)quick_floor(p[2]);
    if (!inside(v, i, j, k)) {
      levels[0] = 15, levels[1] = levels[2] = levels[3] = 0;
    } else {
      int32_t at = voxel(i, j, k);
      levels[0] = v.sky[at], levels[1] = v.red[at], levels[2] = v.green[at], levels[3] = v.blue[at];
    }
  } else {
    double inv = 1.0 / weights;
    // Uncoloured, the colour sums are 0 and their levels stay 0.
    for (int a = 0; a < (coloured ? 4 : 1); a++) {
      // Round half away from zero, then clamp to 0..15.
      double l = quick_floor(sums[a] * inv + 0.5);
      levels[a] = l < 0 ? 0 : l > 15 ? 15 : (int)l;
    }
  }
  return 8.0f * (float)(65536 + levels[0] + 16 * levels[1] + 256 * levels[2] + 4096 * levels[3]);
}

// Vertices of one place and facing share their light: a chunk's ground
// repeats each corner in up to eight triangles. Entries of earlier jobs are
// told apart by a stamp.
struct SAMPLE_MEMO {
  static constexpr size_t SIZE = 1 << 12;
  struct ENTRY {
    float key[6];
    float light;
    uint32_t stamp;
  };
  std::vector<ENTRY> entries = std::vector<ENTRY>(SIZE, ENTRY{{0, 0, 0, 0, 0, 0}, 0, 0});
  uint32_t stamp = 0;
};

// Same place and facing, bit for bit: the same light.
inline bool same_key(const WORLD_VERTEX& a, const WORLD_VERTEX& b) {
  return std::memcmp(a.place, b.place, sizeof a.place) == 0 && std::memcmp(a.facing, b.facing, sizeof a.facing) == 0;
}

void light_vertices(const LIGHT_VOLUME& v, bool coloured, std::vector<WORLD_VERTEX>& list, SAMPLE_MEMO& memo) {
  // A triangle's corners come back three or two vertices later, as the
  // next triangle's of a fan or a quad: those are told by their place in
  // the list, the rest through the memo.
  float recent[4] = {0, 0, 0, 0};  // light of vertex n at n % 4
  const size_t count = list.size();
  WORLD_VERTEX* vs = list.data();
  for (size_t n = 0; n < count; n++) {
    WORLD_VERTEX& w = vs[n];
    float light;
    if (n >= 3 && same_key(w, vs[n - 3])) {
      light = recent[(n - 3) & 3];
    } else if (n >= 2 && same_key(w, vs[n - 2])) {
      light = recent[(n - 2) & 3];
    } else {
      uint32_t bits[6];
      std::memcpy(bits, w.place, 12);
      std::memcpy(bits + 3, w.facing, 12);
      uint32_t h = bits[0] * 0x9E3779B1u ^ bits[1] * 0x85EBCA77u ^ bits[2] * 0xC2B2AE3Du ^
                   (bits[3] + 3 * bits[4] + 5 * bits[5]) * 0x27D4EB2Fu;
      // Places are mostly whole or half numbers, whose low bits are all
      // zero: mix the high bits down before taking a slot.
      h ^= h >> 16;
      h *= 0x85EBCA6Bu;
      h ^= h >> 13;
      SAMPLE_MEMO::ENTRY& e = memo.entries[h & (SAMPLE_MEMO::SIZE - 1)];
      if (e.stamp != memo.stamp || std::memcmp(e.key, bits, sizeof bits) != 0) {
        std::memcpy(e.key, bits, sizeof bits);
        e.light = sample_packed(v, coloured, w);
        e.stamp = memo.stamp;
      }
      light = e.light;
    }
    recent[n & 3] = light;
    w.flags += light;
  }
}

}  // namespace

int32_t default_land_light() { return 8 * (65536 + 15); }

void layer_mean_colour(const uint8_t* pixels, int size, float out[3]) {
  out[0] = 1.0f, out[1] = 0.7f, out[2] = 0.35f;
  if (!pixels || size <= 0) return;
  uint64_t count = (uint64_t)size * (uint64_t)size, used = 0;
  uint64_t sum[3] = {0, 0, 0};
  for (uint64_t i = 0; i < count; i++) {
    const uint8_t* p = pixels + 4 * i;
    if (p[3] <= 15) continue;
    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
    used++;
  }
  if (used == 0) return;
  for (int c = 0; c < 3; c++) out[c] = (float)((double)sum[c] / (double)used / 255.0);
}

void seed_light(LIGHT_VOLUME& v, int64_t index, float r, float g, float b, std::vector<int32_t>& queue) {
  if (index < 0 || index >= (int64_t)v.solid.size()) return;
  float m = std::max(r, std::max(g, b));
  if (!(m > 0.01f)) return;
  uint8_t lr = (uint8_t)clamp_level(15 * r / m), lg = (uint8_t)clamp_level(15 * g / m),
          lb = (uint8_t)clamp_level(15 * b / m);
  v.red[index] = std::max(v.red[index], lr);
  v.green[index] = std::max(v.green[index], lg);
  v.blue[index] = std::max(v.blue[index], lb);
  queue.push_back((int32_t)index);
}

void light_chunk(const TERRAIN_GRID& g, int32_t cx, int32_t cy, MESH_SLOT& slot) {
  if (slot.solid.empty() && slot.clear.empty()) return;
  // Four running bounds apart, so that each step need not wait for the
  // last; a NaN height is passed over as before.
  float low4[4] = {1e30f, 1e30f, 1e30f, 1e30f}, high4[4] = {-1e30f, -1e30f, -1e30f, -1e30f};
  for (const auto* list : {&slot.solid, &slot.clear}) {
    const WORLD_VERTEX* w = list->data();
    size_t n = list->size(), i = 0;
    for (; i + 4 <= n; i += 4)
      for (int l = 0; l < 4; l++) {
        low4[l] = std::min(low4[l], w[i + l].place[1]);
        high4[l] = std::max(high4[l], w[i + l].place[1]);
      }
    for (; i < n; i++) {
      low4[0] = std::min(low4[0], w[i].place[1]);
      high4[0] = std::max(high4[0], w[i].place[1]);
    }
  }
  float lowest = std::min(std::min(low4[0], low4[1]), std::min(low4[2], low4[3]));
  float highest = std::max(std::max(high4[0], high4[1]), std::max(high4[2], high4[3]));
  int64_t lo = (int64_t)std::floor(lowest), hi = (int64_t)std::ceil(highest);
  int64_t top = hi + 3;
  int64_t z0 = top - (lo - 3) < LIGHT_MAX_HEIGHT + 1 ? lo - 3 : top - LIGHT_MAX_HEIGHT;
  // Volumes and queues are reused by each worker thread.
  thread_local LIGHT_VOLUME v;
  thread_local std::vector<int32_t> sky_queue, light_queue;
  int32_t x0 = cx * 16 - 8, y0 = cy * 16 - 8;
  prepare(v, x0, y0, (int32_t)z0, (int32_t)(top - z0));
  sky_queue.clear();
  light_queue.clear();

  // Ground: solid below each known height; glowing kinds light the air above.
  // Each column's solid ground ends below ground_top, its sky starts at
  // bottom: above its highest solid voxel. Both are at most nz, which is
  // at most 192, and bytes let the layer loops below run wide.
  static_assert(LIGHT_MAX_HEIGHT < 255);
  thread_local uint8_t ground_top[LAYER], bottom[LAYER];
  std::fill(std::begin(ground_top), std::end(ground_top), 0);
  for (int ny = -1; ny <= 1; ny++)
    for (int nx = -1; nx <= 1; nx++) {
      const TERRAIN_CHUNK* c = find_chunk(g, cx + nx, cy + ny);
      if (!c) continue;
      for (int ly = 0; ly < 16; ly++) {
        int j = 16 * ny + ly + 8;
        if (j < 0 || j >= SIDE) continue;
        for (int lx = 0; lx < 16; lx++) {
          int i = 16 * nx + lx + 8;
          if (i < 0 || i >= SIDE) continue;
          int16_t h = c->height[lx + 16 * ly];
          if (h == HEIGHT_UNKNOWN) continue;
          int64_t k_ground = (int64_t)h - v.z0;
          ground_top[i + SIDE * j] = (uint8_t)std::clamp<int64_t>(k_ground, 0, v.nz);
          const TERRAIN_KIND& kind = g.kinds[c->kind[lx + 16 * ly]];
          if ((kind.flags & KIND_GLOWS) && inside(v, i, j, k_ground)) {
            float col[3];
            glow_colour(g, kind.layer, col);
            seed_light(v, voxel(i, j, k_ground), col[0], col[1], col[2], light_queue);
          }
        }
      }
    }
  // A layer at a time, in the order the voxels lie, 16 columns a step.
  for (int32_t k = 0; k < v.nz; k++) {
    uint8_t* layer = &v.solid[(size_t)k * LAYER];
    for (int n = 0; n < LAYER; n += 16) {
      BYTES16 top;
      std::memcpy(&top, ground_top + n, 16);
      BYTES16 solid = (BYTES16)(top > (uint8_t)k) & 1;
      std::memcpy(layer + n, &solid, 16);
    }
  }
  std::copy(std::begin(ground_top), std::end(ground_top), std::begin(bottom));

  // Blocks: opaque ones fill their voxel, glowing ones give off light.
  for (int ny = -1; ny <= 1; ny++)
    for (int nx = -1; nx <= 1; nx++) {
      const TERRAIN_CHUNK* c = find_chunk(g, cx + nx, cy + ny);
      if (!c) continue;
      for (uint64_t e : c->blocks) {
        int64_t i = (int64_t)c->cx * 16 + entry_local_x(e) - x0, j = (int64_t)c->cy * 16 + entry_local_y(e) - y0;
        int64_t k = (int64_t)entry_z(e) - v.z0;
        if (!inside(v, i, j, k)) continue;
        const TERRAIN_BLOCK_KIND* row = block_kind_row(g, entry_kind(e));
        if (!row || !row->set) continue;
        if ((row->flags & 15) == BLOCK_SOLID) {
          v.solid[voxel(i, j, k)] = 1;
          bottom[i + SIDE * j] = std::max(bottom[i + SIDE * j], (uint8_t)(k + 1));
        }
        if (row->flags & BLOCK_GLOWS) {
          float col[3];
          glow_colour(g, row->layer, col);
          seed_light(v, voxel(i, j, k), col[0], col[1], col[2], light_queue);
        }
      }
    }

  for (const LIGHT& l : g.lights) {
    int64_t i = (int64_t)l.x - x0, j = (int64_t)l.y - y0, k = (int64_t)l.z - v.z0;
    if (inside(v, i, j, k)) seed_light(v, voxel(i, j, k), l.r, l.g, l.b, light_queue);
  }

  // Sky: every column from the top down to its first solid voxel.
  for (int32_t k = 0; k < v.nz; k++) {
    uint8_t* layer = &v.sky[(size_t)k * LAYER];
    for (int n = 0; n < LAYER; n += 16) {
      BYTES16 low;
      std::memcpy(&low, bottom + n, 16);
      BYTES16 sky = (BYTES16)(low <= (uint8_t)k) & 15;
      std::memcpy(layer + n, &sky, 16);
    }
  }
  // A voxel of 15 can only raise a neighbour below that neighbour column's
  // own sky and above its ground, where a block overhangs open voxels; the
  // ground below is solid and the sky above already 15. Only voxels beside
  // such a gap are queued, so bare ground floods nothing, and the flood
  // comes out the same.
  for (int j = 0; j < SIDE; j++)
    for (int i = 0; i < SIDE; i++) {
      int32_t own = bottom[i + SIDE * j], from = INT32_MAX, reach = own;
      auto beside = [&](int n) {
        if (ground_top[n] < bottom[n]) {
          from = std::min<int32_t>(from, ground_top[n]);
          reach = std::max<int32_t>(reach, bottom[n]);
        }
      };
      if (i > 0) beside(i - 1 + SIDE * j);
      if (i + 1 < SIDE) beside(i + 1 + SIDE * j);
      if (j > 0) beside(i + SIDE * (j - 1));
      if (j + 1 < SIDE) beside(i + SIDE * (j + 1));
      for (int32_t k = std::max(own, from); k < reach; k++) sky_queue.push_back(voxel(i, j, k));
    }
  flood_sky(v, sky_queue);
  flood_colour(v, light_queue);

  thread_local SAMPLE_MEMO memo;
  if (++memo.stamp == 0) {  // never mistake an old entry for a new one
    for (auto& e : memo.entries) e.stamp = 0;
    memo.stamp = 1;
  }
  bool coloured = !light_queue.empty();
  light_vertices(v, coloured, slot.solid, memo);
  light_vertices(v, coloured, slot.clear, memo);
}

}  // namespace y3d
