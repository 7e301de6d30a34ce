/*
 * Draws the props and decor around the focus point, once per frame. place_zone_props gathers what
 * lies within 22 cells, keeps the nearest 260 and hands them on nearest first, and place_prop
 * tries one way of drawing after another until one accepts the name. Sprites are cut out by the
 * boxes table, while the talls table decides which names have eight drawn directions. Names whose
 * picture was not found are remembered in missing until the picture pack's generation changes. The
 * shape and light lists are cleared before anything is placed, and finish_prop_lights runs once
 * everything has been.
 */
#include "world/zone_props.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/json.h"
#include "session/sheet.h"
#include "session/world_store.h"
#include "world/camera.h"
#include "world/decor_scatter.h"
#include "world/frame_sprites.h"
#include "world/prop_lights.h"
#include "world/prop_shapes.h"

namespace y3d {
namespace {

// The part of a picture to draw, in picture pixels from its corner. A width or height below 1
// makes prop_sprite_rect use the whole picture instead.
struct BOX {
  int32_t x, y, w, h;
};

// Keyed by the full picture name as given to find_picture, folder included, such as
// "furniture/bed".
std::unordered_map<std::string, BOX> boxes;
// The drawn height of each eight-way prop, keyed by the name without folder or facing. Being
// listed here is also what makes place_eight_way take a prop.
std::unordered_map<std::string, float> talls;
// Pictures the pack did not give, asked for again once it changed (a page
// unpacked apart arrives later than its first look-up).
std::unordered_set<std::string> missing;
// The pack generation that the names in missing were looked up under.
uint32_t missing_pack = 0;
bool assets_loaded = false;
// The data files in the order they are read; bit i of files_waiting: file
// i's page was still being unpacked, and it is read again the next frame.
const char* const data_files[3] = {"data/boxes", "data/objects8", "data/decor_rules"};
unsigned files_waiting = 0;

// One thing to draw: exactly one of prop and decor is set, and the draw loop branches on decor.
// Both are borrowed pointers, so the list is refilled every frame and must not be used after the
// store or the decor list changes.
struct DRAW_ITEM {
  const PROP* prop;
  const DECOR_SPRITE* decor;
  float distance;
};
std::vector<const PROP*> prop_list;
std::vector<DRAW_ITEM> draw_list;

// Picture names by eighth of a turn, in the order place_eight_way numbers them: 0 north, 2 east, 4
// south, 6 west. Reordering them would turn the props.
const char* const direction_names[8] = {"north", "north-east", "east", "south-east",
                                        "south", "south-west", "west", "north-west"};

// How a named object is drawn. A height above 0 replaces scale by one worked out from the
// picture's own height; with 0 the scale counts as it stands.
struct DECOR_OBJECT {
  const char* name;
  const char* picture;
  float scale, height;
};
// Searched from the top by exact name. Several names may share a picture: banner_a to banner_f all
// draw "banner".
const DECOR_OBJECT decor_objects[] = {
    {"oak_tree", "oak", 1.6f, 0}, {"well", "well", 1.5f, 0}, {"flowerbed", "flowerbed", 1, 0},
    {"red_lantern", "red_lantern", 1.6f, 0}, {"wall_lantern", "wall_lantern", 1.4f, 0},
    {"smugglers_boat", "smugglers_boat", 2, 0}, {"fence_barrow", "fence_barrow", 1.4f, 0},
    {"dice_table", "dice_table", 1.4f, 0}, {"sign_tavern", "sign_tavern", 1.4f, 0},
    {"sign_smith", "sign_smith", 1.4f, 0}, {"sign_apothecary", "sign_apothecary", 1.4f, 0},
    {"sign_bakery", "sign_bakery", 1.4f, 0}, {"sign_tailor", "sign_tailor", 1.4f, 0},
    {"awning_red", "awning_red", 2, 0}, {"awning_blue", "awning_blue", 2, 0}, {"awning_green", "awning_green", 2, 0},
    {"flower_box", "flower_box", 1, 0}, {"waterwheel", "waterwheel", 2.6f, 0}, {"mooring_post", "mooring_post", 1, 0},
    {"anvil_yard", "anvil_yard", 1.2f, 0}, {"forge_hearth", "forge_hearth", 1.5f, 0},
    {"timber_stack", "timber_stack", 1.2f, 0}, {"flour_sacks", "flour_sacks", 1, 0}, {"hay_cart", "hay_cart", 2, 0},
    {"hall_monk_bell", "hall_monk_bell", 1.5f, 1.4f}, {"hall_monk_mats", "hall_monk_mats", 1.5f, 0.4f},
    {"hall_inquisitor_lamp", "hall_inquisitor_lamp", 1.5f, 1.5f},
    {"hall_inquisitor_stool", "hall_inquisitor_stool", 1.5f, 0.5f},
    {"hall_inquisitor_chairs", "hall_inquisitor_chairs", 1.5f, 1},
    {"hall_inquisitor_ledgers", "hall_inquisitor_ledgers", 1.5f, 1.4f},
    {"hall_alembic", "hall_alembic", 1.5f, 1.1f}, {"hall_alchemist_herbs", "hall_alchemist_herbs", 1.5f, 1.1f},
    {"hall_alchemist_tubing", "hall_alchemist_tubing", 1.5f, 1},
    {"hall_alchemist_stills", "hall_alchemist_stills", 1.5f, 1.1f},
    {"hall_crafter_benches", "hall_crafter_benches", 1.5f, 0.8f},
    {"hall_crafter_forges", "hall_crafter_forges", 1.5f, 1.3f},
    {"hall_crafter_hooks", "hall_crafter_hooks", 1.5f, 1.2f},
    {"hall_shapeshifter_nests", "hall_shapeshifter_nests", 1.5f, 0.5f},
    {"hall_shapeshifter_pelts", "hall_shapeshifter_pelts", 1.5f, 1.2f},
    {"hall_shapeshifter_clothes", "hall_shapeshifter_clothes", 1.5f, 0.6f},
    {"hall_necromancer_jars", "hall_necromancer_jars", 1.5f, 1.4f},
    {"hall_necromancer_bones", "hall_necromancer_bones", 1.5f, 0.7f},
    {"hall_necromancer_books", "hall_necromancer_books", 1.5f, 1.1f},
    {"hall_necromancer_lamps", "hall_necromancer_lamps", 1.5f, 1.4f},
    {"hall_shadow_mage_lamps", "hall_shadow_mage_lamps", 1.5f, 1.5f},
    {"hall_shadow_mage_mirror", "hall_shadow_mage_mirror", 1.5f, 1.5f},
    {"hall_evoker_targets", "hall_evoker_targets", 1.5f, 1.2f},
    {"hall_evoker_bucket", "hall_evoker_bucket", 1.5f, 0.6f},
    {"hall_sorcerer_drapes", "hall_sorcerer_drapes", 1.5f, 1.6f},
    {"hall_sorcerer_chair", "hall_sorcerer_chair", 1.5f, 1.2f},
    {"hall_elementalist_basin", "hall_elementalist_basin", 1.5f, 0.7f},
    {"hall_elementalist_brazier", "hall_elementalist_brazier", 1.5f, 1.1f},
    {"hall_elementalist_sand", "hall_elementalist_sand", 1.5f, 0.5f},
    {"hall_elementalist_vanes", "hall_elementalist_vanes", 1.5f, 1.1f},
    {"hall_abjurer_slates", "hall_abjurer_slates", 1.5f, 1.1f},
    {"hall_abjurer_stele", "hall_abjurer_stele", 1.5f, 1.4f},
    {"hall_summoner_circle", "hall_summoner_circle", 1.5f, 0.9f},
    {"hall_summoner_cages", "hall_summoner_cages", 1.5f, 1.5f},
    {"hall_psionicist_stone", "hall_psionicist_stone", 1.5f, 1.1f},
    {"hall_psionicist_cushions", "hall_psionicist_cushions", 1.5f, 0.7f},
    {"hall_cleric_altar", "hall_cleric_altar", 1.5f, 0.9f},
    {"hall_cleric_candles", "hall_cleric_candles", 1.5f, 1.2f},
    {"hall_bard_instruments", "hall_bard_instruments", 1.5f, 1.2f},
    {"hall_bard_verses", "hall_bard_verses", 1.5f, 0.5f}, {"hall_dancer_mirror", "hall_dancer_mirror", 1.5f, 1.4f},
    {"hall_dancer_rail", "hall_dancer_rail", 1.5f, 0.9f}, {"hall_dancer_shoes", "hall_dancer_shoes", 1.5f, 0.35f},
    {"hall_dancer_drum", "hall_dancer_drum", 1.5f, 0.6f},
    {"hall_thief_lockboxes", "hall_thief_lockboxes", 1.5f, 1},
    {"hall_thief_rope_and_hats", "hall_thief_rope_and_hats", 1.5f, 0.7f},
    {"hall_assassin_contracts", "hall_assassin_contracts", 1.5f, 1.2f}, {"banner_blue", "banner_blue", 2, 0},
    {"banner_fighter", "banner_fighter", 3.2f, 0}, {"banner_druid", "banner_druid", 3.2f, 0},
    {"banner_monk", "banner_monk", 3.2f, 0}, {"banner_inquisitor", "banner_inquisitor", 3.2f, 0},
    {"banner_alchemist", "banner_alchemist", 3.2f, 0}, {"banner_crafter", "banner_crafter", 3.2f, 0},
    {"banner_shapeshifter", "banner_shapeshifter", 3.2f, 0}, {"banner_necromancer", "banner_necromancer", 3.2f, 0},
    {"banner_shadow_mage", "banner_shadow_mage", 3.2f, 0}, {"banner_evoker", "banner_evoker", 3.2f, 0},
    {"banner_sorcerer", "banner_sorcerer", 3.2f, 0}, {"banner_elementalist", "banner_elementalist", 3.2f, 0},
    {"banner_abjurer", "banner_abjurer", 3.2f, 0}, {"banner_summoner", "banner_summoner", 3.2f, 0},
    {"banner_psionicist", "banner_psionicist", 3.2f, 0}, {"banner_cleric", "banner_cleric", 3.2f, 0},
    {"banner_bard", "banner_bard", 3.2f, 0}, {"banner_dancer", "banner_dancer", 3.2f, 0},
    {"banner_thief", "banner_thief", 3.2f, 0}, {"banner_assassin", "banner_assassin", 3.2f, 0},
    {"banner_lifebinder", "banner_lifebinder", 3.2f, 0}, {"banner_scribe", "banner_scribe", 3.2f, 0},
    {"banner_chronomancer", "banner_chronomancer", 3.2f, 0}, {"banner_gatherer", "banner_gatherer", 3.2f, 0},
    {"stump", "stump", 1.2f, 0}, {"banner_purple", "banner_purple", 2, 0}, {"banner_green", "banner_green", 2, 0},
    {"dragon_fountain", "dragon_fountain", 2.6f, 0}, {"gravestone", "gravestone", 0.6f, 0},
    {"gravestone2", "gravestone2", 0.6f, 0}, {"gravefence", "gravefence", 0.6f, 0},
    {"graveflowers", "graveflowers", 0.6f, 0}, {"candleshrine", "candleshrine", 0.6f, 0},
    {"planter", "planter", 1, 0}, {"tree_lantern", "tree_lantern", 1.5f, 0}, {"bench", "bench", 1.5f, 0},
    {"banner", "banner", 1.5f, 0}, {"cart", "cart", 1.5f, 0}, {"greattree", "greattree", 2, 0},
    {"stall_a", "stall_a", 1.5f, 0}, {"stall_b", "stall_b", 1.5f, 0}, {"stall_c", "stall_c", 1.5f, 0},
    {"stall_d", "stall_d", 1.5f, 0}, {"market_hall", "market_hall", 2, 0}, {"forge", "forge", 1.5f, 0},
    {"banner_a", "banner", 1.5f, 0}, {"banner_b", "banner", 1.5f, 0}, {"banner_c", "banner", 1.5f, 0},
    {"banner_d", "banner", 1.5f, 0}, {"banner_e", "banner", 1.5f, 0}, {"banner_f", "banner", 1.5f, 0},
    {"tiered_fountain", "tiered_fountain", 1.3f, 0}, {"emerald_spire", "emerald_spire", 0.9f, 0},
    {"glowing_tree", "glowing_tree", 1.3f, 0}, {"wall_tower", "wall_tower", 1, 0},
    {"drinking_fountain", "drinking_fountain", 1.5f, 0}, {"philosopher_statue", "philosopher_statue", 1.5f, 0},
    {"orator_statue", "orator_statue", 1.5f, 0}, {"muse_statue", "muse_statue", 1.5f, 0},
    {"horse_statue", "horse_statue", 2, 0}, {"lion_statue", "lion_statue", 2, 0}};

// Decor that gives light. offset is how far the light sits below the picture's top, in picture
// pixels after scaling; a reach of 0 selects the default reach and strength in place_decor_object.
struct LIT_DECOR {
  const char* name;
  float offset, reach;
};
const LIT_DECOR lit_decor_objects[] = {{"red_lantern", 8, 0},      {"wall_lantern", 8, 0},
                                       {"tiered_fountain", 10, 60}, {"emerald_spire", 30, 150},
                                       {"glowing_tree", 60, 90},    {"wall_tower", 70, 0}};

// width and height are the space the picture is fitted into with its proportions kept; scale
// multiplies the fitted size afterwards.
struct SIZED_PROP {
  const char* name;
  float width, height, scale;
};
const SIZED_PROP sized_props[] = {
    {"barrel", 12, 14, 1},       {"node_tree", 22, 30, 1},       {"node_rock", 18, 12, 1},
    {"node_clay", 18, 9, 1},     {"node_flax", 14, 16, 1},       {"node_steam", 18, 18, 1},
    {"node_apple", 22, 30, 1},   {"node_fish", 18, 10, 1},       {"pot", 10, 14, 1},
    {"cart", 28, 20, 1.5f},      {"statue", 20, 38, 1.5f},       {"tree_lantern", 34, 46, 1.5f},
    {"greattree", 64, 76, 1.5f}, {"forge", 28, 26, 1.5f},        {"gatehouse", 352, 216, 1},
    {"banner_yorvane", 28, 64, 1}};

struct NAMED_SCALE {
  const char* name;
  float scale;
};
const NAMED_SCALE prop_scales[] = {{"lamp", 2},      {"lamp_dark", 2}, {"banner", 2},      {"statue", 1.5f},
                                   {"tree_lantern", 1.5f}, {"greattree", 1.5f}, {"fountain", 1.5f},
                                   {"cart", 1.5f},   {"bench", 1.5f},  {"forge", 1.5f},    {"well", 1.5f},
                                   {"stall", 1.5f},  {"market_hall", 1.5f}};

// Matched anywhere in the name, so "long_table" counts through "table". A match raises the size
// factor from 0.6 to 0.95.
const char* const furniture_words[] = {
    "bed",     "table",  "counter",  "bench",   "shelf",    "workbench", "loom",      "throne",
    "couch",   "rug",    "hearth",   "altar",   "hoard",    "weapon_rack", "furnace", "anvil",
    "cauldron", "lectern", "rack",   "oven",    "casks",    "wardrobe",  "sofa",      "kiln",
    "pew",     "tapestry", "bookcase", "trough", "stove",   "fireplace", "organ",     "dais",
    "carpet",  "sparring_ring", "harpsichord", "vat", "wine_press", "stall", "fountain", "forge"};
// Also matched anywhere in the name, unlike the wide list below, which needs the whole name.
const char* const large_furniture[] = {
    "four_poster",  "bunk_bed",   "cell_cot",    "long_table",   "long_bench",   "bar_counter", "pastry_counter",
    "reading_table", "map_table", "wooden_sofa", "velvet_couch", "dough_trough", "corner_sofa", "double_bed",
    "harpsichord",  "brewing_vat", "wine_press", "stable_stall", "indoor_fountain", "great_forge"};
const char* const wide_furniture[] = {"long_couch",  "banquet_table", "grand_fireplace", "shelf_wall",
                                      "pipe_organ",  "long_counter",  "stage_dais",      "throne_dais",
                                      "grand_carpet", "carpet_runner", "sparring_ring"};
const char* const trade_flags[] = {"trade_flag_weapons", "trade_flag_armour", "trade_flag_clothes",
                                   "trade_flag_food",    "trade_flag_drink",  "trade_flag_potions",
                                   "trade_flag_tools",   "trade_flag_pets"};
// Here the scale field holds the light's reach, which place_furniture passes to add_light_source.
const NAMED_SCALE furniture_lights[] = {{"wall_torch", 80},   {"wall_sconce", 30},  {"chandelier", 52},
                                        {"hanging_lantern", 36}, {"fire_brazier", 46}, {"floor_lantern", 34},
                                        {"candelabra", 30},   {"candle_rack", 26}};

bool starts_with(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }
bool contains(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }
// Looks for the words anywhere in the name, so "greattree" and "tree_lantern" get a shadow as
// well.
bool shadowed(const std::string& name) {
  return contains(name, "tree") || contains(name, "bush") || contains(name, "rock");
}

// Returns the first row with exactly this name, or null. The result points into the static table
// and stays valid.
template <typename ROW, size_t N>
const ROW* row_named(const ROW (&table)[N], const std::string& name) {
  for (const ROW& r : table)
    if (name == r.name) return &r;
  return nullptr;
}

// With whole set the name must equal a word; otherwise it is enough that it contains one.
template <size_t N>
bool any_in(const char* const (&words)[N], const std::string& name, bool whole) {
  for (const char* w : words)
    if (whole ? name == w : contains(name, w)) return true;
  return false;
}

// A decimal int as "%d" reads one, but refusing what does not fit in 32 bits.
bool read_int(const char*& p, const char* end, int32_t& out) {
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f')) p++;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (p >= end || *p < '0' || *p > '9') return false;
  int64_t v = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // Tested after every digit, so v cannot overflow however long the number is. 2147483648 is let
    // through here because it is valid after a minus sign; the range check below refuses it
    // without one.
    if (v > (int64_t)INT32_MAX + 1) return false;
  }
  v = negative ? -v : v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  out = (int32_t)v;
  return true;
}

float clock_hour() {
  const CLOCK& c = game_clock();
  return (float)c.hour + (float)c.minute / 60.0f;
}

// Rounds down and then brings the remainder into 0 to m - 1, so that negative coordinates still
// select a frame: -1 with m = 4 gives 3. Values that are not finite or are beyond 9e15 give 0, as
// converting them to an integer could be undefined.
int64_t positive_mod(double v, int64_t m) {
  if (!std::isfinite(v) || std::fabs(v) > 9e15) return 0;
  int64_t i = (int64_t)std::floor(v) % m;
  return i < 0 ? i + m : i;
}

// Whole-picture sprite.
void add_whole(const PICTURE_REF& r, float x, float y, float z, float w, float h) {
  add_sprite(r.picture, 0xFFFFFF, x, y, z, w, h, r.rect[0], r.rect[1], r.rect[2], r.rect[3], 1);
}

// Tries the picture for the facing, then the plain one, which also serves south. A bed facing 'e'
// looks for "furniture/bed_e" and then "furniture/bed".
bool furniture_sprite(const std::string& name, char facing, PICTURE_REF* ref, int32_t rect[4]) {
  if (facing != 's' && prop_sprite_rect(("furniture/" + name + "_" + facing).c_str(), ref, rect)) return true;
  return prop_sprite_rect(("furniture/" + name).c_str(), ref, rect);
}

// Expects a name starting with "furn:", cut off here by its five characters. "furn:bed:e" gives
// base "bed" and facing 'e'; without a second colon, or with nothing after it, the facing is
// south.
void place_furniture(const PROP& p, float x3d, float ground, float z3d, float distance, double time) {
  std::string rest = p.k.substr(5);
  size_t colon = rest.find(':');
  std::string base = rest.substr(0, colon);
  char facing = colon != std::string::npos && colon + 1 < rest.size() ? rest[colon + 1] : 's';
  std::string frame_name = base;
  if (base == "wall_torch") {
    // Four frames of 130 ms each. The position shifts the phase so neighbouring torches differ: at
    // time 0 the cell x = 1, y = 0 gives 15, which is frame 3. Frame 0 is the plain picture.
    int64_t frame = positive_mod(25.0 * p.y + 15.0 * p.x + time * 1000 / 130, 4);
    if (frame != 0) frame_name = base + "_f" + (char)('0' + frame);
  }
  PICTURE_REF ref;
  int32_t rect[4];
  // A missing animation frame falls back to the base picture; when that is missing too, neither
  // sprite nor light is added.
  if (!(frame_name != base && furniture_sprite(frame_name, facing, &ref, rect)) &&
      !furniture_sprite(base, facing, &ref, rect))
    return;
  bool word = any_in(furniture_words, base, false);
  float c1 = base == "wall_torch" ? 0.55f : base == "city_banner" ? 0.66f : any_in(trade_flags, base, true) ? 0.9f : 1;
  bool wide = any_in(wide_furniture, base, true);
  bool large = base == "bed" || (base.size() >= 5 && base.compare(base.size() - 4, 4, "_bed") == 0) ||
               any_in(large_furniture, base, false) || base == "pew" || base == "counter";
  // The longer side before prop_pixel is applied. A bed gets 0.95 * 1 * 0.55 * 2.1 * 80 = 87.78.
  // Wide is tested before large, so a name in both groups takes 3.2.
  float c = (word ? 0.95f : 0.6f) * c1 * 0.55f * (wide ? 3.2f : large ? 2.1f : 1) * 80;
  float w = (float)rect[2], h = (float)rect[3], sw, sh;
  // For an upright picture of a wide piece, or of a large one seen from the side, c is the height
  // and the width follows. A 40 by 80 picture is then c high and half of c wide. Using c as the
  // width would make it twice as high as c.
  if (h > w && (wide || (large && (facing == 'e' || facing == 'w')))) {
    sw = c * w / h * prop_pixel, sh = c * prop_pixel;
  } else {
    sw = c * prop_pixel, sh = c * h / w * prop_pixel;
  }
  add_picture_part(ref, rect, x3d, ground, z3d, sw, sh);
  if (const NAMED_SCALE* light = row_named(furniture_lights, base)) {
    float strength = 0.8f;
    if (base == "wall_torch") {
      // The position enters the phase, so torches do not flicker together. The two waves keep
      // strength between 1.6 * 0.85 = 1.36 and 1.6.
      double b = 11.5 * p.y + 8.5 * p.x + time;
      strength = 1.6f * (float)(std::sin(5.1 * b) * 0.05 + 0.925 + std::sin(13.7 * b) * 0.025);
    }
    add_light_source(false, true, x3d, ground + 0.8f * sh, z3d, light->scale, strength, distance);
  }
}

// Draws a prop that has a picture per direction, choosing the one that suits the camera's yaw.
// Returns false, having added nothing, when the name is not in talls or the picture is missing, so
// that place_prop goes on to the other ways.
bool place_eight_way(const PROP& p, const std::string& full, float x3d, float ground, float z3d, float yaw) {
  std::string name = full;
  char facing = p.facing ? p.facing : 's';
  size_t n = name.size();
  // A facing at the end of the name wins over the prop's own. It is cut off only when the rest is
  // in talls, so a name that merely ends in such letters stays whole.
  if (n > 2 && name[n - 2] == '_' && std::strchr("nesw", name[n - 1]) &&
      talls.count(name.substr(0, n - 2))) {
    facing = name[n - 1];
    name.resize(n - 2);
  }
  auto found = talls.find(name);
  if (found == talls.end()) return false;
  const char* at = std::strchr("nesw", facing);
  // A facing outside the four letters counts as north.
  int f = at ? (int)(at - "nesw") : 0;
  double yaw_deg = std::isfinite(yaw) ? yaw * 180.0 / M_PI : 0;
  // Adding 0.5 before positive_mod rounds down picks the nearest eighth. East is f = 1: at yaw 0
  // this is 90 / 45 + 0.5 = 2.5, so 2, "east"; at a yaw of 90 degrees it is 0.5, so 0, "north".
  int64_t dir = positive_mod((90.0 * f - yaw_deg) / 45 + 0.5, 8);
  PICTURE_REF ref;
  int32_t rect[4];
  if (!prop_sprite_rect(("objects8/" + name + "/" + direction_names[dir]).c_str(), &ref, rect)) return false;
  // A height of 0 or less in the table would hide the sprite, so 1 stands in. The width follows
  // from the picture part's proportions.
  float tall = found->second > 0 ? found->second : 1;
  add_picture_part(ref, rect, x3d, ground, z3d, tall * rect[2] / rect[3], tall);
  add_shadow(x3d, ground, z3d, 0.45f);
  return true;
}

// Returns false before adding anything when the name has no row or its plain picture is missing.
// The plain picture has to exist even where one for the facing is drawn.
bool place_decor_object(const PROP& p, const std::string& name, float x3d, float ground, float z3d, float distance) {
  const DECOR_OBJECT* row = row_named(decor_objects, name);
  if (!row) return false;
  PICTURE_REF ref;
  int32_t rect[4];
  std::string picture = std::string("decor/") + row->picture;
  if (!prop_sprite_rect(picture.c_str(), &ref, rect)) return false;
  // Looked up into separate variables, so a failed look-up leaves the plain picture's values
  // untouched.
  PICTURE_REF faced;
  int32_t faced_rect[4];
  if (p.facing && prop_sprite_rect((picture + "_" + p.facing).c_str(), &faced, faced_rect)) {
    ref = faced;
    std::memcpy(rect, faced_rect, sizeof faced_rect);
  }
  float h = (float)rect[3];
  float s = row->scale;
  // Picks the scale that brings the picture to the wanted height, rounded to steps of 0.05. Height
  // 1.4 and a picture 60 high give 100.8 / 60 = 1.68, which becomes 1.7.
  if (row->height > 0 && h > 0) s = std::floor(row->height * 72 / h * 20 + 0.5f) / 20;
  float sw = s * rect[2] * 0.5f * prop_pixel, sh = s * h * 0.5f * prop_pixel;
  add_picture_part(ref, rect, x3d, ground, z3d, sw, sh);
  if (shadowed(name)) add_shadow(x3d, ground, z3d, 0.45f);
  const LIT_DECOR* lit = row_named(lit_decor_objects, name);
  // The height test keeps the division by s * h below from dividing by zero.
  if (h >= 1 && lit) {
    bool has_reach = lit->reach > 0;
    // Measures the light down from the top of the sprite. A red_lantern picture 40 high is 64
    // after scaling by 1.6, so the light sits at 1 - 8 / 64 = 0.875 of the drawn height. The
    // maximum keeps it from sinking below the ground when the picture is shorter than the offset.
    add_light_source(has_reach, true, x3d, ground + std::max(sh * (1 - lit->offset / (s * h)), 0.0f), z3d,
                     has_reach ? lit->reach : 34, has_reach ? 0.9f : 0.75f, distance);
  }
  return true;
}

// Draws the whole "obj_" picture without consulting boxes. False means nothing was added, and
// place_prop moves on to place_fallback.
bool place_sized_prop(const std::string& name, float x3d, float ground, float z3d, float distance) {
  const SIZED_PROP* row = row_named(sized_props, name);
  if (!row) return false;
  PICTURE_REF ref;
  if (find_picture(("obj_" + name).c_str(), &ref) != 1 || !(ref.size[0] > 0) || !(ref.size[1] > 0)) return false;
  // The smaller ratio makes both sides fit. A barrel has 12 by 14 to fill: a 24 by 56 picture
  // gives 0.5 and 0.25, so it is drawn at 6 by 14 before scaling.
  float f = std::min(row->width / ref.size[0], row->height / ref.size[1]);
  add_whole(ref, x3d, ground, z3d, ref.size[0] * f * row->scale * prop_pixel, ref.size[1] * f * row->scale * prop_pixel);
  if (shadowed(name)) add_shadow(x3d, ground, z3d, 0.45f);
  prop_lights(name.c_str(), x3d, ground, z3d, row->width, row->height, row->scale, distance);
  return true;
}

// The last attempt for a prop. If its picture is not found either, the name is noted in missing
// and nothing is drawn.
void place_fallback(const std::string& name, float x3d, float ground, float z3d, float distance, double time) {
  std::string picture = "old_art/prop_" + name;
  // Four frames at 2.5 a second: at time 1 the value 2.5 rounds down to "_f2". Each frame is a
  // picture of its own, and so is noted as missing on its own.
  if (name == "fountain" || name == "waterwheel") picture += "_f" + std::to_string(positive_mod(2.5 * time, 4));
  if (missing.count(picture)) return;
  PICTURE_REF ref;
  if (find_picture(picture.c_str(), &ref) != 1 || !(ref.size[0] > 0) || !(ref.size[1] > 0)) {
    missing.insert(picture);
    return;
  }
  std::string base = name;
  size_t n = base.size();
  // Variants _a to _f share one scale row, so "stall_b" is looked up as "stall". The picture and
  // the lights still use the full name.
  if (n >= 2 && base[n - 2] == '_' && base[n - 1] >= 'a' && base[n - 1] <= 'f') base.resize(n - 2);
  const NAMED_SCALE* row = row_named(prop_scales, base);
  float scale = row ? row->scale : 1;
  add_whole(ref, x3d, ground, z3d, ref.size[0] * scale * prop_pixel, ref.size[1] * scale * prop_pixel);
  if (shadowed(name)) add_shadow(x3d, ground, z3d, 0.45f);
  prop_lights(name.c_str(), x3d, ground, z3d, ref.size[0], ref.size[1], scale, distance);
}

// Sends a prop to the first way of drawing that accepts it, so the order of the calls decides when
// a name is in several tables. Names starting with "bldg:" are not drawn here.
void place_prop(const PROP& p, float distance, float yaw, double time) {
  if (starts_with(p.k, "bldg:")) return;
  std::string name = p.k;
  if (starts_with(name, "lamp@")) {
    // The number after "lamp@" is in hundredths and spreads the switching times, so lamps do not
    // change all at once. Text that is no number reads as 0.
    double p100 = std::strtod(name.c_str() + 5, nullptr) / 100;
    if (!std::isfinite(p100)) p100 = 0;
    bool lit = false;
    if (game_clock().valid) {
      double h = clock_hour();
      // With lamp@50 the lamp goes out at 5 + 1 = 6:00 and comes on at 14 + 2.75 = 16:45. From
      // 7:00 to 14:00 it is dark whatever its number. Without a valid clock it stays dark as well.
      lit = !(h >= 7 && h < 14) && (h < 5 + 2 * p100 || h >= 14 + 5.5 * p100);
    }
    name = lit ? "lamp" : "lamp_dark";
  }
  // The centre of the cell, with map y running along negative z: cell (3, 5) becomes x 3.5, z
  // -5.5. Working in double keeps the half from being lost at large coordinates before the final
  // conversion.
  float x3d = (float)((double)p.x + 0.5), z3d = (float)(-0.5 - (double)p.y);
  float ground = ground_height(x3d, z3d, (float)p.z + 0.6f);
  // Comes before the lamp test, so an entry in talls takes precedence even for a lamp.
  if (place_eight_way(p, name, x3d, ground, z3d, yaw)) return;
  if (name == "lamp" || name == "lamp_dark") {
    place_lamp_post(name == "lamp", x3d, ground, z3d, distance, time);
    return;
  }
  if (starts_with(name, "furn:")) {
    place_furniture(p, x3d, ground, z3d, distance, time);
    return;
  }
  if (place_decor_object(p, name, x3d, ground, z3d, distance)) return;
  if (place_sized_prop(name, x3d, ground, z3d, distance)) return;
  place_fallback(name, x3d, ground, z3d, distance, time);
}

}  // namespace

// Finds a picture and the part of it to draw. Use rect only when this returns true. A failed name
// goes into missing, so the following frames skip the search until the pack changes or the
// pictures are forgotten.
bool prop_sprite_rect(const char* name, PICTURE_REF* ref, int32_t rect[4]) {
  if (missing.count(name)) return false;
  if (find_picture(name, ref) != 1 || !(ref->size[0] > 0) || !(ref->size[1] > 0)) {
    missing.insert(name);
    return false;
  }
  auto b = boxes.find(name);
  if (b != boxes.end() && b->second.w >= 1 && b->second.h >= 1) {
    rect[0] = b->second.x, rect[1] = b->second.y, rect[2] = b->second.w, rect[3] = b->second.h;
  } else {
    rect[0] = rect[1] = 0;
    rect[2] = (int32_t)ref->size[0], rect[3] = (int32_t)ref->size[1];
  }
  return true;
}

// Turns a part given in pixels into texture coordinates inside the picture's own area. If that
// area runs from u 0.25 to 0.75 for 100 pixels, one pixel is 0.005, and a part at x 10, 40 wide,
// runs from 0.30 to 0.50. The picture's size must not be zero, which prop_sprite_rect has checked.
void add_picture_part(const PICTURE_REF& r, const int32_t rect[4], float x, float y, float z, float w, float h) {
  float du = (r.rect[2] - r.rect[0]) / r.size[0], dv = (r.rect[3] - r.rect[1]) / r.size[1];
  float u0 = r.rect[0] + (float)rect[0] * du, v0 = r.rect[1] + (float)rect[1] * dv;
  add_sprite(r.picture, 0xFFFFFF, x, y, z, w, h, u0, v0, u0 + (float)rect[2] * du, v0 + (float)rect[3] * dv, 1);
}

// Replaces the table from lines of the form "name x y w h". A line without a blank or without four
// readable numbers is skipped, and a repeated name takes its last line. Empty input leaves the
// table empty.
void read_prop_boxes(const uint8_t* bytes, size_t length) {
  boxes.clear();
  const char* p = (const char*)bytes;
  const char* end = p + length;
  while (p < end) {
    const char* line_end = (const char*)std::memchr(p, '\n', (size_t)(end - p));
    if (!line_end) line_end = end;
    const char* blank = (const char*)std::memchr(p, ' ', (size_t)(line_end - p));
    if (blank) {
      const char* q = blank + 1;
      BOX b;
      // read_int moves q along the line, so the order of these calls is the order of the fields.
      // The box is stored only after all four have been read.
      if (read_int(q, line_end, b.x) && read_int(q, line_end, b.y) && read_int(q, line_end, b.w) &&
          read_int(q, line_end, b.h))
        boxes[std::string(p, blank)] = b;
    }
    p = line_end + 1;
  }
}

// Replaces the table from a JSON object of names. A member object without "tall", or a member that
// is no object, counts as 1. The old table is cleared first, so data that cannot be parsed leaves
// it empty.
void read_prop_talls(const uint8_t* bytes, size_t length) {
  talls.clear();
  json::VALUE v;
  if (!json::parse((const char*)bytes, length, v) || v.kind != 5) return;
  for (size_t i = 0; i < v.items.size(); i++) {
    const json::VALUE& m = v.items[i];
    talls[v.names[i]] = m.kind == 5 ? (float)m.number("tall", 1) : 1.0f;
  }
}

// Gives the box as read, even one too small for prop_sprite_rect to use. On false, out is left
// untouched.
bool prop_box(const char* name, int32_t out[4]) {
  auto b = boxes.find(name);
  if (b == boxes.end()) return false;
  out[0] = b->second.x, out[1] = b->second.y, out[2] = b->second.w, out[3] = b->second.h;
  return true;
}

float prop_tall(const char* name) {
  auto t = talls.find(name);
  return t == talls.end() ? 0 : t->second;
}

namespace {

// Reads data file i, unless its page is still being unpacked.
void read_prop_file(int i) {
  std::vector<uint8_t> data;
  bool later = false;
  // A failed read counts as an empty file, so the reader below empties its table.
  if (!read_picture_payload(data_files[i], data, &later)) data.clear();
  if (later) {
    // Leaves before the readers run, so the table from an earlier read stays in use while the page
    // is unpacked.
    files_waiting |= 1u << i;
    return;
  }
  files_waiting &= ~(1u << i);
  if (i == 0) read_prop_boxes(data.data(), data.size());
  if (i == 1) read_prop_talls(data.data(), data.size());
  if (i == 2) {
    read_decor_rules(data.data(), data.size());
    // Rules that came after the decor was scattered grow it now.
    mark_decor_unbuilt();
  }
}

}  // namespace

// Reads all three files again even if they were read before. Files still being unpacked do not
// hold up assets_loaded; place_zone_props asks for those alone through files_waiting.
void load_prop_data() {
  for (int i = 0; i < 3; i++) read_prop_file(i);
  assets_loaded = true;
}

// The frame's entry point. The data files come before update_decor_scatter, so that rules arriving
// in this frame are there when it runs.
void place_zone_props(int32_t centre_height, bool inside, float focus_x, float focus_y, float yaw, double now) {
  if (!assets_loaded)
    load_prop_data();
  else
    for (int i = 0; i < 3; i++)
      if (files_waiting & 1u << i) read_prop_file(i);
  // Cleared before the frame's first sprite look-up, so names that failed under the old pack get
  // another try at once.
  if (missing_pack != picture_pack_generation()) {
    missing.clear();
    missing_pack = picture_pack_generation();
  }
  update_decor_scatter();
  clear_shape_instances();
  clear_light_sources();
  // Strength handed to finish_prop_lights: 1 at night, 0.55 at dusk, evening and dawn, 0 by day
  // and whenever the player is inside.
  float lantern = 0;
  if (!inside) {
    const std::string& phase = game_clock().phase;
    lantern = phase == "night" ? 1 : (phase == "dusk" || phase == "evening" || phase == "dawn") ? 0.55f : 0;
  }
  prop_list.clear();
  // Collects pointers to the store's own props, so the store must not change until the draw loop
  // below has finished.
  for_each_prop([](const PROP& p, void*) { prop_list.push_back(&p); }, nullptr);
  draw_list.clear();
  for (const PROP* p : prop_list) {
    float d = (float)std::hypot((double)p->x - focus_x, (double)p->y - focus_y);
    // Written as a negation so that a distance that is not a number is dropped too; it would
    // otherwise break the ordering the sort relies on.
    if (!(d <= 22)) continue;
    // Indoors, things more than two levels above or below are left out. The difference is taken in
    // 64 bits so that it cannot overflow.
    if (inside && std::llabs((int64_t)p->z - centre_height) > 2) continue;
    draw_list.push_back({p, nullptr, d});
  }
  for (const DECOR_SPRITE& s : decor_sprites()) {
    float d = std::hypot(s.cell_x - focus_x, s.cell_y - focus_y);
    if (!(d <= 22)) continue;
    if (inside && std::llabs((int64_t)s.ground - centre_height) > 2) continue;
    draw_list.push_back({nullptr, &s, d});
  }
  auto nearer = [](const DRAW_ITEM& a, const DRAW_ITEM& b) { return a.distance < b.distance; };
  if (draw_list.size() > 260) {
    // Moves the nearest 260 to the front without sorting the rest: of 300 items, the farthest 40
    // are cut off before the full sort.
    std::nth_element(draw_list.begin(), draw_list.begin() + 260, draw_list.end(), nearer);
    draw_list.resize(260);
  }
  std::sort(draw_list.begin(), draw_list.end(), nearer);
  for (const DRAW_ITEM& item : draw_list) {
    if (item.decor)
      draw_decor_sprite(*item.decor, now);
    else
      place_prop(*item.prop, item.distance, yaw, now);
  }
  // Has to follow the loop, since placing the props is what adds their light sources.
  finish_prop_lights(lantern, now);
}

// Makes the decor be scattered again and resets the lights. The names in missing go only on
// request, and the boxes and talls tables stay loaded either way.
void reset_zone_props(bool forget_pictures) {
  mark_decor_unbuilt();
  reset_prop_lights(forget_pictures);
  if (forget_pictures) missing.clear();
}

}  // namespace y3d
