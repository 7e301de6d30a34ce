/*
 * Turns the blocks of a map zone into RGBA pixels. paint_blocks walks the area twice: the first
 * pass looks up each block through block_at, gets a base colour and light for its material word
 * from paint_of, shades it by the heights to its north-west and fills a 4 × 4 square; the second
 * lays the dots on top with blend_disc. Colours stay unclamped integers until channel rounds them
 * into bytes. Nothing is kept between calls: the tables are constant, and worked-out materials
 * live only as long as one paint.
 */
#include "livemap/block_paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace y3d {

namespace {

// Holds a full colour in MATERIAL_COLOUR but a signed offset in MODIFIERS, hence the signed 16-bit
// fields.
struct MATERIAL_ROW {
  const char* word;
  int16_t r, g, b;
};

// The first row whose word matches wins.
constexpr MATERIAL_ROW MATERIAL_COLOUR[] = {
    {"stone", 156, 150, 138},     {"rock", 118, 110, 98},       {"dirt", 124, 96, 64},
    {"path", 168, 140, 100},      {"soil", 110, 82, 54},        {"grass", 92, 146, 66},
    {"sand", 222, 204, 150},      {"snow", 236, 240, 244},      {"cobble", 150, 144, 134},
    {"flagstone", 170, 164, 150}, {"plank", 150, 110, 66},      {"timber", 130, 94, 56},
    {"brick", 165, 90, 64},       {"marble", 230, 226, 218},    {"crystal", 104, 200, 150},
    {"glass", 150, 200, 220},     {"plaster", 228, 218, 196},   {"tile", 182, 82, 54},
    {"slate", 86, 94, 110},       {"ashlar", 192, 182, 160},    {"gold", 222, 184, 80},
    {"water", 58, 110, 170},      {"glowwater", 90, 200, 120},  {"lava", 226, 74, 22},
    {"stairs", 178, 168, 148},    {"ladder", 130, 94, 56},      {"rope", 150, 120, 80},
    {"door", 120, 84, 50},        {"chain", 70, 70, 76},        {"rail", 140, 110, 70},
    {"iron", 62, 64, 72},         {"column_base", 232, 228, 220}, {"column", 236, 232, 224},
    {"column_top", 232, 228, 220}, {"hedge", 58, 108, 48},      {"thatch", 190, 156, 92},
    {"sandstone", 204, 168, 116}, {"limestone", 206, 198, 172}, {"granite", 128, 126, 128},
    {"basalt", 70, 72, 78},       {"obsidian", 40, 34, 48},     {"shingle", 120, 92, 64},
    {"oak", 146, 104, 60},        {"wood", 138, 98, 56},        {"pine", 184, 142, 90},
    {"walnut", 96, 66, 44},       {"mahogany", 110, 52, 36},    {"stucco", 232, 220, 196},
    {"bronze", 168, 120, 60},     {"copper", 92, 160, 140},     {"canvas", 214, 202, 168},
    {"cloth", 196, 180, 138},     {"sailcloth", 226, 220, 200}, {"ivory", 236, 228, 206},
    {"jade", 96, 168, 120},       {"logs", 128, 88, 52},
};
static_assert(sizeof(MATERIAL_COLOUR) / sizeof(MATERIAL_COLOUR[0]) == 56);

// Offsets added by the parts before the last of an unknown word.
constexpr MATERIAL_ROW MODIFIERS[] = {
    {"mossy", -30, 20, -30},  {"red", 40, -30, -30},     {"white", 44, 44, 44},
    {"black", -80, -80, -80}, {"blue", -30, 0, 50},      {"green", -30, 40, -30},
    {"purple", 20, -20, 40},  {"pale", 30, 30, 30},      {"dark", -50, -50, -50},
    {"golden", 40, 20, -20},  {"weathered", -10, -10, -20}, {"rose", 40, 0, 10},
    {"yellow", 40, 40, -30},  {"cream", 30, 26, 0},      {"grey", -10, -4, 4},
    {"ochre", 20, -10, -50},  {"pink", 20, -30, -10},    {"whitewashed", 40, 44, 50},
    {"reed", 10, 10, -10},    {"old", -30, -30, -30},    {"crimson", 0, -80, -60},
    {"amber", 60, 0, -100},   {"verdigris", -40, 30, 10}, {"cedar", 30, -10, 0},
    {"fieldstone", -10, -6, -10},
};
static_assert(sizeof(MODIFIERS) / sizeof(MODIFIERS[0]) == 25);

// Soft materials get no grid lines.
constexpr const char* SOFT[] = {"water", "glowwater", "grass", "dirt", "soil", "sand", "snow", "path"};

template <size_t N>
const MATERIAL_ROW* find_row(const MATERIAL_ROW (&table)[N], std::string_view word) {
  for (const MATERIAL_ROW& row : table)
    if (word == row.word) return &row;
  return nullptr;
}

// What a material index paints with, worked out once per paint.
struct PAINT {
  // False until the first block of this material is met, so materials that never appear in the
  // area are never parsed.
  bool known = false;
  int32_t r = 0, g = 0, b = 0;  // may leave 0..255: clamped at the write
  double light = 1;
  bool hard = true;
};

// The text is a word, optionally followed by a colon and a slope. A word found whole, such as
// "column_base", is never split. Otherwise the part after the last underscore picks the base and
// every earlier part adds its offset: "mossy_old_brick" starts at 165, 90, 64 and, with -30, 20,
// -30 and -30, -30, -30, ends at 105, 80, 4.
PAINT paint_of(const std::string& material) {
  PAINT p;
  p.known = true;
  std::string_view text = material;
  size_t colon = text.find(':');
  std::string_view word = text.substr(0, colon);
  std::string_view modifier = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  if (const MATERIAL_ROW* row = find_row(MATERIAL_COLOUR, word)) {
    p.r = row->r, p.g = row->g, p.b = row->b;
  } else {
    // Stone's colour stands in when the last part is unknown too; offsets are still added to it.
    p.r = 156, p.g = 150, p.b = 138;
    size_t last = word.rfind('_');
    std::string_view tail = last == std::string_view::npos ? word : word.substr(last + 1);
    if (const MATERIAL_ROW* row = find_row(MATERIAL_COLOUR, tail)) p.r = row->r, p.g = row->g, p.b = row->b;
    if (last != std::string_view::npos) {
      std::string_view head = word.substr(0, last);
      // With no further underscore, end becomes head.size(), so the last part is still read and
      // the next at ends the loop. Parts without a row, empty ones included, add nothing.
      for (size_t at = 0; at <= head.size();) {
        size_t end = std::min(head.find('_', at), head.size());
        if (const MATERIAL_ROW* row = find_row(MODIFIERS, head.substr(at, end - at)))
          p.r += row->r, p.g += row->g, p.b += row->b;
        at = end + 1;
      }
    }
  }
  if (modifier == "slope_south" || modifier == "slope_east") p.light = 1.1;
  else if (modifier == "slope_north") p.light = 0.84;
  else if (modifier == "slope_west") p.light = 0.92;
  // The word is compared whole, without its slope: "grass:slope_east" is soft.
  for (const char* soft : SOFT)
    if (word == soft) p.hard = false;
  return p;
}

// Neighbours of blocks near the int32 edge lie beyond it: none there.
bool block_near(const MAP_ZONE& zone, int64_t x, int64_t y, MAP_BLOCK& out) {
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
  return block_at(zone, (int32_t)x, (int32_t)y, out);
}

// Rounds to nearest and clamps: 156 at light 0.84 is 131.04 and gives 131, while a base pushed
// below zero by its offsets gives 0.
uint8_t channel(int32_t c, double g) {
  double v = std::floor((double)c * g + 0.5);
  return (uint8_t)std::clamp(v, 0.0, 255.0);
}

}  // namespace

bool block_at(const MAP_ZONE& zone, int32_t x, int32_t y, MAP_BLOCK& out) {
  // Floored in f32 here, truncated by tile_key: the two agree on the 64 grid.
  const int64_t key = (int64_t)(int32_t)std::floor((float)x / 64.0f) * 100000 +
                      (int64_t)(int32_t)std::floor((float)y / 64.0f);
  const BLOCK_TILE* t = block_tile_at(zone, key);
  if (!t) return false;
  // Tile rows are stored from the highest y down, so b counts from the top: with t->y 0 and t->h
  // 64, y 63 is row 0 and y 0 is row 63. The 64-bit sums cannot overflow.
  const int64_t a = (int64_t)x - t->x, b = (int64_t)t->y + t->h - 1 - y;
  if (a < 0 || b < 0 || a >= t->w || b >= t->h) return false;
  const uint64_t cell = (uint64_t)b * (uint64_t)t->w + (uint64_t)a;
  if (cell >= t->cells.size()) return false;
  // Cells number the kinds from 1, and zero or less means no block. Each kind takes three values,
  // so k = 2 reads kinds[3] to kinds[5] as material, height and dot.
  const int64_t k = t->cells[cell];
  if (k <= 0 || 3 * k > (int64_t)t->kinds.size()) return false;
  const int32_t* kind = &t->kinds[(size_t)(3 * (k - 1))];
  out = {kind[0], kind[1], kind[2]};
  return true;
}

void paint_blocks(const MAP_ZONE& zone, int32_t x0, int32_t y0, int32_t w, int32_t h, std::vector<uint8_t>& pixels) {
  pixels.clear();
  // Within the cap w and h are each at most 2^20, so W and H stay at or below 2^22 and fit the
  // int32_t casts made for blend_disc.
  if (w < 1 || h < 1 || (int64_t)w * h > PAINT_BLOCK_CAP) return;
  const int64_t W = 4 * (int64_t)w, H = 4 * (int64_t)h;
  pixels.assign((size_t)(W * H * 4), 0);
  std::vector<PAINT> paints(zone.mats.size());
  for (int32_t i = 0; i < h; i++)
    for (int32_t j = 0; j < w; j++) {
      // Image row 0 is the highest y. Coordinates are 64-bit so that block_near can turn away
      // those past the int32 range before they are narrowed.
      const int64_t bx = (int64_t)x0 + j, by = (int64_t)y0 + h - 1 - i;
      MAP_BLOCK B;
      if (!block_near(zone, bx, by, B) || B.material < 0 || (size_t)B.material >= zone.mats.size()) continue;
      PAINT& p = paints[(size_t)B.material];
      if (!p.known) p = paint_of(zone.mats[(size_t)B.material]);
      double f = p.light;
      MAP_BLOCK N;
      // The north-west neighbour sets the slope: 2 levels higher gives 0.8 and 4 or more gives
      // 0.6; 2 levels lower gives 1.1 and 4 or more stops at 1.18. No neighbour leaves the light
      // alone.
      if (block_near(zone, bx - 1, by + 1, N)) {
        const int64_t d = (int64_t)N.height - B.height;
        if (d > 0) f *= std::max(1 - 0.1 * (double)d, 0.6);
        else if (d < 0) f *= std::min(1 + 0.05 * (double)-d, 1.18);
      }
      // A cast shadow falling at one level per diagonal step: a block 5 higher darkens those 2 to
      // 5 steps south-east of it. Step 1 is left to the slope above, and the break keeps several
      // high blocks from darkening twice.
      for (int64_t k = 2; k <= 8; k++) {
        MAP_BLOCK S;
        if (block_near(zone, bx - k, by + k, S) && (int64_t)S.height - B.height >= k) {
          f *= 0.74;
          break;
        }
      }
      const uint8_t plain[3] = {channel(p.r, f), channel(p.g, f), channel(p.b, f)};
      const double ruled_f = p.hard ? f * 0.88 : f;
      const uint8_t ruled[3] = {channel(p.r, ruled_f), channel(p.g, ruled_f), channel(p.b, ruled_f)};
      for (int r = 0; r < 4; r++) {
        uint8_t* row = &pixels[(size_t)(((4 * (int64_t)i + r) * W + 4 * (int64_t)j) * 4)];
        for (int c = 0; c < 4; c++) {
          // Only the last row and column are ruled, so neighbouring squares share one line instead
          // of doubling it.
          const uint8_t* v = r == 3 || c == 3 ? ruled : plain;
          row[c * 4] = v[0], row[c * 4 + 1] = v[1], row[c * 4 + 2] = v[2], row[c * 4 + 3] = 255;
        }
      }
    }
  // Dots spill over their neighbours, so they go on after every block.
  static const int32_t SHADOW[3] = {20, 40, 16}, DOT[3] = {56, 112, 52};
  for (int32_t i = 0; i < h; i++)
    for (int32_t j = 0; j < w; j++) {
      MAP_BLOCK B;
      // The material is not checked here, so a dot is drawn even on a block the first pass left
      // transparent.
      if (!block_near(zone, (int64_t)x0 + j, (int64_t)y0 + h - 1 - i, B) || B.dot == 0) continue;
      const float x = 4.0f * (float)j, y = 4.0f * (float)i;
      // The shadow goes first, one pixel right and down of the dot, so that the dot covers most of
      // it.
      blend_disc(pixels, (int32_t)W, (int32_t)H, SHADOW, x + 3, y + 3, 4.8f, 0.45f);
      blend_disc(pixels, (int32_t)W, (int32_t)H, DOT, x + 2, y + 2, 4.6f, 1.0f);
    }
}

void blend_disc(std::vector<uint8_t>& pixels, int32_t width, int32_t height, const int32_t colour[3], float cx,
                float cy, float radius, float opacity) {
  if (width < 1 || height < 1 || pixels.size() < (size_t)width * (size_t)height * 4) return;
  // Only the rows and columns inside the image are visited.
  const double top = std::max(std::floor((double)cy - radius), 0.0);
  const double bottom = std::min(std::ceil((double)cy + radius), (double)height - 1);
  const double left = std::max(std::floor((double)cx - radius), 0.0);
  const double right = std::min(std::ceil((double)cx + radius), (double)width - 1);
  // Ends the call for a disc wholly outside the image, and for NaN input, whose comparisons are
  // false; past this point the bounds are valid pixel indices and convert safely to int32_t.
  if (!(top <= bottom && left <= right)) return;
  const double o = opacity;
  for (int32_t py = (int32_t)top; py <= (int32_t)bottom; py++)
    for (int32_t px = (int32_t)left; px <= (int32_t)right; px++) {
      // Distance is measured to the pixel's centre, half a pixel in from its corner.
      if (std::hypot((double)px + 0.5 - cx, (double)py + 0.5 - cy) > radius) continue;
      uint8_t* p = &pixels[((size_t)py * (size_t)width + (size_t)px) * 4];
      const double a = p[3] / 255.0;
      const double out = a * (1 - o) + o;
      // Colours are not premultiplied, so the mix is divided by the resulting alpha; the floor
      // avoids 0 / 0 when both pixel and disc are transparent. Over an opaque 100, a colour of 20
      // at 0.45 gives 9 + 55 = 64.
      const double m = std::max(out, 0.001);
      for (int k = 0; k < 3; k++)
        p[k] = (uint8_t)std::clamp((colour[k] * o + p[k] * a * (1 - o)) / m, 0.0, 255.0);
      p[3] = (uint8_t)std::clamp(out * 255, 0.0, 255.0);
    }
}

}  // namespace y3d
