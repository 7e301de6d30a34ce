// The world as the last views described it around the player: the area of
// ground cells, blocks, sharp and solid cells, props, the zone and the people
// in view. Filled only by views (the "mini" text message and binary view
// frames), read through getters.
#pragma once
#include "base/json.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace y3d {

// World numbers truncated toward zero to 32 bits (beyond that they saturate),
// and offsets added with wrap-around: hostile numbers must not be UB.
inline int32_t trunc32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (int32_t)v;
}
inline int32_t add32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
// a - b with the same wrap-around; add32(a, -b) would negate INT32_MIN.
inline int32_t sub32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }

// What one message of the world may make the client keep. A list longer
// than its limit is cut (keep_count says so); each limit stands well above
// what a busy place shows.
// People in view: below the 320 composed looks kept, so the looks of a crowd
// stay made from frame to frame; the nearest to the player are kept.
constexpr size_t MOST_PEOPLE = 256;
// Creatures of "mobs" and "mobs_at": each is drawn, glided and offered as a
// target every frame; the nearest are kept.
constexpr size_t MOST_CREATURES = 512;
// A zone's walls, doors and windows in view, and its quest givers and map
// marks; the nearest are kept.
constexpr size_t MOST_ZONE_EDGES = 16384;
constexpr size_t MOST_ZONE_MARKS = 256;

// How many of a list of `named` entries are kept: at most `most`. Past it
// one line on standard error names the list (what) and which are kept (the
// nearest or the first), once until a list of that kind fits again.
size_t keep_count(const char* what, size_t named, size_t most, bool nearest);
// The indices of the `most` of n entries with the smallest keys (the earlier
// of equal ones), in list order: all n when there are no more, and then the
// keys are not read.
void nearest_entries(size_t n, const std::vector<double>& keys, size_t most, std::vector<uint32_t>& out);
// Which of a list's n entries are kept: the `most` with the smallest
// distance(i) from the player (squared), in list order; a cut is named as
// keep_count names it.
template <typename DISTANCE>
void choose_nearest(size_t n, const char* what, size_t most, DISTANCE distance, std::vector<uint32_t>& out) {
  const size_t keep = keep_count(what, n, most, true);
  std::vector<double> keys;
  if (keep < n) {
    keys.reserve(n);
    for (size_t i = 0; i < n; i++) keys.push_back(distance(i));
  }
  nearest_entries(n, keys, keep, out);
}

struct APPEARANCE {
  std::string name;
  std::string gender;
  std::string outfit, hair_style, hair, highlights, highlight_style, skin, eyes;
  std::string features;  // ",a,b," for the features a and b
  bool animal = false;
  std::string ly[8], item[8], dy[8];  // wear slots "blfgchwo" in order
  std::string wi, oi, hide, ol;
};

struct PERSON {
  std::string name, people, gender, facing;
  float hp = 0, mhp = 0;
  int32_t x = 0, y = 0, z = 0;
  APPEARANCE look;
};

struct BLOCK {
  int32_t x, y, z;
  uint16_t kind;
};

struct PROP {
  std::string k;
  int32_t x = 0, y = 0, z = 0;
  std::string walls;
  double up = 0;
  char facing = 0;  // 'n', 'e', 's', 'w' or 0
};

struct ZONE_EDGE {
  int32_t dx = 0, dy = 0;
  char side = 'n';
  std::string piece = "wall", material = "stone";
};

struct ZONE_GIVER {
  std::string name, quest;
  int32_t dx = 0, dy = 0;
};

struct ZONE_MARK {
  std::string name;
  int32_t dx = 0, dy = 0;
};

struct CELL {
  int32_t x, y;
};

// What read_mini_view reads: the view's JSON and the ten number lists (index
// 1 to 10) that a binary frame may supply in place of JSON members.
struct VIEW_INPUT {
  const json::VALUE* view = nullptr;
  std::vector<int32_t> lists[11];
  bool supplied[11] = {};
};

// Result codes: 0 not a mini view, 1 full view applied, 2 delta applied,
// 3 a full view is needed, 4 refused.
int on_view_message(const char* bytes, size_t length);
// The same for a message the receive loop has parsed already.
int on_view_message(const json::VALUE& message);
int read_view_frame(const uint8_t* bytes, size_t length);
int read_mini_view(const VIEW_INPUT& input);
void reset_world_store();

bool have_view();
int32_t view_seq();
uint32_t view_generation();
const char* current_zone_id();
void view_centre(int32_t& x, int32_t& y, int32_t& z);
int view_radius();
const std::vector<uint8_t>& view_rows();
const std::vector<int16_t>& view_heights();
bool view_inside();
bool view_underground();
const std::vector<CELL>& interior_cells();
const std::string& zone_title();
const std::string& zone_level();
const std::vector<ZONE_EDGE>& zone_edges();
const std::vector<ZONE_GIVER>& zone_givers();
const std::vector<ZONE_MARK>& zone_marks();
size_t block_count();
size_t sharp_count();
size_t solid_count();
size_t prop_count();
size_t copy_blocks(BLOCK* out, size_t n);
size_t copy_sharp_cells(CELL* out, size_t n);
const char* block_kind_name(int index);
bool is_sharp_cell(int32_t x, int32_t y);
bool is_solid_cell(int32_t x, int32_t y);
void for_each_prop(void (*function)(const PROP&, void*), void* user);
uint32_t world_store_hash();

// choose_nearest by each entry's cell, given as cell(i, x, y), from the
// view's centre.
template <typename CELL>
void choose_nearest_cells(size_t n, const char* what, size_t most, CELL cell, std::vector<uint32_t>& out) {
  int32_t cx, cy, cz;
  view_centre(cx, cy, cz);
  auto distance = [&](size_t i) {
    double x = 0, y = 0;
    cell(i, x, y);
    x -= cx, y -= cy;
    return x * x + y * y;
  };
  choose_nearest(n, what, most, distance, out);
}

// People in view.
void read_others(const json::VALUE& array, int32_t cx, int32_t cy, int32_t cz);
// Which entries of an "others" array are kept (the nearest MOST_PEOPLE by
// their offsets), in list order; the view and the positions agree on them.
void choose_people(const json::ITEMS& others, std::vector<uint32_t>& out);
void read_me(const json::VALUE& object);
void apply_folk(const json::VALUE& message);
APPEARANCE read_appearance(const json::VALUE& app, const json::VALUE& eq, const std::string& name);
const std::vector<PERSON>& other_persons();
const std::string& own_people();
const APPEARANCE& own_look();

}  // namespace y3d
