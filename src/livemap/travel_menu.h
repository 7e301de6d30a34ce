// "Where you can go": the menu a long press on a zone view opens, offering
// travel to the nearest creature or place under the finger and, in the
// player's own zone, to the pressed spot. One menu, shared by both maps; only
// the map that opened it draws it. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "livemap/live_map.h"
#include "livemap/world_map.h"

namespace y3d {

// Exactly one of message (a JSON text) and command (a typed command) is set.
struct TRAVEL_ITEM {
  std::string label;
  std::string message;
  std::string command;
};

struct TRAVEL_MENU {
  std::vector<TRAVEL_ITEM> items;
  bool open = false;
  bool embedded = false;  // opened by the embedded map
  float anchor_x = 0, anchor_y = 0;
};

const TRAVEL_MENU& travel_menu();
// Rebuilds the lines for the point (UI units) of the zone view and opens the
// menu when there is one; view is the pressed map's.
void open_travel_menu(const ZONE_VIEW& view, const MAP_ZONE& zone, float x, float y);
void close_travel_menu();
// Drawn last by the zone view of width × height UI units, when that map owns it.
void draw_travel_menu(float width, float height);
// {"t":"goto",...} with each number clamped into 32 bits before it is written.
std::string travel_message(double x, double y, int32_t z, double r);

}  // namespace y3d
