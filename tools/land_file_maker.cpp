/*
 * Paints ground textures from hashed noise and lays a whole land out as bytes. paint calls one
 * colour function per pixel. Those functions build on fbm, nearest_cells and tiles, where lattice
 * positions wrap at the layer's edge, and since nothing but the seed and the position feeds the
 * hash, the same seed gives the same layer. demo_land gathers the painted layers in the order its
 * layer numbers expect and adds the tables that refer to them. write_land_file turns such a source
 * into a header, the tables and one zlib stream, noting where each section begins.
 */
#include "land_file_maker.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace y3d {
namespace {

void put_u8(std::vector<uint8_t>& out, uint32_t v) { out.push_back((uint8_t)v); }
// Shifting the value out low byte first fixes the file's byte order whatever machine writes it;
// higher bits are dropped.
void put_u16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}
void put_f32(std::vector<uint8_t>& out, float v) {
  uint32_t bits;
  // Copies the float's bits rather than converting its value, so put_u32 gives them the same byte
  // order as the integers.
  std::memcpy(&bits, &v, 4);
  put_u32(out, bits);
}

// ---- Painting layers ----

uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed) {
  // Unsigned arithmetic wraps on overflow, which the mixing relies on; signed integers here would
  // be undefined.
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
// Dividing by 2^32 keeps the result at 0 or above and below 1.
double unit_hash(uint32_t x, uint32_t y, uint32_t seed) { return hash3(x, y, seed) / 4294967296.0; }

// Value noise that repeats every `cells` lattice cells, so the layer tiles.
double tiled_noise(double u, double v, int cells, uint32_t seed) {
  double fu = std::floor(u), fv = std::floor(v);
  // The remainder of a negative number is negative in C++, hence the added cells: with 4 cells, u
  // = -0.5 floors to -1 and wraps to column 3, whose right neighbour x1 is column 0.
  int x0 = ((int)fu % cells + cells) % cells, y0 = ((int)fv % cells + cells) % cells;
  int x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
  double tx = u - fu, ty = v - fv;
  // Eases the fraction so the slope is zero at each lattice point; plain linear blending would
  // show the lattice as creases.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double a = unit_hash(x0, y0, seed), b = unit_hash(x1, y0, seed), c = unit_hash(x0, y1, seed),
         d = unit_hash(x1, y1, seed);
  return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

// Octaves of tiled noise over a picture of `size` pixels, 0..1.
double fbm(double x, double y, double size, int cells, int octaves, uint32_t seed) {
  double sum = 0, weight = 0.5, total = 0;
  for (int o = 0; o < octaves; o++) {
    // Cells double along with the frequency, so each octave still repeats exactly at the picture's
    // edge. The shifted seed keeps octaves from sharing lattice values.
    sum += weight * tiled_noise(x / size * cells, y / size * cells, cells, seed + 17 * o);
    total += weight;
    weight *= 0.5;
    cells *= 2;
  }
  // Dividing by the weights used keeps the sum in 0..1 for any number of octaves from one up; zero
  // octaves would divide zero by zero.
  return sum / total;
}

struct PICTURE {
  uint32_t w, h;
  std::vector<uint8_t> rgba;
  PICTURE(uint32_t width, uint32_t height) : w(width), h(height), rgba((size_t)width * height * 4, 255) {}
  // Colours are clamped before the cast, so a shade above 255 stays bright instead of wrapping
  // round to dark. The caller keeps x and y inside the picture.
  void set(uint32_t x, uint32_t y, double r, double g, double b) {
    uint8_t* p = &rgba[((size_t)y * w + x) * 4];
    p[0] = (uint8_t)std::clamp(r, 0.0, 255.0);
    p[1] = (uint8_t)std::clamp(g, 0.0, 255.0);
    p[2] = (uint8_t)std::clamp(b, 0.0, 255.0);
    p[3] = 255;
  }
};

// Tiled cells: the nearest and second-nearest feature point, and the
// nearest one's cell, for stones and cobbles.
struct CELL_HIT {
  double first, second;
  uint32_t cx, cy;
};
CELL_HIT nearest_cells(double x, double y, double size, int cells, uint32_t seed) {
  double u = x / size * cells, v = y / size * cells;
  int iu = (int)std::floor(u), iv = (int)std::floor(v);
  CELL_HIT hit{1e9, 1e9, 0, 0};
  for (int dv = -1; dv <= 1; dv++)
    for (int du = -1; du <= 1; du++) {
      int cu = iu + du, cv = iv + dv;
      uint32_t wu = (uint32_t)((cu % cells + cells) % cells), wv = (uint32_t)((cv % cells + cells) % cells);
      // The random offset comes from the wrapped cell but the position from the unwrapped one, so
      // a point beyond the edge sits where its twin does on the opposite side. Offsets stay within
      // 0.2 to 0.8 of a cell, which keeps neighbouring points apart.
      double px = cu + 0.2 + 0.6 * unit_hash(wu, wv, seed), py = cv + 0.2 + 0.6 * unit_hash(wu, wv, seed + 1);
      double d = std::hypot(px - u, py - v);
      if (d < hit.first) {
        // The old nearest must move to second before first is overwritten.
        hit.second = hit.first;
        hit.first = d;
        hit.cx = wu, hit.cy = wv;
      } else if (d < hit.second) {
        hit.second = d;
      }
    }
  return hit;
}

std::vector<uint8_t> paint(uint32_t size, uint32_t seed,
                           void (*colour)(double x, double y, double size, uint32_t seed, double out[3])) {
  PICTURE p(size, size);
  for (uint32_t y = 0; y < size; y++)
    for (uint32_t x = 0; x < size; x++) {
      double c[3];
      // Samples at pixel centres, so colour functions see 0.5, 1.5 and so on, never a whole
      // number.
      colour(x + 0.5, y + 0.5, size, seed, c);
      p.set(x, y, c[0], c[1], c[2]);
    }
  return p.rgba;
}

void grass(double x, double y, double s, uint32_t seed, double c[3]) {
  double broad = fbm(x, y, s, 4, 4, seed);
  double fine = unit_hash((uint32_t)x, (uint32_t)(y / 3), seed + 5);  // short upright blades
  double k = 0.75 + 0.45 * broad + 0.18 * (fine - 0.5);
  c[0] = 62 * k, c[1] = 118 * k, c[2] = 44 * k;
}

void sand(double x, double y, double s, uint32_t seed, double c[3]) {
  // Three whole waves fit the layer's height and the noise bending them tiles too, so the ripples
  // meet at the edges.
  double ripple = 0.5 + 0.5 * std::sin(2 * M_PI * (3 * y / s + 0.6 * fbm(x, y, s, 2, 2, seed)));
  double speck = unit_hash((uint32_t)x, (uint32_t)y, seed + 9);
  double k = 0.9 + 0.08 * ripple + 0.1 * (speck - 0.5) + 0.1 * (fbm(x, y, s, 8, 3, seed + 3) - 0.5);
  c[0] = 206 * k, c[1] = 184 * k, c[2] = 134 * k;
}

void water(double x, double y, double s, uint32_t seed, double c[3]) {
  double k = 0.85 + 0.3 * fbm(x, y, s, 3, 4, seed);
  c[0] = 38 * k, c[1] = 92 * k, c[2] = 128 * k;
}

void woods_floor(double x, double y, double s, uint32_t seed, double c[3]) {
  double litter = fbm(x, y, s, 16, 2, seed);
  double moss = fbm(x, y, s, 3, 3, seed + 4);
  double k = 0.7 + 0.5 * litter;
  c[0] = (88 - 30 * moss) * k, c[1] = (72 + 20 * moss) * k, c[2] = 40 * k;
}

void cobbles(double x, double y, double s, uint32_t seed, double c[3]) {
  CELL_HIT h = nearest_cells(x, y, s, 8, seed);
  double gap = h.second - h.first;
  double tone = 0.8 + 0.35 * unit_hash(h.cx, h.cy, seed + 2);
  double round = 1.0 - 0.35 * h.first;
  double grain = 0.08 * (unit_hash((uint32_t)x, (uint32_t)y, seed + 7) - 0.5);
  // The two distances are nearly equal midway between two feature points, so a small gap marks the
  // joint: 0.48 and 0.52 differ by 0.04 and take the joint's colour.
  if (gap < 0.09) {
    c[0] = 70, c[1] = 66, c[2] = 58;
    return;
  }
  double k = tone * round + grain;
  c[0] = 150 * k, c[1] = 142 * k, c[2] = 128 * k;
}

// Rows of tiles w x h pixels, every other row shifted by half a tile, with
// joints two pixels wide: the tile's shade, with the joint's colour
// between tiles.
void tiles(double x, double y, double s, double w, double h, uint32_t seed, const double joint[3],
           const double stone[3], double spread, int cells, double c[3]) {
  uint32_t row = (uint32_t)(y / h);
  double shifted = x + (row & 1) * w / 2;
  // The remainder gives both halves of a tile cut by the layer's edge one shade. With s = 128 and
  // w = 32, an odd row at x = 120 shifts to 136, column 4, which wraps to 0, the same column as x
  // = 0.
  uint32_t column = (uint32_t)(shifted / w) % (uint32_t)(s / w);
  if (std::fmod(shifted, w) < 2 || std::fmod(y, h) < 2) {
    for (int i = 0; i < 3; i++) c[i] = joint[i];
    return;
  }
  double k = 1 - spread / 2 + spread * unit_hash(column, row, seed) + 0.1 * (fbm(x, y, s, cells, 3, seed + 1) - 0.5);
  for (int i = 0; i < 3; i++) c[i] = stone[i] * k;
}

void flagstones(double x, double y, double s, uint32_t seed, double c[3]) {
  const double joint[3] = {88, 86, 82}, stone[3] = {168, 164, 156};
  tiles(x, y, s, s / 4, s / 4, seed, joint, stone, 0.25, 8, c);
}

// Warm slabs, the stone floor as the flat views lay it.
void sandstone(double x, double y, double s, uint32_t seed, double c[3]) {
  flagstones(x, y, s, seed, c);
  c[0] *= 1.12, c[1] *= 1.0, c[2] *= 0.8;
}

void bricks(double x, double y, double s, uint32_t seed, double c[3]) {
  const double mortar[3] = {190, 184, 170}, stone[3] = {128, 124, 118};
  tiles(x, y, s, s / 4, s / 8, seed, mortar, stone, 0.3, 16, c);
}

void planks(double x, double y, double s, uint32_t seed, double c[3]) {
  double pw = s / 8;
  uint32_t plank = (uint32_t)(x / pw);
  double fx = std::fmod(x, pw);
  // With pixel centres and s = 128, only the centre at 0.5 lies below 1.5, so each plank has a
  // dark seam one pixel wide.
  double seam = fx < 1.5 ? 0.55 : 1.0;
  double ring = 0.5 + 0.5 * std::sin(2 * M_PI * (y / s * 2 + 3 * fbm(x, y, s, 2, 3, seed + plank)));
  double k = (0.8 + 0.2 * unit_hash(plank, 0, seed) + 0.12 * ring) * seam;
  c[0] = 150 * k, c[1] = 104 * k, c[2] = 62 * k;
}

// A floor of long planks over four layers' width, cut into the wide
// picture's 4 x 4 layers.
std::vector<std::vector<uint8_t>> wide_floor(uint32_t size, uint32_t seed) {
  uint32_t whole = size * 4;
  PICTURE p(whole, whole);
  double pw = whole / 16.0, length = whole / 2.0;
  for (uint32_t y = 0; y < whole; y++)
    for (uint32_t x = 0; x < whole; x++) {
      uint32_t plank = (uint32_t)(x / pw);
      // Neighbouring planks start a third of a length apart, so their end joints do not line up.
      // For size 128 a plank is 32 pixels wide and 256 long, and the shifts are 0, about 85 and
      // about 171.
      double along = y + (plank % 3) * length / 3;
      uint32_t piece = (uint32_t)(along / length);
      double fx = std::fmod((double)x, pw), fy = std::fmod(along, length);
      double seam = fx < 2 || fy < 2 ? 0.5 : 1.0;
      double grain = fbm(x * 0.25, y, whole, 8, 3, seed + plank * 31 + piece);
      double k = (0.75 + 0.3 * unit_hash(plank, piece, seed) + 0.15 * grain) * seam;
      p.set(x, y, 170 * k, 120 * k, 72 * k);
    }
  std::vector<std::vector<uint8_t>> tiles;
  // Cuts row by row, left to right, so the layer at column tx and row ty comes out as number ty *
  // 4 + tx.
  for (uint32_t ty = 0; ty < 4; ty++)
    for (uint32_t tx = 0; tx < 4; tx++) {
      std::vector<uint8_t> t((size_t)size * size * 4);
      for (uint32_t y = 0; y < size; y++)
        std::memcpy(&t[(size_t)y * size * 4], &p.rgba[(((size_t)(ty * size + y)) * whole + tx * size) * 4],
                    (size_t)size * 4);
      tiles.push_back(std::move(t));
    }
  return tiles;
}

}  // namespace

LAND_BYTES write_land_file(const LAND_SOURCE& land) {
  LAND_BYTES made;
  std::vector<uint8_t>& out = made.bytes;
  const char magic[] = "Y3DL";
  // Copies four characters only, leaving out the string's closing zero.
  out.assign(magic, magic + 4);
  put_u32(out, 2);
  put_u32(out, land.layer_size);
  put_u32(out, (uint32_t)land.layers.size());

  // Each start is taken before the section's count is written, so it points at the count, not the
  // first record.
  made.starts[SECTION_KIND_ROWS] = out.size();
  put_u32(out, (uint32_t)land.kind_rows.size());
  for (const LAND_KIND_ROW& r : land.kind_rows) {
    put_u8(out, r.kind);
    put_u8(out, r.flags);
    put_u16(out, r.layer);
  }

  made.starts[SECTION_NAMES] = out.size();
  put_u32(out, (uint32_t)land.names.size());
  for (const LAND_NAME& n : land.names) {
    // The length is stored in one byte, so longer names are cut to 255 to keep it in step with the
    // bytes that follow.
    size_t length = std::min<size_t>(n.name.size(), 255);
    put_u16(out, n.layer);
    put_u8(out, (uint32_t)length);
    out.insert(out.end(), n.name.begin(), n.name.begin() + (long)length);
  }

  made.starts[SECTION_MATERIALS] = out.size();
  put_u32(out, (uint32_t)land.materials.size());
  // Without materials the section is just its zero count; the kind table, named numbers and border
  // are all left out.
  if (!land.materials.empty()) {
    for (int k = 0; k < 256; k++)
      for (int i = 0; i < 3; i++) put_u8(out, land.kind_materials[k][i]);
    for (const LAND_MATERIAL& m : land.materials) {
      put_f32(out, m.reach);
      put_f32(out, m.lean);
      put_f32(out, m.texture_layer);
      put_f32(out, m.name_length);
    }
    // The cast keeps the bit pattern, so -1 is written as 0xFFFFFFFF.
    for (int32_t n : land.named) put_u32(out, (uint32_t)n);
    for (float b : land.border) put_f32(out, b);
  }

  made.starts[SECTION_FLAT] = out.size();
  put_u32(out, (uint32_t)land.flat.size());
  for (const LAND_FLAT& f : land.flat) {
    put_u16(out, f.block_layer);
    put_u16(out, f.small_layer);
    put_u16(out, f.wide);
  }
  made.starts[SECTION_WIDE] = out.size();
  put_u32(out, (uint32_t)land.wide.size());
  for (const LAND_WIDE& w : land.wide) {
    put_u16(out, w.first_layer);
    put_u16(out, w.across);
    put_u16(out, w.down);
  }

  made.starts[SECTION_PIXELS] = out.size();
  std::vector<uint8_t> raw;
  size_t layer_bytes = (size_t)land.layer_size * land.layer_size * 4;
  for (const std::vector<uint8_t>& layer : land.layers) {
    // Every layer takes exactly layer_bytes in raw, cut or padded with zeros, so a layer's offset
    // is its number times that size. With layer_size 2 that is 16 bytes, and a layer of 10 gains 6
    // zeros.
    raw.insert(raw.end(), layer.begin(), layer.begin() + (long)std::min(layer.size(), layer_bytes));
    raw.resize(raw.size() + layer_bytes - std::min(layer.size(), layer_bytes), 0);
  }
  uLongf packed_size = compressBound((uLong)raw.size());
  std::vector<uint8_t> packed(packed_size);
  // packed_size goes in as the buffer's capacity and comes back as the bytes used, so it must be
  // read only after this call.
  if (compress2(packed.data(), &packed_size, raw.data(), (uLong)raw.size(), land.level) != Z_OK) {
    // Empty bytes are the sign of failure; the starts already recorded stay filled in.
    made.bytes.clear();
    return made;
  }
  put_u32(out, (uint32_t)packed_size);
  out.insert(out.end(), packed.begin(), packed.begin() + (long)packed_size);
  made.starts[SECTION_END] = out.size();
  return made;
}

std::vector<uint8_t> plain_layer(uint32_t size, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px((size_t)size * size * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
  return px;
}

LAND_SOURCE demo_land(uint32_t size) {
  // These numbers index land.layers, so their order must match the order of painting below.
  // WOOD_WIDE is 9, the first of the sixteen layers cut from the wide floor, and must stay last.
  enum : uint16_t { GRASS, SAND, WATER, WOODS, LANE, ROAD, STONE, WOOD, STONE_SMALL, WOOD_WIDE };
  LAND_SOURCE land;
  land.layer_size = size;
  land.layers = {paint(size, 1, grass),   paint(size, 2, sand),     paint(size, 3, water),
                 paint(size, 4, woods_floor), paint(size, 5, cobbles), paint(size, 6, flagstones),
                 paint(size, 7, bricks),  paint(size, 8, planks),   paint(size, 9, sandstone)};
  for (std::vector<uint8_t>& tile : wide_floor(size, 10)) land.layers.push_back(std::move(tile));

  // 'o' is a pool and 'j' bushes on grass: the letters decor grows by.
  land.kind_rows = {{'g', 0, GRASS}, {'s', 0, SAND},  {'w', 2, WATER}, {'f', 0, WOODS},
                    {'l', 0, LANE},  {'r', 0, ROAD}, {'o', 2, WATER}, {'j', 0, GRASS}};
  land.names = {{STONE, "stone"}, {WOOD, "wood"}};

  // Materials by number: natural grounds first, then the pavings.
  land.materials = {{0.3f, 0.0f, GRASS, 5}, {0.3f, -0.02f, SAND, 4}, {0.25f, 0.1f, WATER, 5},
                    {0.4f, 0.0f, WOODS, 5},  {0.0f, 0.0f, LANE, 4},    {0.0f, 0.0f, ROAD, 4}};
  // Material numbers are stored plus one so that zero can mean none: 'g' holds 1 for material 0,
  // and 'l' holds 5 for material 4 with kerb rank 1.
  const uint8_t rows[][4] = {{'g', 1, 0, 0}, {'s', 2, 0, 0}, {'w', 3, 0, 0}, {'f', 4, 0, 0},
                             {'l', 0, 5, 1}, {'r', 0, 6, 2}, {'o', 3, 0, 0}, {'j', 1, 0, 0}};
  for (const auto& r : rows)
    for (int i = 0; i < 3; i++) land.kind_materials[r[0]][i] = r[1 + i];
  const int32_t named[6] = {2, 3, -1, 1, 4, 5};
  std::copy(named, named + 6, land.named);
  const float border[4] = {0.015f, 0.04f, 0.72f, 0.88f};
  std::copy(border, border + 4, land.border);

  // Stone names a small picture and no wide one; wood has no small picture, and its last number is
  // an index into land.wide, not a layer.
  land.flat = {{STONE, STONE_SMALL, LAND_NONE}, {WOOD, LAND_NONE, 0}};
  land.wide = {{WOOD_WIDE, 32, 32}};
  return land;
}

}  // namespace y3d
