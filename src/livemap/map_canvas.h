// The world canvas: the whole world as a golden-rimmed disc of sea with
// every zone standing on it at its level, falls into the pools below,
// close-zoom terrain, bridges, weather, sky items and, last, the labels.
// The live map window's custom-draw callback; main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "livemap/world_map.h"
#include "livemap/zone_pictures.h"

namespace y3d {

// A waterfall of the world description and the pool it pours into.
struct MAP_FALL {
  int32_t placement = -1;  // of the zone the fall is in
  float x = 0, y = 0;      // world position
  bool fire = false;
  std::string kind;        // "acid", "blood" or empty
  int32_t pool_placement = -1;
  float pool_x = 0, pool_y = 0;
};

// Draws the canvas into the draw list: rect is x, y, w, h in pixels.
void draw_map_canvas(const float* rect, void* user);
// The clock the weather eases and drifts by: the window's frame time.
void set_map_canvas_time(double now);
// The falls of the current description (built on the first draw after it
// arrived).
const std::vector<MAP_FALL>& map_falls();
// Placement indices in drawing order: by level, and within a level from
// the far side of the canvas to the near.
const std::vector<int32_t>& map_level_order();

// ---- Close-zoom terrain of one zone at one placement ----
// Area requests in flight at once; the rest are asked in later frames.
constexpr int32_t AREA_REQUESTS_IN_FLIGHT = 8;
// Area pieces whose pictures may be made in one draw.
constexpr int32_t AREA_BUILDS_PER_DRAW = 4;
// A city relief of more height steps than this keeps its lowest ones: the
// heights are the world's to choose and each step is two pictures.
constexpr int64_t CITY_RELIEF_STEPS_CAP = 256;

// Asks for the visible cells of the zone and draws its loaded pieces, at most
// AREA_BUILDS_PER_DRAW new ones counted in builds; true when a loaded piece
// was in view (the zone's own terraces are then left out).
bool draw_area_pieces(MAP_ZONE& zone, int32_t zone_index, const ZONE_PLACEMENT& placement, int32_t& builds);
// The zone's block tiles, each painted the first time it shows.
void draw_block_tiles(MAP_ZONE& zone, ZONE_PICTURES& pictures, const ZONE_PLACEMENT& placement);
// The city: magnified when small on the canvas, else in height steps.
void draw_city(MAP_ZONE& zone, ZONE_PICTURES& pictures, const ZONE_PLACEMENT& placement);

// ---- What belongs to a level as a whole ----
void draw_level_bridges(float z);
void draw_level_sky(float z);

}  // namespace y3d
