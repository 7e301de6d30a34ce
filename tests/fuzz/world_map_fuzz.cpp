// Any JSON text as a world description: read, then every zone's pictures
// made and freed and its block tiles and city painted, within the caps and
// without touching memory it should not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "livemap/block_paint.h"
#include "livemap/world_map.h"
#include "livemap/zone_pictures.h"

namespace y3d {
// The renderer's side, here only counted and checked.
static int64_t live_pictures = 0;
PICTURE_ID api_create_picture(int width, int height, const uint8_t* pixels) {
  if (width <= 0 || height <= 0 || (int64_t)width * height > MAP_CELL_CAP || !pixels) __builtin_trap();
  volatile uint8_t last = pixels[(size_t)width * (size_t)height * 4 - 1];
  (void)last;
  return (PICTURE_ID)live_pictures++;
}
void api_free_picture(PICTURE_ID) { live_pictures--; }
}  // namespace y3d

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  y3d::json::VALUE v;
  if (!y3d::json::parse(reinterpret_cast<const char*>(data), size, v)) return 0;
  y3d::read_world_map(v);
  y3d::live_pictures = 0;
  for (y3d::MAP_ZONE& z : y3d::world_map().zones) y3d::zone_pictures(z);
  y3d::forget_all_zone_pictures();
  if (y3d::live_pictures != 0) __builtin_trap();
  std::vector<uint8_t> pixels;
  auto paint = [&](const y3d::MAP_ZONE& z, int64_t x, int64_t y, int64_t w, int64_t h) {
    auto cut = [](int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); };
    y3d::paint_blocks(z, cut(x), cut(y), cut(w), cut(h), pixels);
    if (!pixels.empty() && (int64_t)pixels.size() != cut(w) * (int64_t)cut(h) * 64) __builtin_trap();
  };
  for (const y3d::MAP_ZONE& z : y3d::world_map().zones) {
    for (const y3d::BLOCK_TILE& t : z.tiles) paint(z, t.x, t.y, t.w, t.h);
    if (z.city.present) paint(z, (int64_t)z.city.x - z.city.r, (int64_t)z.city.y - z.city.r, 2 * (int64_t)z.city.r, 2 * (int64_t)z.city.r);
  }
  return 0;
}
