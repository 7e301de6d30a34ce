// The world description as the live map keeps it: every zone of the last
// "api/map" reply (plan rows, heights, places, floating part, sky layers,
// block tiles, entrances) and the world around the zones (name, size, where
// each zone stands, bridges, clouds). Other records name a zone by its index
// in the zones list, valid until the next reply. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"

namespace y3d {

// The alphabet of height rows and dungeon plans: a digit's value is its
// position, 0 for '0' to 89 for '~'.
extern const char HEIGHT_DIGITS[91];
// The value of a byte as such a digit, -1 when it is none.
int height_digit(uint8_t byte);

// Grids sized by the world are capped: a plan level, height grid, block tile
// or sky layer of more cells than this reads as absent. Real zones are a few
// million cells at most.
constexpr int64_t MAP_CELL_CAP = int64_t(16) << 20;

// Of the description's lists the first this many are kept: zones, where
// they stand, bridges and clouds. Each is walked every frame the world view
// shows, and a world has some hundreds.
constexpr size_t MOST_MAP_ZONES = 4096;

// What a place is, for its marker and label; larger kinds are listed first.
constexpr int32_t PLACE_PERSON = 0;
constexpr int32_t PLACE_SHOP = 1;   // "Shop", "Stall", "House", "Hut"
constexpr int32_t PLACE_OTHER = 2;
constexpr int32_t PLACE_TOWN = 3;   // "Town", "Keep", "Fort", "Castle"
constexpr int32_t PLACE_CITY = 4;   // "City", "Ridorudu"

struct ZONE_PLACE {
  std::string name;
  int32_t x = 0, y = 0, z = 0;
  bool person = false;
  int32_t kind = PLACE_OTHER;
};

// The part of a zone that floats over its ground (present only when the
// reply gave an object).
struct ZONE_FLOAT {
  bool present = false;
  float x = 0, y = 0, r = 0, reach = 0, top = 0, rim = 0, middle = 0;
};

// Rows are kept as the reply's bytes; the zone pictures read them per byte.
struct SKY_LAYER {
  std::string name;
  int32_t z = 0, x0 = 0, y0 = 0;
  int32_t step = 1;
  std::vector<std::string> rows;
  std::vector<std::string> deep;
};

// cells: w × h values, row by row, 0 for no block or a 1-based entry k whose
// kinds are kinds[3(k-1)] .. kinds[3(k-1)+2].
struct BLOCK_TILE {
  int32_t x = 0, y = 0, w = 0, h = 0;
  std::vector<int32_t> kinds;
  std::vector<int32_t> cells;
};

struct ZONE_CITY {
  bool present = false;
  std::string name = "Ridorudu";
  int32_t x = 0, y = 0, r = 0;
};

struct ZONE_ENTRANCE {
  std::string name;
  std::string kind = "place";
  float x = 0, y = 0;
};

struct SKY_LIFT {
  float x = 0, y = 0, z0 = 0, z1 = 0;
};

// One plan row: a code point per cell.
using PLAN_ROW = std::vector<int32_t>;
using PLAN_LEVEL = std::vector<PLAN_ROW>;

struct MAP_ZONE {
  std::string id;
  std::string name;
  std::string group = "elsewhere";
  int32_t w = 1, h = 1;  // world units
  int32_t step = 1;      // world units per plan cell, at least 1
  std::vector<std::string> levels;  // one name per level of rows
  std::vector<int32_t> zs;
  std::vector<PLAN_LEVEL> rows;     // rows[level][row][column], row 0 the north
  std::vector<float> heights;       // hw × hh, row-major
  int32_t hw = 0, hh = 0;
  std::vector<ZONE_PLACE> places;   // by kind, largest first
  std::vector<std::string> deep;
  int32_t band = 0;
  ZONE_FLOAT floating;
  std::vector<SKY_LAYER> sky;
  std::vector<std::string> mats;
  std::vector<BLOCK_TILE> tiles;
  std::map<int64_t, int32_t> tile_index;  // tile_key → index into tiles
  ZONE_CITY city;
  std::vector<ZONE_ENTRANCE> entrances;
  std::vector<SKY_LIFT> sky_lifts;

  // Filled once by prepare_zone_heights (zone_pictures.h) before first use.
  bool prepared = false;
  std::vector<float> working_heights;    // hw × hh
  float highest_height = 0;
  std::vector<float> underside_heights;  // hw × hh, only with a floating part; -1e30 for none
};

struct ZONE_PLACEMENT {
  int32_t zone = -1;  // index into zones
  float x = 0, y = 0, z = 0;
};

struct MAP_BRIDGE {
  std::vector<float> pts;  // x, y pairs, at least two
  float z = 0, z0 = 0, z1 = 0, h0 = 0, h1 = 0;
};

struct MAP_CLOUD {
  std::string zone;
  float x = 0, y = 0, size = 0;
  std::string kind;
};

struct WORLD_MAP {
  std::vector<MAP_ZONE> zones;  // reply order
  std::string world_name = "The World";
  float world_width = 0, world_height = 0;
  std::vector<ZONE_PLACEMENT> placements;  // by z, then by y - x falling: drawing order
  std::vector<MAP_BRIDGE> bridges;
  std::vector<MAP_CLOUD> clouds;
  bool loaded = false;          // the last reply held a zone
  bool blocks_pending = false;  // the world is still making block tiles: ask again
  // The canvas's: its falls and pools were built from this description.
  bool falls_built = false;
};

WORLD_MAP& world_map();

// How many zones, places, bridges and clouds a reply named.
struct MAP_NAMED {
  size_t zones = 0, places = 0, bridges = 0, clouds = 0;
};

// Replaces the whole description by a parsed "api/map" reply. Never fails:
// missing members take their defaults, and lists past MOST_MAP_ZONES are
// cut. Also asks the map view to fit again.
void read_world_map(const json::VALUE& reply);
// The same reading into m, a description of its own, touching nothing else:
// it may run on any thread. named gets what each list held.
void read_world_description(const json::VALUE& reply, WORLD_MAP& m, MAP_NAMED& named);
// Puts a description read so in place, leaving the one it replaces in m,
// and asks the map view to fit again.
void install_world_map(WORLD_MAP& m);

// One cell per character. A sequence that does not fit gives one cell per
// byte; continuation bytes are not checked.
std::vector<int32_t> utf8_code_points(const std::string& text);

// The index of the first zone with exactly that id, -1 when none.
int32_t zone_by_id(const std::string& id);

// The block-tile key of a tile origin (32-bit divisions toward zero).
inline int64_t tile_key(int32_t x, int32_t y) { return int64_t(x / 64) * 100000 + int64_t(y / 64); }
// The tile of that key in the zone, null when none.
const BLOCK_TILE* block_tile_at(const MAP_ZONE& zone, int64_t key);

}  // namespace y3d
