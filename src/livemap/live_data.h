// The live map's data from the world's host and the cycle that fetches it:
// the world description ("api/map"), live positions, sky and weather
// ("api/map/live"), the bestiary ("bestiary.json") and the area pieces the
// canvas asks for ("api/map/area"). Requests are fetch jobs polled once per
// call and their replies are read on the reader's thread, so no frame ever
// waits on the network or on a long reply. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"
#include "livemap/world_map.h"

namespace y3d {

// One element of a live list (players, creatures, events, ships).
struct LIVE_ENTITY {
  std::string zone;
  int32_t z = 0;
  float x = 0, y = 0;
  std::string name;
  bool world = false;  // a world monster
  std::string id;
  std::string way;
  std::string level;  // as value_text gives them
  std::string hp;
  std::string look;
};

struct MOON {
  std::string name;
  float phase = 0;
  uint32_t colour = 0xDDDDDD;
  bool up = false;
  float light = 1;
};

struct LIVE_SKY {
  bool present = false;
  bool sun_up = true;
  float sun_height = 0;
  bool threefold = false;
  float hour = -1;  // -1: the world gave none
  float tide = 0;
  std::vector<MOON> moons;
};

struct ZONE_WEATHER {
  std::string kind = "clear";
  float s = 0, w = 0;
};

// Of each live list the first this many are kept, a longer list named on
// standard error: every one is looked at each frame a map shows, and a world
// has far fewer about at once. A sky has a few moons.
constexpr size_t MOST_LIVE_ENTRIES = 8192;
constexpr size_t MOST_MOONS = 16;

// What each answer may hold, by what the kept lists can need with room to
// spare; a longer answer is a failed request, never read.
constexpr uint64_t MAP_REPLY_MOST = 64ull << 20;
constexpr uint64_t LIVE_REPLY_MOST = 16ull << 20;
constexpr uint64_t BESTIARY_REPLY_MOST = 16ull << 20;
constexpr uint64_t AREA_REPLY_MOST = 1ull << 20;  // a piece is 64 by 64 cells

// Replaced at every good "api/map/live" reply.
struct LIVE_STATE {
  std::vector<LIVE_ENTITY> players, creatures, events, ships;
  LIVE_SKY sky;
  std::map<std::string, ZONE_WEATHER> weather;  // by zone id
  int32_t online = -1;
};

struct BESTIARY_ENTRY {
  std::string id, level, category;
  bool boss = false;
  std::string tag, region, long_text, hp, xp, gold;
  std::vector<std::string> skills;
  std::string place;  // the first of "places"
  std::vector<std::string> loot_names;
  std::vector<std::string> loot_chances;  // one per loot name
};

constexpr int32_t AREA_ASKED = 0;
constexpr int32_t AREA_LOADED = 1;
constexpr int32_t AREA_FAILED = 2;

// A close-zoom piece of a zone, kept as a small zone of its own whose id is
// the zone's id, "@", x and y.
struct AREA_TILE {
  int32_t state = AREA_ASKED;
  int32_t job = 0;    // fetch job, 0 for none
  int32_t zone = -1;  // index into world_map().zones
  float x = 0, y = 0;  // the piece's origin in the zone
  MAP_ZONE zone_record;
  uint64_t last_use = 0;  // a next_area_use value
};

// Loaded pieces kept beyond this are dropped, least recently used first.
constexpr size_t AREA_PIECES_KEPT = 320;

// The cycle: one call per frame from whichever live-map view is on screen.
// address: the world's line address (null as empty); now: seconds. It only
// starts requests, hands their bodies to the reader (reply_reader.h) and
// puts in place what the reader made of earlier ones.
void refresh_live_map(const char* address, double now);
// Some reply of the cycle is with the reader: it is put in place by a later
// call.
bool live_map_reading();
// The play screen's address and frame time, for the embedded map.
void set_live_map_world(const char* address, double now);
const std::string& embedded_world_address();
double embedded_world_time();
// Frees every picture of the live map (zone pictures, level pictures) and
// forgets every area piece, in flight or not (a request still running is
// forgotten by the fetch jobs). Descriptions, live data and the request
// timers stay.
void drop_live_map_data();
// Puts the whole live map back as at the start of a run: forgets all the
// cycle has read (descriptions, live data, the bestiary, area pieces and
// the request timers) and sets the window, both zone views, the layers and
// the world view to their start (reset_live_map_views). Requests in flight
// are forgotten, and replies with the reader are thrown away when read.
void reset_live_map();

const LIVE_STATE& live_state();
const std::map<std::string, BESTIARY_ENTRY>& bestiary();
bool bestiary_done();
// The creature card tells the cycle when it needs the bestiary.
void set_creature_card_open(bool open);
bool creature_card_open();
// What the views show of the cycle: "Reading the map..." until a
// description is loaded, the not-answering sentence while requests fail,
// else empty.
const char* live_status();

// The address of the last refresh, which area requests are made from.
const std::string& live_fetch_address();
// The area pieces by key (zone id, ":", x, ":", y); the canvas asks through
// the entry it makes here.
std::map<std::string, AREA_TILE>& area_tiles();
// The entry of that key, made fresh when missing.
AREA_TILE& area_tile_at(const std::string& key);
// The path that asks for the piece of a zone at (x, y); the zone id is
// percent-encoded.
std::string area_request_path(const std::string& zone_id, int32_t x, int32_t y);
// Marks a use of a loaded piece: the next value for its last use.
uint64_t next_area_use();

// Replaces the live state by a parsed "api/map/live" reply (an object; any
// other kind changes nothing), here and now.
void read_live_reply(const json::VALUE& reply);
// Replaces the bestiary by a parsed "bestiary.json" reply and marks it done.
void read_bestiary_reply(const json::VALUE& reply);
// Replaces the list by one entry per element of the array (or object), the
// first MOST_LIVE_ENTRIES of them. Safe on any thread, as value_text is.
void read_live_list(const json::VALUE& list, std::vector<LIVE_ENTITY>& out);
// A number as "%g", a string as itself, anything else empty.
std::string value_text(const json::VALUE& v);

}  // namespace y3d
