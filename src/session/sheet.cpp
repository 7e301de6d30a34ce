/*
 * Turns the world's JSON messages into plain records that the screens read. on_sheet_message picks
 * a reader by the message's "t"; the reader fills one record of the single SHEET_FAMILY, and a
 * counter then goes up. The getters return references to those same records, so what they show
 * changes with the next message or reset_sheet. The small helpers at the top test each member's
 * JSON kind (2 number, 3 string, 4 array, 5 object) and give a fallback for a missing or mistyped
 * one, so a malformed message leaves defaults or old values instead of failing.
 */
#include "session/sheet.h"

#include "base/text_start.h"

#include <cmath>
#include <cstring>

namespace y3d {
namespace {

using json::VALUE;

struct SHEET_FAMILY {
  STATS stats;
  SHEET sheet;
  PARTY party;
  HIRES hires;
  ROOM room;
  CLOCK clock;
  uint32_t generation = 0;
};

// Built on the first call and the same object ever after, so a reference to a whole record stays
// good for the program's life. References to elements inside its vectors do not: the next message
// may resize or replace them.
SHEET_FAMILY& family() {
  // Never destroyed: screens read these records up to the last frame.
  static SHEET_FAMILY* f = new SHEET_FAMILY();
  return *f;
}

// A world's number may be anything a double holds; the cast must not be.
int32_t cut(double x) {
  // Only NaN differs from itself. It would fail both range tests below and reach the cast, which
  // is undefined for it.
  if (!(x == x)) return 0;
  // Out of range numbers stick to the nearest end, so 3e9 becomes 2147483647; those within range
  // lose their fraction toward zero, -2.7 giving -2.
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return (int32_t)-2147483647 - 1;
  return (int32_t)x;
}

// The fallback decides what a missing member means: a caller passing the field's present value
// keeps it, one passing a constant resets it. A number sent as a string such as "5" counts as
// missing.
int32_t int_of(const VALUE& v, const char* name, int32_t fallback) {
  const VALUE& m = v.get(name);
  return m.kind == 2 ? cut(m.number_value) : fallback;
}

double num_of(const VALUE& v, const char* name, double fallback) { return v.number(name, fallback); }

// The whole string, NUL bytes included.
std::string text_of(const VALUE& v, const char* name, const std::string& fallback = std::string()) {
  const VALUE& m = v.get(name);
  return m.kind == 3 ? m.text_value : fallback;
}

// Into an existing string, so a record read again reuses its buffers.
void set_text(std::string& out, const VALUE& v, const char* name, const char* fallback = "") {
  const VALUE& m = v.get(name);
  if (m.kind == 3) {
    out.assign(m.text_value);
  } else {
    out.assign(fallback);
  }
}

// A name, of a being, a place or a thing, or any other text the world sends
// for one line (a role, a kind, a place, a zone, a title, a label, a word
// on a button), kept as every name from the world is: at most its first
// WORLD_NAME_MOST bytes. Every frame that shows one lays it out and draws
// it; what wraps (a description, an item's info, an ability's text) is
// read whole with text_of.
std::string name_of(const VALUE& v, const char* member, const std::string& fallback = std::string()) {
  const VALUE& m = v.get(member);
  return m.kind == 3 ? world_name(m.text_value.view()) : fallback;
}

// Same rule as name_of, but a name within the bound is assigned straight into out, so its buffer
// is reused; only a longer one goes through a new string.
void set_name(std::string& out, const VALUE& v, const char* member, const char* fallback = "") {
  const VALUE& m = v.get(member);
  if (m.kind != 3)
    out.assign(fallback);
  else if (m.text_value.size() <= WORLD_NAME_MOST)
    out.assign(m.text_value);
  else
    out = world_name(m.text_value.view());
}

bool truth_of(const VALUE& v, const char* name) { return v.get(name).truthy(); }

// The reference points into the message, or into the shared null value when the member is no
// array, so callers can loop without a test but must not keep it after the message is gone.
const json::ITEMS& array_of(const VALUE& v, const char* name) {
  const VALUE& m = v.get(name);
  return m.kind == 4 ? m.items : json::null_value().items;
}

// Entries that are not strings are skipped, so the result can be shorter than the array and its
// indexes need not match.
std::vector<std::string> names_of(const VALUE& v, const char* member) {
  std::vector<std::string> out;
  for (const VALUE& e : array_of(v, member))
    if (e.kind == 3) out.push_back(world_name(e.text_value.view()));
  return out;
}

// Merges into the old record: a message with only "hp" leaves max_hp, gold and the rest as they
// were. The title and wiz are the exceptions, being emptied and cleared when the message lacks
// them.
void read_stats(const VALUE& m, STATS& s) {
  s.valid = true;
  s.name = name_of(m, "name", s.name);
  s.title = name_of(m, "title");
  s.level = int_of(m, "level", s.level);
  s.gold = num_of(m, "gold", s.gold);
  s.xp = num_of(m, "xp", s.xp);
  s.hp = num_of(m, "hp", s.hp);
  s.max_hp = num_of(m, "max_hp", s.max_hp);
  s.mp = num_of(m, "mp", s.mp);
  s.max_mp = num_of(m, "max_mp", s.max_mp);
  s.sp = num_of(m, "sp", s.sp);
  s.max_sp = num_of(m, "max_sp", s.max_sp);
  s.points = int_of(m, "points", s.points);
  s.full = int_of(m, "full", s.full);
  s.mind = int_of(m, "mind", s.mind);
  s.mail = int_of(m, "mail", s.mail);
  s.wiz = truth_of(m, "wiz");
  // An empty array clears the classes, while a missing one leaves the old list; array_of alone
  // could not tell the two apart.
  if (m.get("classes").kind == 4) {
    s.classes.clear();
    for (const VALUE& e : array_of(m, "classes")) s.classes.push_back({name_of(e, "name"), int_of(e, "level", 0)});
  }
}

// Writes every field, because item may be a reused one still holding another item's values. A
// field added to INVENTORY_ITEM and read here needs a fallback too, or the old value would show
// through.
void read_item_into(INVENTORY_ITEM& item, const VALUE& e) {
  set_name(item.name, e, "name");
  set_name(item.pic, e, "pic");
  set_name(item.slot, e, "slot");
  set_name(item.slot_name, e, "slot_name");
  set_text(item.info, e, "info");
  set_name(item.cat, e, "cat", "other");
  item.count = int_of(e, "count", 1);
  item.gain = num_of(e, "gain", 0);
  item.worn = truth_of(e, "worn");
  item.kept = truth_of(e, "kept");
  item.junk = truth_of(e, "junk");
  item.use = truth_of(e, "use");
  item.food = truth_of(e, "food");
}

// The whole sheet is replaced, but read into the old record's storage: a
// world sends it often and it is the largest of the family.
void read_sheet(const VALUE& m, SHEET& s) {
  s.valid = true;
  s.points = int_of(m, "points", 0);
  const json::ITEMS& inventory = array_of(m, "inventory");
  // Resizing keeps the elements already there along with their string buffers, which is why the
  // loops below must set each field, missing or not.
  s.inventory.resize(inventory.size());
  for (size_t i = 0; i < inventory.size(); i++) read_item_into(s.inventory[i], inventory[i]);
  const json::ITEMS& equipment = array_of(m, "equipment");
  s.equipment.resize(equipment.size());
  for (size_t i = 0; i < equipment.size(); i++) {
    const VALUE& e = equipment[i];
    EQUIPMENT_SLOT& slot = s.equipment[i];
    set_name(slot.slot, e, "slot");
    set_name(slot.label, e, "label");
    // Anything but an object, a missing member included, means an empty slot.
    slot.has_item = e.get("item").kind == 5;
    // Without an item the slot holds an all-empty one, even its category.
    if (slot.has_item) {
      read_item_into(slot.item, e.get("item"));
    } else {
      slot.item = INVENTORY_ITEM();
    }
  }
  const json::ITEMS& attrs = array_of(m, "attrs");
  s.attrs.resize(attrs.size());
  for (size_t i = 0; i < attrs.size(); i++) {
    set_name(s.attrs[i].key, attrs[i], "key");
    set_name(s.attrs[i].name, attrs[i], "name");
    s.attrs[i].base = num_of(attrs[i], "base", 0);
    s.attrs[i].total = num_of(attrs[i], "total", 0);
  }
  const json::ITEMS& known = array_of(m, "known");
  s.known.resize(known.size());
  for (size_t i = 0; i < known.size(); i++) {
    KNOWN_ABILITY& k = s.known[i];
    set_name(k.guild, known[i], "guild");
    set_name(k.name, known[i], "name");
    set_name(k.kind, known[i], "kind");
    set_text(k.text, known[i], "text");
    k.level = int_of(known[i], "level", 0);
    k.have = truth_of(known[i], "have");
  }
  const json::ITEMS& recommend = array_of(m, "recommend");
  s.recommend.resize(recommend.size());
  for (size_t i = 0; i < recommend.size(); i++) {
    set_name(s.recommend[i].slot_name, recommend[i], "slot_name");
    set_name(s.recommend[i].item, recommend[i], "item");
    set_name(s.recommend[i].current, recommend[i], "current");
    s.recommend[i].gain = num_of(recommend[i], "gain", 0);
  }
  // These two are built anew, and read_rows drops malformed rows, whereas the lists above keep one
  // element for each entry sent.
  s.derived = read_rows(m.get("derived"));
  s.vitals = read_rows(m.get("vitals"));
}

void read_party(const VALUE& m, PARTY& party) {
  // Cleared before reading, so a message without "rows" leaves an empty party.
  party.clear();
  for (const VALUE& e : array_of(m, "rows")) {
    PARTY_ROW r;
    r.name = name_of(e, "name");
    r.kind = name_of(e, "kind");
    r.role = name_of(e, "role");
    r.owner = name_of(e, "owner");
    r.level = int_of(e, "level", 0);
    r.hp = num_of(e, "hp", 0);
    // Here -1 says that no such figure was sent, which 0, a used up pool, could not.
    r.mp = num_of(e, "mp", -1);
    r.sp = num_of(e, "sp", -1);
    r.here = truth_of(e, "here");
    r.online = truth_of(e, "online");
    party.push_back(std::move(r));
  }
}

// Starts from a fresh record, so nothing of the previous page survives: a member missing now falls
// back to its default, not to its last value.
HIRES read_hires(const VALUE& m) {
  HIRES h;
  h.valid = true;
  h.gold = num_of(m, "gold", 0);
  h.most = int_of(m, "most", 0);
  h.fighting = truth_of(m, "fighting");
  h.at_tavern = truth_of(m, "at_tavern");
  for (const VALUE& e : array_of(m, "list")) {
    HIRED c;
    c.name = name_of(e, "name");
    c.kind = name_of(e, "kind");
    c.job = name_of(e, "job");
    c.stance = name_of(e, "stance");
    c.left = name_of(e, "left");
    c.level = int_of(e, "level", 0);
    c.health = num_of(e, "health", 0);
    c.per_hour = num_of(e, "per_hour", 0);
    c.with_you = truth_of(e, "with_you");
    c.waiting = truth_of(e, "waiting");
    c.too_high = truth_of(e, "too_high");
    h.companions.push_back(std::move(c));
  }
  return h;
}

// Replaces the whole room, near list included: a room message without "near" empties the list an
// earlier "near" message filled.
ROOM read_room(const VALUE& m) {
  ROOM r;
  r.valid = true;
  r.name = name_of(m, "name");
  r.desc = text_of(m, "desc");
  r.zone = name_of(m, "zone");
  r.phase = name_of(m, "phase");
  r.outdoors = truth_of(m, "outdoors");
  r.people = names_of(m, "people");
  r.exits = names_of(m, "exits");
  // An object, not an array: each member's name is the way and its value the text. names and items
  // run in parallel, so one index serves both, and the loop stops at the shorter.
  const VALUE& climbs = m.get("climbs");
  if (climbs.kind == 5)
    for (size_t i = 0; i < climbs.items.size() && i < climbs.names.size(); i++)
      r.climbs.push_back({world_name(climbs.names[i]),
                          climbs.items[i].kind == 3 ? world_name(climbs.items[i].text_value.view()) : std::string()});
  r.near = read_near_entry(m.get("near"));
  for (const VALUE& e : array_of(m, "things")) {
    THING t;
    t.name = name_of(e, "name");
    // Without a "base" the thing's own name, already cut to the bound, stands in.
    t.base = name_of(e, "base", t.name);
    t.verbs = names_of(e, "verbs");
    t.hostile = truth_of(e, "hostile");
    t.away = truth_of(e, "away");
    r.things.push_back(std::move(t));
  }
  return r;
}

// Merges like read_stats: a message with only a sky leaves the time alone, and one with only a
// time leaves the sky.
void read_clock(const VALUE& m, CLOCK& c) {
  c.phase = name_of(m, "phase", c.phase);
  // The hour decides whether a time came at all. With an hour but no minute the minute becomes 0
  // instead of keeping the old one; a minute without an hour is ignored.
  if (m.get("hour").kind == 2) {
    c.valid = true;
    c.hour = int_of(m, "hour", 0);
    c.minute = int_of(m, "minute", 0);
  }
  const VALUE& sky = m.get("sky");
  if (sky.kind == 5) {
    c.sky = true;
    c.sky_kind = name_of(sky, "kind");
    c.sky_label = name_of(sky, "label");
    // Rounded, halves away from zero: 12.5 shows as 13, -2.5 as -3.
    c.temperature = cut(std::round(num_of(sky, "temp", 0)));
  }
}

}  // namespace

int on_sheet_message(const VALUE& message) {
  const VALUE& t = message.get("t");
  if (t.kind != 3) return 0;
  const std::string& type = t.text_value;
  SHEET_FAMILY& f = family();
  int result = 0;
  if (type == "stats") {
    read_stats(message, f.stats);
    result = 1;
  } else if (type == "sheet") {
    read_sheet(message, f.sheet);
    result = 2;
  } else if (type == "party_view") {
    read_party(message, f.party);
    // Other pages share this type, so the name is tested as well; those fall through to 0 and
    // leave the generation alone.
    result = 3;
  } else if (type == "page" && text_of(message, "name") == "hires") {
    f.hires = read_hires(message);
    result = 4;
  } else if (type == "room") {
    f.room = read_room(message);
    result = 5;
  } else if (type == "near") {
    // Replaces the near list alone; the room's valid flag and its other members stay as the last
    // room message left them.
    f.room.near = read_near_entry(message.get("near"));
    result = 6;
  } else if (type == "clock") {
    read_clock(message, f.clock);
    result = 7;
  }
  // Counts each message taken, even one that repeats the values already held.
  if (result) f.generation++;
  return result;
}

// The records are emptied in place, so references from the getters still hold. The generation goes
// up instead of back to 0, so a screen that remembers the last number notices the reset.
void reset_sheet() {
  SHEET_FAMILY& f = family();
  f.stats = STATS();
  f.sheet = SHEET();
  f.party.clear();
  f.hires = HIRES();
  f.room = ROOM();
  f.clock = CLOCK();
  f.generation++;
}

const STATS& player_stats() { return family().stats; }
const SHEET& player_sheet() { return family().sheet; }
const PARTY& current_party() { return family().party; }
const HIRES& hires_page() { return family().hires; }
const ROOM& current_room() { return family().room; }
const CLOCK& game_clock() { return family().clock; }
uint32_t sheet_generation() { return family().generation; }

// Reads one item outside the sheet by the same rules, into a fresh record: no "count" gives 1 and
// no "cat" gives "other".
INVENTORY_ITEM read_item(const VALUE& e) {
  INVENTORY_ITEM item;
  read_item_into(item, e);
  return item;
}

// Takes the array itself, not the message around it; any other value gives an empty list.
std::vector<NEAR_ENTRY> read_near_entry(const VALUE& array) {
  std::vector<NEAR_ENTRY> out;
  if (array.kind != 4) return out;
  for (const VALUE& e : array.items) {
    NEAR_ENTRY n;
    n.name = name_of(e, "name");
    n.kind = name_of(e, "kind");
    n.where = name_of(e, "where");
    n.quest = name_of(e, "quest");
    n.verbs = names_of(e, "verbs");
    n.dist = int_of(e, "dist", 0);
    n.hp = num_of(e, "hp", -1);
    n.hostile = truth_of(e, "hostile");
    n.no_way = truth_of(e, "no_way");
    out.push_back(std::move(n));
  }
  return out;
}

std::vector<SHEET_ROW> read_rows(const VALUE& array) {
  std::vector<SHEET_ROW> out;
  if (array.kind != 4) return out;
  for (const VALUE& e : array.items) {
    // A row is itself an array and needs at least two cells; others are dropped without a trace.
    if (e.kind != 4 || e.items.size() < 2) continue;
    SHEET_ROW row;
    // Cells past the third are ignored, and one that is not a string stays empty but keeps its
    // place: ["Armour", 12] gives "Armour" and "".
    for (size_t i = 0; i < 3 && i < e.items.size(); i++)
      if (e.items[i].kind == 3) row.text[i] = world_name(e.items[i].text_value.view());
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace y3d
