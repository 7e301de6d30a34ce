// Any JSON text as a world description: read, then every zone's pictures
// made and freed, within the caps and without touching memory it should not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
  return 0;
}
