/*
 * Turns view messages into one store of blocks, cell sets, props, ground rows and zone lists,
 * which the accessors below read. A full message replaces the blocks, cells and props; a
 * difference message applies only if its base is the stored sequence number and its zone is the
 * same, and is otherwise refused before anything changes. Offsets in a message count from its own
 * centre: blocks, cells and props are stored at absolute positions, while the ground grid lies
 * around the centre and must be shifted when that moves. Each accepted message raises the
 * generation.
 */
#include "session/world_store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "base/text_start.h"

namespace y3d {

// The people reader keeps its part of the same store.
void reset_people();

namespace {

struct ZONE {
  std::string title, level;
  std::vector<ZONE_EDGE> edges;
  std::vector<ZONE_GIVER> givers;
  std::vector<ZONE_MARK> marks;
};

// False until a full view is accepted; until then differences have nothing to build on and are
// refused.
bool have = false;
int32_t vseq = 0;
std::string zone_id;
int32_t centre_x = 0, centre_y = 0, centre_z = 0;
// Raised by each accepted message and by a reset, so a reader can compare it to see whether its
// copy is old.
uint32_t generation = 0;

int radius = 0;
// Rows and heights are squares of side 2 * radius + 1. Row 0 has the largest y and column 0 the
// smallest x: cell (i, j) lies at x = centre_x - radius + j and y = centre_y + radius - i.
std::vector<uint8_t> rows;
std::vector<int16_t> heights;
bool inside = false, underground = false;
std::vector<CELL> interior;

std::unordered_map<uint64_t, BLOCK> blocks;
// A block stores an index into this list. The names outlive a reset, so an index keeps its
// meaning.
std::vector<std::string> kind_names;
std::unordered_map<std::string, uint16_t> kind_index;
std::unordered_set<uint64_t> sharp, solid;
std::unordered_map<std::string, PROP> props;
ZONE zone;

// The position in this array is also the list's number in LISTS and VIEW_INPUT: 1 to 3 stand in
// the view itself, 4 to 10 in its "vd" member.
const char* const list_names[11] = {"",          "blocks",    "sharp",     "solid",     "set",   "del",
                                    "sharp_add", "sharp_del", "solid_add", "solid_del", "ground"};
constexpr int max_radius = 512;
// Indices are 16-bit and the names live as long as the process; names past
// that share the last index, which names nothing.
constexpr size_t kind_limit = 0xFFFF;
const char height_alphabet[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&()*+,-./:;<=>?@[]^_{|}~";

struct HEIGHT_TABLE {
  int8_t of[256] = {};
  HEIGHT_TABLE() {
    // A character's position less 43 is its height, so the range is -43 to 46. Characters outside
    // the alphabet keep 0, the level of the centre.
    for (int i = 0; i < 90; i++) of[(uint8_t)height_alphabet[i]] = (int8_t)(i - 43);
  }
};
const HEIGHT_TABLE height_table;

bool is_true(const json::VALUE& v) { return v.kind == 1 && v.boolean; }

// Anything but an array reads as an empty list, so callers can loop without testing the kind.
const json::ITEMS& array_items(const json::VALUE& v) { return v.kind == 4 ? v.items : json::null_value().items; }

// The cast of y to unsigned comes first: a negative y would otherwise spread its sign bits over x.
uint64_t cell_key(int32_t x, int32_t y) { return ((uint64_t)(uint32_t)x << 32) | (uint32_t)y; }

uint64_t block_key(int32_t x, int32_t y, int32_t z) {
  // The offsets make the parts non-negative, so that they pack side by side. Keys are distinct for
  // x and y from -2^20 to 2^20 - 1 and z from -2^15 to 2^15 - 1.
  uint64_t a = (uint32_t)x + (1u << 20), b = (uint32_t)y + (1u << 20), c = (uint32_t)z + (1u << 15);
  return (a << 37) | (b << 16) | c;
}

uint16_t kind_of(const std::string& name) {
  auto found = kind_index.find(name);
  if (found != kind_index.end()) return found->second;
  // The name is not stored, and block_kind_name gives "" for the shared index.
  if (kind_names.size() >= kind_limit) return (uint16_t)kind_limit;
  uint16_t index = (uint16_t)kind_names.size();
  kind_names.push_back(name);
  kind_index.emplace(name, index);
  return index;
}

// Flattens nested arrays in order: [[1,2],[3]] gives 1, 2, 3. Grouping in the message does not
// matter; the readers count off fours, threes or pairs themselves. Values that are neither numbers
// nor arrays leave no gap.
void walk_numbers(const json::VALUE& v, std::vector<int32_t>& out) {
  if (v.kind == 2) {
    out.push_back(trunc32(v.number_value));
  } else if (const double* numbers = v.items.numbers()) {
    // A list of numbers is read as it was parsed, not laid out as values.
    for (size_t i = 0, n = v.items.size(); i < n; i++) out.push_back(trunc32(numbers[i]));
  } else if (v.kind == 4) {
    for (const json::VALUE& item : v.items) walk_numbers(item, out);
  }
}

struct LISTS {
  std::vector<int32_t> l[11];
};

void fill_lists(const VIEW_INPUT& input, LISTS& lists) {
  const json::VALUE& view = *input.view;
  const json::VALUE& vd = view.get("vd");
  for (int i = 1; i <= 10; i++) {
    // A list handed over by the caller wins over the one in the message, even when it is empty.
    if (input.supplied[i]) {
      lists.l[i] = input.lists[i];
      continue;
    }
    walk_numbers(i <= 3 ? view.get(list_names[i]) : vd.get(list_names[i]), lists.l[i]);
  }
}

PROP read_prop(const json::VALUE& v, int32_t cx, int32_t cy, int32_t cz) {
  PROP p;
  p.k = v.text("k", "");
  p.x = add32(cx, trunc32(v.number("dx", 0)));
  p.y = add32(cy, trunc32(v.number("dy", 0)));
  p.z = add32(cz, trunc32(v.number("dh", 0)));
  p.walls = v.text("walls", "");
  p.up = v.number("up", 0);
  // A missing text yields the terminating zero, which ends as facing 0 like any unknown letter.
  char f = v.text("f", "")[0];
  p.facing = (f == 'n' || f == 'e' || f == 's' || f == 'w') ? f : 0;
  return p;
}

std::string prop_key(const PROP& p) {
  // Kind, place and walls identify a prop. Its up and facing are left out, so a prop sent again
  // with other values replaces the old one, and a deletion need not repeat them.
  return p.k + "|" + std::to_string(p.x) + "|" + std::to_string(p.y) + "|" + std::to_string(p.z) + "|" + p.walls;
}

void store_props(const json::VALUE& list, int32_t cx, int32_t cy, int32_t cz) {
  for (const json::VALUE& p : array_items(list)) {
    PROP prop = read_prop(p, cx, cy, cz);
    props[prop_key(prop)] = std::move(prop);
  }
}

const json::TEXT& kind_name_at(const json::VALUE& kinds, int32_t index) {
  const json::TEXT& none = json::null_value().text_value;
  // An index outside the list gives the empty name; the block is still stored.
  if (index < 0 || kinds.kind != 4 || (size_t)index >= kinds.items.size()) return none;
  const json::VALUE& name = kinds.items[(size_t)index];
  return name.kind == 3 ? name.text_value : none;
}

void set_blocks(const std::vector<int32_t>& list, const json::VALUE& kinds, int32_t cx, int32_t cy, int32_t cz) {
  // Each four numbers are dx, dy, dz and an index into this message's own kinds. That index may
  // mean something else in the next message, so it is turned into the lasting one here. An
  // incomplete group at the end is ignored: 10 numbers make 2 blocks.
  for (size_t i = 0; i + 4 <= list.size(); i += 4) {
    BLOCK b{add32(cx, list[i]), add32(cy, list[i + 1]), add32(cz, list[i + 2]), 0};
    b.kind = kind_of(kind_name_at(kinds, list[i + 3]));
    blocks[block_key(b.x, b.y, b.z)] = b;
  }
}

void change_cells(std::unordered_set<uint64_t>& set, const std::vector<int32_t>& list, bool add, int32_t cx,
                  int32_t cy) {
  for (size_t i = 0; i + 2 <= list.size(); i += 2) {
    uint64_t key = cell_key(add32(cx, list[i]), add32(cy, list[i + 1]));
    if (add) set.insert(key);
    else set.erase(key);
  }
}

// One cell's letter from a rows text: Latin-1 survives UTF-8, anything
// wider is no letter. `at` moves past the bytes the cell used.
uint8_t next_letter(std::string_view text, size_t& at) {
  uint8_t c = (uint8_t)text[at];
  if (c < 0x80) {
    at += 1;
    return c;
  }
  // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, one letter. Code points from 0x100 on use up
  // their bytes and give 0, so the cells after them stay in place.
  if (c >= 0xC0 && c <= 0xDF && at + 1 < text.size()) {
    uint32_t cp = ((uint32_t)(c & 0x1F) << 6) | ((uint8_t)text[at + 1] & 0x3F);
    at += 2;
    return cp < 0x100 ? (uint8_t)cp : 0;
  }
  // This may move past the end of a text that breaks off, so the caller must compare at with the
  // size before the next call.
  if (c >= 0xE0 && c <= 0xEF) at += 3;
  else if (c >= 0xF0 && c <= 0xF7) at += 4;
  else at += 1;
  return 0;
}

void read_inside(const json::VALUE& view) {
  underground = is_true(view.get("underground"));
  // Underground always counts as inside, whatever the message says of it.
  inside = is_true(view.get("inside")) || underground;
  interior.clear();
  for (const json::VALUE& cell : array_items(view.get("interior")))
    if (cell.kind == 4 && cell.items.size() >= 2 && cell.items[0].kind == 2 && cell.items[1].kind == 2)
      interior.push_back({trunc32(cell.items[0].number_value), trunc32(cell.items[1].number_value)});
}

void read_view_area(const json::VALUE& view) {
  double r = view.number("radius", 0);
  // NaN fails both comparisons and gives 0. A fraction is cut off, so 512.7 is still accepted as
  // 512.
  radius = r >= 0 && r < max_radius + 1 ? (int)r : 0;
  size_t s = (size_t)(2 * radius + 1);
  // Short or missing texts leave their cells at 0. Rows are read by letter, which may take several
  // bytes, but heights by single byte.
  rows.assign(s * s, 0);
  heights.assign(s * s, 0);
  const json::ITEMS& row_texts = array_items(view.get("rows"));
  const json::ITEMS& height_texts = array_items(view.get("heights"));
  for (size_t i = 0; i < s; i++) {
    if (i < row_texts.size() && row_texts[i].kind == 3) {
      std::string_view text = row_texts[i].text_value;
      size_t at = 0;
      for (size_t j = 0; j < s && at < text.size(); j++) rows[i * s + j] = next_letter(text, at);
    }
    if (i < height_texts.size() && height_texts[i].kind == 3) {
      std::string_view text = height_texts[i].text_value;
      for (size_t j = 0; j < s && j < text.size(); j++) heights[i * s + j] = height_table.of[(uint8_t)text[j]];
    }
  }
  read_inside(view);
}

// Moves the known area to the new centre and lays the ground list over it.
// It checks before it changes anything, so a refusal leaves the store whole.
bool reground(const json::VALUE& view, const std::vector<int32_t>& ground, int32_t nx, int32_t ny, int32_t nz) {
  double rv = view.number("radius", 0);
  // The old and new squares must have the same side, because old cells are copied by index.
  if (!(rv >= 1 && rv < max_radius + 1) || (int)rv != radius) return false;
  int64_t r = radius, s = 2 * r + 1;
  // Cells that were out of view start as a space at -43, the lowest height, until the ground list
  // fills them.
  std::vector<uint8_t> new_rows((size_t)(s * s), 0x20);
  std::vector<int16_t> new_heights((size_t)(s * s), -43);
  for (int64_t i = 0; i < s; i++) {
    // The same world row has another index once the centre moves: with y going from 10 to 11, new
    // row 1 takes old row 0, and new row 0 stays unknown.
    int64_t oi = i + (int64_t)centre_y - ny;
    if (oi < 0 || oi >= s) continue;
    for (int64_t j = 0; j < s; j++) {
      int64_t oj = j + (int64_t)nx - centre_x;
      if (oj < 0 || oj >= s) continue;
      new_rows[(size_t)(i * s + j)] = rows[(size_t)(oi * s + oj)];
      int64_t h = heights[(size_t)(oi * s + oj)];
      // Heights count from the centre's z: 5 becomes 3 when z goes from 10 to 12. A value at
      // either end of the range may stand for something beyond it and cannot be shifted, so its
      // cell keeps -43.
      if (h >= -42 && h <= 45) {
        int64_t moved = h + (int64_t)centre_z - nz;
        new_heights[(size_t)(i * s + j)] = (int16_t)(moved < -43 ? -43 : moved > 46 ? 46 : moved);
      }
    }
  }
  for (size_t g = 0; g + 4 <= ground.size(); g += 4) {
    // Each four numbers are dx, dy, a letter code and a height plus 43, so 43 means the level of
    // the centre. Rows run against y, hence the minus sign for i.
    int64_t j = r + ground[g], i = r - (int64_t)ground[g + 1];
    if (j < 0 || j >= s || i < 0 || i >= s) continue;
    int32_t code = ground[g + 2];
    int64_t h = (int64_t)ground[g + 3] - 43;
    new_rows[(size_t)(i * s + j)] = code >= 1 && code <= 255 ? (uint8_t)code : 0;
    new_heights[(size_t)(i * s + j)] = (int16_t)(h < INT16_MIN ? INT16_MIN : h > INT16_MAX ? INT16_MAX : h);
  }
  rows.swap(new_rows);
  heights.swap(new_heights);
  read_inside(view);
  return true;
}

int32_t member_int(const json::VALUE& v, const char* name) { return trunc32(v.number(name, 0)); }

// The entries of a zone list nearest the player, by their "dx" and "dy".
void choose_zone_entries(const json::ITEMS& list, const char* what, size_t most, std::vector<uint32_t>& out) {
  choose_nearest(
      list.size(), what, most,
      [&list](size_t i) {
        // Computed in double, because the square of a large offset would overflow 32 bits.
        const double dx = member_int(list[i], "dx"), dy = member_int(list[i], "dy");
        return dx * dx + dy * dy;
      },
      out);
}

void read_zone(const json::VALUE& view) {
  // One line each on the minimap, kept as names are.
  zone.title = world_name(view.text("zone", ""));
  zone.level = world_name(view.text("level", ""));
  zone.edges.clear();
  zone.givers.clear();
  zone.marks.clear();
  // Holds indices into whichever list was chosen from last, so each loop must finish before the
  // next choice. The stored dx and dy stay relative to the centre, which is why these lists are
  // read anew with each accepted message.
  std::vector<uint32_t> chosen;
  const json::ITEMS& edges = array_items(view.get("edges"));
  choose_zone_entries(edges, "walls, doors and windows of the zone", MOST_ZONE_EDGES, chosen);
  for (uint32_t i : chosen) {
    const json::VALUE& e = edges[i];
    ZONE_EDGE edge;
    edge.dx = member_int(e, "dx");
    edge.dy = member_int(e, "dy");
    const char* side = e.text("s", "");
    edge.side = side[0] ? side[0] : 'n';
    edge.piece = e.text("p", "wall");
    edge.material = e.text("m", "stone");
    zone.edges.push_back(std::move(edge));
  }
  const json::ITEMS& givers = array_items(view.get("givers"));
  choose_zone_entries(givers, "quest givers of the zone", MOST_ZONE_MARKS, chosen);
  for (uint32_t i : chosen) {
    const json::VALUE& g = givers[i];
    zone.givers.push_back(
        {world_name(g.text("name", "")), g.text("quest", ""), member_int(g, "dx"), member_int(g, "dy")});
  }
  const json::ITEMS& marks = array_items(view.get("marks"));
  choose_zone_entries(marks, "map marks of the zone", MOST_ZONE_MARKS, chosen);
  for (uint32_t i : chosen) {
    const json::VALUE& m = marks[i];
    zone.marks.push_back({world_name(m.text("name", "")), member_int(m, "dx"), member_int(m, "dy")});
  }
}

// Mixes in a whole 32-bit word at once, where FNV-1a takes single bytes. Anything that computes
// the same hash elsewhere has to do likewise.
uint32_t fnv_word(uint32_t h, uint32_t word) { return (h ^ word) * 16777619u; }

uint32_t fnv_bytes(uint32_t h, const char* bytes) {
  for (; *bytes; bytes++) h = (h ^ (uint8_t)*bytes) * 16777619u;
  return h;
}

uint32_t fnv_tag(char tag) { return (2166136261u ^ (uint8_t)tag) * 16777619u; }

}  // namespace

size_t keep_count(const char* what, size_t named, size_t most, bool nearest) {
  // The kinds of list cut last, so a world that sends one too long list
  // after another is named once.
  static std::unordered_set<std::string>* cut = new std::unordered_set<std::string>();
  // A list that fits again is forgotten, so the next time it is too long it is reported again.
  if (named <= most) {
    cut->erase(what);
    return named;
  }
  if (cut->insert(what).second)
    std::fprintf(stderr, "yorvane3d: the world named %zu %s, more than %zu; %s %zu%s are kept\n", named, what, most,
                 nearest ? "the" : "the first", most, nearest ? " nearest" : "");
  return most;
}

void nearest_entries(size_t n, const std::vector<double>& keys, size_t most, std::vector<uint32_t>& out) {
  out.clear();
  n = std::min(n, (size_t)UINT32_MAX);
  // With fewer keys than entries there is nothing to choose by, and all entries are returned, even
  // beyond most.
  if (n <= most || keys.size() < n) {
    for (size_t i = 0; i < n; i++) out.push_back((uint32_t)i);
    return;
  }
  // A NaN key would break the order the selection needs: it counts as far.
  std::vector<std::pair<double, uint32_t>> order(n);
  for (size_t i = 0; i < n; i++) order[i] = {keys[i] == keys[i] ? keys[i] : INFINITY, (uint32_t)i};
  // Pairs compare by key and then by index, so among equal keys the earlier entry wins. The sort
  // afterwards restores the list's order: keys 5, 1, 3 with most = 2 give 1, 2.
  std::nth_element(order.begin(), order.begin() + (ptrdiff_t)most, order.end());
  for (size_t i = 0; i < most; i++) out.push_back(order[i].second);
  std::sort(out.begin(), out.end());
}

int on_view_message(const char* bytes, size_t length) {
  json::VALUE view;
  if (!json::parse(bytes, length, view)) return 0;
  return on_view_message(view);
}

int on_view_message(const json::VALUE& message) {
  VIEW_INPUT input;
  input.view = &message;
  return read_mini_view(input);
}

// Returns 0 for a message of another kind, 4 for a mini view without a usable block view, 3 for a
// refused difference, 2 for an applied one and 1 for a full view. The store changes only for 1 and
// 2.
int read_mini_view(const VIEW_INPUT& input) {
  if (!input.view) return 0;
  const json::VALUE& view = *input.view;
  int32_t seq = trunc32(view.number("vseq", 0));
  if (std::strcmp(view.text("t", ""), "mini") != 0) return 0;
  const json::VALUE& at = view.get("at");
  // Sequence number 0 is refused, as it is the value of a store that has been reset.
  if (seq == 0 || !is_true(view.get("blockview")) || at.kind != 4 || at.items.size() < 3) return 4;
  // Elements that are not numbers hold 0.
  int32_t cx = trunc32(at.items[0].number_value);
  int32_t cy = trunc32(at.items[1].number_value);
  int32_t cz = trunc32(at.items[2].number_value);
  LISTS lists;
  fill_lists(input, lists);
  std::string new_zone_id;
  const json::VALUE& zid = view.get("zone_id");
  // A numeric id is kept as text, so 7 and "7" name the same zone.
  if (zid.kind == 2) new_zone_id = std::to_string(trunc32(zid.number_value));
  else if (zid.kind == 3) new_zone_id = zid.text_value;
  const json::VALUE& kinds = view.get("kinds");
  const json::VALUE& vd = view.get("vd");

  if (vd.kind == 5) {
    // A difference makes sense only on top of the view it was made from. After a refusal the
    // stored number stays, so a full view, or a difference with that base, is needed to go on.
    if (!have || trunc32(vd.number("base", 0)) != vseq || new_zone_id != zone_id) return 3;
    // With a ground list the known area is shifted and patched; without one the message is read as
    // carrying the whole area itself. This comes first because it can still refuse.
    if (input.supplied[10] || vd.get("ground").kind == 4) {
      if (!reground(view, lists.l[10], cx, cy, cz)) return 3;
    } else {
      read_view_area(view);
    }
    // Deletions come before additions here and in the sets and props below, so something named in
    // both ends up present.
    const std::vector<int32_t>& del = lists.l[5];
    for (size_t i = 0; i + 3 <= del.size(); i += 3)
      blocks.erase(block_key(add32(cx, del[i]), add32(cy, del[i + 1]), add32(cz, del[i + 2])));
    set_blocks(lists.l[4], kinds, cx, cy, cz);
    change_cells(sharp, lists.l[7], false, cx, cy);
    change_cells(sharp, lists.l[6], true, cx, cy);
    change_cells(solid, lists.l[9], false, cx, cy);
    change_cells(solid, lists.l[8], true, cx, cy);
    for (const json::VALUE& p : array_items(vd.get("props_del"))) props.erase(prop_key(read_prop(p, cx, cy, cz)));
    store_props(vd.get("props_add"), cx, cy, cz);
    read_zone(view);
    read_others(view.get("others"), cx, cy, cz);
    read_me(view.get("me"));
    // The centre changes only now, since reground needed the old one to shift the area.
    vseq = seq;
    centre_x = cx, centre_y = cy, centre_z = cz;
    generation++;
    return 2;
  }

  // A full view keeps nothing of the old blocks, cells and props, so it can follow any state,
  // including another zone.
  blocks.clear();
  sharp.clear();
  solid.clear();
  props.clear();
  set_blocks(lists.l[1], kinds, cx, cy, cz);
  change_cells(sharp, lists.l[2], true, cx, cy);
  change_cells(solid, lists.l[3], true, cx, cy);
  store_props(view.get("props"), cx, cy, cz);
  read_view_area(view);
  read_zone(view);
  read_others(view.get("others"), cx, cy, cz);
  read_me(view.get("me"));
  have = true;
  vseq = seq;
  zone_id = std::move(new_zone_id);
  centre_x = cx, centre_y = cy, centre_z = cz;
  generation++;
  return 1;
}

void reset_world_store() {
  // The next difference is refused until a full view arrives. The kind names stay, as their
  // indices last for the whole process.
  have = false;
  vseq = 0;
  zone_id.clear();
  blocks.clear();
  sharp.clear();
  solid.clear();
  props.clear();
  radius = 0;
  rows.clear();
  heights.clear();
  inside = underground = false;
  interior.clear();
  reset_people();
  generation++;
}

bool have_view() { return have; }
int32_t view_seq() { return vseq; }
uint32_t view_generation() { return generation; }
// The pointer holds only until the next accepted message or reset; a caller that needs the id
// longer must copy it.
const char* current_zone_id() { return zone_id.c_str(); }
void view_centre(int32_t& x, int32_t& y, int32_t& z) { x = centre_x, y = centre_y, z = centre_z; }
int view_radius() { return radius; }
// The reference is to the store's own vector, whose size and contents change with later messages.
const std::vector<uint8_t>& view_rows() { return rows; }
const std::vector<int16_t>& view_heights() { return heights; }
bool view_inside() { return inside; }
bool view_underground() { return underground; }
const std::vector<CELL>& interior_cells() { return interior; }
const std::string& zone_title() { return zone.title; }
const std::string& zone_level() { return zone.level; }
const std::vector<ZONE_EDGE>& zone_edges() { return zone.edges; }
const std::vector<ZONE_GIVER>& zone_givers() { return zone.givers; }
const std::vector<ZONE_MARK>& zone_marks() { return zone.marks; }
size_t block_count() { return blocks.size(); }
size_t sharp_count() { return sharp.size(); }
size_t solid_count() { return solid.size(); }
size_t prop_count() { return props.size(); }

// Copies at most n blocks, in no particular order, and returns how many were written.
size_t copy_blocks(BLOCK* out, size_t n) {
  size_t done = 0;
  for (auto it = blocks.begin(); it != blocks.end() && done < n; ++it) out[done++] = it->second;
  return done;
}

size_t copy_sharp_cells(CELL* out, size_t n) {
  size_t done = 0;
  for (auto it = sharp.begin(); it != sharp.end() && done < n; ++it)
    out[done++] = {(int32_t)(uint32_t)(*it >> 32), (int32_t)(uint32_t)*it};
  return done;
}

const char* block_kind_name(int index) {
  return index >= 0 && (size_t)index < kind_names.size() ? kind_names[(size_t)index].c_str() : "";
}

bool is_sharp_cell(int32_t x, int32_t y) { return sharp.count(cell_key(x, y)) != 0; }
bool is_solid_cell(int32_t x, int32_t y) { return solid.count(cell_key(x, y)) != 0; }

// The function must not cause a message to be read or the store to be reset, as that would change
// the map during the loop.
void for_each_prop(void (*function)(const PROP&, void*), void* user) {
  for (auto& entry : props) function(entry.second, user);
}

uint32_t world_store_hash() {
  // The entry hashes are added with wrap-around, so the result does not depend on the order of the
  // unordered containers.
  uint32_t sum = 0;
  for (auto& entry : blocks) {
    const BLOCK& b = entry.second;
    uint32_t h = fnv_word(fnv_word(fnv_word(fnv_tag('d'), (uint32_t)b.x), (uint32_t)b.y), (uint32_t)b.z);
    // The name is hashed, not the index, which depends on the order in which names first arrived.
    sum += fnv_bytes(h, block_kind_name(b.kind));
  }
  // The tag keeps a cell in the sharp set from hashing like the same cell in the solid set.
  for (uint64_t key : sharp) sum += fnv_word(fnv_word(fnv_tag('e'), (uint32_t)(key >> 32)), (uint32_t)key);
  for (uint64_t key : solid) sum += fnv_word(fnv_word(fnv_tag('f'), (uint32_t)(key >> 32)), (uint32_t)key);
  for (auto& entry : props) {
    const PROP& p = entry.second;
    uint32_t h = fnv_word(fnv_word(fnv_word(fnv_tag('g'), (uint32_t)p.x), (uint32_t)p.y), (uint32_t)p.z);
    // The extra multiplication acts as a zero byte between the texts, so "ab" with "c" differs
    // from "a" with "bc".
    h = fnv_bytes(h, p.k.c_str()) * 16777619u;
    h = fnv_bytes(h, p.walls.c_str());
    // The height is compared in steps of 1/256: 0.5 becomes 128. Infinite, NaN or huge values
    // count as 0, because converting them to an integer is undefined.
    double up = std::round(p.up * 256);
    int64_t u = std::isfinite(up) && std::fabs(up) < 9e18 ? (int64_t)up : 0;
    sum += fnv_word(h, (uint32_t)u);
  }
  return sum;
}

}  // namespace y3d
