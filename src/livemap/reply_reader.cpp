/*
 * Turns reply bodies into live map records on a thread of its own. A posted reading moves through
 * the waiting queue to the reader, is parsed with no lock held, and moves to the done queue, from
 * which the caller collects it. Ownership travels with the unique_ptr, so a record has one holder
 * at a time and the mutex guards just the queues and the start flag. If no thread can be started,
 * the posting thread does the same work itself. The readers of JSON put defaults in place of
 * missing or mistyped members.
 */
#include "livemap/reply_reader.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "livemap/reply_values.h"

namespace y3d {
namespace {

// Readings waiting for the reader and readings done, under one mutex.
struct READER_QUEUES {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::unique_ptr<REPLY_READING>> waiting, done;
  bool thread_started = false;
};

READER_QUEUES& reader_queues() {
  // Never freed: the reader's thread waits on it to the end of the process.
  static READER_QUEUES* q = new READER_QUEUES();
  return *q;
}

// A reading, or a record only to be freed.
void work_on(std::unique_ptr<REPLY_READING> r) {
  // Returning destroys the record here, so the cost of freeing a large one falls on this thread.
  // It doesn't reach the done queue.
  if (r->kind == READ_NOTHING) return;
  // Parsing comes before the lock, so posting and taking don't wait for it. A reading that failed
  // is queued too, with ok false, so its taker learns of it.
  read_reply(*r);
  READER_QUEUES& q = reader_queues();
  std::lock_guard<std::mutex> hold(q.mutex);
  q.done.push_back(std::move(r));
}

void run_reader() {
  READER_QUEUES& q = reader_queues();
  for (;;) {
    std::unique_ptr<REPLY_READING> r;
    {
      std::unique_lock<std::mutex> hold(q.mutex);
      // The predicate covers both spurious wakeups and readings queued before the wait began. The
      // lock is released at the end of this block, before the slow work.
      q.posted.wait(hold, [&] { return !q.waiting.empty(); });
      r = std::move(q.waiting.front());
      q.waiting.pop_front();
    }
    work_on(std::move(r));
  }
}

// "#rrggbb" only; anything else is the default grey.
uint32_t moon_colour_of(const json::VALUE& moon) {
  const json::VALUE& v = moon.get("colour");
  std::string_view text = v.kind == 3 ? v.text_value.view() : std::string_view("#dddddd");
  if (text.size() != 7 || text[0] != '#') return 0xDDDDDD;
  uint32_t colour = 0;
  for (size_t i = 1; i < text.size(); i++) {
    char c = text[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) break;
    // Each digit shifts in four bits, so "#ff8000" becomes 0xFF8000.
    colour = colour << 4 | (uint32_t)d;
  }
  return colour;
}

void read_live_sky(LIVE_SKY& sky, const json::VALUE& v, size_t& moons_named) {
  // Reset first, so a reply without a sky object leaves present false and nothing of an earlier
  // sky.
  sky = LIVE_SKY{};
  moons_named = 0;
  if (v.kind != 5) return;
  sky.present = true;
  sky.sun_up = v.get("sun_up").truthy();
  sky.sun_height = member_f32(v, "sun_height", 0);
  sky.threefold = v.get("threefold").truthy();
  // The default of -1 keeps a missing hour apart from hour 0.
  sky.hour = member_f32(v, "hour", -1);
  sky.tide = member_f32(v, "tide", 0);
  const json::ITEMS& moons = list_items(v.get("moons"));
  // This counts the moons the reply listed, before the cut below, so the two numbers can differ.
  moons_named = moons.size();
  for (size_t i = 0; i < moons.size() && i < MOST_MOONS; i++) {
    const json::VALUE& m = moons[i];
    MOON moon;
    moon.name = member_line(m, "name", "");
    moon.phase = member_f32(m, "phase", 0);
    moon.colour = moon_colour_of(m);
    moon.up = m.get("up").truthy();
    moon.light = member_f32(m, "light", 1);
    sky.moons.push_back(std::move(moon));
  }
}

}  // namespace

void post_reading(std::unique_ptr<REPLY_READING> reading) {
  if (!reading) return;
  READER_QUEUES& q = reader_queues();
  {
    std::lock_guard<std::mutex> hold(q.mutex);
    // The flag is tested and set under the mutex, so two posts can't start two readers. A new
    // thread may run at once, but it blocks on the mutex until this reading is queued.
    if (!q.thread_started) {
      try {
        std::thread(run_reader).detach();
        q.thread_started = true;
      } catch (const std::system_error&) {
        // No thread to be had: this one reads, and the next post tries again.
      }
    }
    if (q.thread_started) {
      q.waiting.push_back(std::move(reading));
      q.posted.notify_one();
      return;
    }
  }
  // Reached with the lock released, which matters: work_on takes the same mutex, and a std::mutex
  // can't be locked twice by one thread.
  work_on(std::move(reading));
}

// Takes one reading per call and doesn't wait for one to finish, though it may wait briefly for
// the mutex. When it returns false, out is left as it was.
bool take_reading(std::unique_ptr<REPLY_READING>& out) {
  READER_QUEUES& q = reader_queues();
  std::lock_guard<std::mutex> hold(q.mutex);
  if (q.done.empty()) return false;
  out = std::move(q.done.front());
  q.done.pop_front();
  return true;
}

void read_reply(REPLY_READING& r) {
  json::VALUE reply;
  r.ok = json::parse(reinterpret_cast<const char*>(r.body.data()), r.body.size(), reply);
  // Swapping with an empty vector gives the memory back, which clear() need not do. It happens
  // before the records are built and also when parsing failed.
  std::vector<uint8_t>().swap(r.body);
  if (!r.ok) return;
  switch (r.kind) {
    case READ_MAP:
      // Missing members read as defaults, so without this check a bare number or list would pass
      // as an empty world. The live case checks the same.
      r.ok = reply.kind == 5;
      if (r.ok) read_world_description(reply, r.map, r.map_named);
      break;
    case READ_LIVE:
      r.ok = reply.kind == 5;
      if (r.ok) read_live_state(reply, r.live, r.live_named);
      break;
    case READ_BESTIARY:
      // There is no check on the kind here: a reply that is no list or object leaves ok true and
      // the bestiary empty.
      read_bestiary(reply, r.bestiary);
      break;
    case READ_AREA:
      r.ok = read_area_piece(reply, r);
      break;
    default:
      r.ok = false;
  }
}

void read_live_state(const json::VALUE& reply, LIVE_STATE& l, LIVE_NAMED& named) {
  // The counts are taken from the full lists, before read_live_list cuts them.
  named.players = list_items(reply.get("players")).size();
  named.creatures = list_items(reply.get("creatures")).size();
  named.events = list_items(reply.get("events")).size();
  named.ships = list_items(reply.get("ships")).size();
  read_live_list(reply.get("players"), l.players);
  read_live_list(reply.get("creatures"), l.creatures);
  read_live_list(reply.get("events"), l.events);
  read_live_list(reply.get("ships"), l.ships);
  read_live_sky(l.sky, reply.get("sky"), named.moons);
  l.weather.clear();
  named.weather = 0;
  const json::VALUE& weather = reply.get("weather");
  if (weather.kind == 5) {
    // Names and items are parallel lists, so the shorter one bounds the index.
    named.weather = std::min(weather.items.size(), weather.names.size());
    // The cap looks at the zones stored, not the entries read, so a repeated name replaces its
    // earlier entry without using up room.
    for (size_t i = 0; i < named.weather && l.weather.size() < MOST_MAP_ZONES; i++) {
      const json::VALUE& w = weather.items[i];
      l.weather[weather.names[i]] = {member_text(w, "k", "clear"), member_f32(w, "s", 0), member_f32(w, "w", 0)};
    }
  }
  const json::VALUE& online = reply.get("online");
  // Without a number for online, the full count of listed players stands in, not the cut one.
  l.online = online.kind == 2 ? trunc32(online.number_value) : trunc32((double)named.players);
}

void read_bestiary(const json::VALUE& reply, std::map<std::string, BESTIARY_ENTRY>& out) {
  out.clear();
  for (const json::VALUE& e : list_items(reply)) {
    BESTIARY_ENTRY b;
    b.id = member_text(e, "id", "");
    if (b.id.empty()) continue;
    b.level = value_text(e.get("level"));
    b.category = member_line(e, "category", "");
    b.boss = e.get("boss").truthy();
    b.tag = member_line(e, "tag", "");
    b.region = member_line(e, "region", "");
    b.long_text = member_text(e, "long", "");
    b.hp = value_text(e.get("hp"));
    b.xp = value_text(e.get("xp"));
    b.gold = value_text(e.get("gold"));
    b.skills = member_texts(e, "skills");
    const json::ITEMS& places = list_items(e.get("places"));
    // Only the first place is kept, and a first element that is no text is passed on as an empty
    // name.
    if (!places.empty()) b.place = world_name(places[0].kind == 3 ? places[0].text_value.view() : "");
    // Both lists grow together, so a name and its chance share an index.
    for (const json::VALUE& loot : list_items(e.get("loot"))) {
      b.loot_names.push_back(member_line(loot, "name", ""));
      b.loot_chances.push_back(value_text(loot.get("chance")));
    }
    std::string id = b.id;
    out[id] = std::move(b);
  }
}

// The piece becomes a small zone of its own, with a height per cell.
bool read_area_piece(const json::VALUE& reply, REPLY_READING& r) {
  const json::ITEMS& rows = list_items(reply.get("rows"));
  const json::ITEMS& hx = list_items(reply.get("hx"));
  if (rows.empty() || hx.empty()) return false;
  MAP_ZONE& t = r.piece;
  // The origin that was asked for stays when the reply gives none.
  r.x = member_f32(reply, "x", r.x);
  r.y = member_f32(reply, "y", r.y);
  PLAN_LEVEL level;
  level.reserve(rows.size());
  // The width set by the poster is a minimum: with t.w at 20 and a longest row of 24, the piece
  // becomes 24 wide. Rows are measured in code points, not bytes.
  size_t widest = (size_t)std::max(t.w, 1);
  for (const json::VALUE& row : rows) {
    level.push_back(utf8_code_points(text_or(row, "")));
    widest = std::max(widest, level.back().size());
  }
  // The product is taken in 64 bits and checked before the sizes are narrowed to 32 bits and the
  // heights allocated.
  if ((int64_t)widest * (int64_t)level.size() > MAP_CELL_CAP) return false;
  // Zone "vale" with its origin at 12, 40 becomes "vale@12,40".
  t.id = r.zone_id + "@" + std::to_string(trunc32(r.x)) + "," + std::to_string(trunc32(r.y));
  t.name = r.zone_name;
  t.step = 1;
  t.band = 3;
  t.w = (int32_t)widest;
  t.h = (int32_t)level.size();
  t.rows.push_back(std::move(level));
  t.zs.push_back(0);
  t.hw = t.w;
  t.hh = t.h;
  t.heights.assign((size_t)t.w * (size_t)t.h, 0.0f);
  // Heights fill the grid as one flat list. Surplus ones are ignored, and cells without a number
  // stay at 0.
  size_t n = std::min(hx.size(), t.heights.size());
  for (size_t i = 0; i < n; i++) t.heights[i] = hx[i].kind == 2 ? to_f32(hx[i].number_value) : 0.0f;
  t.floating = r.zone_floating;
  // Moves the position from the zone's coordinates to the piece's: 100 in the zone with the
  // piece's origin at 60 becomes 40. It relies on r.x and r.y already holding the reply's origin.
  t.floating.x = r.zone_floating.x - r.x;
  t.floating.y = r.zone_floating.y - r.y;
  return true;
}

void read_live_list(const json::VALUE& list, std::vector<LIVE_ENTITY>& out) {
  out.clear();
  const json::ITEMS& items = list_items(list);
  // Reserving no more than the cap keeps a huge list from claiming memory for entries that will be
  // dropped.
  out.reserve(std::min(items.size(), MOST_LIVE_ENTRIES));
  for (size_t i = 0; i < items.size() && i < MOST_LIVE_ENTRIES; i++) {
    const json::VALUE& e = items[i];
    LIVE_ENTITY l;
    l.zone = member_text(e, "zone", "");
    l.z = member_i32(e, "z", 0);
    l.x = member_f32(e, "x", 0);
    l.y = member_f32(e, "y", 0);
    l.name = member_line(e, "name", "");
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
  // "%g" keeps six significant digits and drops trailing zeros: 12 gives "12", but 1234567 gives
  // "1.23457e+06".
  std::snprintf(text, sizeof text, "%g", v.number_value);
  return text;
}

}  // namespace y3d
