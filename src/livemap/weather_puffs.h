// The live map's weather over a zone: drifting puffs of cloud and fog drawn
// as small clusters of iso blocks. Puffs are pure functions of the zone id,
// the zone's eased weather state and their index; the cell layout of each
// seed is made once and kept. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "livemap/live_data.h"
#include "livemap/map_view.h"
#include "livemap/world_map.h"

namespace y3d {

// The fixed hash every weather variation comes from; a fraction in 0..1.
inline double mix32(uint32_t v) {
  v ^= v >> 13;
  v *= 1274126177u;
  v ^= v >> 16;
  return v * (1.0 / 4294967296.0);
}

// One zone's weather, eased towards what the live data reports.
struct WEATHER_STATE {
  std::string zone_id;
  double last_time = 0;
  double drift_x = 0, drift_y = 0;  // world units the wind carried the clouds
  double density = 0;               // cloud puffs
  double light = 0;                 // cloud brightness
  double precipitation = 0;         // 0..1
  double fog = 0;                   // fog puffs
  double wind_x = 0, wind_y = 0;    // world units a second
};

constexpr uint8_t PUFF_CLOUD = 0;
constexpr uint8_t PUFF_FOG = 1;

struct WEATHER_PUFF {
  double x = 0, y = 0;  // fractions of the zone's w and h, -0.12..1.12
  double size = 0;      // width in world units
  uint32_t seed = 0;    // picks the shape, the rain and the lightning
  double alpha = 1;     // fades at the drift box's ends and for a last part-puff
  uint8_t layer = PUFF_CLOUD;
  double height = 0;    // above the level, a fraction of the zone's span
  double slant = 0;     // the wind's x · 1500, for slanting rain
  double rain = 1;      // the canvas sets the state's precipitation
};

struct CLOUD_CELL {
  float x, y;  // cell centre from the shape's centre, in cells
  float shade; // 1..3 block layers
};

struct CLOUD_SHAPE {
  int32_t width = 0, height = 0;
  std::vector<CLOUD_CELL> cells;
};

// What the canvas hands the puff drawer: the canvas steps of one world unit
// along x and y at level 0, and the box sides that face down the canvas.
struct PUFF_FACES {
  MAP_POINT a{0, 0}, b{0, 0};
  int32_t count = 0;
  MAP_POINT start[4], end[4];  // in half-cells, each coordinate -1 or 1
  float shade[4];
};

// A drawn puff: its projected centre, its size on the canvas and its centre
// in world units.
struct PUFF_SPOT {
  float x = 0, y = 0, size = 0, world_x = 0, world_y = 0;
};

// The weather entry of the zone's id, null when the live data has none.
const ZONE_WEATHER* find_zone_weather(const MAP_ZONE& zone);
// Target cloud count and light of a weather word; 2 and 1.0 for a word not
// known.
void weather_strength(const std::string& kind, double& count, double& light);
// The zone id hashed: the seed of its clouds, of its fog plus 977, and of
// its wind.
uint32_t weather_seed(const std::string& zone_id);
// Puffs of the layer for the state: ceil(density) clouds or ceil(fog) fog
// puffs, at most 18.
std::vector<WEATHER_PUFF> make_weather_puffs(const MAP_ZONE& zone, const WEATHER_STATE& state, uint8_t layer);
// The cells of a seed, made the first time and kept for the run.
const CLOUD_SHAPE& cloud_shape(uint32_t seed);
// Draws the puff over the placement's zone in the colour (channels 0..255);
// false, spot untouched, when it lies off the canvas.
bool draw_cloud_puff(const PUFF_FACES& faces, const ZONE_PLACEMENT& placement, const WEATHER_PUFF& puff,
                     const float colour[3], bool lit, PUFF_SPOT& spot);

}  // namespace y3d
