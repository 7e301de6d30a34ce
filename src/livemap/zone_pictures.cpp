#include "livemap/zone_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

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


// ---- Pixels ----

// One RGBA pixel as it lies in memory, bytes R, G, B, A.
uint32_t rgba(int r, int g, int b) {
  const uint8_t bytes[4] = {(uint8_t)r, (uint8_t)g, (uint8_t)b, 255};
  uint32_t pixel;
  std::memcpy(&pixel, bytes, 4);
  return pixel;
}

// Pixels row by row. Every pixel made here is either opaque or (0, 0, 0, 0),
// so the pictures are premultiplied as they stand, and 0 means transparent.
struct PIXELS {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px;
  PIXELS(int32_t width, int32_t height) : w(width), h(height), px((size_t)width * (size_t)height, 0) {}
};

PICTURE_ID make(int32_t w, int32_t h, const uint32_t* px) {
  return api_create_picture(w, h, reinterpret_cast<const uint8_t*>(px));
}
PICTURE_ID make(const PIXELS& p) { return make(p.w, p.h, p.px.data()); }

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

// Working heights that fill their grid, as the reader and the area pieces make them.
bool has_grid(const MAP_ZONE& z) {
  return z.hw > 0 && z.hh > 0 && z.working_heights.size() == (size_t)z.hw * (size_t)z.hh;
}

int32_t clamp_index(int64_t i, int32_t n) { return (int32_t)std::min<int64_t>(std::max<int64_t>(i, 0), n - 1); }

// ---- Plan, terraces and depth levels ----

struct PLAN {
  int32_t w = 1, h = 1;
  PIXELS top{0, 0};
  // Per cell, the height grid's value clamped into it: the grid itself
  // where the two have one size, as they do but for odd replies.
  const float* height = nullptr;
  std::vector<float> own_height;
};

void paint_plan(const MAP_ZONE& z, PLAN& plan, PIXELS& side) {
  const PLAN_LEVEL& level = z.rows[0];
  const float* g = z.working_heights.data();
  bool slope = has_grid(z);
  bool dungeon = starts_with(z.id, "dg_");
  const uint32_t shadow = rgba(38, 34, 40);
  // The clamped neighbour columns of each plan column.
  std::vector<int32_t> west(slope ? (size_t)plan.w : 0), here(west.size()), east(west.size());
  for (size_t c = 0; c < west.size(); c++) {
    west[c] = clamp_index((int64_t)c - 1, z.hw), here[c] = clamp_index((int64_t)c, z.hw);
    east[c] = clamp_index((int64_t)c + 1, z.hw);
  }
  for (int32_t r = 0; r < plan.h; r++) {
    const PLAN_ROW& row = level[(size_t)r];
    int32_t n = (int32_t)std::min<size_t>(row.size(), (size_t)plan.w);
    const float *north = g, *middle = g, *south = g;
    if (slope) {
      north = g + (size_t)clamp_index(r - 1, z.hh) * (size_t)z.hw;
      middle = g + (size_t)clamp_index(r, z.hh) * (size_t)z.hw;
      south = g + (size_t)clamp_index(r + 1, z.hh) * (size_t)z.hw;
    }
    uint32_t* top = plan.top.px.data() + (size_t)r * (size_t)plan.w;
    uint32_t* silhouette = side.px.data() + (size_t)r * (size_t)plan.w;
    for (int32_t c = 0; c < n; c++) {
      int32_t v = row[(size_t)c];
      if (v == 0 || v == ' ') continue;
      uint32_t k = plan_colour(v, dungeon);
      float f = 1;
      if (slope) {
        f = 1 - 0.025f * ((south[here[(size_t)c]] - north[here[(size_t)c]]) + (middle[east[(size_t)c]] - middle[west[(size_t)c]]));
        if (f != f) f = 1;
        f = std::min(std::max(f, 0.55f), 1.45f);
      }
      top[c] = rgba((int)std::min((float)(k >> 16) * f, 255.0f), (int)std::min((float)((k >> 8) & 255) * f, 255.0f),
                    (int)std::min((float)(k & 255) * f, 255.0f));
      silhouette[c] = shadow;
    }
  }
}

// Only called with a height grid (working heights of hw × hh, both above 0).
void cell_heights(const MAP_ZONE& z, PLAN& plan) {
  if (z.hw == plan.w && z.hh == plan.h) {
    plan.height = z.working_heights.data();
    return;
  }
  plan.own_height.resize((size_t)plan.w * (size_t)plan.h);
  for (int32_t r = 0; r < plan.h; r++) {
    const float* row = z.working_heights.data() + (size_t)clamp_index(r, z.hh) * (size_t)z.hw;
    for (int32_t c = 0; c < plan.w; c++) plan.own_height[(size_t)r * (size_t)plan.w + (size_t)c] = row[clamp_index(c, z.hw)];
  }
  plan.height = plan.own_height.data();
}

// A height step the world sends may be 1 with heights in the millions, or
// endless for a floating zone; real zones stay near thirty terraces.
constexpr int TERRACE_TRIES = 96;

// The box of the cells at t and above: a row (column) holds one exactly when
// its highest cell reaches t. False when none does.
bool box_at(const std::vector<float>& row_max, const std::vector<float>& col_max, float t, int32_t box[4]) {
  int32_t y0 = 0, y1 = (int32_t)row_max.size() - 1, x0 = 0, x1 = (int32_t)col_max.size() - 1;
  while (y0 <= y1 && !(row_max[(size_t)y0] >= t)) y0++;
  while (y1 >= y0 && !(row_max[(size_t)y1] >= t)) y1--;
  while (x0 <= x1 && !(col_max[(size_t)x0] >= t)) x0++;
  while (x1 >= x0 && !(col_max[(size_t)x1] >= t)) x1--;
  if (y0 > y1 || x0 > x1) return false;
  box[0] = x0, box[1] = y0, box[2] = x1 - x0 + 1, box[3] = y1 - y0 + 1;
  return true;
}

// The box of the cells at t and above that the floating part leaves open.
bool box_under(const PLAN& plan, const std::vector<float>& under, float t, int32_t box[4]) {
  int32_t x0 = plan.w, y0 = plan.h, x1 = -1, y1 = -1;
  for (int32_t r = 0; r < plan.h; r++) {
    const size_t row = (size_t)r * (size_t)plan.w;
    for (int32_t c = 0; c < plan.w; c++)
      if (plan.top.px[row + (size_t)c] && plan.height[row + (size_t)c] >= t && under[row + (size_t)c] < t) {
        x0 = std::min(x0, c), x1 = std::max(x1, c);
        y0 = std::min(y0, r), y1 = r;
      }
  }
  if (x1 < 0) return false;
  box[0] = x0, box[1] = y0, box[2] = x1 - x0 + 1, box[3] = y1 - y0 + 1;
  return true;
}

// The pixels of cells at t and above, the others transparent. In blocks of
// eight the compiler makes vector code of it.
void copy_from(uint32_t* __restrict out, const float* __restrict h, const uint32_t* __restrict top, int32_t n, float t) {
  int32_t c = 0;
  for (; c + 8 <= n; c += 8)
    for (int k = 0; k < 8; k++) out[c + k] = top[c + k] & (0u - (uint32_t)(h[c + k] >= t));
  for (; c < n; c++) out[c] = h[c] >= t ? top[c] : 0;
}

void make_terraces(const MAP_ZONE& z, PLAN& plan, ZONE_PICTURES& e, BUDGET& budget) {
  float hmax = z.highest_height;
  bool underside = !z.underside_heights.empty();
  double n = z.band >= 1 ? (double)z.band : std::max(std::ceil((double)hmax / 28), 3.0);
  n = std::floor(std::min(n, 2147483647.0));
  double hmin = 1e30;
  std::vector<float> row_max((size_t)plan.h, -INFINITY), col_max((size_t)plan.w, -INFINITY);
  for (int32_t r = 0; r < plan.h; r++)
    for (int32_t c = 0; c < plan.w; c++) {
      size_t i = (size_t)r * (size_t)plan.w + (size_t)c;
      if (!plan.top.px[i]) continue;
      float h = plan.height[i];
      if (h < hmin) hmin = h;
      if (h > row_max[(size_t)r]) row_max[(size_t)r] = h;
      if (h > col_max[(size_t)c]) col_max[(size_t)c] = h;
    }
  double k = 1;
  if (z.band >= 1 && !underside) k = std::max(1.0, std::floor(hmin / n));
  if (!((double)hmax >= n)) return;
  // Below t the underside of a floating part hides the ground: per cell, the
  // height the underside must stay under (-inf where none hangs).
  std::vector<float> under;
  if (underside) {
    under.assign((size_t)plan.w * (size_t)plan.h, -INFINITY);
    for (int32_t r = 0; r < std::min(plan.h, z.hh); r++)
      for (int32_t c = 0; c < std::min(plan.w, z.hw); c++)
        under[(size_t)r * (size_t)plan.w + (size_t)c] = z.underside_heights[(size_t)r * (size_t)z.hw + (size_t)c];
  }
  // Every terrace is made in the same buffer: the renderer keeps a copy.
  std::unique_ptr<uint32_t[]> scratch;
  for (int tries = 0; tries < TERRACE_TRIES; tries++, k += 1) {
    double td = k * n;
    if (td > (double)hmax) break;
    float t = (float)td;
    int32_t box[4];
    if (!(underside ? box_under(plan, under, t, box) : box_at(row_max, col_max, t, box))) {
      if (!underside) break;
      continue;
    }
    TERRACE terrace{-1, t, box[0], box[1], box[2], box[3]};
    if (!budget.take(terrace.w, terrace.h)) continue;
    // Each terrace writes every pixel of its box.
    if (!scratch) scratch.reset(new uint32_t[(size_t)plan.w * (size_t)plan.h]);
    for (int32_t r = 0; r < terrace.h; r++) {
      size_t from = (size_t)(r + terrace.y) * (size_t)plan.w + (size_t)terrace.x;
      uint32_t* out = scratch.get() + (size_t)r * (size_t)terrace.w;
      if (underside) {
        const float* h = plan.height + from;
        const float* u = under.data() + from;
        const uint32_t* top = plan.top.px.data() + from;
        for (int32_t c = 0; c < terrace.w; c++) out[c] = h[c] >= t && u[c] < t ? top[c] : 0;
      } else {
        copy_from(out, plan.height + from, plan.top.px.data() + from, terrace.w, t);
      }
    }
    terrace.picture = make(terrace.w, terrace.h, scratch.get());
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
      if (d > 0 && plan.top.px[i]) {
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
      p.px[i] = rgba((int)((float)(86 + m) * f), (int)((float)(70 + m) * f), (int)((float)(60 + m) * f));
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
      (below ? under : top).px[i] = rgba(br + n - 8, bg + n - 8, std::min(bb + n - 8, 255));
      if (below) top.px[i] = rgba(120, 116, 110);
    }
  }
  s.top = make_within(top, budget);
  s.underside = make_within(under, budget);
  for (int k = 1; k <= deepest; k++) {
    int shade = (int)std::lround((double)k / deepest * 70);
    PIXELS p(s.w, s.h);
    for (size_t i = 0; i < depth.size(); i++)
      if (depth[i] >= k) p.px[i] = rgba(214 - shade, 222 - shade, 238 - shade);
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
  if (has_grid(z)) {
    cell_heights(z, plan);
    make_terraces(z, plan, e, budget);
  }
  if (!z.deep.empty()) make_slabs(z, plan, e, budget);
  if (!z.underside_heights.empty()) {
    PIXELS alt = plan.top;
    for (int32_t r = 0; r < std::min(plan.h, z.hh); r++)
      for (int32_t c = 0; c < std::min(plan.w, z.hw); c++)
        if (z.underside_heights[(size_t)r * (size_t)z.hw + (size_t)c] > -1e29f)
          alt.px[(size_t)r * (size_t)plan.w + (size_t)c] = 0;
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

struct CELL_AT {
  int32_t i, j;
};

bool is_shore(uint8_t kind) { return kind == CELL_GROUND || kind == CELL_LEDGE; }

// A sea's shores differ too much for one level: each of its cells takes the
// mean of the shore within two cells of it. Windows read only shore cells
// and only water is written, so each cell can be written as it is found.
// Rows are visited in order with the five rows of sums the windows need.
void level_sea(MAP_ZONE& z, const std::vector<uint8_t>& kind, std::vector<uint8_t>& seen, const std::vector<CELL_AT>& sea) {
  const int32_t W = z.hw, H = z.hh;
  std::vector<float>& g = z.working_heights;
  int32_t r0 = H, r1 = -1, c0 = W, c1 = -1;
  for (const CELL_AT& c : sea) {
    r0 = std::min(r0, c.i), r1 = std::max(r1, c.i);
    c0 = std::min(c0, c.j), c1 = std::max(c1, c.j);
  }
  const size_t bw = (size_t)(c1 - c0 + 1);
  // Sums and counts of the shore along five columns, for five rows.
  std::vector<double> sums(5 * bw);
  std::vector<uint8_t> counts(5 * bw);
  auto row_sums = [&](int32_t q) {
    double* sum = &sums[(size_t)((q + 5) % 5) * bw];
    uint8_t* count = &counts[(size_t)((q + 5) % 5) * bw];
    const uint8_t* k = kind.data() + (size_t)q * (size_t)W;
    const float* h = g.data() + (size_t)q * (size_t)W;
    for (int32_t j = c0; j <= c1; j++) {
      double s = 0;
      int n = 0;
      for (int32_t x = std::max(j - 2, 0); x <= std::min(j + 2, W - 1); x++)
        if (is_shore(k[x])) s += h[x], n++;
      sum[j - c0] = s;
      count[j - c0] = (uint8_t)n;
    }
  };
  for (int32_t q = std::max(r0 - 2, 0); q < std::min(r0 + 2, H); q++) row_sums(q);
  for (int32_t i = r0; i <= r1; i++) {
    if (i + 2 < H) row_sums(i + 2);
    int32_t top = std::max(i - 2, 0), bottom = std::min(i + 2, H - 1);
    uint8_t* mark = seen.data() + (size_t)i * (size_t)W;
    for (int32_t j = c0; j <= c1; j++) {
      if (mark[j] != 2) continue;
      double s = 0;
      int n = 0;
      for (int32_t q = top; q <= bottom; q++) {
        size_t at = (size_t)((q + 5) % 5) * bw + (size_t)(j - c0);
        s += sums[at];
        n += counts[at];
      }
      float& h = g[(size_t)i * (size_t)W + (size_t)j];
      if (n) h = raised(h, (float)(s / n));
    }
  }
}

void level_lakes(MAP_ZONE& z, const std::vector<uint8_t>& kind) {
  const int32_t W = z.hw, H = z.hh;
  std::vector<float>& g = z.working_heights;
  // 1 for water already levelled, 2 for the lake being levelled.
  std::vector<uint8_t> seen(kind.size(), 0);
  std::vector<CELL_AT> region;
  for (int32_t i = 0; i < H; i++)
    for (int32_t j = 0; j < W; j++) {
      size_t start = (size_t)i * (size_t)W + (size_t)j;
      if (kind[start] != CELL_LAKE || seen[start]) continue;
      region.assign(1, {i, j});
      seen[start] = 2;
      double sum = 0;
      int64_t count = 0;
      for (size_t next = 0; next < region.size(); next++) {
        CELL_AT c = region[next];
        for (int32_t ni = std::max(c.i - 1, 0); ni <= std::min(c.i + 1, H - 1); ni++)
          for (int32_t nj = std::max(c.j - 1, 0); nj <= std::min(c.j + 1, W - 1); nj++) {
            size_t n = (size_t)ni * (size_t)W + (size_t)nj;
            if (kind[n] == CELL_LAKE) {
              if (!seen[n]) seen[n] = 2, region.push_back({ni, nj});
            } else if (kind[n] != CELL_SPACE) {
              sum += g[n];
              count++;
            }
          }
      }
      if (count > 0 && region.size() <= LAKE_CELLS_AVERAGED) {
        float mean = (float)(sum / (double)count);
        for (const CELL_AT& c : region) {
          float& h = g[(size_t)c.i * (size_t)W + (size_t)c.j];
          h = raised(h, mean);
        }
      } else if (count > 0) {
        level_sea(z, kind, seen, region);
      }
      for (const CELL_AT& c : region) seen[(size_t)c.i * (size_t)W + (size_t)c.j] = 1;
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

uint32_t plan_colour(int32_t v, bool dungeon) {
  int32_t u = v >= 'A' && v <= 'Z' ? v + 32 : v;
  if (dungeon && u == 'v') return 0x12141C;
  if (dungeon && u == '5') return 0x7C7F96;
  return u >= 0 && u < COLOUR_CODES ? colours.rgb[u] : GREY;
}

ZONE_PICTURES& zone_pictures(MAP_ZONE& zone) {
  ZONE_PICTURES& e = cache[zone.id];
  if (e.built) return e;
  e.built = true;
  prepare_zone_heights(zone);
  if (zone.rows.empty() || zone.rows[0].empty()) return e;
  build(zone, e);
  return e;
}

bool zone_pictures_cached(const std::string& zone_id) { return cache.count(zone_id) != 0; }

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
