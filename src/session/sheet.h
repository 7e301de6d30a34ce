// The player's sheet family: stats, character sheet, party, hired help,
// room with its near list, and the game clock, as the world last sent them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"

namespace y3d {

struct CLASS_LEVEL {
  std::string name;
  int32_t level = 0;
};

// Holds the last value sent for most members, perhaps from different messages; valid is false
// until the first stats message and again after a reset.
struct STATS {
  bool valid = false;
  std::string name, title;
  int32_t level = 0;
  double gold = 0, xp = 0, hp = 0, max_hp = 0, mp = 0, max_mp = 0, sp = 0, max_sp = 0;
  int32_t points = 0;
  int32_t full = -1, mind = -1;  // percentages; negative until the world sends one
  int32_t mail = 0;
  bool wiz = false;
  std::vector<CLASS_LEVEL> classes;
};

struct INVENTORY_ITEM {
  std::string name, pic, slot, slot_name, info, cat;
  int32_t count = 1;
  double gain = 0;
  bool worn = false, kept = false, junk = false, use = false, food = false;
};

// Look at has_item before item: the item of an empty slot is a default one, whose count is still
// 1.
struct EQUIPMENT_SLOT {
  std::string slot, label;
  bool has_item = false;
  INVENTORY_ITEM item;
};

struct ATTRIBUTE {
  std::string key, name;
  double base = 0, total = 0;
};

// Two or three cells of one line; a cell that was not sent is empty.
struct SHEET_ROW {
  std::string text[3];
};

struct KNOWN_ABILITY {
  std::string guild, name, kind, text;
  int32_t level = 0;
  bool have = false;
};

struct RECOMMENDATION {
  std::string slot_name, item, current;
  double gain = 0;
};

// points comes with the sheet message and STATS has its own from the stats message, so the two can
// differ until both have arrived.
struct SHEET {
  bool valid = false;
  std::vector<INVENTORY_ITEM> inventory;
  std::vector<EQUIPMENT_SLOT> equipment;
  std::vector<ATTRIBUTE> attrs;
  std::vector<SHEET_ROW> derived, vitals;
  std::vector<KNOWN_ABILITY> known;
  std::vector<RECOMMENDATION> recommend;
  int32_t points = 0;
};

// A negative mp or sp means none was sent for this member, so there is nothing to show a share of.
struct PARTY_ROW {
  std::string name, kind, role, owner;
  int32_t level = 0;
  double hp = 0, mp = -1, sp = -1;
  bool here = false, online = false;
};

using PARTY = std::vector<PARTY_ROW>;

struct HIRED {
  std::string name, kind, job, stance, left;
  int32_t level = 0;
  double health = 0, per_hour = 0;
  bool with_you = false, waiting = false, too_high = false;
};

struct HIRES {
  bool valid = false;
  double gold = 0;
  int32_t most = 0;
  bool fighting = false, at_tavern = false;
  std::vector<HIRED> companions;
};

struct CLIMB {
  std::string way, text;
};

struct THING {
  std::string name, base;
  std::vector<std::string> verbs;
  bool hostile = false, away = false;
};

// A negative hp means the world sent none, as for things that have no health.
struct NEAR_ENTRY {
  std::string name, kind, where, quest;
  std::vector<std::string> verbs;
  int32_t dist = 0;
  double hp = -1;
  bool hostile = false, no_way = false;
};

// valid is set by a room message only, but near is also filled by near messages, so it can hold
// entries while valid is false.
struct ROOM {
  bool valid = false;
  std::string name, desc, zone, phase;
  bool outdoors = false;
  std::vector<std::string> exits;
  std::vector<CLIMB> climbs;
  std::vector<THING> things;
  std::vector<std::string> people;
  std::vector<NEAR_ENTRY> near;
};

// valid vouches for hour and minute, sky for the kind, label and temperature; the phase may be set
// while both are false.
struct CLOCK {
  bool valid = false;
  std::string phase;
  int32_t hour = 0, minute = 0;
  bool sky = false;
  std::string sky_kind, sky_label;
  int32_t temperature = 0;
};

// 1 stats, 2 sheet, 3 party_view, 4 the hires page, 5 room, 6 near, 7 clock;
// 0 for anything else, which changes nothing.
int on_sheet_message(const json::VALUE& message);
void reset_sheet();

// These references show the live records; copy what must outlast the next message or reset.
const STATS& player_stats();
const SHEET& player_sheet();
const PARTY& current_party();
const HIRES& hires_page();
const ROOM& current_room();
const CLOCK& game_clock();
// Compare for a difference, not for order, since the counter wraps. It covers the whole family and
// does not tell which record changed.
uint32_t sheet_generation();

INVENTORY_ITEM read_item(const json::VALUE& object);
// Gives the whole list, one NEAR_ENTRY for each element of the array.
std::vector<NEAR_ENTRY> read_near_entry(const json::VALUE& array);
std::vector<SHEET_ROW> read_rows(const json::VALUE& array);

}  // namespace y3d
