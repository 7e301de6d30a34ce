/*
 * Grows small sprites on the ground around the view's centre and draws them. A rebuild splits the
 * cells near the centre into five by five sub-cells, gives each a ground letter that may be
 * borrowed from a neighbouring cell, and then lets the rules of that letter decide what stands
 * there. Each choice comes from hashing the sub-cell's position, so no random state is kept
 * between rebuilds. The rules must be read before an update can place anything, and the item list
 * then serves drawing until the next rebuild.
 */
#include "world/decor_scatter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "base/json.h"
#include "base/settings.h"
#include "session/world_store.h"
#include "world/camera.h"
#include "world/frame_sprites.h"
#include "world/prop_lights.h"
#include "world/zone_props.h"

namespace y3d {
namespace {

// Indexed by the letter's byte after folding to lower case, as the view's letters are folded too.
std::vector<DECOR_RULE> letter_rules[256];
bool letter_present[256] = {};
bool any_letter = false;
DECOR_RULE shore, pond;

std::vector<DECOR_SPRITE> items;
// Per rebuild, by entry: 0 not asked yet, 1 found, 2 missing.
std::unordered_map<const DECOR_ENTRY*, uint8_t> found_memo;
bool built = false;
int32_t built_seq = 0;
// A build that missed a picture is made again once the pack has changed: a
// page unpacked apart comes frames after the build looked for it.
bool built_missing = false;
uint32_t built_pack = 0;

// The test for 0 is needed because strchr also finds the terminator of the set.
bool in_set(const char* set, char c) { return c != 0 && std::strchr(set, c) != nullptr; }
// The letters d, g, t and l are taken out again: they are the ones that borrow a neighbour's
// ground, so they cannot lend any.
bool is_ground(char c) { return in_set("spgtlydkacfnrmeiuxz1234567", c) && !in_set("dgtl", c); }

DECOR_RULE read_rule(const json::VALUE& v) {
  DECOR_RULE rule;
  // Kinds are 2 number, 3 string, 4 array and 5 object. A rule is [chance, [[name, weight, sway,
  // size], ...]]; a malformed one comes back without entries but still takes its place in the
  // letter's list, so the hashes of the rules after it do not move.
  if (v.kind != 4 || v.items.size() < 2) return rule;
  rule.chance = v.items[0].kind == 2 ? (float)v.items[0].number_value : 0;
  const json::VALUE& list = v.items[1];
  if (list.kind != 4) return rule;
  for (const json::VALUE& e : list.items) {
    if (e.kind != 4 || e.items.size() < 4) continue;
    auto num = [&](size_t i) { return e.items[i].kind == 2 ? (float)e.items[i].number_value : 0.0f; };
    rule.entries.push_back({e.items[0].kind == 3 ? e.items[0].text_value : std::string(), num(1), num(2), num(3)});
  }
  return rule;
}

// The view area as the scatter reads it: letters folded to lower case, a
// blank outside the area or for a 0 byte.
struct AREA {
  int64_t cx0, cy0, cz0, r, side;
  const std::vector<uint8_t>* rows;
  const std::vector<int16_t>* heights;

  int64_t index(int64_t cx, int64_t cy) const {
    // Rows run from north to south, so row 0 is cy0 + r.
    int64_t col = cx - cx0 + r, row = cy0 + r - cy;
    if (col < 0 || row < 0 || col >= side || row >= side) return -1;
    return row * side + col;
  }
  char letter(int64_t cx, int64_t cy) const {
    int64_t i = index(cx, cy);
    if (i < 0 || (size_t)i >= rows->size() || (*rows)[(size_t)i] == 0) return ' ';
    uint8_t c = (*rows)[(size_t)i];
    return (char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  int32_t height(int64_t cx, int64_t cy) const {
    // Outside the area the height falls back to the centre's.
    int64_t i = index(cx, cy), h = cz0;
    if (i >= 0 && (size_t)i < heights->size()) h += (*heights)[(size_t)i];
    return (int32_t)std::clamp<int64_t>(h, INT32_MIN, INT32_MAX);
  }
};

// The cell of a sub-cell, floor((s + 2) / 5), so that a cell's own sub-cells lie at offsets -2 to
// 2 from 5 times its coordinate: 2 gives 0, 3 gives 1, -3 gives -1. Plain division would round
// negatives towards zero.
int64_t floor_div5(int64_t s) { return s >= -2 ? (s + 2) / 5 : -((-(s + 2) + 4) / 5); }

// The letter a sub-cell counts as, from its cell's letter, its offset within the cell and the four
// adjacent cells.
char first_letter(const AREA& a, int64_t X, int64_t Y) {
  int64_t cX = floor_div5(X), cY = floor_div5(Y);
  int64_t oX = X - 5 * cX, oY = Y - 5 * cY;
  char c = a.letter(cX, cY);
  if (c == ' ') return ' ';
  bool isolated_t = false;
  if (c == 't') {
    if (a.letter(cX + 1, cY) == 't' || a.letter(cX - 1, cY) == 't' || a.letter(cX, cY + 1) == 't' ||
        a.letter(cX, cY - 1) == 't')
      return 't';
    isolated_t = true;
  }
  bool prefer_x = c == 'l' || isolated_t;
  int64_t sX = oX < 0 ? -1 : 1, sY = oY < 0 ? -1 : 1;
  // Only the middle sub-cell keeps such a letter; the others take the first ground found around
  // the cell, looking first towards the side they lie nearer to. A 'd' at offset (1, 2) asks
  // north, east, south, then west, while an 'l' there starts with east.
  if ((oX != 0 || oY != 0) && (in_set("dgtl", c) || prefer_x)) {
    char near, cross, far, far_cross;
    if (prefer_x || std::llabs(oY) <= std::llabs(oX)) {
      near = a.letter(cX + sX, cY), cross = a.letter(cX, cY + sY);
      far = a.letter(cX - sX, cY), far_cross = a.letter(cX, cY - sY);
    } else {
      near = a.letter(cX, cY + sY), cross = a.letter(cX + sX, cY);
      far = a.letter(cX, cY - sY), far_cross = a.letter(cX - sX, cY);
    }
    for (char k : {near, cross, far, far_cross})
      if (is_ground(k)) return k;
    return 'k';
  }
  // Rounds corners: the sub-cells at (1, 2), (2, 1) and (2, 2), and their mirror images, go over
  // to the neighbours' letter when both cells beside that corner agree on it.
  if (oX != 0 && oY != 0 && std::llabs(oX) + std::llabs(oY) >= 3 && in_set("spaknrfmyuex", c)) {
    char side = a.letter(cX + sX, cY);
    if (side != ' ' && side != c && side == a.letter(cX, cY + sY) && in_set("spaknrfmyuex", side)) return side;
  }
  return c;
}

// Unsigned arithmetic wraps, so negative coordinates hash just as well.
uint32_t sub_base(int64_t X, int64_t Y) { return (uint32_t)X * 374761393u + (uint32_t)Y * 668265263u; }

// Places what grows on one sub-cell. It reads all eight neighbours in the grid, so i and j must
// stay one away from its edge.
void scatter_at(const AREA& a, const std::vector<char>& grid, int64_t G, int64_t i, int64_t j, int64_t X, int64_t Y,
                float density) {
  char c = grid[(size_t)(j * G + i)];
  int32_t h = a.height(floor_div5(X), floor_div5(Y));
  PICTURE_REF ref;
  int32_t rect[4];
  if (c == 'j') {
    std::string name = "old_art/bush_" + std::to_string((uint64_t)std::llabs(7 * X + 13 * Y) & 3);
    if (prop_sprite_rect(name.c_str(), &ref, rect))
      items.push_back({name, 1, 1, 0, 0, false, (float)(X / 5.0 + 0.5), (float)(-0.5 - Y / 5.0), (float)(X / 5.0),
                       (float)(Y / 5.0), h});
    return;
  }
  if (!in_set("emuy1zoxf4v623573", c)) return;
  int w = 0, n = 0;
  for (int dj = -1; dj <= 1; dj++)
    for (int di = -1; di <= 1; di++) {
      if (di == 0 && dj == 0) continue;
      char o = grid[(size_t)((j + dj) * G + i + di)];
      w += o == 'o';
      n += o != c;
    }
  const DECOR_RULE* list[64];
  size_t count = 0;
  // At least one of the eight neighbours is water, 'o'.
  bool shore_here = w > 0 && in_set("emuy1f2347v", c);
  if (shore_here && c == 'e') list[count++] = &shore;
  DECOR_RULE open_pond;
  // Stopping at 62 leaves room in the list for the shore or pond rule appended below.
  for (const DECOR_RULE& r : letter_rules[(uint8_t)c])
    if (count < 62) list[count++] = &r;
  if (shore_here && c != 'e') list[count++] = &shore;
  if (c == 'o') {
    // Water at the edge follows the pond rule; water with water on all sides keeps its entries but
    // has a chance of 0.04.
    if (w < 8) {
      list[count++] = &pond;
    } else {
      open_pond.chance = 0.04f;
      open_pond.entries = pond.entries;
      list[count++] = &open_pond;
    }
  }
  uint32_t base = sub_base(X, Y);
  for (size_t k = 0; k < count; k++) {
    const DECOR_RULE& rule = *list[k];
    if (rule.entries.empty()) continue;
    // A rule's place in the list shifts its hashes, so rules on one sub-cell draw independently
    // and reordering them changes the decor.
    uint32_t K = (uint32_t)k * 982451653u;
    float chance = rule.chance;
    // Thins out towards borders: with five differing neighbours the chance is multiplied by 0.65.
    // Beside water the first rule of 'e' is the shore rule, so that is the one thinned.
    if (k == 0 && c == 'e') chance *= 1 - 0.07f * (float)n;
    if (k == 0 && c == 'y') {
      // Patches instead of an even spread: two layers of blocks 8 sub-cells wide, offset by 4, are
      // blended and replace the rule's own chance. Hashes 0.8 and 0.5 give 0.68, hence 0.11.
      float q = 0.6f * decor_hash(sub_base(X >> 3, Y >> 3) - 1660634047u) +
                0.4f * decor_hash(sub_base((X + 4) >> 3, (Y + 4) >> 3) - 678182394u);
      chance = q > 0.62f ? 0.11f : q > 0.45f ? 0.04f : 0.008f;
    }
    chance *= density;
    if (decor_hash(base + 443369145u + K) > chance) continue;
    float total = 0;
    for (const DECOR_ENTRY& e : rule.entries) total += e.weight;
    // Weighted pick: with weights 1 and 3 and a hash of 0.5, t starts at 2, is 1 after the first
    // entry and -2 after the second, which is taken. The last entry stands in if rounding leaves t
    // above zero.
    float t = decor_hash(base - 95713363u + K) * total;
    const DECOR_ENTRY* pick = &rule.entries.back();
    for (const DECOR_ENTRY& e : rule.entries) {
      t -= e.weight;
      if (t <= 0) {
        pick = &e;
        break;
      }
    }
    uint8_t& known = found_memo[pick];
    std::string name = "decor/" + pick->name;
    if (known == 0) known = prop_sprite_rect(name.c_str(), &ref, rect) ? 1 : 2;
    if (known == 2) {
      built_missing = true;
      continue;
    }
    // Jitters the item by up to 0.35 of a sub-cell east or west of X.
    double fx = (double)X - 0.5 + 0.15 + 0.7 * decor_hash(base - 634795871u + K);
    double fy = (double)Y + 1 - (0.2 + 0.7 * decor_hash(base - 1173878379u + K));
    items.push_back({name, pick->size, 2, pick->sway, decor_hash(base - 1712960887u + K) * 6.28f,
                     pick->name == "willow", (float)(fx / 5 + 0.5), (float)(-0.5 - fy / 5), (float)(fx / 5),
                     (float)(fy / 5), h});
  }
}

void rebuild() {
  items.clear();
  found_memo.clear();
  built_missing = false;
  const char* zone = current_zone_id();
  if (!any_letter || !have_view() || view_rows().empty() || std::strcmp(zone, "sea") == 0) return;
  float density = std::strncmp(zone, "cube:", 5) == 0 ? 0.25f : 1;
  int32_t cx, cy, cz;
  view_centre(cx, cy, cz);
  int64_t r = view_radius();
  if (r < 0) return;
  AREA a{cx, cy, cz, r, 2 * r + 1, &view_rows(), &view_heights()};
  // Covers at most 22 cells each way, plus a margin of one sub-cell on every side for the
  // neighbour reads: m = 1 gives 3 * 5 + 2 = 17.
  int64_t m = std::min<int64_t>(r, 22), G = 10 * m + 7;
  int64_t X0 = 5 * ((int64_t)cx - m) - 3, Y0 = 5 * ((int64_t)cy - m) - 3;
  std::vector<char> grid((size_t)(G * G));
  // All letters are resolved before anything is placed, since placing looks at neighbours on every
  // side.
  for (int64_t j = 0; j < G; j++)
    for (int64_t i = 0; i < G; i++) grid[(size_t)(j * G + i)] = first_letter(a, X0 + i, Y0 + j);
  for (int64_t j = 1; j < G - 1; j++)
    for (int64_t i = 1; i < G - 1; i++) scatter_at(a, grid, G, i, j, X0 + i, Y0 + j, density);
}

}  // namespace

// The largest inputs round up to exactly 1 as a float, so the range includes both ends.
float decor_hash(uint32_t v) {
  v ^= v >> 13;
  v *= 1274126177u;
  v ^= v >> 16;
  return (float)((double)v / 4294967296.0);
}

// The old rules go before parsing, so unreadable input leaves none. Items already placed stay
// until the next rebuild.
void read_decor_rules(const uint8_t* bytes, size_t length) {
  for (auto& l : letter_rules) l.clear();
  std::memset(letter_present, 0, sizeof letter_present);
  any_letter = false;
  shore = pond = DECOR_RULE();
  json::VALUE v;
  if (!json::parse((const char*)bytes, length, v) || v.kind != 5) return;
  const json::VALUE& rules = v.get("rules");
  if (rules.kind == 5)
    for (size_t i = 0; i < rules.items.size(); i++) {
      const std::string& name = rules.names[i];
      if (name.size() != 1) continue;
      uint8_t c = (uint8_t)name[0];
      if (c >= 'A' && c <= 'Z') c = (uint8_t)(c + 32);
      letter_present[c] = any_letter = true;
      // Keys differing only in case share a slot, and the later one wins.
      letter_rules[c].clear();
      if (rules.items[i].kind == 4)
        for (const json::VALUE& r : rules.items[i].items) letter_rules[c].push_back(read_rule(r));
    }
  if (v.get("shore").kind == 4) shore = read_rule(v.get("shore"));
  if (v.get("pond").kind == 4) pond = read_rule(v.get("pond"));
}

// A letter listed with a value that is no array gets an empty list, not null. Upper-case letters
// find nothing.
const std::vector<DECOR_RULE>* decor_rules_of(char letter) {
  return letter_present[(uint8_t)letter] ? &letter_rules[(uint8_t)letter] : nullptr;
}
const DECOR_RULE& shore_rule() { return shore; }
const DECOR_RULE& pond_rule() { return pond; }

void update_decor_scatter() {
  // An empty result counts as built too, and a missing picture alone does not cause a rebuild
  // every call.
  if (built && built_seq == view_seq() && !(built_missing && built_pack != picture_pack_generation())) return;
  rebuild();
  built = true;
  built_seq = view_seq();
  built_pack = picture_pack_generation();
}

void mark_decor_unbuilt() { built = false; }
// A rebuild refills this same list, so references to its items must not be kept across an update.
const std::vector<DECOR_SPRITE>& decor_sprites() { return items; }

void draw_decor_sprite(const DECOR_SPRITE& item, double time) {
  PICTURE_REF ref;
  int32_t rect[4];
  float ground = ground_height(item.x3d, item.z3d, (float)item.ground + 0.6f);
  if (!prop_sprite_rect(item.name.c_str(), &ref, rect)) return;
  // World units per picture pixel.
  float f = item.size / item.divisor * prop_pixel;
  add_shadow(item.x3d, ground, item.z3d, 0.45f);
  int32_t y = rect[1], h = rect[3];
  if (item.sway <= 0 || reduce_motion() || h < 2) {
    add_picture_part(ref, rect, item.x3d, ground, item.z3d, (float)rect[2] * f, (float)h * f);
    return;
  }
  double speed = item.sway > 1.4f ? 1.6 : 0.9;
  // The sway moves in 12 steps a cycle, the phase setting each item's start.
  double steps = std::floor((speed * time + item.phase) * 12 / 6.28);
  // Wraps negative steps into 0 to 11, so -1 becomes 11; the range test comes first because
  // casting a huge or non-finite value is undefined.
  int64_t step = std::isfinite(steps) && std::fabs(steps) < 9e15 ? ((int64_t)steps % 12 + 12) % 12 : 0;
  double s = std::sin((double)step / 12 * 2 * M_PI) * item.sway * (item.willow ? 1.8 : 1);
  float ex, ey, ez;
  camera_eye(&ex, &ey, &ez);
  // The sway goes at right angles to the line to the eye, so it shows from any side; an eye
  // straight above leaves no direction and the x axis is used.
  float dx = ex - item.x3d, dz = ez - item.z3d, d = std::hypot(dx, dz);
  float side_x = 1, side_z = 0;
  if (d >= 0.0001f) side_x = dz / d, side_z = -dx / d;
  // Slices are at least two pixels tall, and the early return for h below 2 keeps n above zero.
  int32_t n = h >= 16 ? 8 : h / 2;
  for (int32_t i = 0; i < n; i++) {
    int32_t ya = (int32_t)(y + (int64_t)i * h / n), yb = (int32_t)(y + (int64_t)(i + 1) * h / n);
    // Clamped because a negative base with a fractional exponent gives NaN.
    double lift = std::max(1 - ((ya + yb) / 2.0) / ref.size[1], 0.0);
    // Upper slices move furthest, by whole pixels: with s = 3, a lift of 1 shifts 3 pixels and a
    // lift of 0.5 shifts 1.
    float shift = (float)std::floor(std::pow(lift, 1.6) * s + 0.5);
    int32_t slice[4] = {rect[0], ya, rect[2], yb - ya};
    add_picture_part(ref, slice, item.x3d + side_x * shift * f, ground + (float)(y + h - yb) * f,
                     item.z3d + side_z * shift * f, (float)rect[2] * f, (float)(yb - ya) * f);
  }
}

}  // namespace y3d
