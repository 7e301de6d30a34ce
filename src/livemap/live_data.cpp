/*
 * Runs the requests behind the live map and holds what they bring. Each refresh first puts in
 * place the replies the reader has finished, then hands over finished area jobs, drops surplus
 * pieces, starts the requests that are due and hands over their bodies. A reply is followed by its
 * job number, first in the cycle's job field or area piece, then also in the table of bodies being
 * read; one that no longer matches is discarded. Replaced data is swapped into the reply's record
 * and goes back to the reader, which keeps large frees out of the frame.
 */
#include "livemap/live_data.h"

#include <algorithm>

#include "livemap/live_map.h"
#include "livemap/reply_reader.h"
#include "livemap/reply_values.h"
#include "livemap/zone_pictures.h"
#include "net/fetch_jobs.h"
#include "net/world_urls.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

const char* const NOT_ANSWERING = "The world is not answering right now. It may be restarting; try again in a minute.";

// Seconds between the starts of two requests, not between a reply and the next request.
constexpr double MAP_INTERVAL = 20;
constexpr double LIVE_INTERVAL = 4;

// A job whose body is with the reader: what it was for.
struct WITH_READER {
  int32_t kind = READ_NOTHING;
  std::string area_key;  // for an area piece
};

// All the cycle's state sits in one record, so reset_live_map can start over by assigning a fresh
// one.
struct CYCLE {
  LIVE_STATE live;
  std::map<std::string, BESTIARY_ENTRY> bestiary;
  bool card_open = false;
  // Set after a failed request too, so the bestiary is not asked for again before a reset.
  bool bestiary_done = false;
  std::map<std::string, AREA_TILE> areas;
  uint64_t use_counter = 0;
  std::string fetch_address;
  std::string embedded_address;
  double embedded_time = 0;
  // A request's job stays set while its body is with the reader, so that
  // one of a kind is in flight at a time.
  int32_t map_job = 0;
  // Far enough in the past that the first refresh finds the request due, even when the clock
  // starts at 0.
  double last_map = -1000;
  bool map_failing = false;  // the last map request failed while nothing was loaded
  int32_t live_job = 0;
  double last_live = -1000;
  int32_t live_failures = 0;  // in a row
  int32_t bestiary_job = 0;
  std::map<int32_t, WITH_READER> reading;  // by job
};

CYCLE cycle;

int32_t start(const char* path, uint64_t most) {
  return net::start_fetch_job(net::convert_world_address(cycle.fetch_address.c_str(), path), most);
}

// The job's answer is in, and not yet with the reader.
bool finished(int32_t job) {
  // A job number stays set while its body is being read. Without the test of the reading table,
  // the same job would be handed over a second time.
  return job != 0 && !cycle.reading.count(job) && net::fetch_job_state(job) != net::FETCH_PENDING;
}

std::unique_ptr<REPLY_READING> reading_of(int32_t kind) {
  auto r = std::make_unique<REPLY_READING>();
  r->kind = kind;
  return r;
}

// Hands a finished job's body to the reader; false when the job failed.
bool hand_over(int32_t job, std::unique_ptr<REPLY_READING> r, const std::string& area_key = std::string()) {
  // On failure nothing has been noted in the reading table, and the caller must clear its own job
  // number.
  if (!net::take_fetch_job(job, r->body)) return false;
  r->ticket = job;
  // Noted before the post, because the record is moved away there and its kind can no longer be
  // read here.
  cycle.reading[job] = {r->kind, area_key};
  post_reading(std::move(r));
  return true;
}

// Frees a record, and whatever was swapped into it, on the reader.
void throw_away(std::unique_ptr<REPLY_READING> r) {
  r->kind = READ_NOTHING;
  post_reading(std::move(r));
}

void report_live_cuts(const LIVE_NAMED& named) {
  keep_count("players on the live map", named.players, MOST_LIVE_ENTRIES, false);
  keep_count("creatures on the live map", named.creatures, MOST_LIVE_ENTRIES, false);
  keep_count("events on the live map", named.events, MOST_LIVE_ENTRIES, false);
  keep_count("ships on the live map", named.ships, MOST_LIVE_ENTRIES, false);
  keep_count("zones' weathers", named.weather, MOST_MAP_ZONES, false);
  keep_count("moons", named.moons, MOST_MOONS, false);
}

// ---- Replies put in place ----

void map_failed() {
  // A failure while an older map is loaded is not reported; that map stays on show.
  if (!world_map().loaded) cycle.map_failing = true;
  cycle.map_job = 0;
}

// A new description may number its zones differently, so whatever refers to a zone by index is
// corrected or dropped here.
void put_map(REPLY_READING& r) {
  if (!r.ok) return map_failed();
  keep_count("zones on the map", r.map_named.zones, MOST_MAP_ZONES, false);
  keep_count("zones placed on the map", r.map_named.places, MOST_MAP_ZONES, false);
  keep_count("bridges on the map", r.map_named.bridges, MOST_MAP_ZONES, false);
  keep_count("clouds on the map", r.map_named.clouds, MOST_MAP_ZONES, false);
  ZONE_VIEW& view = live_map_window().view;
  // Read before the install and put back after it, with an index past the new list becoming 0:
  // zone 7 of a map that now has 5 zones turns into zone 0.
  int32_t selected = view.selected_zone;
  install_world_map(r.map);
  if (selected < 0 || (size_t)selected >= world_map().zones.size()) selected = 0;
  view.selected_zone = selected;
  // Area pieces hold indices into the old zone list, so they cannot outlive it.
  drop_live_map_data();
  cycle.map_failing = false;
  cycle.map_job = 0;
}

void live_failed() {
  // The limit keeps a long outage from running the counter over; live_status only asks whether it
  // has reached 2.
  cycle.live_failures = std::min(cycle.live_failures + 1, 1000);
  cycle.live_job = 0;
}

void put_live(REPLY_READING& r) {
  if (!r.ok) return live_failed();
  report_live_cuts(r.live_named);
  // The old state leaves in the record and is freed on the reader.
  std::swap(cycle.live, r.live);
  cycle.live_failures = 0;
  cycle.live_job = 0;
}

void put_bestiary(REPLY_READING& r) {
  if (r.ok) std::swap(cycle.bestiary, r.bestiary);
  cycle.bestiary_done = true;
  cycle.bestiary_job = 0;
}

void put_area(REPLY_READING& r, const std::string& key) {
  auto found = cycle.areas.find(key);
  // The piece may have been dropped while its reply was being read.
  if (found == cycle.areas.end()) return;
  AREA_TILE& tile = found->second;
  // A piece dropped and asked for again has the same key but another job, and must not take the
  // older reply.
  if (tile.state != AREA_ASKED || tile.job != r.ticket) return;
  if (r.ok) {
    std::swap(tile.zone_record, r.piece);
    tile.x = r.x;
    tile.y = r.y;
    tile.state = AREA_LOADED;
    // Counts as a use, so that a piece just loaded is not the first to be evicted.
    tile.last_use = ++cycle.use_counter;
  } else {
    tile.state = AREA_FAILED;
  }
  tile.job = 0;
}

// Everything the reader finished since the last call, in the order read.
void put_readings_in_place() {
  std::unique_ptr<REPLY_READING> r;
  while (take_reading(r)) {
    auto found = cycle.reading.find(r->ticket);
    if (found != cycle.reading.end() && found->second.kind == r->kind) {
      // Taken out and erased before the reply is placed: put_map drops the area entries of this
      // same table, and the key is still needed after the erase.
      const WITH_READER with = std::move(found->second);
      cycle.reading.erase(found);
      if (r->kind == READ_MAP && r->ticket == cycle.map_job)
        put_map(*r);
      else if (r->kind == READ_LIVE && r->ticket == cycle.live_job)
        put_live(*r);
      else if (r->kind == READ_BESTIARY && r->ticket == cycle.bestiary_job)
        put_bestiary(*r);
      else if (r->kind == READ_AREA)
        put_area(*r, with.area_key);
    }
    // Matched or not, each record goes back to the reader, now carrying the data it replaced.
    throw_away(std::move(r));
  }
}

// ---- Area pieces ----

void hand_over_areas() {
  const std::vector<MAP_ZONE>& zones = world_map().zones;
  for (auto& [key, tile] : cycle.areas) {
    if (tile.state != AREA_ASKED || !finished(tile.job)) continue;
    if (tile.zone < 0 || (size_t)tile.zone >= zones.size()) {
      net::forget_fetch_job(tile.job);
      tile.state = AREA_FAILED;
      tile.job = 0;
      continue;
    }
    const MAP_ZONE& z = zones[(size_t)tile.zone];
    std::unique_ptr<REPLY_READING> r = reading_of(READ_AREA);
    // The reader works on another thread, so it gets copies of the zone's values and not a
    // reference into the world map.
    r->zone_id = z.id;
    r->zone_name = z.name;
    r->zone_floating = z.floating;
    r->x = tile.x;
    r->y = tile.y;
    if (!hand_over(tile.job, std::move(r), key)) {
      tile.state = AREA_FAILED;
      tile.job = 0;
    }
  }
}

// Counts loaded pieces only; those still asked for or failed are left alone. With 330 loaded, the
// 10 with the lowest last use go.
void evict_area_pieces() {
  std::vector<std::pair<uint64_t, const std::string*>> loaded;
  for (const auto& [key, tile] : cycle.areas)
    if (tile.state == AREA_LOADED) loaded.push_back({tile.last_use, &key});
  if (loaded.size() <= AREA_PIECES_KEPT) return;
  std::sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : *a.second < *b.second;
  });
  // Copies of the keys, since erasing an entry destroys the string the list points at.
  std::vector<std::string> gone;
  for (size_t i = 0; i < loaded.size() - AREA_PIECES_KEPT; i++) gone.push_back(*loaded[i].second);
  for (const std::string& key : gone) {
    auto found = cycle.areas.find(key);
    // Needs the id kept in the piece's record, so it comes before the erase.
    forget_zone_pictures(found->second.zone_record.id);
    cycle.areas.erase(found);
  }
}

}  // namespace

void read_bestiary_reply(const json::VALUE& reply) {
  read_bestiary(reply, cycle.bestiary);
  cycle.bestiary_done = true;
}

void read_live_reply(const json::VALUE& reply) {
  if (reply.kind != 5) return;
  LIVE_NAMED named;
  read_live_state(reply, cycle.live, named);
  report_live_cuts(named);
}

// The order matters: placing replies first clears their job numbers, so the next request can start
// in the same call, and eviction then counts the pieces just loaded.
void refresh_live_map(const char* address, double now) {
  cycle.fetch_address = address ? address : "";
  put_readings_in_place();
  hand_over_areas();
  evict_area_pieces();
  const WORLD_MAP& m = world_map();
  // Once a map is loaded with no blocks pending, it is not asked for again.
  if (!cycle.map_job && (!m.loaded || m.blocks_pending) && now - cycle.last_map >= MAP_INTERVAL) {
    cycle.map_job = start("api/map", MAP_REPLY_MOST);
    cycle.last_map = now;
  }
  // A request begun at second 10 and placed at 16 is followed at once by the next, as 6 seconds
  // have passed. A quick reply waits until second 14.
  if (!cycle.live_job && now - cycle.last_live >= LIVE_INTERVAL) {
    cycle.live_job = start("api/map/live", LIVE_REPLY_MOST);
    cycle.last_live = now;
  }
  if (finished(cycle.map_job) && !hand_over(cycle.map_job, reading_of(READ_MAP))) map_failed();
  if (finished(cycle.live_job) && !hand_over(cycle.live_job, reading_of(READ_LIVE))) live_failed();
  // No timer here: one request is made, when a card first needs it, and its end sets the done flag
  // either way.
  if (cycle.card_open && !cycle.bestiary_job && !cycle.bestiary_done)
    cycle.bestiary_job = start("bestiary.json", BESTIARY_REPLY_MOST);
  if (finished(cycle.bestiary_job) && !hand_over(cycle.bestiary_job, reading_of(READ_BESTIARY))) {
    cycle.bestiary_done = true;
    cycle.bestiary_job = 0;
  }
}

bool live_map_reading() { return !cycle.reading.empty(); }

void set_live_map_world(const char* address, double now) {
  cycle.embedded_address = address ? address : "";
  cycle.embedded_time = now;
}

const std::string& embedded_world_address() { return cycle.embedded_address; }
double embedded_world_time() { return cycle.embedded_time; }

void drop_live_map_data() {
  for (auto& entry : level_pictures())
    if (entry.second >= 0) api_free_picture(entry.second);
  level_pictures().clear();
  forget_all_zone_pictures();
  // Only jobs still with the fetcher are forgotten; a body being read has already been taken from
  // its job. The test needs the reading table, so it runs before the table is thinned below.
  for (const auto& [key, tile] : cycle.areas)
    if (tile.state == AREA_ASKED && tile.job != 0 && !cycle.reading.count(tile.job)) net::forget_fetch_job(tile.job);
  // Pieces with the reader find no entry when read, and are thrown away.
  std::erase_if(cycle.reading, [](const auto& entry) { return entry.second.kind == READ_AREA; });
  cycle.areas.clear();
}

void reset_live_map() {
  // Goes first, while the cycle still knows its area jobs and which bodies are being read.
  drop_live_map_data();
  reset_live_map_views();
  for (int32_t job : {cycle.map_job, cycle.live_job, cycle.bestiary_job})
    if (job != 0 && !cycle.reading.count(job)) net::forget_fetch_job(job);
  // What was read is freed on the reader, not in this frame.
  std::unique_ptr<REPLY_READING> old = reading_of(READ_NOTHING);
  std::swap(old->map, world_map());
  std::swap(old->live, cycle.live);
  std::swap(old->bestiary, cycle.bestiary);
  throw_away(std::move(old));
  // Last, since the steps above read the old cycle. It also empties the reading table, so replies
  // that come back later match nothing.
  cycle = CYCLE();
}

const LIVE_STATE& live_state() { return cycle.live; }
const std::map<std::string, BESTIARY_ENTRY>& bestiary() { return cycle.bestiary; }
bool bestiary_done() { return cycle.bestiary_done; }
void set_creature_card_open(bool open) { cycle.card_open = open; }
bool creature_card_open() { return cycle.card_open; }

const char* live_status() {
  // A single failed live request goes unmentioned; it takes two in a row.
  if (cycle.map_failing || cycle.live_failures >= 2) return NOT_ANSWERING;
  return world_map().loaded ? "" : "Reading the map...";
}

const std::string& live_fetch_address() { return cycle.fetch_address; }
std::map<std::string, AREA_TILE>& area_tiles() { return cycle.areas; }
AREA_TILE& area_tile_at(const std::string& key) { return cycle.areas[key]; }
uint64_t next_area_use() { return ++cycle.use_counter; }

std::string area_request_path(const std::string& zone_id, int32_t x, int32_t y) {
  static const char hex[] = "0123456789ABCDEF";
  std::string path = "api/map/area?zone=";
  // Bytes are taken as unsigned so that the shift gives a digit from 0 to 15: byte 0xC3 becomes
  // "%C3", and a space becomes "%20".
  for (unsigned char c : zone_id) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.' || c == '~';
    if (plain) {
      path += (char)c;
    } else {
      path += '%';
      path += hex[c >> 4];
      path += hex[c & 15];
    }
  }
  return path + "&z=0&x=" + std::to_string(x) + "&y=" + std::to_string(y) + "&h=1";
}

}  // namespace y3d
