// The pictures the world canvas draws a zone from, made once per zone (or
// area piece) from its plan rows: the plan shaded by slope, its silhouette,
// the plan without its floating part, one picture per terrace height, one per
// depth level, and three kinds per sky layer. One pixel per plan cell; cell
// (row r, column c) is pixel (c, r). Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "livemap/world_map.h"
#include "render/render_records.h"

namespace y3d {

// The cells one zone may hand the renderer in terraces, depth levels and sky
// pictures together; those beyond it are not made. Ample for real zones, it
// keeps a hostile description from asking for gigabytes.
constexpr int64_t ZONE_PICTURE_CELL_BUDGET = int64_t(64) << 20;

// The plan's cells of height t and above, cropped to the box they fill:
// x, y, w, h in plan pixels. Drawn lifted to height t.
struct TERRACE {
  PICTURE_ID picture = -1;
  float t = 0;
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// The plan's cells at depth level k and deeper, at the plan's size.
struct LEVEL_SLAB {
  PICTURE_ID picture = -1;
  int32_t level = 0;
};

struct SKY_PICTURES {
  PICTURE_ID top = -1;
  PICTURE_ID underside = -1;
  std::vector<PICTURE_ID> sides;  // depth levels 1, 2, ... D
  int32_t w = 1, h = 1;           // the layer's size in cells
};

struct ZONE_PICTURES {
  bool built = false;
  PICTURE_ID top = -1;
  PICTURE_ID alternative_top = -1;  // without the floating part; only with one
  PICTURE_ID side = -1;
  int32_t width = 1, height = 1;    // the plan's size in cells
  std::vector<TERRACE> overlays;    // increasing t
  std::vector<LEVEL_SLAB> slabs;    // deepest level first
  std::vector<SKY_PICTURES> sky;    // one per sky layer, in the zone's order
  std::vector<PICTURE_ID> block_tiles;  // the canvas's
  // The canvas's picture of the city's blocks and the area it covers.
  bool city_built = false;
  PICTURE_ID city = -1;
  int32_t city_x = 0, city_y = 0, city_w = 0, city_h = 0;
  std::vector<std::pair<PICTURE_ID, PICTURE_ID>> city_relief;
};

// The zone's pictures from the cache (by zone id), built on the first call.
// The reference stays valid until the entry is forgotten.
ZONE_PICTURES& zone_pictures(MAP_ZONE& zone);
// Whether the cache holds that zone id already (nothing is built).
bool zone_pictures_cached(const std::string& zone_id);
// Frees every picture of the record and resets it to a fresh one.
void release_zone_pictures(ZONE_PICTURES& pictures);
// Releases and removes the cache's entry for that zone id, if any.
void forget_zone_pictures(const std::string& zone_id);
// Releases and removes every entry.
void forget_all_zone_pictures();

// 0xRRGGBB of a plan cell's code point (a cave's dark rock and floor apart).
uint32_t plan_colour(int32_t code, bool dungeon);

// Fills the zone's derived heights the first time: lakes levelled to their
// shores, ledges raised to their neighbours, and the floating part's
// underside. Later calls return at once.
void prepare_zone_heights(MAP_ZONE& zone);

}  // namespace y3d
