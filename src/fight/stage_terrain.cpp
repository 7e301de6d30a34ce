#include "fight/stage_terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "fight/fight_rules.h"
#include "fight/fight_stage.h"
#include "session/world_store.h"
#include "ui/draw_list.h"

namespace y3d {
namespace {

struct LETTER_ROW {
  uint8_t letter;
  uint32_t colour;
  const char* textures;  // base name of its "ground2/" pictures, or null
};

const LETTER_ROW letter_rows[] = {
    {'m', 0x6fae4a, "meadow"},       {'y', 0x76b552, "garden"},       {'j', 0x3f7e3a, nullptr},
    {'e', 0x3e7a3c, "woods"},        {'u', 0x8fbf55, "pasture"},      {'f', 0xc8b45a, "field"},
    {'h', 0x9a8a52, nullptr},        {'r', 0xa3845a, "road"},         {'n', 0xa3845a, "lane"},
    {'s', 0x9a9488, "street"},       {'p', 0xb3ab9b, "plaza"},        {'a', 0xa49c8c, "avenue"},
    {'k', 0x8c8578, "lot"},          {'c', 0x857d70, nullptr},        {'x', 0xd9c48a, "sand"},
    {'4', 0xdcb977, "desert"},       {'z', 0xe3d29a, "beach"},        {'1', 0x7ea457, "hills"},
    {'v', 0x8b8a86, "mountain"},     {'2', 0x5e7044, "swamp"},        {'7', 0x6a7c4e, "marsh"},
    {'3', 0xb86a45, "badlands"},     {'5', 0x5a5658, "cavern"},       {'6', 0xeef2f6, "snow"},
    {'o', 0x3f7fc4, "water"},        {'i', 0x8a6a44, nullptr},        {'w', 0x6e6a64, nullptr},
    {'b', 0x7a6650, "lot"},          {'q', 0x77726b, nullptr},        {'g', 0x6e6a64, nullptr},
    {'t', 0x8c8578, nullptr},        {'0', 0x1b1820, nullptr},        {'9', 0x2c2830, nullptr},
    {0xF4, 0x6e5a3e, "mud"},         {0xF5, 0xbfe0f0, "ice"},         {0xF6, 0x3c3330, "burnt_earth"},
    {0xF8, 0x9fd4e0, "glass"},       {0xFB, 0x8fb83a, "acid"},        {0xFC, 0x6a1a1c, "blood"},
    {0xA2, 0x6f7f62, "lichen_flag"}, {0xA3, 0x2f4a4a, "glow_flag"},   {0xA5, 0xcfc7a0, "ivy_flag"},
    {0xA6, 0x8d8a7c, "gravel_grass"}, {0xA7, 0x77746c, "straw_cobble"}, {0xA9, 0x6b7a45, "poppy_moss"},
    {0xAE, 0x4a3a2c, "shard_dirt"},  {0xB0, 0x3a3836, "ash_stone"},   {0xB1, 0x5b4026, "mud_track"},
    {0xB5, 0xe2ded2, "marble_court"},
};

constexpr uint32_t unknown_colour = 0x6fae4a;

uint8_t lower(uint8_t letter) { return letter >= 'A' && letter <= 'Z' ? (uint8_t)(letter + 32) : letter; }

struct TEXTURE_CACHE {
  uint32_t pack_generation = 0;  // of the pictures the lists hold
  bool built[256] = {};
  std::vector<PICTURE_REF> lists[256];
};

TEXTURE_CACHE& texture_cache() {
  static TEXTURE_CACHE* c = new TEXTURE_CACHE();
  return *c;
}

struct CELL_ENTRY {
  float depth;
  int32_t dx, v;
};

struct STAGE_SQUARE {
  int32_t x, y;
  float corners[8];  // D, A, B, C
  float depth;
};

// Reused between frames, so a steady stage frame allocates nothing.
struct TERRAIN {
  std::vector<CELL_ENTRY> cells;
  std::unordered_map<int64_t, uint8_t> interior;  // key -> roofed
  std::unordered_map<int64_t, SQUARE> reachable;
  std::vector<SQUARE> reach_list;
  std::vector<BLOCK> blocks;
  std::vector<STAGE_SQUARE> squares;
};

TERRAIN& terrain() {
  static TERRAIN* t = new TERRAIN();
  return *t;
}

int64_t cell_key(int64_t dx, int64_t v) { return dx * 100000 + v; }

int64_t floor_div3(int32_t a) { return a >= 0 ? a / 3 : -(((int64_t)-(int64_t)a + 2) / 3); }
uint32_t mod3(int32_t a) { return (uint32_t)(((int64_t)a % 3 + 3) % 3); }

COLOUR rgb(uint32_t colour, float alpha) { return colour_hex(colour, alpha); }

uint32_t scaled(uint32_t colour, float f) {
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const long c = std::min(std::lround((float)((colour >> shift) & 0xff) * f), 255L);
    out |= (uint32_t)std::max(c, 0L) << shift;
  }
  return out;
}

// The stage transform is a uniform scale and a shift, so a block's corners
// go to device pixels once and its quads are made there; lengths in stage
// pixels scale by zoom x k.
float device_scale() { return stage_view().zoom * stage_view().pixel_scale; }

void device_quad(const float q[8], uint32_t colour, float alpha) {
  const COLOUR c = rgb(colour, alpha);
  const COLOUR colours[4] = {c, c, c, c};
  draw_quad_points(-1, q, nullptr, colours);
}

// An outline of width w stage pixels along the device edge p0 to p1.
void outline(const float p0[2], const float p1[2], float width, uint32_t colour, float alpha) {
  const float ex = p1[0] - p0[0], ey = p1[1] - p0[1];
  const float length = std::sqrt(ex * ex + ey * ey);
  if (length < 0.0001f * device_scale()) return;
  const float half = width * device_scale() / 2 / length;
  const float nx = -ey * half, ny = ex * half;
  const float q[8] = {p0[0] + nx, p0[1] + ny, p1[0] + nx, p1[1] + ny,
                      p1[0] - nx, p1[1] - ny, p0[0] - nx, p0[1] - ny};
  device_quad(q, colour, alpha);
}

const float normals[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// The top's corners D, A, B, C of cell (dx, v) at height h, in stage pixels.
void top_corners(int32_t dx, int32_t v, float h, float out[8]) {
  const float a = (float)dx, b = (float)v;
  stage_point(a - 0.5f, b - 0.5f, h, out);
  stage_point(a + 0.5f, b - 0.5f, h, out + 2);
  stage_point(a + 0.5f, b + 0.5f, h, out + 4);
  stage_point(a - 0.5f, b + 0.5f, h, out + 6);
}

void rotated_normal(int side, float& nx, float& ny) {
  const STAGE_VIEW& s = stage_view();
  nx = normals[side][0] * s.cos_a - normals[side][1] * s.sin_a;
  ny = normals[side][0] * s.sin_a + normals[side][1] * s.cos_a;
}

// Device corners; depth in stage pixels.
void side_quad(const float* corners, int side, float depth, uint32_t colour) {
  const float* p0 = corners + side * 2;
  const float* p1 = corners + ((side + 1) & 3) * 2;
  const float d = depth * device_scale();
  const float q[8] = {p0[0], p0[1], p1[0], p1[1], p1[0], p1[1] + d, p0[0], p0[1] + d};
  device_quad(q, colour, 1);
}

void to_device(const float corners[8], float out[8]) {
  for (int i = 0; i < 4; i++) stage_to_device(corners[i * 2], corners[i * 2 + 1], out + i * 2);
}

void edge_outlines(const float* corners, float width, uint32_t colour, float alpha) {
  for (int e = 0; e < 4; e++) outline(corners + e * 2, corners + ((e + 1) & 3) * 2, width, colour, alpha);
}

void ground_block(const CELL_ENTRY& c, int64_t key, float glow) {
  const STAGE_VIEW& s = stage_view();
  TERRAIN& t = terrain();
  const uint8_t letter = stage_cell_letter(c.dx, c.v);
  const int32_t h = stage_cell_height(c.dx, c.v);
  const float hs = s.height_step;
  const float depth = (float)(h - s.min_height) * hs + std::max(0.6f * hs, 3.0f);
  const float j = 0.94f + 0.012f * (float)(((int32_t)((uint32_t)c.dx * 5u) ^ (int32_t)(0u - (uint32_t)c.v)) & 7);
  float corners[8], device[8];
  top_corners(c.dx, c.v, (float)h, corners);
  to_device(corners, device);

  const uint32_t colour = tile_letter_colour(letter);
  for (int side = 0; side < 4; side++) {
    float nx, ny;
    rotated_normal(side, nx, ny);
    if (nx + ny <= 0.001f) continue;
    const float light = std::clamp((nx - ny) / 1.4142f, -1.0f, 1.0f);
    side_quad(device, side, depth, scaled(colour, (0.58f - 0.09f * light) * j));
  }

  const int32_t wx = add32(s.centre_x, c.dx), wy = sub32(s.centre_y, c.v);
  PICTURE_ID picture = -1;
  float rect[4];
  if (tile_variant_rect(letter, wx, (int32_t)(0u - (uint32_t)wy), picture, rect)) {
    const float uvs[8] = {rect[0], rect[1], rect[2], rect[1], rect[2], rect[3], rect[0], rect[3]};
    const float g = (float)std::min(std::lround(255 * j), 255L) / 255.0f;
    const COLOUR grey{g, g, g, 1};
    const COLOUR colours[4] = {grey, grey, grey, grey};
    draw_quad_points(picture, device, uvs, colours);
  } else {
    device_quad(device, scaled(colour, j), 1);
  }
  edge_outlines(device, 0.5f, 0x000000, 0.18f);

  auto found = t.reachable.find(key);
  if (found == t.reachable.end()) return;
  device_quad(device, 0xffd66e, glow);
  edge_outlines(device, 0.8f, 0xffe28c, 0.9f);
  STAGE_SQUARE q;
  q.x = found->second.x;
  q.y = found->second.y;
  std::memcpy(q.corners, corners, sizeof corners);
  q.depth = c.depth;
  t.squares.push_back(q);
}

bool open_floor(int64_t key) {
  auto found = terrain().interior.find(key);
  return found != terrain().interior.end() && !found->second;
}

void rock_block(const CELL_ENTRY& c) {
  const STAGE_VIEW& s = stage_view();
  const int32_t h = stage_cell_height(c.dx, c.v);
  const int64_t step_x = s.cos_a + s.sin_a >= 0 ? 1 : -1, step_v = s.cos_a - s.sin_a >= 0 ? 1 : -1;
  const bool open = open_floor(cell_key((int64_t)c.dx + step_x, c.v)) || open_floor(cell_key(c.dx, (int64_t)c.v + step_v));
  const float e = open ? 2.4f : 0.35f;
  const float depth = (e + 0.6f) * s.height_step;
  float stage_corners[8], corners[8];
  top_corners(c.dx, c.v, (float)h + e, stage_corners);
  to_device(stage_corners, corners);
  const float scale = device_scale();
  for (int side = 0; side < 4; side++) {
    float nx, ny;
    rotated_normal(side, nx, ny);
    if (nx + ny <= 0.001f) continue;
    side_quad(corners, side, depth, scaled(0x4a342c, nx > ny ? 0.55f : 0.8f));
    if (depth <= 4) continue;
    const float* p0 = corners + side * 2;
    const float* p1 = corners + ((side + 1) & 3) * 2;
    for (float down = 4; down < depth; down += 4) {
      const float a[2] = {p0[0], p0[1] + down * scale}, b[2] = {p1[0], p1[1] + down * scale};
      outline(a, b, 0.5f, 0x000000, 0.35f);
    }
  }
  device_quad(corners, 0x4e372e, 1);
  edge_outlines(corners, 0.5f, 0x000000, 0.35f);
}

bool roofing_kind(const char* name) {
  return name && !std::strstr(name, "ladder") && !std::strstr(name, "water") && !std::strstr(name, ":half");
}

// Interior mode: the interior cells, roofed where a block stands one level up.
bool build_interior(TERRAIN& t) {
  t.interior.clear();
  if (!view_underground() || interior_cells().empty()) return false;
  for (const CELL& c : interior_cells()) t.interior[cell_key(c.x, -(int64_t)c.y)] = 0;
  int32_t cx, cy, cz;
  view_centre(cx, cy, cz);
  t.blocks.resize(block_count());
  t.blocks.resize(copy_blocks(t.blocks.data(), t.blocks.size()));
  for (const BLOCK& b : t.blocks) {
    if ((int64_t)b.z - cz != 1 || !roofing_kind(block_kind_name(b.kind))) continue;
    auto found = t.interior.find(cell_key((int64_t)b.x - cx, (int64_t)cy - b.y));
    if (found != t.interior.end()) found->second = 1;
  }
  return true;
}

// Cell ranges never reach past this, whatever the screen.
constexpr float range_limit = 1e6f;

}  // namespace

uint32_t tile_letter_colour(uint8_t letter) {
  const uint8_t l = lower(letter);
  for (const LETTER_ROW& row : letter_rows)
    if (row.letter == l) return row.colour;
  return unknown_colour;
}

const std::vector<PICTURE_REF>& tile_textures_for_letter(uint8_t letter) {
  TEXTURE_CACHE& c = texture_cache();
  // Pictures of another pack, or of a renderer gone, are looked up anew.
  if (c.pack_generation != picture_pack_generation()) {
    c = TEXTURE_CACHE();
    c.pack_generation = picture_pack_generation();
  }
  const uint8_t l = lower(letter);
  if (c.built[l]) return c.lists[l];
  c.built[l] = true;
  for (const LETTER_ROW& row : letter_rows) {
    if (row.letter != l || !row.textures) continue;
    for (int n = 0; n < 16; n++) {
      const std::string name = std::string("ground2/") + row.textures + "_" + std::to_string(n);
      PICTURE_REF ref;
      if (picture_by_name(name.c_str(), &ref) != 1) break;
      c.lists[l].push_back(ref);
    }
  }
  return c.lists[l];
}

bool tile_variant_rect(uint8_t letter, int32_t a, int32_t b, PICTURE_ID& picture, float rect[4]) {
  const std::vector<PICTURE_REF>& list = tile_textures_for_letter(letter);
  if (list.empty()) return false;
  const uint32_t p = (uint32_t)floor_div3(a), q = (uint32_t)floor_div3(b);
  uint32_t h = (p * 374761393u) ^ (q * 668265263u);
  h = (h ^ (h >> 13)) * 1274126177u;
  h = h ^ (h >> 16);
  const PICTURE_REF& ref = list[h < list.size() ? h : h % list.size()];
  const float sa = (float)mod3(a), sb = (float)mod3(b);
  const float w = ref.rect[2] - ref.rect[0], ht = ref.rect[3] - ref.rect[1];
  picture = ref.picture;
  rect[0] = ref.rect[0] + w * sa / 3;
  rect[2] = ref.rect[0] + w * (sa + 1) / 3;
  rect[1] = ref.rect[1] + ht * sb / 3;
  rect[3] = ref.rect[1] + ht * (sb + 1) / 3;
  return true;
}

void draw_stage_quad(const float points[8], uint32_t colour, float alpha) {
  float device[8];
  for (int i = 0; i < 4; i++) stage_to_device(points[i * 2], points[i * 2 + 1], device + i * 2);
  const COLOUR c = rgb(colour, alpha);
  const COLOUR colours[4] = {c, c, c, c};
  draw_quad_points(-1, device, nullptr, colours);
}

int32_t stage_square_count() { return stage_built() ? (int32_t)terrain().squares.size() : 0; }

bool stage_square(int32_t index, int32_t& x, int32_t& y, float box[4]) {
  const std::vector<STAGE_SQUARE>& list = terrain().squares;
  if (!stage_built() || index < 0 || (size_t)index >= list.size()) return false;
  const STAGE_SQUARE& q = list[(size_t)index];
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < 4; i++) {
    float d[2];
    stage_to_device(q.corners[i * 2], q.corners[i * 2 + 1], d);
    x0 = std::min(x0, d[0]), x1 = std::max(x1, d[0]);
    y0 = std::min(y0, d[1]), y1 = std::max(y1, d[1]);
  }
  x = q.x;
  y = q.y;
  box[0] = x0;
  box[1] = y0;
  box[2] = x1 - x0;
  box[3] = y1 - y0;
  return true;
}

void clear_stage_squares() { terrain().squares.clear(); }

int32_t draw_stage_terrain(double now) {
  const STAGE_VIEW& s = stage_view();
  TERRAIN& t = terrain();
  const float T = s.tile_w, hs = s.height_step, z = s.zoom;
  const float px = s.draw_pan_x, py = s.draw_pan_y, zx = s.zoom_centre_x, zy = s.zoom_centre_y;
  const float left = (-px - zx) / z + zx - T, right = (s.extent_w - px - zx) / z + zx + T;
  const float top = (-py - zy) / z + zy - T / 2 - 12 * hs, bottom = (s.extent_h - py - zy) / z + zy + T / 2 + 12 * hs;

  float dx0 = range_limit, dx1 = -range_limit, v0 = range_limit, v1 = -range_limit;
  const float xs[2] = {left, right}, ys[2] = {top, bottom};
  for (float X : xs)
    for (float Y : ys) {
      const float p = (X - s.origin_x) / (T / 2), q = (Y - s.origin_y) / (T / 4);
      const float rx = (p + q) / 2, ry = (q - p) / 2;
      const float dx = rx * s.cos_a + ry * s.sin_a, v = ry * s.cos_a - rx * s.sin_a;
      dx0 = std::min(dx0, std::floor(dx)), dx1 = std::max(dx1, std::ceil(dx));
      v0 = std::min(v0, std::floor(v)), v1 = std::max(v1, std::ceil(v));
    }
  dx0 = std::max(dx0, -range_limit), dx1 = std::min(dx1, range_limit);
  v0 = std::max(v0, -range_limit), v1 = std::min(v1, range_limit);

  t.cells.clear();
  for (int32_t v = (int32_t)v0; v <= (int32_t)v1; v++)
    for (int32_t dx = (int32_t)dx0; dx <= (int32_t)dx1; dx++) {
      const int32_t h = stage_cell_height(dx, v);
      float flat[2], raised[2];
      stage_point((float)dx, (float)v, 0, flat);
      stage_point((float)dx, (float)v, (float)h, raised);
      if (flat[0] < left || flat[0] > right || raised[1] < top || raised[1] > bottom) continue;
      const float rx = (float)dx * s.cos_a - (float)v * s.sin_a, ry = (float)dx * s.sin_a + (float)v * s.cos_a;
      t.cells.push_back({rx + ry, dx, v});
    }
  std::sort(t.cells.begin(), t.cells.end(), [](const CELL_ENTRY& a, const CELL_ENTRY& b) { return a.depth < b.depth; });

  const bool interior = build_interior(t);
  t.squares.clear();
  t.reachable.clear();
  copy_move_squares(t.reach_list);
  for (const SQUARE& q : t.reach_list)
    t.reachable[cell_key((int64_t)q.x - s.centre_x, (int64_t)s.centre_y - q.y)] = q;
  const float glow = 0.28f + 0.12f * (float)std::sin(now * 1000 / 260);

  for (const CELL_ENTRY& c : t.cells) {
    const int64_t key = cell_key(c.dx, c.v);
    if (interior) {
      auto found = t.interior.find(key);
      if (found == t.interior.end()) continue;
      if (found->second) {
        rock_block(c);
        continue;
      }
    }
    ground_block(c, key, glow);
  }
  return (int32_t)t.cells.size();
}

}  // namespace y3d
