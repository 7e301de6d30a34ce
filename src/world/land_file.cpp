#include "world/land_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "world/inflate.h"
#include "world/scene_state.h"
#include "world/terrain_sync.h"

namespace y3d {
namespace {

// The ground materials the world pass blends with, by kind letter and by
// material number.
struct TERRAIN_MATERIALS {
  bool set = false;
  int32_t count = 0;
  uint8_t natural[256] = {};  // material + 1, 0 none
  uint8_t paved[256] = {};
  uint8_t kerb_rank[256] = {};
  float reach[KINDS_MOST] = {};
  float lean[KINDS_MOST] = {};
  uint8_t texture_layer[KINDS_MOST] = {};
  uint8_t name_length[KINDS_MOST] = {};
  int32_t named[6] = {-1, -1, -1, -1, -1, -1};
  float border[4] = {0, 0, 1, 1};  // line, soft, dark, dim: no line
};

// How blocks of each texture layer are laid in the flat views.
struct BLOCK_MATERIALS {
  bool set = false;
  bool present[FLAT_LAYERS_MOST] = {};
  uint16_t small[FLAT_LAYERS_MOST] = {};  // small layer + 1, 0 none
  uint8_t wide[FLAT_LAYERS_MOST] = {};    // wide picture + 1, 0 none
  int32_t wide_count = 0;
  int16_t first[WIDE_MOST] = {};
  uint8_t across[WIDE_MOST] = {};
  uint8_t down[WIDE_MOST] = {};
};

// The reader's own state; the name table lives with the terrain sync's.
struct READER {
  int32_t layer_count = 0;
  int32_t layer_size = 0;
  int32_t generation = 0;
  bool loaded = false;
};

TERRAIN_MATERIALS materials;
BLOCK_MATERIALS blocks;
READER reader;

constexpr uint32_t FILE_VERSION = 2;
// A deflate stream of n bytes inflates to at most 1032 n bytes (258 bytes
// from every two bits); a file promising more is lying.
constexpr uint64_t MOST_INFLATION = 1032;

// Front to back through the file, little-endian, without alignment.
struct CURSOR {
  const uint8_t* at;
  size_t left;

  bool has(uint64_t n) const { return n <= left; }
  bool skip(uint64_t n) {
    if (!has(n)) return false;
    at += n;
    left -= (size_t)n;
    return true;
  }
  bool u8(uint8_t& v) {
    if (!has(1)) return false;
    v = at[0];
    return skip(1);
  }
  bool u16(uint16_t& v) {
    if (!has(2)) return false;
    v = (uint16_t)(at[0] | at[1] << 8);
    return skip(2);
  }
  bool u32(uint32_t& v) {
    if (!has(4)) return false;
    v = (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
    return skip(4);
  }
  bool f32(float& v) {
    uint32_t bits;
    if (!u32(bits)) return false;
    std::memcpy(&v, &bits, 4);
    return true;
  }
};

// A float of the file as a whole number 0..255; out of range or not a
// number clamps.
uint8_t byte_of(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return (uint8_t)v;
}

// Natural and paved materials of the file, then the flat and wide lists;
// false when the file ends inside them.
bool read_materials(CURSOR& c) {
  uint32_t m = 0;
  if (!c.u32(m)) return false;
  if (m == 0) {
    // This land has no material tables; those of an earlier land go.
    apply_terrain_materials(nullptr, 0, nullptr, nullptr, nullptr);
    return true;
  }
  if (!c.has(256 * 3 + (uint64_t)m * 16 + 6 * 4 + 4 * 4)) return false;
  uint8_t kinds[256 * 3];
  std::memcpy(kinds, c.at, sizeof kinds);
  c.skip(sizeof kinds);
  uint32_t kept = std::min<uint32_t>(m, KINDS_MOST);
  float rows[KINDS_MOST * 4];
  for (uint32_t i = 0; i < kept * 4; i++) c.f32(rows[i]);
  c.skip((uint64_t)(m - kept) * 16);
  int32_t named[6];
  for (int32_t& n : named) {
    uint32_t v = 0;
    c.u32(v);
    n = (int32_t)v;
  }
  float border[4];
  for (float& b : border) c.f32(b);
  apply_terrain_materials(kinds, (int32_t)kept, rows, named, border);
  return true;
}

bool read_block_materials(CURSOR& c) {
  int32_t counts[2];
  std::vector<int32_t> lists[2];
  for (int list = 0; list < 2; list++) {
    uint32_t n = 0;
    if (!c.u32(n) || !c.has((uint64_t)n * 6) || n > (uint32_t)INT32_MAX / 3) return false;
    lists[list].resize((size_t)n * 3);
    for (uint32_t i = 0; i < n * 3; i++) {
      uint16_t v = 0;
      c.u16(v);
      lists[list][i] = v == 0xFFFF ? -1 : v;
    }
    counts[list] = (int32_t)n;
  }
  set_block_materials(counts[0], lists[0].data(), counts[1], lists[1].data());
  return true;
}

// The layers kept, inflated into one zeroed buffer and uploaded one by one;
// count: the layers the file holds.
bool read_pixels(CURSOR& c, uint32_t count) {
  uint32_t length = 0;
  if (!c.u32(length) || !c.has(length)) return false;
  uint64_t layer_bytes = (uint64_t)reader.layer_size * (uint64_t)reader.layer_size * 4;
  uint64_t promised = layer_bytes * count, kept = layer_bytes * (uint64_t)reader.layer_count;
  if (promised > MOST_INFLATION * length || kept > SIZE_MAX) return false;
  // Zeroed lazily by the system; a land too big for this machine is a
  // failed load, not the end of the program.
  std::unique_ptr<uint8_t, decltype(&std::free)> pixels((uint8_t*)std::calloc((size_t)kept, 1), &std::free);
  if (!pixels) return false;
  // Only a whole stream has its checksum to check.
  bool inflated = kept == promised ? inflate_zlib(c.at, length, pixels.get(), (size_t)kept)
                                   : inflate_zlib_start(c.at, length, pixels.get(), (size_t)kept);
  if (!inflated) return false;
  for (int32_t i = 0; i < reader.layer_count; i++) upload_terrain_layer(i, pixels.get() + layer_bytes * (uint64_t)i);
  return true;
}

// The window of the map around the grid's origin, in cells either way.
constexpr int MAP_REACH = 125;
constexpr int MAP_SIDE = 256;

// Scratch for the square flags, kept between builds.
struct FLAG_SCRATCH {
  uint8_t low_letter[MAP_SIDE * MAP_SIDE], high_letter[MAP_SIDE * MAP_SIDE];
  uint8_t low_natural[MAP_SIDE * MAP_SIDE], high_natural[MAP_SIDE * MAP_SIDE];
  uint8_t woods[MAP_SIDE * MAP_SIDE];
  uint8_t across[5][MAP_SIDE * MAP_SIDE];
};

// The least (or most) of each 5 x 5 square of a 256 x 256 map that wraps,
// as a pass along the rows and one along the columns.
template <bool LEAST>
void square_extreme(const uint8_t* in, uint8_t* across, uint8_t* out) {
  auto pick = [](uint8_t a, uint8_t b) -> uint8_t { return LEAST ? (a < b ? a : b) : (a > b ? a : b); };
  uint8_t row[MAP_SIDE + 4];
  for (int y = 0; y < MAP_SIDE; y++) {
    const uint8_t* r = in + y * MAP_SIDE;
    std::memcpy(row + 2, r, MAP_SIDE);
    row[0] = r[MAP_SIDE - 2], row[1] = r[MAP_SIDE - 1];
    row[MAP_SIDE + 2] = r[0], row[MAP_SIDE + 3] = r[1];
    uint8_t* o = across + y * MAP_SIDE;
    for (int x = 0; x < MAP_SIDE; x++)
      o[x] = pick(pick(pick(row[x], row[x + 1]), pick(row[x + 2], row[x + 3])), row[x + 4]);
  }
  for (int y = 0; y < MAP_SIDE; y++) {
    const uint8_t* r[5];
    for (int k = 0; k < 5; k++) r[k] = across + ((y + k - 2) & (MAP_SIDE - 1)) * MAP_SIDE;
    uint8_t* o = out + y * MAP_SIDE;
    for (int x = 0; x < MAP_SIDE; x++) o[x] = pick(pick(pick(r[0][x], r[1][x]), pick(r[2][x], r[3][x])), r[4][x]);
  }
}

void put_two_bytes(uint8_t* p, float v) {
  uint16_t n = two_byte_number(v);
  p[0] = (uint8_t)(n >> 8);
  p[1] = (uint8_t)n;
}

uint8_t* pixel_at(uint8_t* pixels, int column, int row) {
  return pixels + ((size_t)row * MATERIAL_PICTURE_WIDTH + (size_t)column) * 4;
}

}  // namespace

// ---- The file ----

bool load_land_file(const uint8_t* bytes, size_t length) {
  if (!bytes || length < 8 || std::memcmp(bytes, "Y3DL", 4) != 0) return false;
  CURSOR c{bytes + 4, length - 4};
  uint32_t version = 0, size = 0, count = 0;
  c.u32(version);
  if (version != FILE_VERSION) return false;
  c.u32(size);
  c.u32(count);
  if (size < 1 || size > 1024 || count < 1 || count > 2048) return false;
  const uint32_t kept = (uint32_t)std::min<uint64_t>(count, LAND_PIXELS_MOST / ((uint64_t)size * size * 4));
  if (kept < count)
    std::fprintf(stderr, "yorvane3d: the land file holds %u layers of %u by %u pixels; the first %u are used\n", count,
                 size, size, kept);

  reader.loaded = false;
  create_terrain_layers((int)size, (int)kept + 4);
  reader.layer_count = (int32_t)kept;
  reader.layer_size = (int32_t)size;
  reader.generation++;
  // Nothing blends while no land is loaded.
  update_kind_material_flags();

  bool bad = false;
  uint32_t rows = 0;
  if (!c.u32(rows)) bad = true;
  for (uint32_t i = 0; i < rows && !bad; i++) {
    uint8_t kind, flags;
    uint16_t layer;
    if (!c.has(4)) {
      bad = true;
      break;
    }
    c.u8(kind), c.u8(flags), c.u16(layer);
    set_kind_layer(kind, layer, flags);
  }

  clear_material_layers();
  uint32_t names = 0;
  if (!bad && !c.u32(names)) bad = true;
  for (uint32_t i = 0; i < names && !bad; i++) {
    uint16_t layer;
    uint8_t n;
    if (!c.u16(layer) || !c.u8(n) || !c.has(n)) {
      bad = true;
      break;
    }
    set_material_layer(std::string_view((const char*)c.at, n), layer);
    c.skip(n);
  }
  // Whatever was bad so far ended the file: nothing more can be read.
  if (bad || !read_materials(c) || !read_block_materials(c) || !read_pixels(c, count)) return false;

  forget_pushed_block_kinds();
  reader.loaded = true;
  // The materials were applied while the land was not loaded yet; the
  // kinds blend only now.
  update_kind_material_flags();
  return true;
}

bool land_loaded() { return reader.loaded; }

int32_t spare_layer(int i) { return reader.loaded && i >= 0 && i < 4 ? reader.layer_count + i : -1; }

int terrain_layer_size() { return reader.loaded ? reader.layer_size : 0; }

int32_t land_generation() { return reader.generation; }

// ---- Material tables ----

void set_terrain_materials(const uint8_t* kinds, int32_t count, const float* rows, const int32_t* named,
                           const float* border) {
  materials = TERRAIN_MATERIALS();
  if (!kinds || !rows || !named || !border || count < 1) return;
  TERRAIN_MATERIALS& m = materials;
  m.count = std::min(count, KINDS_MOST);
  for (int k = 0; k < 256; k++) {
    const uint8_t* row = kinds + 3 * k;
    m.natural[k] = row[0] <= m.count ? row[0] : 0;
    m.paved[k] = row[1] <= m.count ? row[1] : 0;
    m.kerb_rank[k] = row[2];
  }
  for (int i = 0; i < m.count; i++) {
    const float* r = rows + 4 * i;
    m.reach[i] = r[0];
    m.lean[i] = r[1];
    m.texture_layer[i] = byte_of(r[2]);
    m.name_length[i] = byte_of(r[3]);
  }
  // A negative number would wrap round in the picture's bytes.
  for (int i = 0; i < 6; i++) m.named[i] = named[i] >= 0 && named[i] < m.count ? named[i] : -1;
  std::memcpy(m.border, border, sizeof m.border);
  m.set = true;
}

bool kind_blends_materials(int kind) {
  if (!materials.set || kind < 0 || kind > 255 || kind == 'C' || kind == 'c') return false;
  return materials.natural[kind] != 0 || materials.paved[kind] != 0;
}

void store_block_materials(int32_t flat_count, const int32_t* flat, int32_t wide_count, const int32_t* wide) {
  blocks = BLOCK_MATERIALS();
  BLOCK_MATERIALS& b = blocks;
  int32_t wides = wide ? std::clamp(wide_count, 0, WIDE_MOST) : 0;
  for (int32_t i = 0; flat && i < flat_count; i++) {
    int32_t layer = flat[3 * i], small = flat[3 * i + 1], w = flat[3 * i + 2];
    if (layer < 0 || layer >= FLAT_LAYERS_MOST) continue;
    b.present[layer] = true;
    b.small[layer] = small >= 0 && small <= 65534 ? (uint16_t)(small + 1) : 0;
    b.wide[layer] = w >= 0 && w < WIDE_MOST && w < wides ? (uint8_t)(w + 1) : 0;
  }
  b.wide_count = wides;
  for (int32_t i = 0; i < wides; i++) {
    b.first[i] = (int16_t)wide[3 * i];
    b.across[i] = (uint8_t)std::clamp(wide[3 * i + 1], 0, 255);
    b.down[i] = (uint8_t)std::clamp(wide[3 * i + 2], 0, 255);
  }
  b.set = true;
}

// ---- The material picture ----

uint16_t two_byte_number(float v) {
  double share = (v == v) ? ((double)v + 8) / TWO_BYTES_SPAN : 0.5;
  share = share < 0 ? 0 : share > 1 ? 1 : share;
  return (uint16_t)(share * 65535 + 0.5);
}

void build_material_picture(const TERRAIN_GRID& grid, uint8_t* pixels) {
  std::memset(pixels, 0, (size_t)MATERIAL_PICTURE_WIDTH * MATERIAL_PICTURE_HEIGHT * 4);
  const TERRAIN_MATERIALS& m = materials;

  // The map of squares: every known cell within reach of the origin.
  const int64_t x0 = (int64_t)grid.origin_x - MAP_REACH, x1 = (int64_t)grid.origin_x + MAP_REACH;
  const int64_t y0 = (int64_t)grid.origin_y - MAP_REACH, y1 = (int64_t)grid.origin_y + MAP_REACH;
  for (const auto& entry : grid.chunks) {
    const TERRAIN_CHUNK& c = *entry.second;
    int64_t bx = (int64_t)c.cx * 16, by = (int64_t)c.cy * 16;
    int lx0 = (int)std::max<int64_t>(0, x0 - bx), lx1 = (int)std::min<int64_t>(15, x1 - bx);
    int ly0 = (int)std::max<int64_t>(0, y0 - by), ly1 = (int)std::min<int64_t>(15, y1 - by);
    for (int ly = ly0; ly <= ly1; ly++)
      for (int lx = lx0; lx <= lx1; lx++) {
        int i = lx + 16 * ly;
        if (c.height[i] == HEIGHT_UNKNOWN) continue;
        uint8_t k = c.kind[i];
        uint8_t* p = pixel_at(pixels, (int)((bx + lx) & 255), (int)((by + ly) & 255));
        p[0] = k, p[1] = m.natural[k], p[2] = m.paved[k], p[3] = SQUARE_KNOWN;
      }
  }

  // Square flags from the 5 x 5 squares around each known one, counting
  // only known squares: the least and most letter and natural kind there,
  // and whether woods are among them.
  static FLAG_SCRATCH* s = new FLAG_SCRATCH;
  const int woods = m.named[1] >= 0 ? m.named[1] + 1 : -1;
  for (int i = 0; i < MAP_SIDE * MAP_SIDE; i++) {
    const uint8_t* p = pixels + 4 * (size_t)i;
    bool known = (p[3] & SQUARE_KNOWN) != 0;
    s->low_letter[i] = known ? p[0] : 255;
    s->high_letter[i] = known ? p[0] : 0;
    s->low_natural[i] = known && p[1] ? p[1] : 255;
    s->high_natural[i] = known ? p[1] : 0;
    s->woods[i] = known && p[1] == woods;
  }
  square_extreme<true>(s->low_letter, s->across[0], s->low_letter);
  square_extreme<false>(s->high_letter, s->across[1], s->high_letter);
  square_extreme<true>(s->low_natural, s->across[2], s->low_natural);
  square_extreme<false>(s->high_natural, s->across[3], s->high_natural);
  square_extreme<false>(s->woods, s->across[4], s->woods);
  for (int i = 0; i < MAP_SIDE * MAP_SIDE; i++) {
    uint8_t* p = pixels + 4 * (size_t)i;
    if (!(p[3] & SQUARE_KNOWN)) continue;
    bool alone = s->low_letter[i] == s->high_letter[i];
    bool natural = p[1] != 0;
    bool same = natural && s->low_natural[i] == s->high_natural[i];
    bool woods_near = natural && s->woods[i];
    p[3] = (uint8_t)(SQUARE_KNOWN | (same ? SQUARE_SAME : 0) | (woods_near ? SQUARE_WOODS_NEAR : 0) |
                     (alone ? SQUARE_ALONE : 0));
  }

  for (int k = 0; k < 256; k++) {
    uint8_t* p = pixel_at(pixels, k, ROW_LETTERS);
    p[0] = m.natural[k], p[1] = m.paved[k], p[2] = m.kerb_rank[k], p[3] = 255;
  }
  for (int i = 0; i < m.count; i++) {
    uint8_t* wander = pixel_at(pixels, i, ROW_KIND_WANDER);
    put_two_bytes(wander, m.reach[i]);
    put_two_bytes(wander + 2, m.lean[i]);
    uint8_t* looks = pixel_at(pixels, i, ROW_KIND_LOOKS);
    looks[0] = m.texture_layer[i], looks[1] = m.name_length[i], looks[2] = 0, looks[3] = 255;
  }
  uint8_t* special = pixel_at(pixels, 0, ROW_SPECIAL);
  for (int i = 0; i < 6; i++) special[i] = (uint8_t)(m.named[i] + 1);
  special[7] = 255;
  for (int i = 0; i < 4; i++) put_two_bytes(special + 8 + 2 * i, m.border[i]);
}

void add_block_materials(uint8_t* pixels) {
  const BLOCK_MATERIALS& b = blocks;
  if (!b.set) return;
  for (int layer = 0; layer < FLAT_LAYERS_MOST; layer++) {
    if (!b.present[layer]) continue;
    uint8_t* p = pixel_at(pixels, layer & 255, ROW_FLAT + (layer >> 8));
    p[0] = (uint8_t)(b.small[layer] >> 8), p[1] = (uint8_t)b.small[layer], p[2] = b.wide[layer], p[3] = 255;
  }
  for (int i = 0; i < b.wide_count; i++) {
    uint8_t* p = pixel_at(pixels, i, ROW_WIDE);
    uint16_t first = (uint16_t)b.first[i];
    p[0] = (uint8_t)(first >> 8), p[1] = (uint8_t)first, p[2] = b.across[i], p[3] = b.down[i];
  }
}

}  // namespace y3d
