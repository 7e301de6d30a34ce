/*
 * Holds the live map's window, layers and icon cache, does the geometry of fitting and picking,
 * and draws the window. In each frame draw_live_map refreshes the data, then lets the toolbar and
 * menus change what is chosen, and last draws either the world or one zone. While follow is on,
 * set_map_position moves the chosen zone along with the player; picking the world, or a zone with
 * another id than the player's, turns it off. A zoom of 0 means that the view has yet to be
 * fitted.
 */
#include "livemap/live_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "livemap/creature_card.h"
#include "livemap/live_data.h"
#include "livemap/map_canvas.h"
#include "livemap/map_controls.h"
#include "livemap/map_view.h"
#include "livemap/map_weather.h"
#include "livemap/travel_menu.h"
#include "livemap/zone_view.h"
#include "ui/chrome.h"
#include "ui/ui_input.h"
#include "ui/font_pack.h"
#include "ui/value_widgets.h"
#include "ui/widgets.h"
#include "world/picture_pack.h"

namespace y3d {
namespace {

LIVE_MAP_WINDOW window;
MAP_LAYERS layers;
bool embedded = false;
// drop_live_map_data frees these pictures before it empties the map; emptying it alone would lose
// them.
std::map<int64_t, PICTURE_ID> level_picture_ids;
// Misses are kept too, so a key without a picture is looked up once.
std::map<std::string, std::pair<bool, PICTURE_REF>> icons;
uint32_t icons_pack = 0;  // picture_pack_generation() of the icons

// Zone ids may repeat; the player is in the last zone of that id.
int32_t last_zone_by_id(const std::string& id) {
  const std::vector<MAP_ZONE>& zones = world_map().zones;
  // Counts down from the last index to 0 without the unsigned index wrapping; an empty list is
  // never entered.
  for (size_t i = zones.size(); i-- > 0;)
    if (zones[i].id == id) return (int32_t)i;
  return -1;
}

}  // namespace

LIVE_MAP_WINDOW& live_map_window() { return window; }
MAP_LAYERS& map_layers() { return layers; }
bool embedded_drawing() { return embedded; }
void set_embedded_drawing(bool on) { embedded = on; }
std::map<int64_t, PICTURE_ID>& level_pictures() { return level_picture_ids; }

// Only the views are reset here; reset_live_map calls this and clears the fetched data itself.
void reset_live_map_views() {
  window = LIVE_MAP_WINDOW{};
  layers = MAP_LAYERS{};
  embedded = false;
  map_view() = MAP_VIEW{};
  embedded_zone_view() = ZONE_VIEW{};
  embedded_zone_drag() = DRAG_STATE{};
  press_map_control(-1);
  close_creature_card();
  close_travel_menu();
  weather_states().clear();
}

void set_live_map_open(bool open) {
  window.open = open;
  window.lands_menu_open = false;
  window.layers_menu_open = false;
  if (!open) return;
  // Each opening goes back to following the player, even if another zone was picked before.
  window.view.follow = true;
  window.view.follow_scale = 0;
  if (!window.player_known) return;
  int32_t zone = last_zone_by_id(window.player_zone);
  // A zone the map does not list leaves the selection as it was.
  if (zone >= 0) window.view.selected_zone = zone;
}

bool live_map_is_open() { return window.open; }

void set_map_position(const char* zone_id, int32_t x, int32_t y, int32_t z) {
  std::string id = zone_id ? zone_id : "";
  // Stored ahead of the return below, since the player mostly moves within one zone; the rest is
  // for a change of zone.
  window.player_x = x;
  window.player_y = y;
  window.player_z = z;
  window.player_known = !id.empty();
  if (id == window.player_zone) return;
  window.player_zone = id;
  if (!window.view.follow) return;
  int32_t zone = last_zone_by_id(id);
  if (zone < 0) return;
  window.view.selected_zone = zone;
  // The old level number belongs to the zone just left.
  window.view.level = 0;
}

// Works out the box round all placed zones, picks a zoom at which its slanted outline fits the
// canvas, then shifts the centre to allow for height. The canvas size must already be set in the
// view.
void fit_world_view() {
  MAP_VIEW& v = map_view();
  const WORLD_MAP& m = world_map();
  if (m.placements.empty()) {
    // With nothing placed there is no box to measure; any positive zoom keeps later divisions by
    // it defined.
    v.zoom = 0.01f;
    return;
  }
  float lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
  float zlo = INFINITY, zhi = -INFINITY;
  for (const ZONE_PLACEMENT& p : m.placements) {
    const MAP_ZONE& z = m.zones[(size_t)p.zone];
    lo_x = std::min(lo_x, p.x), lo_y = std::min(lo_y, p.y);
    hi_x = std::max(hi_x, p.x + (float)z.w), hi_y = std::max(hi_y, p.y + (float)z.h);
    zlo = std::min(zlo, p.z), zhi = std::max(zhi, p.z);
  }
  float cx = (lo_x + hi_x) / 2, cy = (lo_y + hi_y) / 2;
  float span = (hi_x - lo_x) + (hi_y - lo_y);
  // The slanted ground is (w + h) * 0.7 wide and (w + h) * 0.35 high, plus the rise between
  // levels. A box of 1000 by 600 on one level comes to 1120 by 560; on a canvas of 900 by 560 the
  // width decides, and 0.804 * 0.9 gives a zoom of about 0.723. The lower limit of 1 prevents a
  // division by zero.
  v.zoom = std::min(v.width / std::max(span * 0.7f, 1.0f),
                    v.height / std::max(span * 0.35f + (zhi - zlo) * 13500.0f * 0.5f, 1.0f)) *
           0.9f;
  // Levels lift what they hold: move the centre so that the middle level's
  // centre, not the ground's, lands in the middle of the canvas.
  v.centre_x = cx, v.centre_y = cy;
  // Where the middle level's centre would land with the view centred on the ground.
  MAP_POINT at = project(v, cx, cy, (zlo + zhi) / 2);
  // The distance still missing on the canvas, with the projection's two scales divided out. What
  // remains is a difference and a sum of the turned ground axes: a = u - w and b = u + w.
  float a = (v.width / 2 - at.x) / (0.7f * v.zoom), b = (v.height / 2 - at.y) / (0.35f * v.zoom);
  float u = (a + b) * 0.5f, w = (b - a) * 0.5f;
  float c = std::cos(v.angle), s = std::sin(v.angle);
  // Turns the step back by the view's angle. It is subtracted because moving the centre one way
  // moves the picture the other way.
  v.centre_x = cx - (u * c + w * s);
  v.centre_y = cy - (u * s - w * c);
}

// Returns the index of the placement under a canvas point, or -1. Where several cover the point,
// the last in the list wins.
int32_t placement_at(float x, float y) {
  const WORLD_MAP& m = world_map();
  for (size_t i = m.placements.size(); i-- > 0;) {
    const ZONE_PLACEMENT& p = m.placements[i];
    const MAP_ZONE& z = m.zones[(size_t)p.zone];
    // Each zone is tested at its own height, since the same canvas point meets different ground at
    // different heights.
    MAP_POINT w = unproject(x, y, p.z);
    double lx = (double)w.x - p.x, ly = (double)w.y - p.y;
    if (!(lx >= 0 && lx < z.w && ly >= 0 && ly < z.h) || z.rows.empty()) continue;
    const PLAN_LEVEL& level = z.rows[0];
    // Rows are stored from the far edge down, so the smallest y is in the last one. With 10 rows,
    // a step of 8 and ly at 20, the point is 2 rows up from the end: row 7.
    double row = (double)level.size() - 1 - std::floor(ly / z.step);
    double column = std::floor(lx / z.step);
    // The zone's height may reach past the rows it has, which would make the row negative.
    if (!(row >= 0 && row < (double)level.size())) continue;
    const PLAN_ROW& cells = level[(size_t)row];
    // Rows may be shorter than the zone is wide, and a space is a hole: in both cases the search
    // goes on to an earlier placement.
    if (column < (double)cells.size() && cells[(size_t)column] != ' ') return (int32_t)i;
  }
  return -1;
}

// A level out of range falls back to the first one. Null means the zone has no plan at all. The
// pointer goes into the zone and must not be kept past a new map.
const PLAN_LEVEL* level_rows(const MAP_ZONE& zone, int32_t level) {
  if (zone.rows.empty()) return nullptr;
  return &zone.rows[level >= 0 && (size_t)level < zone.rows.size() ? (size_t)level : 0];
}

// Takes the width from the first row. An empty plan counts as 1 by 1, so callers can divide by the
// result.
void level_grid_size(const MAP_ZONE& zone, int32_t level, int32_t& cols, int32_t& rows) {
  const PLAN_LEVEL* grid = level_rows(zone, level);
  rows = grid && !grid->empty() ? (int32_t)grid->size() : 1;
  cols = grid && !grid->empty() && !(*grid)[0].empty() ? (int32_t)(*grid)[0].size() : 1;
}

int32_t level_z(const MAP_ZONE& zone, int32_t level) {
  return level >= 0 && (size_t)level < zone.zs.size() ? zone.zs[(size_t)level] : 0;
}

void fit_zone_view(ZONE_VIEW& view, const MAP_ZONE& zone, float width, float height) {
  int32_t cols, rows;
  level_grid_size(zone, view.level, cols, rows);
  // The tighter side decides, with 4% left over: 100 by 50 cells in 944 by 550 give min(9.44, 11)
  // * 0.96, about 9.06, and the offsets then centre the plan at about 18.9 and 48.4.
  view.zoom = std::min(width / (float)cols, height / (float)rows) * 0.96f;
  view.offset_x = (width - (float)cols * view.zoom) / 2;
  view.offset_y = (height - (float)rows * view.zoom) / 2;
}

// Returns whether the key has a picture; on a miss, out is left untouched.
bool creature_icon(const std::string& key, PICTURE_REF& out) {
  if (key.empty()) return false;
  // Icons of another pack, found or missing there, are looked up anew.
  if (icons_pack != picture_pack_generation()) {
    icons.clear();
    icons_pack = picture_pack_generation();
  }
  auto found = icons.find(key);
  if (found == icons.end()) {
    PICTURE_REF ref{};
    // The name under "creatures2/" is preferred, and the bare key is tried only when that fails.
    bool ok = picture_by_name(("creatures2/" + key).c_str(), &ref) == 1 || picture_by_name(key.c_str(), &ref) == 1;
    found = icons.emplace(key, std::make_pair(ok, ref)).first;
  }
  if (found->second.first) out = found->second.second;
  return found->second.first;
}

// Moves the view so that the ground follows a drag of dx, dy canvas units. The same inverse as in
// fit_world_view: at angle 0 and zoom 1, a drag of 70 to the right gives a = 100 and b = 0, so u =
// 50 and w = -50, and both centre coordinates drop by 50. The zoom must not be 0.
void shift_world_view(float dx, float dy) {
  MAP_VIEW& v = map_view();
  const float a = dx / (0.7f * v.zoom), b = dy / (0.35f * v.zoom);
  const float u = (a + b) * 0.5f, w = (b - a) * 0.5f;
  const float c = std::cos(v.angle), s = std::sin(v.angle);
  v.centre_x -= u * c + w * s;
  v.centre_y += w * c - u * s;
}

// How much of a long name a toolbar chip or title keeps where the row
// lacks room: little enough that the world's name, two levels' and the
// zone's leave Continents and Show their room at 800 units.
constexpr float CHIP_KEEP = 80;

// Returns true in the frame it is clicked and changes nothing itself; the caller acts on it and
// passes the new choice at the next draw.
bool map_chip(UI_ID id, const char* label, bool chosen) {
  STYLE s;
  s.direction = 0;
  s.width = size_fit();
  s.height = size_fit(ui_narrow() ? 32 : 26);
  s.padding[0] = s.padding[2] = 10;
  s.align_cross = 1;
  s.background = chosen ? colour_hex(0x2D6B5C, 1) : colour_hex(0x0A2124, 0.8f);
  s.border_width = 1;
  s.radius = 6;
  // Keyboard focus lights the border as hovering does, and a chosen chip stays lit.
  const bool lit = chosen || (ui_state(id) & (UI_HOVERED | UI_FOCUSED));
  s.border_colour = colour_hex(lit ? 0xCDBF94 : 0x2C4A46, 1);
  s.role = 4;
  s.name = label;
  s.chosen = chosen;
  ui_open(id, &s);
  TEXT_STYLE t;
  t.font = font_index("body");
  t.size = 13;
  t.colour = colour_hex(0xE8DCAE, 1);
  t.wrap = 0;
  // A long name from the world (the world's, a level's) gives way before
  // the chips beside it.
  kept_line(label, t, CHIP_KEEP);
  ui_close();
  return ui_clicked(id);
}

namespace {

bool valid_zone(int32_t i) { return i >= 0 && (size_t)i < world_map().zones.size(); }

// A switch to a zone starts at its first level, fitted on its next draw.
void show_zone(int32_t zone) {
  // Follow is left alone here, because the callers differ: each sets it right after the call.
  window.world_view = false;
  window.view.selected_zone = zone;
  window.view.level = 0;
  window.view.zoom = 0;
  window.lands_menu_open = false;
}

// Both belong to a spot in the view being left and would hang over the wrong place in the next.
void close_card_and_travel() {
  close_creature_card();
  close_travel_menu();
}

void toolbar(bool has_placements) {
  const WORLD_MAP& m = world_map();
  ZONE_VIEW& view = window.view;
  row_open(6);
  // Without placements the chip is not even drawn, as there is no world view to show.
  if (has_placements && map_chip(ui_id("lmap_world"), m.world_name.c_str(), window.world_view)) {
    window.world_view = true;
    // Otherwise the player's next change of zone would still alter the selected zone behind the
    // world view.
    view.follow = false;
    window.lands_menu_open = window.layers_menu_open = false;
    close_card_and_travel();
  }
  if (map_chip(ui_id("lmap_lands"), "Continents \xE2\x96\xBE", !window.world_view || window.lands_menu_open)) {
    window.lands_menu_open = !window.lands_menu_open;
    window.layers_menu_open = false;
  }
  if (!window.world_view && valid_zone(view.selected_zone)) {
    const MAP_ZONE& z = m.zones[(size_t)view.selected_zone];
    // A zone with a single level has nothing to choose between, so it gets no level chips.
    if (z.levels.size() >= 2)
      for (size_t i = 0; i < z.levels.size(); i++)
        if (map_chip(ui_id_indexed("lmap_level", (uint32_t)i), z.levels[i].c_str(), (int32_t)i == view.level))
          view.level = (int32_t)i;
  }
  if (map_chip(ui_id("lmap_layers"), "Show \xE2\x96\xBE", window.layers_menu_open)) {
    window.layers_menu_open = !window.layers_menu_open;
    window.lands_menu_open = false;
  }
  // An empty box that takes up the free width and so pushes the title to the right end of the row.
  STYLE grow;
  grow.width = size_grow(1);
  ui_open(0, &grow);
  ui_close();
  // Null while neither view has anything to name, as before the first map is in.
  const char* title = window.world_view                  ? m.world_name.c_str()
                      : valid_zone(view.selected_zone) ? m.zones[(size_t)view.selected_zone].name.c_str()
                                                       : nullptr;
  if (title) {
    TEXT_STYLE t;
    t.font = font_index("title");
    t.size = 15;
    t.colour = colour_hex(0xF6F1E2, 1);
    t.wrap = 0;
    kept_line(title, t, CHIP_KEEP);
  }
  row_close();
}

void lands_menu() {
  const WORLD_MAP& m = world_map();
  static const char* const groups[] = {"firstlight", "continent", "pantheon"};
  // Three passes list the named groups in their order, and the fourth takes the zones in none of
  // them, so each zone gets exactly one button.
  for (int g = 0; g < 4; g++)
    for (size_t i = 0; i < m.zones.size(); i++) {
      const std::string& group = m.zones[i].group;
      const bool named = group == groups[0] || group == groups[1] || group == groups[2];
      if (g < 3 ? group != groups[g] : named) continue;
      const bool chosen = !window.world_view && (int32_t)i == window.view.selected_zone;
      if (!button(ui_id_indexed("lmap_land", (uint32_t)i), m.zones[i].name.c_str(), chosen)) continue;
      show_zone((int32_t)i);
      // Picking a zone with the player's own id resumes following; any other pick stops it, or the
      // player's next change of zone would pull the view away.
      window.view.follow = window.player_known && m.zones[i].id == window.player_zone;
      close_card_and_travel();
    }
}

void layers_menu() {
  MAP_LAYERS& l = layers;
  row_open(12);
  if (on_off_choice(ui_id("lmap_show_places"), "Places", l.places)) l.places = !l.places;
  if (on_off_choice(ui_id("lmap_show_players"), "Characters", l.characters)) l.characters = !l.characters;
  row_close();
  row_open(12);
  if (on_off_choice(ui_id("lmap_show_monsters"), "Monsters", l.monsters)) l.monsters = !l.monsters;
  if (on_off_choice(ui_id("lmap_show_bosses"), "World monsters", l.world_monsters))
    l.world_monsters = !l.world_monsters;
  if (on_off_choice(ui_id("lmap_show_events"), "Events", l.events)) l.events = !l.events;
  row_close();
}

// Sorts a press on the world into a drag, which pans, or a click, which opens the zone under it.
// The held part runs once per frame until release, and the part below it then decides what the
// press was.
void world_view_pointer() {
  const UI_ID globe = ui_id("lmap_globe");
  float s = ui_scale();
  if (!(s > 0)) s = 1;
  float r[4], x, y;
  DRAG_STATE& d = window.world_drag;
  ZONE_VIEW& view = window.view;
  if (ui_rect_of(globe, r) && ui_drag_point(globe, &x, &y)) {
    const float px = (x - r[0]) / s, py = (y - r[1]) / s;
    if (!d.active) {
      d.active = true;
      d.moved = false;
      d.start_x = px, d.start_y = py;
    }
    // The two distances are added: 3 right and 3 down make 6 and count as a drag, while 4 and 1
    // make 5 and still count as a click. Once set, the flag holds until release, so coming back to
    // the start does not make it a click.
    if (std::fabs(px - d.start_x) + std::fabs(py - d.start_y) > 5) d.moved = true;
    // The last point is kept in pixels, so the step is divided by the scale here. The first frame
    // of a press has no earlier point and pans nothing.
    if (d.moved && view.last_drag_valid) shift_world_view((x - view.last_drag_x) / s, (y - view.last_drag_y) / s);
    view.last_drag_x = x, view.last_drag_y = y;
    view.last_drag_valid = true;
    return;
  }
  // A press and release between two frames is never seen held: it is a
  // click all the same, at the point the toolkit reports.
  bool clicked = d.active && !d.moved;
  // Asked only when no press was being tracked, so a release already counted, or one that ended a
  // drag, is not taken for a click.
  if (!d.active && ui_rect_of(globe, r) && ui_click_point(globe, &x, &y))
    clicked = true, d.start_x = (x - r[0]) / s, d.start_y = (y - r[1]) / s;
  if (clicked) {
    const int32_t i = placement_at(d.start_x, d.start_y);
    if (i >= 0) {
      show_zone(world_map().placements[(size_t)i].zone);
      view.follow = false;
    }
  }
  // Runs in each frame without a hold, so the next press starts with a new origin and no old
  // point.
  d.active = false;
  view.last_drag_valid = false;
}

// "One character is walking the world · 3 monsters · 1 world monster."
std::string status_text() {
  const LIVE_STATE& live = live_state();
  int64_t monsters = 0, bosses = 0;
  // A creature counts in one of the two totals, never in both.
  for (const LIVE_ENTITY& c : live.creatures) (c.world ? bosses : monsters)++;
  std::string t = live.online == 1 ? "One character is" : std::to_string(live.online) + " characters are";
  t += " walking the world \xC2\xB7 " + std::to_string(monsters) + (monsters == 1 ? " monster" : " monsters");
  t += " \xC2\xB7 " + std::to_string(bosses) + (bosses == 1 ? " world monster" : " world monsters");
  // The events are left out altogether when there are none.
  if (!live.events.empty()) t += " \xC2\xB7 " + std::to_string(live.events.size()) + " events";
  return t + ".";
}

}  // namespace

void draw_live_map(const char* address, double now) {
  if (!window.open) return;
  // Comes before any zone is looked up, because a reply put in place here may replace the whole
  // zone list.
  refresh_live_map(address, now);
  const UI_ID frame = ui_id("lmap_window");
  // The frame's close button closes the window as Escape does.
  float unused_x, unused_y;
  if (ui_escape_pressed() || ui_clicked(window_close_id(frame))) {
    set_live_map_open(false);
    // Takes the pan gathered so far and drops it, so that it does not move the view when the
    // window opens again.
    take_key_pan(unused_x, unused_y);
    return;
  }
  window_open(frame, "Live map", 980, 720);
  float w0 = ui_view_width() - 28;
  if (!ui_narrow()) w0 = std::min(w0, 980.0f);
  // A view 1200 wide is held to the window's 980, which leaves 944 for the canvas.
  const float W = w0 - 28 - 8;
  // The 170 leaves room for what surrounds the canvas: a view 800 high gives 720 - 170 = 550. It
  // never goes under 180, even in a very low window.
  const float H = std::max(std::min(ui_view_height() - 28, 720.0f) - 170, 180.0f);
  MAP_VIEW& v = map_view();
  // Set before anything fits or projects, since fit_world_view measures against these.
  v.width = W, v.height = H;
  const WORLD_MAP& m = world_map();
  const bool has_placements = !m.placements.empty();
  // Applied in every frame while following, so a zone picked at sea stays on show only because the
  // pick turns follow off.
  if (window.view.follow && window.player_known && window.player_zone == "sea" && has_placements)
    window.world_view = true;
  // The spin loses 8% a frame. From 0.05 it falls under the limit after 56 frames, having turned
  // the view by about 0.62 in all, and is then set to exactly 0.
  if (std::fabs(window.spin) > 0.0005f) {
    v.angle += window.spin;
    window.spin *= 0.92f;
  } else {
    window.spin = 0;
  }
  // Runs before the choice of view below, so a click on a chip shows its result in the same frame.
  toolbar(has_placements);
  if (window.lands_menu_open) lands_menu();
  if (window.layers_menu_open) layers_menu();
  bool zone_view = false;
  if (window.world_view) {
    if (has_placements) {
      if (v.zoom <= 0) fit_world_view();
      float pan_x = 0, pan_y = 0;
      // Held keys move the view ahead of the canvas, so the step is seen at once.
      if (take_key_pan(pan_x, pan_y)) shift_world_view(pan_x, pan_y);
      set_map_canvas_time(now);
      STYLE g;
      g.width = size_fixed(W);
      g.height = size_fixed(H);
      g.clip = 1;
      g.background = colour_hex(0x03070A, 1);
      g.radius = 6;
      g.role = 4;
      g.name = "The world";
      ui_open(ui_id("lmap_globe"), &g);
      ui_custom(draw_map_canvas, nullptr, W, H);
      draw_map_controls(nullptr, W, H);
      ui_close();
      // Runs after the canvas is drawn: a drag, or a zone opened by a click, shows in the next
      // frame.
      world_view_pointer();
    }
  } else if (valid_zone(window.view.selected_zone)) {
    draw_zone_view(world_map().zones[(size_t)window.view.selected_zone], W, H, now);
    zone_view = true;
  }
  // Keys held over a view not drawn pan nothing later.
  take_key_pan(unused_x, unused_y);
  TEXT_STYLE t;
  t.font = font_index("body");
  t.size = 12;
  t.colour = colour_hex(0xB9B49C, 1);
  // The counts need a zone on show and a known number online, which is -1 until a reply gives one.
  // Otherwise the cycle's own status stands here, and that may be empty.
  const std::string status = zone_view && live_state().online >= 0 ? status_text() : std::string(live_status());
  ui_text(status.c_str(), &t);
  window_close();
}

}  // namespace y3d
