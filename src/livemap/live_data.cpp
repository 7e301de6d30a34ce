#include "livemap/live_data.h"

#include <algorithm>
#include <cstdio>

#include "livemap/live_map.h"
#include "livemap/reply_values.h"
#include "livemap/zone_pictures.h"
#include "net/fetch_jobs.h"
#include "net/world_urls.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

const char* const NOT_ANSWERING = "The world is not answering right now. It may be restarting; try again in a minute.";

constexpr double MAP_INTERVAL = 20;
constexpr double LIVE_INTERVAL = 4;

struct CYCLE {
  LIVE_STATE live;
  std::map<std::string, BESTIARY_ENTRY> bestiary;
  bool card_open = false;
  bool bestiary_done = false;
  std::map<std::string, AREA_TILE> areas;
  uint64_t use_counter = 0;
  std::string fetch_address;
  std::string embedded_address;
  double embedded_time = 0;
  int32_t map_job = 0;
  double last_map = -1000;
  bool map_failing = false;  // the last map request failed while nothing was loaded
  int32_t live_job = 0;
  double last_live = -1000;
  int32_t live_failures = 0;  // in a row
  int32_t bestiary_job = 0;
  // Area requests still running when their pieces were dropped: their
  // bodies are taken and thrown away once they finish, not left behind.
  std::vector<int32_t> abandoned;
};

CYCLE cycle;

int32_t start(const char* path) { return net::start_fetch_job(net::convert_world_address(cycle.fetch_address.c_str(), path)); }

bool finished(int32_t job) { return job != 0 && net::fetch_job_state(job) != net::FETCH_PENDING; }

// Takes a finished job and parses its body; false when either failed.
bool take_reply(int32_t job, json::VALUE& reply) {
  std::vector<uint8_t> body;
  if (!net::take_fetch_job(job, body)) return false;
  return json::parse(reinterpret_cast<const char*>(body.data()), body.size(), reply);
}

// ---- Area pieces ----

// The piece becomes a small zone of its own, with a height per cell.
bool read_area(AREA_TILE& tile, const json::VALUE& reply) {
  const json::ITEMS& rows = list_items(reply.get("rows"));
  const json::ITEMS& hx = list_items(reply.get("hx"));
  const std::vector<MAP_ZONE>& zones = world_map().zones;
  if (rows.empty() || hx.empty() || tile.zone < 0 || (size_t)tile.zone >= zones.size()) return false;
  const MAP_ZONE& z = zones[(size_t)tile.zone];
  MAP_ZONE& t = tile.zone_record;
  tile.x = member_f32(reply, "x", tile.x);
  tile.y = member_f32(reply, "y", tile.y);
  PLAN_LEVEL level;
  level.reserve(rows.size());
  size_t widest = (size_t)std::max(t.w, 1);
  for (const json::VALUE& row : rows) {
    level.push_back(utf8_code_points(text_or(row, "")));
    widest = std::max(widest, level.back().size());
  }
  if ((int64_t)widest * (int64_t)level.size() > MAP_CELL_CAP) return false;
  t.id = z.id + "@" + std::to_string(trunc32(tile.x)) + "," + std::to_string(trunc32(tile.y));
  t.name = z.name;
  t.step = 1;
  t.band = 3;
  t.w = (int32_t)widest;
  t.h = (int32_t)level.size();
  t.rows.push_back(std::move(level));
  t.zs.push_back(0);
  t.hw = t.w;
  t.hh = t.h;
  t.heights.assign((size_t)t.w * (size_t)t.h, 0.0f);
  size_t n = std::min(hx.size(), t.heights.size());
  for (size_t i = 0; i < n; i++) t.heights[i] = hx[i].kind == 2 ? to_f32(hx[i].number_value) : 0.0f;
  t.floating = z.floating;
  t.floating.x = z.floating.x - tile.x;
  t.floating.y = z.floating.y - tile.y;
  return true;
}

void take_area_replies() {
  for (auto& [key, tile] : cycle.areas) {
    if (tile.state != AREA_ASKED || !finished(tile.job)) continue;
    json::VALUE reply;
    if (take_reply(tile.job, reply) && read_area(tile, reply)) {
      tile.state = AREA_LOADED;
      tile.last_use = ++cycle.use_counter;
    } else {
      tile.state = AREA_FAILED;
    }
    tile.job = 0;
  }
}

void evict_area_pieces() {
  std::vector<std::pair<uint64_t, const std::string*>> loaded;
  for (const auto& [key, tile] : cycle.areas)
    if (tile.state == AREA_LOADED) loaded.push_back({tile.last_use, &key});
  if (loaded.size() <= AREA_PIECES_KEPT) return;
  std::sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : *a.second < *b.second;
  });
  std::vector<std::string> gone;
  for (size_t i = 0; i < loaded.size() - AREA_PIECES_KEPT; i++) gone.push_back(*loaded[i].second);
  for (const std::string& key : gone) {
    auto found = cycle.areas.find(key);
    forget_zone_pictures(found->second.zone_record.id);
    cycle.areas.erase(found);
  }
}

// ---- Replies ----

void take_map_reply() {
  json::VALUE reply;
  if (take_reply(cycle.map_job, reply) && reply.kind == 5) {
    ZONE_VIEW& view = live_map_window().view;
    int32_t selected = view.selected_zone;
    read_world_map(reply);
    if (selected < 0 || (size_t)selected >= world_map().zones.size()) selected = 0;
    view.selected_zone = selected;
    drop_live_map_data();
    cycle.map_failing = false;
  } else if (!world_map().loaded) {
    cycle.map_failing = true;
  }
  cycle.map_job = 0;
}

// "#rrggbb" only; anything else is the default grey.
uint32_t moon_colour(const json::VALUE& moon) {
  const json::VALUE& v = moon.get("colour");
  std::string_view text = v.kind == 3 ? v.text_value.view() : std::string_view("#dddddd");
  if (text.size() != 7 || text[0] != '#') return 0xDDDDDD;
  uint32_t colour = 0;
  for (size_t i = 1; i < text.size(); i++) {
    char c = text[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) break;
    colour = colour << 4 | (uint32_t)d;
  }
  return colour;
}

void read_sky(LIVE_SKY& sky, const json::VALUE& v) {
  sky = LIVE_SKY{};
  if (v.kind != 5) return;
  sky.present = true;
  sky.sun_up = v.get("sun_up").truthy();
  sky.sun_height = member_f32(v, "sun_height", 0);
  sky.threefold = v.get("threefold").truthy();
  sky.hour = member_f32(v, "hour", -1);
  sky.tide = member_f32(v, "tide", 0);
  for (const json::VALUE& m : list_items(v.get("moons"))) {
    MOON moon;
    moon.name = member_text(m, "name", "");
    moon.phase = member_f32(m, "phase", 0);
    moon.colour = moon_colour(m);
    moon.up = m.get("up").truthy();
    moon.light = member_f32(m, "light", 1);
    sky.moons.push_back(std::move(moon));
  }
}

void take_live_reply() {
  json::VALUE reply;
  if (take_reply(cycle.live_job, reply) && reply.kind == 5) {
    read_live_reply(reply);
    cycle.live_failures = 0;
  } else {
    cycle.live_failures = std::min(cycle.live_failures + 1, 1000);
  }
  cycle.live_job = 0;
}

void take_bestiary_reply() {
  json::VALUE reply;
  if (take_reply(cycle.bestiary_job, reply)) read_bestiary_reply(reply);
  cycle.bestiary_done = true;
  cycle.bestiary_job = 0;
}

}  // namespace

void read_bestiary_reply(const json::VALUE& reply) {
  cycle.bestiary.clear();
  for (const json::VALUE& e : list_items(reply)) {
    BESTIARY_ENTRY b;
    b.id = member_text(e, "id", "");
    if (b.id.empty()) continue;
    b.level = value_text(e.get("level"));
    b.category = member_text(e, "category", "");
    b.boss = e.get("boss").truthy();
    b.tag = member_text(e, "tag", "");
    b.region = member_text(e, "region", "");
    b.long_text = member_text(e, "long", "");
    b.hp = value_text(e.get("hp"));
    b.xp = value_text(e.get("xp"));
    b.gold = value_text(e.get("gold"));
    b.skills = member_texts(e, "skills");
    const json::ITEMS& places = list_items(e.get("places"));
    if (!places.empty()) b.place = text_or(places[0], "");
    for (const json::VALUE& loot : list_items(e.get("loot"))) {
      b.loot_names.push_back(member_text(loot, "name", ""));
      b.loot_chances.push_back(value_text(loot.get("chance")));
    }
    std::string id = b.id;
    cycle.bestiary[id] = std::move(b);
  }
  cycle.bestiary_done = true;
}

void read_live_reply(const json::VALUE& reply) {
  if (reply.kind != 5) return;
  LIVE_STATE& l = cycle.live;
  read_live_list(reply.get("players"), l.players);
  read_live_list(reply.get("creatures"), l.creatures);
  read_live_list(reply.get("events"), l.events);
  read_live_list(reply.get("ships"), l.ships);
  read_sky(l.sky, reply.get("sky"));
  l.weather.clear();
  const json::VALUE& weather = reply.get("weather");
  if (weather.kind == 5)
    for (size_t i = 0; i < weather.items.size() && i < weather.names.size(); i++) {
      const json::VALUE& w = weather.items[i];
      l.weather[weather.names[i]] = {member_text(w, "k", "clear"), member_f32(w, "s", 0), member_f32(w, "w", 0)};
    }
  const json::VALUE& online = reply.get("online");
  l.online = online.kind == 2 ? trunc32(online.number_value) : trunc32((double)l.players.size());
}

void refresh_live_map(const char* address, double now) {
  cycle.fetch_address = address ? address : "";
  std::vector<uint8_t> unused;
  std::erase_if(cycle.abandoned, [&](int32_t job) { return finished(job) && (net::take_fetch_job(job, unused), true); });
  take_area_replies();
  evict_area_pieces();
  const WORLD_MAP& m = world_map();
  if (!cycle.map_job && (!m.loaded || m.blocks_pending) && now - cycle.last_map >= MAP_INTERVAL) {
    cycle.map_job = start("api/map");
    cycle.last_map = now;
  }
  if (!cycle.live_job && now - cycle.last_live >= LIVE_INTERVAL) {
    cycle.live_job = start("api/map/live");
    cycle.last_live = now;
  }
  if (finished(cycle.map_job)) take_map_reply();
  if (finished(cycle.live_job)) take_live_reply();
  if (cycle.card_open && !cycle.bestiary_job && !cycle.bestiary_done) cycle.bestiary_job = start("bestiary.json");
  if (finished(cycle.bestiary_job)) take_bestiary_reply();
}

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
  for (const auto& [key, tile] : cycle.areas)
    if (tile.state == AREA_ASKED && tile.job != 0) cycle.abandoned.push_back(tile.job);
  cycle.areas.clear();
}

void reset_live_map() {
  drop_live_map_data();
  reset_live_map_views();
  std::vector<int32_t> abandoned = std::move(cycle.abandoned);
  for (int32_t job : {cycle.map_job, cycle.live_job, cycle.bestiary_job})
    if (job != 0) abandoned.push_back(job);
  cycle = CYCLE();
  cycle.abandoned = std::move(abandoned);
  world_map() = WORLD_MAP();
}

const LIVE_STATE& live_state() { return cycle.live; }
const std::map<std::string, BESTIARY_ENTRY>& bestiary() { return cycle.bestiary; }
bool bestiary_done() { return cycle.bestiary_done; }
void set_creature_card_open(bool open) { cycle.card_open = open; }
bool creature_card_open() { return cycle.card_open; }

const char* live_status() {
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

void read_live_list(const json::VALUE& list, std::vector<LIVE_ENTITY>& out) {
  out.clear();
  for (const json::VALUE& e : list_items(list)) {
    LIVE_ENTITY l;
    l.zone = member_text(e, "zone", "");
    l.z = member_i32(e, "z", 0);
    l.x = member_f32(e, "x", 0);
    l.y = member_f32(e, "y", 0);
    l.name = member_text(e, "name", "");
    l.world = e.get("world").truthy();
    l.id = member_text(e, "id", "");
    l.way = member_text(e, "way", "");
    l.level = value_text(e.get("level"));
    l.hp = value_text(e.get("hp"));
    l.look = member_text(e, "look", "");
    out.push_back(std::move(l));
  }
}

std::string value_text(const json::VALUE& v) {
  if (v.kind == 3) return v.text_value;
  if (v.kind != 2) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%g", v.number_value);
  return text;
}

}  // namespace y3d
