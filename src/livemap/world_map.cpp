/*
 * Turns a parsed map reply into a WORLD_MAP and holds the one in use. Zones are read first,
 * because the world section then resolves each place's zone id to an index into them; placements
 * are finally sorted into drawing order. Reading fills a separate description, and installing
 * swaps it in whole and resets the view, so users of the shared map do not meet a half-read one.
 * Absent members take defaults, while oversized grids are dropped rather than cut. The shared map
 * has no lock.
 */
#include "livemap/world_map.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "livemap/map_view.h"
#include "livemap/reply_values.h"

namespace y3d {

// 90 digits and the terminating zero. A character's position is its value in the replies, so
// reordering would change every height; double quote, apostrophe, backslash and backtick are left
// out.
const char HEIGHT_DIGITS[91] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&()*+,-./:;<=>?@[]^_{|}~";

namespace {

WORLD_MAP the_map;

// The inverse of HEIGHT_DIGITS, indexed by byte, so a lookup needs no search: 'A' gives 10.
struct DIGIT_TABLE {
  int8_t value[256];
  DIGIT_TABLE() {
    // Filling with 0xFF bytes reads back as -1 in every int8_t entry.
    std::memset(value, -1, sizeof value);
    for (int i = 0; i < 90; i++) value[(uint8_t)HEIGHT_DIGITS[i]] = (int8_t)i;
  }
};
const DIGIT_TABLE digits;

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The first match decides and case counts: "Town House" is a town because towns are tested before
// shops. The person flag outranks any name.
int32_t place_kind(const ZONE_PLACE& p) {
  if (p.person) return PLACE_PERSON;
  const std::string& n = p.name;
  if (contains(n, "City") || contains(n, "Ridorudu")) return PLACE_CITY;
  if (contains(n, "Town") || contains(n, "Keep") || contains(n, "Fort") || contains(n, "Castle")) return PLACE_TOWN;
  if (contains(n, "Shop") || contains(n, "Stall") || contains(n, "House") || contains(n, "Hut")) return PLACE_SHOP;
  return PLACE_OTHER;
}

int32_t read_step(const json::VALUE& v) {
  int32_t step = member_i32(v, "step", 1);
  // Zero and negative steps become 1, so a plan cell always covers some ground.
  return step < 2 ? 1 : step;
}

// Kind 2 is a number; the tests for 3 and 5 elsewhere here mean text and object. Any other kind of
// item reads as 0.
float item_f32(const json::VALUE& v) { return v.kind == 2 ? to_f32(v.number_value) : 0.0f; }
int32_t item_i32(const json::VALUE& v) { return v.kind == 2 ? trunc32(v.number_value) : 0; }

// A level whose bounding grid passes the cap makes the whole plan absent:
// every picture and view of the zone would be sized by it.
void read_rows(MAP_ZONE& z, const json::VALUE& rows) {
  for (const json::VALUE& level : list_items(rows)) {
    PLAN_LEVEL decoded;
    const json::ITEMS& texts = list_items(level);
    decoded.reserve(texts.size());
    size_t widest = 0;
    for (const json::VALUE& row : texts) {
      // A row that is not text still takes its place as an empty row, otherwise the rows after it
      // would shift north.
      decoded.push_back(row.kind == 3 ? utf8_code_points(row.text_value) : PLAN_ROW());
      widest = std::max(widest, decoded.back().size());
    }
    // Rows may differ in length, so the bounding grid is what counts. A 4096 by 4096 level equals
    // the cap and passes.
    if ((int64_t)widest * (int64_t)decoded.size() > MAP_CELL_CAP) {
      // Levels already read go too, so the zone ends up with no plan rather than some of its
      // levels.
      z.rows.clear();
      return;
    }
    z.rows.push_back(std::move(decoded));
  }
}

void read_heights(MAP_ZONE& z, const json::VALUE& zone) {
  const json::ITEMS& rows = list_items(zone.get("hts"));
  float hz = member_f32(zone, "hz", 0);
  float hs = member_f32(zone, "hs", 1);
  size_t widest = 0;
  for (const json::VALUE& row : rows)
    if (row.kind == 3) widest = std::max(widest, row.text_value.size());
  // Returning here leaves hw and hh at 0 with no heights, which is how a zone without a height
  // grid looks.
  if (rows.empty() || (int64_t)widest * (int64_t)rows.size() > MAP_CELL_CAP) return;
  z.hw = (int32_t)widest;
  z.hh = (int32_t)rows.size();
  // The same digit means the same height throughout the zone; a byte that
  // is no digit is 0, and so is the rest of a short row.
  float by_byte[256] = {};
  // With hz 4 and hs 2, 'A' (10) becomes (10 - 4) * 2 = 12.
  for (int i = 0; i < 90; i++) by_byte[(uint8_t)HEIGHT_DIGITS[i]] = ((float)i - hz) * hs;
  // Each row is decoded where it stays in the cache, then appended whole, so
  // the grid is written once.
  std::vector<float> line(widest, 0.0f);
  z.heights.reserve((size_t)z.hw * (size_t)z.hh);
  for (const json::VALUE& row : rows) {
    size_t n = row.kind == 3 ? row.text_value.size() : 0;
    const uint8_t* text = reinterpret_cast<const uint8_t*>(row.text_value.data());
    for (size_t c = 0; c < n; c++) line[c] = by_byte[text[c]];
    // The line is reused, so the tail of a longer earlier row has to be cleared.
    std::fill(line.begin() + (ptrdiff_t)n, line.end(), 0.0f);
    z.heights.insert(z.heights.end(), line.begin(), line.end());
  }
}

void read_places(MAP_ZONE& z, const json::VALUE& list) {
  for (const json::VALUE& e : list_items(list)) {
    ZONE_PLACE p;
    p.name = member_line(e, "name", "");
    p.x = member_i32(e, "x", 0);
    p.y = member_i32(e, "y", 0);
    p.z = member_i32(e, "z", 0);
    p.person = e.get("person").truthy();
    // Must follow the name and the person flag, since both decide the kind.
    p.kind = place_kind(p);
    z.places.push_back(std::move(p));
  }
  // Stable, so places of one kind keep the reply's order.
  std::stable_sort(z.places.begin(), z.places.end(),
                   [](const ZONE_PLACE& a, const ZONE_PLACE& b) { return a.kind > b.kind; });
}

void read_sky(MAP_ZONE& z, const json::VALUE& list) {
  for (const json::VALUE& e : list_items(list)) {
    SKY_LAYER s;
    s.rows = member_texts(e, "rows");
    if (s.rows.empty()) continue;
    size_t widest = 0;
    for (const std::string& row : s.rows) widest = std::max(widest, row.size());
    // Unlike an oversized plan level, an oversized layer is skipped alone and the others are kept.
    if ((int64_t)widest * (int64_t)s.rows.size() > MAP_CELL_CAP) continue;
    s.name = member_line(e, "name", "");
    s.z = member_i32(e, "z", 0);
    s.x0 = member_i32(e, "x0", 0);
    s.y0 = member_i32(e, "y0", 0);
    s.step = read_step(e);
    s.deep = member_texts(e, "deep");
    z.sky.push_back(std::move(s));
  }
}

void read_tile(MAP_ZONE& z, const json::VALUE& e) {
  BLOCK_TILE t;
  t.x = member_i32(e, "x", 0);
  t.y = member_i32(e, "y", 0);
  t.w = member_i32(e, "w", 0);
  t.h = member_i32(e, "h", 0);
  // Negative sides count as 0, otherwise two of them would multiply to a positive size; 64 bits
  // keep the product from overflowing.
  int64_t count = (int64_t)std::max(t.w, 0) * (int64_t)std::max(t.h, 0);
  if (count > MAP_CELL_CAP) return;
  for (const json::VALUE& entry : list_items(e.get("u"))) {
    const json::ITEMS& kind = list_items(entry);
    // Exactly three numbers per entry, padded with 0, keep the 3(k-1) indexing right even after a
    // short entry.
    for (size_t i = 0; i < 3; i++) t.kinds.push_back(i < kind.size() ? item_i32(kind[i]) : 0);
  }
  // Runs of (count, value) from the first cell; cells no run reaches are 0.
  t.cells.reserve((size_t)count);
  const json::ITEMS& runs = list_items(e.get("c"));
  // For a 4 by 2 tile, runs 3,1, 2,0, 4,2 give 1 1 1 0 0 2 2 2: the last run is cut at the eighth
  // cell. A final count without a value is ignored.
  for (size_t i = 0; i + 1 < runs.size() && t.cells.size() < (size_t)count; i += 2) {
    int32_t n = item_i32(runs[i]);
    // A negative count would turn into a huge size_t in the resize below.
    if (n <= 0) continue;
    t.cells.resize(std::min((size_t)count, t.cells.size() + (size_t)n), item_i32(runs[i + 1]));
  }
  t.cells.resize((size_t)count, 0);
  // Taken before the push, so the size is the index the tile is about to get. If two tiles share a
  // key, the later one is found by it, though both stay in the list.
  z.tile_index[tile_key(t.x, t.y)] = (int32_t)z.tiles.size();
  z.tiles.push_back(std::move(t));
}

MAP_ZONE read_zone(const json::VALUE& e) {
  MAP_ZONE z;
  z.id = member_text(e, "id", "");
  const json::VALUE& name = e.get("name");
  // A zone whose name is missing or not text is named by its id.
  z.name = world_name(name.kind == 3 ? name.text_value.view() : std::string_view(z.id));
  z.group = member_line(e, "group", "elsewhere");
  z.w = member_i32(e, "w", 1);
  z.h = member_i32(e, "h", 1);
  z.step = read_step(e);
  z.levels = member_lines(e, "levels");
  for (const json::VALUE& v : list_items(e.get("zs"))) z.zs.push_back(item_i32(v));
  // Comes before the names are padded to match: three levels of rows with one name gain "Level 2"
  // and "Level 3".
  read_rows(z, e.get("rows"));
  if (z.zs.empty()) z.zs.push_back(0);
  while (z.levels.size() < z.rows.size()) z.levels.push_back("Level " + std::to_string(z.levels.size() + 1));
  read_heights(z, e);
  read_places(z, e.get("places"));
  z.deep = member_texts(e, "deep");
  z.band = member_i32(e, "band", 0);
  const json::VALUE& f = e.get("float");
  // Without an object the part stays marked as not present and its numbers stay 0.
  if (f.kind == 5) {
    z.floating.present = true;
    z.floating.x = member_f32(f, "x", 0);
    z.floating.y = member_f32(f, "y", 0);
    z.floating.r = member_f32(f, "r", 0);
    z.floating.reach = member_f32(f, "reach", 0);
    z.floating.top = member_f32(f, "top", 0);
    z.floating.rim = member_f32(f, "rim", 0);
    z.floating.middle = member_f32(f, "middle", 0);
  }
  read_sky(z, e.get("sky"));
  const json::VALUE& blocks = e.get("blocks");
  z.mats = member_texts(blocks, "mats");
  for (const json::VALUE& t : list_items(blocks.get("tiles"))) read_tile(z, t);
  const json::VALUE& city = e.get("city");
  if (city.kind == 5) {
    z.city.present = true;
    z.city.name = member_line(city, "name", "Ridorudu");
    z.city.x = member_i32(city, "x", 0);
    z.city.y = member_i32(city, "y", 0);
    z.city.r = member_i32(city, "r", 0);
  }
  for (const json::VALUE& l : list_items(e.get("sky_lifts")))
    z.sky_lifts.push_back({member_f32(l, "x", 0), member_f32(l, "y", 0), member_f32(l, "z0", 0), member_f32(l, "z1", 0)});
  for (const json::VALUE& n : list_items(e.get("entrances"))) {
    ZONE_ENTRANCE entrance;
    entrance.name = member_line(n, "name", "");
    entrance.kind = member_line(n, "kind", "place");
    entrance.x = member_f32(n, "x", 0);
    entrance.y = member_f32(n, "y", 0);
    z.entrances.push_back(std::move(entrance));
  }
  return z;
}

// Needs m.zones complete, and appends to m's lists, so m must come in otherwise fresh.
void read_world(WORLD_MAP& m, const json::VALUE& world, MAP_NAMED& named) {
  m.world_name = member_line(world, "name", "The World");
  m.world_width = member_f32(world, "w", 0);
  m.world_height = member_f32(world, "h", 0);

  // Zone ids are looked up once per place: a map, not a scan per place.
  std::unordered_map<std::string, int32_t> first_zone;
  // emplace keeps the earlier entry, so with repeated ids the first zone wins, as in zone_by_id.
  for (size_t i = 0; i < m.zones.size(); i++) first_zone.emplace(m.zones[i].id, (int32_t)i);
  const json::ITEMS& places = list_items(world.get("places"));
  // Counted before any entry is skipped or cut, so it may exceed the number kept.
  named.places = places.size();
  for (const json::VALUE& e : places) {
    // The limit is on placements kept: places that name an unknown zone do not use it up. Clouds
    // below are limited by entries read instead.
    if (m.placements.size() == MOST_MAP_ZONES) break;
    std::string id = member_text(e, "id", "");
    auto found = first_zone.find(id);
    if (found == first_zone.end()) continue;
    ZONE_PLACEMENT p;
    p.zone = found->second;
    p.x = member_f32(e, "x", 0);
    p.y = member_f32(e, "y", 0);
    p.z = member_f32(e, "z", 0);
    // Added before the sort, so the lift also moves these zones later in drawing order. An id
    // shorter than the prefix simply does not match.
    if (id.compare(0, 9, "pantheon_") == 0) p.z += 1.5f;
    m.placements.push_back(p);
  }
  const json::ITEMS& bridges = list_items(world.get("bridges"));
  named.bridges = bridges.size();
  for (const json::VALUE& e : bridges) {
    if (m.bridges.size() == MOST_MAP_ZONES) break;
    MAP_BRIDGE b;
    b.z = member_f32(e, "z", 0);
    // Both ends default to the bridge's own z, which is why that is read first.
    b.z0 = member_f32(e, "z0", b.z);
    b.z1 = member_f32(e, "z1", b.z);
    b.h0 = member_f32(e, "h0", 0);
    b.h1 = member_f32(e, "h1", 0);
    for (const json::VALUE& v : list_items(e.get("pts"))) b.pts.push_back(item_f32(v));
    // Four numbers make two points, the least that form a line.
    if (b.pts.size() >= 4) m.bridges.push_back(std::move(b));
  }
  const json::ITEMS& clouds = list_items(world.get("clouds"));
  named.clouds = clouds.size();
  for (size_t i = 0; i < clouds.size() && i < MOST_MAP_ZONES; i++) {
    const json::VALUE& e = clouds[i];
    MAP_CLOUD c;
    c.zone = member_text(e, "zone", "");
    c.x = member_f32(e, "x", 0);
    c.y = member_f32(e, "y", 0);
    c.size = member_f32(e, "size", 0);
    c.kind = member_line(e, "kind", "");
    m.clouds.push_back(std::move(c));
  }
  // Drawing order: lower levels first, then from the back (y - x large).
  std::stable_sort(m.placements.begin(), m.placements.end(), [](const ZONE_PLACEMENT& a, const ZONE_PLACEMENT& b) {
    if (a.z != b.z) return a.z < b.z;
    // On one level, a zone at x 10, y 50 (40) is drawn before one at x 30, y 20 (-10).
    return a.y - a.x > b.y - b.x;
  });
}

}  // namespace

int height_digit(uint8_t byte) { return digits.value[byte]; }

WORLD_MAP& world_map() { return the_map; }

void read_world_description(const json::VALUE& reply, WORLD_MAP& m, MAP_NAMED& named) {
  // Clearing both first means leftovers from an earlier reading cannot mix with this one.
  m = WORLD_MAP();
  named = MAP_NAMED();
  m.blocks_pending = reply.get("blocks_pending").truthy();
  const json::ITEMS& zones = list_items(reply.get("zones"));
  named.zones = zones.size();
  m.zones.reserve(std::min(zones.size(), MOST_MAP_ZONES));
  for (size_t i = 0; i < zones.size() && i < MOST_MAP_ZONES; i++) m.zones.push_back(read_zone(zones[i]));
  m.loaded = !m.zones.empty();
  const json::VALUE& world = reply.get("world");
  // A world that is not an object is read as null, which leaves the defaults and empty lists.
  read_world(m, world.kind == 5 ? world : json::null_value(), named);
}

void install_world_map(WORLD_MAP& m) {
  // Swapping moves no zone data and leaves the old description with the caller, who decides when
  // it is freed. Zone indices and pointers taken earlier no longer belong to the map in use.
  std::swap(the_map, m);
  // Whatever the canvas built came from the old description, so it has to be built again.
  the_map.falls_built = false;
  MAP_VIEW& view = map_view();
  view.zoom = 0;
  view.world_width = the_map.world_width;
  view.world_height = the_map.world_height;
}

void read_world_map(const json::VALUE& reply) {
  WORLD_MAP m;
  MAP_NAMED named;
  read_world_description(reply, m, named);
  // The replaced description is now in the local m and is freed on return.
  install_world_map(m);
}

std::vector<int32_t> utf8_code_points(const std::string& text) {
  // Decoded into a buffer kept for the next row, then copied at its exact
  // size: rows are read by the thousand, mostly one byte per cell.
  static thread_local std::vector<int32_t> buffer;
  // Each code point uses at least one byte, so the byte count is always room enough.
  if (buffer.size() < text.size()) buffer.resize(text.size());
  int32_t* out = buffer.data();
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  size_t n = text.size();
  for (size_t p = 0; p < n;) {
    // The longest form is tried first. A lead byte too close to the end falls to a shorter form
    // that fits, or to a cell of its own value, so nothing past the end is read. Bytes C5 BE give
    // 5 << 6 | 62 = 382.
    uint32_t b = s[p];
    if (b < 0x80) {
      *out++ = (int32_t)b;
      p += 1;
    } else if (b >= 0xF0 && p + 3 < n) {
      *out++ = (int32_t)((b & 7) << 18 | (s[p + 1] & 0x3Fu) << 12 | (s[p + 2] & 0x3Fu) << 6 | (s[p + 3] & 0x3Fu));
      p += 4;
    } else if (b >= 0xE0 && p + 2 < n) {
      *out++ = (int32_t)((b & 0x0F) << 12 | (s[p + 1] & 0x3Fu) << 6 | (s[p + 2] & 0x3Fu));
      p += 3;
    } else if (b >= 0xC0 && p + 1 < n) {
      *out++ = (int32_t)((b & 0x1F) << 6 | (s[p + 1] & 0x3Fu));
      p += 2;
    } else {
      *out++ = (int32_t)b;
      p += 1;
    }
  }
  return std::vector<int32_t>(buffer.data(), out);
}

int32_t zone_by_id(const std::string& id) {
  for (size_t i = 0; i < the_map.zones.size(); i++)
    if (the_map.zones[i].id == id) return (int32_t)i;
  return -1;
}

const BLOCK_TILE* block_tile_at(const MAP_ZONE& zone, int64_t key) {
  auto found = zone.tile_index.find(key);
  // An index outside the tile list counts as no tile, so a stale entry yields null instead of a
  // bad reference.
  if (found == zone.tile_index.end() || found->second < 0 || (size_t)found->second >= zone.tiles.size()) return nullptr;
  return &zone.tiles[(size_t)found->second];
}

}  // namespace y3d
