#include "livemap/zone_pictures.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "world/scene_state.h"

namespace y3d {
namespace {

std::map<std::string, ZONE_PICTURES> cache;

// ---- Plan colours ----

struct LETTER_COLOUR {
  int32_t code;
  uint32_t rgb;
};

// Searched in this order; the first row of a code point wins.
const LETTER_COLOUR letter_colours[] = {
    {'s', 0x6D675A}, {'p', 0x8C846F}, {'w', 0x3B3A38}, {'b', 0x5B4A3A}, {'g', 0xB08A45}, {'t', 0x7A7366},
    {'l', 0x7A7366}, {'y', 0x2F6B44}, {'o', 0x1D4A63}, {'d', 0xC89A50}, {'k', 0x7B6F55}, {'a', 0x8A8068},
    {'c', 0x6D675A}, {'f', 0x7A8F3F}, {'n', 0x6A6252}, {'r', 0x8D7B55}, {'m', 0x3F8A4A}, {'e', 0x1F5A35},
    {'h', 0x6B4F35}, {'q', 0x4A4743}, {'i', 0x7D6445}, {'j', 0x2A5A30}, {'u', 0x5F9A4D}, {'x', 0xA65A3E},
    {'v', 0x515873}, {'z', 0xDCB868}, {'1', 0x6F8A4A}, {'2', 0x3F5A3A}, {'3', 0x8A4630}, {'4', 0xD8BC70},
    {'5', 0x393E56}, {'6', 0xE4ECF4}, {'7', 0x5A4F62}, {244, 0x5B4026}, {245, 0xBFE0EF}, {246, 0x4A3A2C},
    {248, 0x5AA594}, {251, 0x8FB83A}, {252, 0x6A1A1C}, {162, 0x6F7F62}, {163, 0x2F4A4A}, {165, 0xCFC7A0},
    {166, 0x8D8A7C}, {167, 0x77746C}, {169, 0x6B7A45}, {174, 0x4A3A2C}, {176, 0x3A3836}, {177, 0x5B4026},
    {181, 0xE2DED2}, {'8', 0x7F5A33}, {'9', 0x4A4744}, {'0', 0x0C2224}, {382, 0xC4221A},
};
constexpr uint32_t GREY = 0x555555;
constexpr int32_t COLOUR_CODES = 383;

struct COLOUR_TABLE {
  uint32_t rgb[COLOUR_CODES];
  COLOUR_TABLE() {
    std::fill(rgb, rgb + COLOUR_CODES, GREY);
    for (size_t i = sizeof letter_colours / sizeof letter_colours[0]; i-- > 0;)
      rgb[letter_colours[i].code] = letter_colours[i].rgb;
  }
};
const COLOUR_TABLE colours;

uint32_t plan_colour(int32_t v, bool dungeon) {
  int32_t u = v >= 'A' && v <= 'Z' ? v + 32 : v;
  if (dungeon && u == 'v') return 0x12141C;
  if (dungeon && u == '5') return 0x7C7F96;
  return u >= 0 && u < COLOUR_CODES ? colours.rgb[u] : GREY;
}

// ---- Pixels ----

// RGBA bytes, row by row. Every pixel made here is either opaque or
// (0, 0, 0, 0), so the pictures are premultiplied as they stand.
struct PIXELS {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;
  PIXELS(int32_t width, int32_t height) : w(width), h(height), rgba((size_t)width * (size_t)height * 4, 0) {}
  uint8_t* at(size_t i) { return rgba.data() + i * 4; }
  bool opaque(size_t i) const { return rgba[i * 4 + 3] != 0; }
};

void put(uint8_t* p, int r, int g, int b) {
  p[0] = (uint8_t)r, p[1] = (uint8_t)g, p[2] = (uint8_t)b, p[3] = 255;
}

PICTURE_ID make(const PIXELS& p) { return api_create_picture(p.w, p.h, p.rgba.data()); }

// Counts the cells of the optional pictures against the zone's budget.
struct BUDGET {
  int64_t left = ZONE_PICTURE_CELL_BUDGET;
  bool take(int64_t w, int64_t h) {
    if (w * h > left) return false;
    left -= w * h;
    return true;
  }
};

void free_id(PICTURE_ID& id) {
  if (id >= 0) api_free_picture(id);
  id = -1;
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

int32_t clamp_index(int64_t i, int32_t n) { return (int32_t)std::min<int64_t>(std::max<int64_t>(i, 0), n - 1); }

// ---- Plan, terraces and depth levels ----

struct PLAN {
  int32_t w = 1, h = 1;
  PIXELS top{0, 0};
  std::vector<float> height;  // per cell, clamped into the grid; -inf where transparent
};

void paint_plan(const MAP_ZONE& z, PLAN& plan, PIXELS& side) {
  const PLAN_LEVEL& level = z.rows[0];
  const std::vector<float>& g = z.working_heights;
  bool slope = !g.empty() && z.hw > 0 && z.hh > 0;
  bool dungeon = starts_with(z.id, "dg_");
  auto gh = [&](int64_t r, int64_t c) { return g[(size_t)clamp_index(r, z.hh) * (size_t)z.hw + (size_t)clamp_index(c, z.hw)]; };
  for (int32_t r = 0; r < plan.h; r++) {
    const PLAN_ROW& row = level[(size_t)r];
    int32_t n = (int32_t)std::min<size_t>(row.size(), (size_t)plan.w);
    for (int32_t c = 0; c < n; c++) {
      int32_t v = row[(size_t)c];
      if (v == 0 || v == ' ') continue;
      uint32_t k = plan_colour(v, dungeon);
      float f = 1;
      if (slope) {
        f = 1 - 0.025f * ((gh(r + 1, c) - gh(r - 1, c)) + (gh(r, c + 1) - gh(r, c - 1)));
        if (f != f) f = 1;
        f = std::min(std::max(f, 0.55f), 1.45f);
      }
      size_t i = (size_t)r * (size_t)plan.w + (size_t)c;
      put(plan.top.at(i), (int)std::min((float)(k >> 16) * f, 255.0f), (int)std::min((float)((k >> 8) & 255) * f, 255.0f),
          (int)std::min((float)(k & 255) * f, 255.0f));
      put(side.at(i), 38, 34, 40);
    }
  }
}

void cell_heights(const MAP_ZONE& z, PLAN& plan) {
  const std::vector<float>& g = z.working_heights;
  bool grid = z.hw > 0 && z.hh > 0 && !g.empty();
  plan.height.assign((size_t)plan.w * (size_t)plan.h, -INFINITY);
  for (int32_t r = 0; r < plan.h; r++)
    for (int32_t c = 0; c < plan.w; c++) {
      size_t i = (size_t)r * (size_t)plan.w + (size_t)c;
      if (!plan.top.opaque(i)) continue;
      plan.height[i] = grid ? g[(size_t)clamp_index(r, z.hh) * (size_t)z.hw + (size_t)clamp_index(c, z.hw)] : 0.0f;
    }
}

// A height step the world sends may be 1 with heights in the millions, or
// endless for a floating zone; real zones stay near thirty terraces.
constexpr int TERRACE_TRIES = 96;

void make_terraces(const MAP_ZONE& z, PLAN& plan, ZONE_PICTURES& e, BUDGET& budget) {
  float hmax = z.highest_height;
  bool underside = !z.underside_heights.empty();
  double n = z.band >= 1 ? (double)z.band : std::max(std::ceil((double)hmax / 28), 3.0);
  n = std::floor(std::min(n, 2147483647.0));
  double hmin = 1e30;
  for (float h : plan.height)
    if (h != -INFINITY && h < hmin) hmin = h;
  double k = 1;
  if (z.band >= 1 && !underside) k = std::max(1.0, std::floor(hmin / n));
  if (!((double)hmax >= n)) return;
  // Below t the underside of a floating part hides the ground: per cell, the
  // height the underside must stay under, +inf where it does not matter.
  std::vector<float> under;
  if (underside) {
    under.assign(plan.height.size(), -INFINITY);
    for (int32_t r = 0; r < std::min(plan.h, z.hh); r++)
      for (int32_t c = 0; c < std::min(plan.w, z.hw); c++)
        under[(size_t)r * (size_t)plan.w + (size_t)c] = z.underside_heights[(size_t)r * (size_t)z.hw + (size_t)c];
  }
  // Without an underside each terrace lies inside the one below it.
  int32_t x0 = 0, y0 = 0, x1 = plan.w, y1 = plan.h;
  for (int tries = 0; tries < TERRACE_TRIES; tries++, k += 1) {
    double td = k * n;
    if (td > (double)hmax) break;
    float t = (float)td;
    auto in = [&](size_t i) { return plan.height[i] >= t && (!underside || under[i] < t); };
    int32_t bx0 = x1, by0 = y1, bx1 = x0 - 1, by1 = y0 - 1;
    for (int32_t r = y0; r < y1; r++) {
      const size_t row = (size_t)r * (size_t)plan.w;
      for (int32_t c = x0; c < x1; c++)
        if (in(row + (size_t)c)) {
          bx0 = std::min(bx0, c), bx1 = std::max(bx1, c);
          by0 = std::min(by0, r), by1 = r;
        }
    }
    if (bx1 < bx0) {
      if (!underside) break;
      continue;
    }
    if (!underside) x0 = bx0, y0 = by0, x1 = bx1 + 1, y1 = by1 + 1;
    TERRACE terrace{-1, t, bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1};
    if (!budget.take(terrace.w, terrace.h)) continue;
    PIXELS p(terrace.w, terrace.h);
    for (int32_t r = 0; r < terrace.h; r++) {
      size_t from = (size_t)(r + by0) * (size_t)plan.w + (size_t)bx0;
      for (int32_t c = 0; c < terrace.w; c++)
        if (in(from + (size_t)c)) std::copy_n(plan.top.at(from + (size_t)c), 4, p.at((size_t)r * (size_t)terrace.w + (size_t)c));
    }
    terrace.picture = make(p);
    e.overlays.push_back(terrace);
  }
}

void make_slabs(const MAP_ZONE& z, PLAN& plan, ZONE_PICTURES& e, BUDGET& budget) {
  std::vector<uint8_t> depth((size_t)plan.w * (size_t)plan.h, 0);
  int deepest = 0;
  size_t rows = std::min(z.deep.size(), (size_t)plan.h);
  for (size_t r = 0; r < rows; r++) {
    const std::string& text = z.deep[r];
    size_t n = std::min(text.size(), (size_t)plan.w);
    for (size_t c = 0; c < n; c++) {
      size_t i = r * (size_t)plan.w + c;
      int d = height_digit((uint8_t)text[c]);
      if (d > 0 && plan.top.opaque(i)) {
        depth[i] = (uint8_t)d;
        deepest = std::max(deepest, d);
      }
    }
  }
  for (int k = deepest; k >= 1; k--) {
    float f = 1 + (-0.55f * (float)k) / (float)deepest;
    PIXELS p(plan.w, plan.h);
    bool any = false;
    for (size_t i = 0; i < depth.size(); i++) {
      if (depth[i] < k) continue;
      uint32_t m = ((uint32_t)i * 0x9E3779B1u) % 13;
      put(p.at(i), (int)((float)(86 + m) * f), (int)((float)(70 + m) * f), (int)((float)(60 + m) * f));
      any = true;
    }
    if (any && budget.take(plan.w, plan.h)) e.slabs.push_back({make(p), k});
  }
}

// ---- Sky layers ----

int base36(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'a' && b <= 'z') return b - 'a' + 10;
  if (b >= 'A' && b <= 'Z') return b - 'A' + 10;
  return 0;
}

PICTURE_ID make_within(const PIXELS& p, BUDGET& budget) { return budget.take(p.w, p.h) ? make(p) : -1; }

SKY_PICTURES make_sky(const SKY_LAYER& layer, BUDGET& budget) {
  SKY_PICTURES s;
  size_t w = 1;
  for (const std::string& row : layer.rows) w = std::max(w, row.size());
  s.w = (int32_t)w;
  s.h = (int32_t)layer.rows.size();
  PIXELS top(s.w, s.h), under(s.w, s.h);
  std::vector<uint8_t> depth((size_t)s.w * (size_t)s.h, 0);
  int deepest = 0;
  for (int32_t r = 0; r < s.h; r++) {
    const std::string& row = layer.rows[(size_t)r];
    const std::string* deep = (size_t)r < layer.deep.size() ? &layer.deep[(size_t)r] : nullptr;
    for (int32_t c = 0; c < s.w; c++) {
      size_t i = (size_t)r * (size_t)s.w + (size_t)c;
      uint8_t ch = (size_t)c < row.size() ? (uint8_t)row[(size_t)c] : ' ';
      int d = deep && (size_t)c < deep->size() ? base36((uint8_t)(*deep)[(size_t)c]) : 0;
      depth[i] = (uint8_t)d;
      deepest = std::max(deepest, d);
      int br, bg, bb;
      switch (ch) {
        case 'b': br = 240, bg = 245, bb = 252; break;
        case 'c': br = 228, bg = 236, bb = 248; break;
        case 's': br = 150, bg = 146, bb = 138; break;
        case 'w': br = 104, bg = 100, bb = 96; break;
        default: continue;
      }
      int n = ((5 * r + 3 * c) % 7 != 0 ? 8 : 0) + ((13 * r + 7 * c) % 5 == 0 ? 10 : 0);
      bool below = ch == 'b' || ch == 'w';
      put(below ? under.at(i) : top.at(i), br + n - 8, bg + n - 8, std::min(bb + n - 8, 255));
      if (below) put(top.at(i), 120, 116, 110);
    }
  }
  s.top = make_within(top, budget);
  s.underside = make_within(under, budget);
  for (int k = 1; k <= deepest; k++) {
    int shade = (int)std::lround((double)k / deepest * 70);
    PIXELS p(s.w, s.h);
    for (size_t i = 0; i < depth.size(); i++)
      if (depth[i] >= k) put(p.at(i), 214 - shade, 222 - shade, 238 - shade);
    s.sides.push_back(make_within(p, budget));
  }
  return s;
}

void build(MAP_ZONE& z, ZONE_PICTURES& e) {
  const PLAN_LEVEL& level = z.rows[0];
  PLAN plan;
  size_t widest = 1;
  for (const PLAN_ROW& row : level) widest = std::max(widest, row.size());
  // Area pieces come here without the reader's cap.
  if ((int64_t)widest * (int64_t)level.size() > MAP_CELL_CAP) return;
  plan.w = (int32_t)widest;
  plan.h = (int32_t)level.size();
  e.width = plan.w;
  e.height = plan.h;
  plan.top = PIXELS(plan.w, plan.h);
  PIXELS side(plan.w, plan.h);
  paint_plan(z, plan, side);
  BUDGET budget;
  if (!z.working_heights.empty()) {
    cell_heights(z, plan);
    make_terraces(z, plan, e, budget);
  }
  if (!z.deep.empty()) make_slabs(z, plan, e, budget);
  if (!z.underside_heights.empty()) {
    PIXELS alt = plan.top;
    for (int32_t r = 0; r < std::min(plan.h, z.hh); r++)
      for (int32_t c = 0; c < std::min(plan.w, z.hw); c++)
        if (z.underside_heights[(size_t)r * (size_t)z.hw + (size_t)c] > -1e29f)
          std::fill_n(alt.at((size_t)r * (size_t)plan.w + (size_t)c), 4, 0);
    e.alternative_top = make(alt);
  }
  e.top = make(plan.top);
  e.side = make(side);
  for (const SKY_LAYER& layer : z.sky) e.sky.push_back(make_sky(layer, budget));
}

// ---- Derived heights ----

// What a grid cell's plan code means to the lake and ledge passes.
enum CELL_KIND : uint8_t { CELL_SPACE, CELL_LAKE, CELL_LEDGE, CELL_GROUND };

std::vector<uint8_t> cell_kinds(const MAP_ZONE& z) {
  std::vector<uint8_t> kinds((size_t)z.hw * (size_t)z.hh, CELL_SPACE);
  if (z.rows.empty()) return kinds;
  const PLAN_LEVEL& level = z.rows[0];
  for (size_t i = 0; i < std::min(level.size(), (size_t)z.hh); i++) {
    const PLAN_ROW& row = level[i];
    for (size_t j = 0; j < std::min(row.size(), (size_t)z.hw); j++) {
      int32_t v = row[j];
      kinds[i * (size_t)z.hw + j] = v == ' '                ? CELL_SPACE
                                    : v == 'o'              ? CELL_LAKE
                                    : v == 381 || v == 382  ? CELL_LEDGE
                                                            : CELL_GROUND;
    }
  }
  return kinds;
}

// Raised to at least the value; a NaN height takes it, a NaN value changes nothing.
float raised(float h, float to) { return h != h ? to : (to > h ? to : h); }

constexpr size_t LAKE_CELLS_AVERAGED = 600;

void level_lakes(MAP_ZONE& z, const std::vector<uint8_t>& kind) {
  const int32_t W = z.hw, H = z.hh;
  std::vector<float>& g = z.working_heights;
  std::vector<uint8_t> seen(kind.size(), 0);
  std::vector<int32_t> region;
  std::vector<float> values;
  for (int32_t i = 0; i < H; i++)
    for (int32_t j = 0; j < W; j++) {
      size_t start = (size_t)i * (size_t)W + (size_t)j;
      if (kind[start] != CELL_LAKE || seen[start]) continue;
      region.assign(1, (int32_t)start);
      seen[start] = 1;
      double sum = 0;
      int64_t count = 0;
      for (size_t next = 0; next < region.size(); next++) {
        int32_t ci = region[next] / W, cj = region[next] % W;
        for (int32_t di = -1; di <= 1; di++)
          for (int32_t dj = -1; dj <= 1; dj++) {
            int32_t ni = ci + di, nj = cj + dj;
            if (ni < 0 || nj < 0 || ni >= H || nj >= W || (di == 0 && dj == 0)) continue;
            size_t n = (size_t)ni * (size_t)W + (size_t)nj;
            if (kind[n] == CELL_LAKE) {
              if (!seen[n]) seen[n] = 1, region.push_back((int32_t)n);
            } else if (kind[n] != CELL_SPACE) {
              sum += g[n];
              count++;
            }
          }
      }
      if (count == 0) continue;
      if (region.size() <= LAKE_CELLS_AVERAGED) {
        float mean = (float)(sum / (double)count);
        for (int32_t c : region) g[(size_t)c] = raised(g[(size_t)c], mean);
        continue;
      }
      // A sea's shores differ too much for one level: each cell takes the
      // shore near it, all computed before any is written.
      values.resize(region.size());
      for (size_t r = 0; r < region.size(); r++) {
        values[r] = g[(size_t)region[r]];
        int32_t ci = region[r] / W, cj = region[r] % W;
        double near = 0;
        int count_near = 0;
        for (int32_t ni = std::max(ci - 2, 0); ni <= std::min(ci + 2, H - 1); ni++)
          for (int32_t nj = std::max(cj - 2, 0); nj <= std::min(cj + 2, W - 1); nj++) {
            size_t n = (size_t)ni * (size_t)W + (size_t)nj;
            if (kind[n] == CELL_SPACE || kind[n] == CELL_LAKE) continue;
            near += g[n];
            count_near++;
          }
        if (count_near) values[r] = raised(g[(size_t)region[r]], (float)(near / count_near));
      }
      for (size_t r = 0; r < region.size(); r++) g[(size_t)region[r]] = values[r];
    }
}

// Ledge cells (Ž, ž) never sit more than a step below their neighbours.
void raise_ledges(MAP_ZONE& z, const std::vector<uint8_t>& kind) {
  const int32_t W = z.hw, H = z.hh;
  std::vector<float>& g = z.working_heights;
  std::vector<std::pair<size_t, float>> changes;
  for (int32_t i = 0; i < H; i++)
    for (int32_t j = 0; j < W; j++) {
      size_t at = (size_t)i * (size_t)W + (size_t)j;
      if (kind[at] != CELL_LEDGE) continue;
      double sum = 0;
      int count = 0;
      for (int32_t ni = std::max(i - 1, 0); ni <= std::min(i + 1, H - 1); ni++)
        for (int32_t nj = std::max(j - 1, 0); nj <= std::min(j + 1, W - 1); nj++) {
          size_t n = (size_t)ni * (size_t)W + (size_t)nj;
          if (kind[n] == CELL_SPACE || kind[n] == CELL_LEDGE) continue;
          sum += g[n];
          count++;
        }
      if (count) changes.push_back({at, raised(g[at], (float)(sum / count) - 1)});
    }
  for (const auto& c : changes) g[c.first] = c.second;
}

// The floating part's underside hangs lowest (top - middle) over its centre
// and rises to top - rim at its edge; between its edge and its reach the
// ground keeps the heights as read, before lakes and ledges.
void hang_floating_part(MAP_ZONE& z, const std::vector<float>& read) {
  const ZONE_FLOAT& f = z.floating;
  z.underside_heights.assign(z.working_heights.size(), -1e30f);
  for (int32_t i = 0; i < z.hh; i++)
    for (int32_t j = 0; j < z.hw; j++) {
      size_t at = (size_t)i * (size_t)z.hw + (size_t)j;
      float cx = ((float)j + 0.5f) * (float)z.step, cy = (float)z.h - ((float)i + 0.5f) * (float)z.step;
      float d = std::hypot(cx - f.x, cy - f.y);
      if (d > f.reach) continue;
      if (d > f.r) {
        z.working_heights[at] = read[at];
        continue;
      }
      float q = d / f.r;
      z.underside_heights[at] = f.top - (f.rim + (f.middle - f.rim) * std::max(0.0f, 1 - q * q));
    }
}

}  // namespace

ZONE_PICTURES& zone_pictures(MAP_ZONE& zone) {
  ZONE_PICTURES& e = cache[zone.id];
  if (e.built) return e;
  e.built = true;
  prepare_zone_heights(zone);
  if (zone.rows.empty() || zone.rows[0].empty()) return e;
  build(zone, e);
  return e;
}

void release_zone_pictures(ZONE_PICTURES& p) {
  free_id(p.top);
  free_id(p.alternative_top);
  free_id(p.side);
  free_id(p.city);
  for (TERRACE& t : p.overlays) free_id(t.picture);
  for (LEVEL_SLAB& s : p.slabs) free_id(s.picture);
  for (SKY_PICTURES& s : p.sky) {
    free_id(s.top);
    free_id(s.underside);
    for (PICTURE_ID& id : s.sides) free_id(id);
  }
  for (PICTURE_ID& id : p.block_tiles) free_id(id);
  for (auto& pair : p.city_relief) {
    free_id(pair.first);
    free_id(pair.second);
  }
  p = ZONE_PICTURES{};
}

void forget_zone_pictures(const std::string& zone_id) {
  auto found = cache.find(zone_id);
  if (found == cache.end()) return;
  release_zone_pictures(found->second);
  cache.erase(found);
}

void forget_all_zone_pictures() {
  for (auto& entry : cache) release_zone_pictures(entry.second);
  cache.clear();
}

void prepare_zone_heights(MAP_ZONE& z) {
  if (z.prepared) return;
  z.prepared = true;
  z.working_heights = z.heights;
  z.highest_height = 0;
  for (float h : z.heights)
    if (h > z.highest_height) z.highest_height = h;
  if (z.hw < 1 || z.hh < 1 || z.heights.size() != (size_t)z.hw * (size_t)z.hh) return;
  std::vector<float> read;
  if (z.floating.present) read = z.working_heights;
  std::vector<uint8_t> kind = cell_kinds(z);
  level_lakes(z, kind);
  raise_ledges(z, kind);
  if (z.floating.present) hang_floating_part(z, read);
}

}  // namespace y3d
