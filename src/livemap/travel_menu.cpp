/*
 * Builds, draws and answers the long-press travel menu. Opening it finds the nearest target around
 * the pressed point and stores finished lines in one shared menu. Drawing shows those lines each
 * frame and, when one is chosen, sends its message or command and closes the menu. The lines keep
 * the targets as they were at the press, even if a creature moves on.
 */
#include "livemap/travel_menu.h"

#include <cmath>
#include <cstdio>

#include "base/outbox.h"
#include "livemap/live_data.h"
#include "livemap/zone_view.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

TRAVEL_MENU menu;

// A world number may be far outside 32 bits (or not a number); "%d" of such
// a conversion would be undefined.
int32_t clamp32(double v) {
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return (int32_t)v;
}

float distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

}  // namespace

const TRAVEL_MENU& travel_menu() { return menu; }

std::string travel_message(double x, double y, int32_t z, double r) {
  char text[160];
  std::snprintf(text, sizeof text, "{\"t\":\"goto\",\"x\":%d,\"y\":%d,\"z\":%d,\"r\":%d}", clamp32(x), clamp32(y), z,
                clamp32(r));
  return text;
}

void open_travel_menu(const ZONE_VIEW& view, const MAP_ZONE& zone, float x, float y) {
  menu.items.clear();
  const LIVE_MAP_WINDOW& w = live_map_window();
  const bool here = w.player_known && zone.id == w.player_zone;
  const int32_t z = level_z(zone, view.level);
  // The reach is 14 UI units. Places go on from the creatures' best distance, so one must be
  // strictly nearer to replace a creature.
  float best = 14;
  bool found = false;
  TRAVEL_ITEM candidate;
  for (const LIVE_ENTITY& c : live_state().creatures) {
    if (c.zone != zone.id || c.z != z) continue;
    const float d = distance(x, y, view_x(view, zone, c.x), view_y(view, zone, c.y));
    if (!(d < best)) continue;
    best = d;
    candidate = {"Travel to " + c.name, travel_message(std::floor((double)c.x), std::floor((double)c.y), z, zone.step),
                 ""};
    // Creatures are offered only in the player's own zone, whereas a place is offered from any
    // zone.
    found = here;
  }
  for (const ZONE_PLACE& p : zone.places) {
    if (p.z != z) continue;
    const float d = distance(x, y, view_x(view, zone, (float)p.x), view_y(view, zone, (float)p.y));
    if (!(d < best)) continue;
    best = d;
    candidate = {"Travel to " + p.name, "", "walk to " + p.name};
    found = true;
  }
  if (found) menu.items.push_back(candidate);
  // The zoom test guards the divisions below.
  if (here && view.zoom > 0) {
    const double step = zone.step;
    const double X = std::floor((x - view.offset_x) / view.zoom * step);
    // Rows count upwards from the zone's bottom edge while the canvas counts downwards, hence the
    // subtraction from zone.h.
    const double Y = std::floor(zone.h - (y - view.offset_y) / view.zoom * step);
    // The radius is the number of cells one UI unit covers, at least 1: step 2 at zoom 0.5 gives
    // 4.
    const double R = std::max(std::ceil(step / view.zoom), 1.0);
    menu.items.push_back({"Travel here", travel_message(X, Y, z, R), ""});
  }
  menu.open = !menu.items.empty();
  menu.embedded = embedded_drawing();
  menu.anchor_x = x, menu.anchor_y = y;
}

void close_travel_menu() { menu.open = false; }

void draw_travel_menu(float W, float H) {
  const bool embedded = embedded_drawing();
  STYLE s;
  s.floating = 1;
  // Keeps the menu off the right and bottom edges: in a view 400 wide it starts at 230 at most.
  s.offset_x = std::min(W - 170, menu.anchor_x);
  s.offset_y = std::min(H - 90, menu.anchor_y);
  s.width = size_fit(150);
  s.height = size_fit();
  s.padding[0] = s.padding[1] = s.padding[2] = s.padding[3] = 4;
  s.gap = 2;
  s.direction = 1;
  s.background = s.background_bottom = colour_hex(0x0C1512, 1);
  s.border_width = 1;
  s.border_colour = colour_hex(0xD08A3C, 1);
  s.radius = 8;
  vine_frame(s, true);
  s.layer = embedded ? 0 : 6;
  s.role = 8;
  s.name = "Where you can go";
  ui_open(ui_id(embedded ? "lmap_card_menu" : "lmap_menu"), &s);
  // A choice closes the menu, but the frame's lines are all still declared.
  for (size_t i = 0; i < menu.items.size(); i++) {
    const TRAVEL_ITEM& item = menu.items[i];
    // The two maps use different id names, so their lines don't share widget ids.
    if (!button(ui_id_indexed(embedded ? "lmap_card_menu_line" : "lmap_menu_line", (uint32_t)i), item.label.c_str(),
                false))
      continue;
    if (!item.message.empty())
      send_text(item.message.c_str());
    else
      send_command(item.command.c_str());
    menu.open = false;
  }
  ui_close();
}

}  // namespace y3d
