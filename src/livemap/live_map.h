// The live map's shared state: whether its window is open, where the player
// is, the window's zone view, the layers shown, the zone views' level
// pictures and the creature icons; and the small operations the play screen,
// the window, the zone views and the fetch cycle call on it. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "livemap/world_map.h"
#include "render/render_records.h"
#include "ui/ui_frame.h"
#include "world/picture_pack.h"

namespace y3d {

// A press on a map element.
struct DRAG_STATE {
  bool active = false;
  bool moved = false;  // went more than 5 UI units from where it was pressed
  bool long_press_fired = false;
  float start_x = 0, start_y = 0;  // UI units inside the element
  double start_time = 0;
};

// One zone view. A world point (x, y) of the zone lies at view point
// (offset_x + zoom * x / step, offset_y + zoom * (h - y) / step): world y grows
// northwards, view y downwards.
struct ZONE_VIEW {
  int32_t selected_zone = 0;  // index into world_map().zones; outside it: none
  int32_t level = 0;          // index into the zone's levels
  bool follow = true;         // keep the player centred; follow zone changes
  float zoom = 0;             // UI units per plan cell; 0 or less: fit on the next draw
  float offset_x = 0, offset_y = 0;  // the level's first cell, from the view's corner
  float follow_scale = 0;     // UI units per world unit while following; 0: default
  bool last_drag_valid = false;
  float last_drag_x = 0, last_drag_y = 0;  // pixels
};

struct LIVE_MAP_WINDOW {
  bool open = false;
  bool lands_menu_open = false;   // "Continents ▾"
  bool layers_menu_open = false;  // "Show ▾"
  bool world_view = false;        // the world view, else the zone view
  float spin = 0;                 // world view turning, radians per frame
  std::string player_zone;
  bool player_known = false;
  int32_t player_x = 0, player_y = 0, player_z = 0;
  ZONE_VIEW view;
  DRAG_STATE world_drag;
  DRAG_STATE zone_drag;
};

// Shown on both the window and the embedded map.
struct MAP_LAYERS {
  bool places = true, characters = true, monsters = true, world_monsters = true, events = true;
};

LIVE_MAP_WINDOW& live_map_window();
MAP_LAYERS& map_layers();

// True only while the embedded map draws: ids take their "lmap_card_" form.
bool embedded_drawing();
void set_embedded_drawing(bool on);

// The window (closed, in the zone view), both zone views, the layers, the
// world view's turn and zoom, a key's pending press, the card, the travel
// menu and the weather's easing, all as at the start of a run.
void reset_live_map_views();

// Opening turns follow on and selects the player's zone; both close the menus.
void set_live_map_open(bool open);
bool live_map_is_open();
// The player's zone (null as empty) and position, each frame of play; a
// zone change is followed when follow is on.
void set_map_position(const char* zone_id, int32_t x, int32_t y, int32_t z);
// The live map window over the whole view, each frame while it is open:
// the fetch cycle, the toolbar and its menus, the world or zone view and
// the status line. Escape or the frame's close button closes it.
void draw_live_map(const char* address, double now);
// One toolbar chip; true when it was clicked in the last frame.
bool map_chip(UI_ID id, const char* label, bool chosen);
// Moves the world view's centre so that what it shows moves by (dx, dy)
// canvas units.
void shift_world_view(float dx, float dy);

// Fits the map view to every placement (zoom 0.01 without any).
void fit_world_view();
// The topmost placement whose plan has a cell under the canvas point, -1
// when none; a space cell lets the point through to the zones below.
int32_t placement_at(float x, float y);

// The rows of the zone's level (level 0 for one out of range), and that
// grid's size: rows and cols at least 1.
const PLAN_LEVEL* level_rows(const MAP_ZONE& zone, int32_t level);
void level_grid_size(const MAP_ZONE& zone, int32_t level, int32_t& cols, int32_t& rows);
// The level's z, 0 where the zone gives none.
int32_t level_z(const MAP_ZONE& zone, int32_t level);
// Centres the view's level grid in width × height UI units.
void fit_zone_view(ZONE_VIEW& view, const MAP_ZONE& zone, float width, float height);

// Zone view pictures by zone index × 1000 + level, freed with the live map's
// other pictures.
std::map<int64_t, PICTURE_ID>& level_pictures();

// The picture of a creature or ship key from the picture pack
// ("creatures2/" + key, then key); false for none. Answers are kept for the run.
bool creature_icon(const std::string& key, PICTURE_REF& out);

}  // namespace y3d
