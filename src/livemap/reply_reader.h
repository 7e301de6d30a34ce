// The live map's replies are read away from the main thread: a reply's body
// goes to the reader, which parses it and makes the records the live map
// keeps, and the fetch cycle puts them in place in a later frame. A world
// that answers with a hundred thousand of anything costs a frame nothing.
// The reader is one detached thread, started on first use; its queues are
// never freed, so it may outlive everything else.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "livemap/live_data.h"
#include "livemap/world_map.h"

namespace y3d {

enum READING_KIND : int32_t { READ_NOTHING, READ_MAP, READ_LIVE, READ_BESTIARY, READ_AREA };

// How many entries each list of a live reply named.
struct LIVE_NAMED {
  size_t players = 0, creatures = 0, events = 0, ships = 0, weather = 0, moons = 0;
};

// One reply on its way through the reader. Only the members of its kind
// are read or written.
struct REPLY_READING {
  int32_t kind = READ_NOTHING;  // nothing: the record is only to be freed
  int32_t ticket = 0;           // the fetch job the body came from
  std::vector<uint8_t> body;    // freed by the reading
  bool ok = false;              // the body parsed as the reply it should be
  WORLD_MAP map;
  MAP_NAMED map_named;
  LIVE_STATE live;
  LIVE_NAMED live_named;
  std::map<std::string, BESTIARY_ENTRY> bestiary;
  // An area piece: the zone it lies in and its origin as asked; out, the
  // piece as a small zone and its origin as the reply gave it.
  std::string zone_id, zone_name;
  ZONE_FLOAT zone_floating;
  float x = 0, y = 0;
  MAP_ZONE piece;
};

// Hands a reading to the reader; a record of kind nothing is freed there,
// with whatever it holds.
void post_reading(std::unique_ptr<REPLY_READING> reading);
// The oldest reading done, in out; false when none is.
bool take_reading(std::unique_ptr<REPLY_READING>& out);

// Parses the body and reads it by its kind: the reader's work.
void read_reply(REPLY_READING& r);
// A live reply (an object) into live, each list cut at MOST_LIVE_ENTRIES,
// the weather at MOST_MAP_ZONES zones and the moons at MOST_MOONS.
void read_live_state(const json::VALUE& reply, LIVE_STATE& live, LIVE_NAMED& named);
// A bestiary reply: an entry per element with an id, a later one replacing
// an earlier one of the same id.
void read_bestiary(const json::VALUE& reply, std::map<std::string, BESTIARY_ENTRY>& out);
// An area reply into r.piece and r.x, r.y; false when it has no rows or no
// heights, or more cells than a plan may.
bool read_area_piece(const json::VALUE& reply, REPLY_READING& r);

}  // namespace y3d
