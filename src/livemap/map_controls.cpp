/*
 * Draws the column of round buttons at the right edge of a map and turns clicks, bound keys and
 * held walking keys into changes of the view. A key press or key pan is stored when it comes, and
 * the next drawing of the map it belongs to takes it and clears it. With no zone the buttons
 * change the world view; with one they change its zone view, and in the window zooming out at the
 * fitted size leads back to the world. The embedded map shares this code but leaves the window's
 * stored key press alone.
 */
#include "livemap/map_controls.h"

#include <algorithm>

#include "livemap/live_map.h"
#include "livemap/map_view.h"
#include "ui/font_pack.h"
#include "ui/ui_input.h"

namespace y3d {
namespace {

struct SLOT {
  const char* label;
  const char* name;
};
// The index is the slot number that press_map_control() takes and draw_map_controls() acts on, so
// the order is fixed.
const SLOT slots[5] = {{"\xE2\x97\x82", "Turn left (Q)"},
                       {"\xE2\x96\xB8", "Turn right (E)"},
                       {"+", "Zoom in"},
                       {"\xE2\x88\x92", "Zoom out"},
                       {"\xE2\x96\xA3", "Fit"}};

// The window's button a key pressed, -1 for none.
int key_pressed_slot = -1;

// How fast the walking keys pan a map, UI units a second: the window's
// canvas crossed in about two seconds.
constexpr float KEY_PAN_SPEED = 360;
// A frame slower than this pans no further, so a stall never throws the
// view away.
constexpr float KEY_PAN_LONGEST = 0.5f;
// The keys' pan waiting for the next drawing of the map that had the keys.
struct KEY_PAN {
  int map = 0;  // as map_with_keys()
  float dx = 0, dy = 0;
};
KEY_PAN key_pan;

// Separate ids keep the window's buttons and the embedded map's apart. Slot 4 sits lowest, at H -
// 64, and each slot before it 34 units higher, up to H - 200 for slot 0.
bool round_button(int i, float W, float H) {
  const bool embedded = embedded_drawing();
  const UI_ID id = ui_id_indexed(embedded ? "lmap_card_zoom" : "lmap_zoom", (uint32_t)i);
  STYLE s;
  s.width = size_fixed(30);
  s.height = size_fixed(30);
  s.floating = 1;
  s.offset_x = W - 40;
  s.offset_y = H - 30 - 34 * (float)(5 - i);
  s.layer = embedded ? 0 : 4;
  s.align_main = s.align_cross = 1;
  s.background = colour_hex(0x050F0A, 0.9f);
  s.border_width = 1;
  s.radius = 15;
  s.border_colour = colour_hex(ui_state(id) & (UI_HOVERED | UI_FOCUSED) ? 0xE6C675 : 0x2C5A43, 1);
  s.role = 4;
  s.name = slots[i].name;
  ui_open(id, &s);
  TEXT_STYLE t;
  t.font = font_index("body");
  t.size = 16;
  t.colour = colour_hex(0xE6C675, 1);
  t.wrap = 0;
  ui_text(slots[i].label, &t);
  ui_close();
  return ui_clicked(id);
}

// Zooms the world view about the canvas centre, keeping the world point
// there at the level of the zone under it.
void zoom_world(float factor) {
  MAP_VIEW& v = map_view();
  const int32_t i = placement_at(v.width / 2, v.height / 2);
  const float e = i >= 0 ? world_map().placements[(size_t)i].z : 0;
  const MAP_POINT q = unproject(v.width / 2, v.height / 2, e);
  // The zoom changes first; q then projects somewhere else, and the shift below brings it back to
  // the centre.
  v.zoom = std::min(std::max(v.zoom * factor, 0.002f), 16.0f);
  const MAP_POINT p = project(q.x, q.y, e);
  shift_world_view(v.width / 2 - p.x, v.height / 2 - p.y);
}

void zoom_zone(const MAP_ZONE& zone, float factor, float W, float H) {
  LIVE_MAP_WINDOW& w = live_map_window();
  ZONE_VIEW& view = w.view;
  int32_t cols, rows;
  level_grid_size(zone, view.level, cols, rows);
  const float fit = std::min(W / (float)cols, H / (float)rows) * 0.96f;
  // At the fitted size, with 1% of slack, the window leaves for the world view, centred on the
  // zone's first placement. A zone without a placement falls through and zooms out as far as the
  // lower limit.
  if (factor < 1 && !embedded_drawing() && fit * 1.01f >= view.zoom) {
    const WORLD_MAP& m = world_map();
    const int32_t zi = zone_by_id(zone.id);
    for (const ZONE_PLACEMENT& p : m.placements) {
      if (p.zone != zi) continue;
      w.world_view = true;
      view.follow = false;
      w.lands_menu_open = false;
      MAP_VIEW& v = map_view();
      v.zoom = 0.9f * W / std::max((float)zone.w * 1.4f, 1.0f);
      v.centre_x = p.x + (float)zone.w / 2, v.centre_y = p.y + (float)zone.h / 2;
      const MAP_POINT at = project(v.centre_x, v.centre_y, p.z);
      shift_world_view(v.width / 2 - at.x, v.height / 2 - at.y);
      return;
    }
  }
  const float step = (float)zone.step;
  const float high = zone.id.rfind("dg_", 0) == 0 ? std::max(step * 160, 40.0f) : step * 16;
  const float low = fit * 0.8f;
  const float old = view.zoom;
  // The lower limit is applied last, so it wins where it exceeds the upper one.
  const float now = std::max(std::min(old * factor, high), low);
  if (old > 0) {
    // Keeps the point at the middle of the view in place: with W 800, offset 100 and a ratio of
    // 1.5 the new offset is 400 - 300 * 1.5 = -50.
    view.offset_x = W / 2 - (W / 2 - view.offset_x) * (now / old);
    view.offset_y = H / 2 - (H / 2 - view.offset_y) * (now / old);
  }
  view.zoom = now;
  view.follow_scale = now / step;
}

}  // namespace

void press_map_control(int slot) {
  key_pressed_slot = slot;
  if (slot < 0) key_pan = KEY_PAN{};
}

int map_with_keys() {
  if (ui_editing_any()) return 0;
  const UI_ID focused = ui_focused_id();
  if (focused && focused == ui_id("lmap_card_stage")) return 2;
  if (!live_map_is_open()) return 0;
  return !focused || focused == ui_id("lmap_stage") || focused == ui_id("lmap_globe") ? 1 : 0;
}

bool map_can_take_keys() { return live_map_is_open() || ui_hit_index(ui_id("lmap_card_stage")) >= 0; }

void pan_map_by_keys(float x, float y, float seconds) {
  const int map = map_with_keys();
  // The negated test also turns away a time that is not a number.
  if (map == 0 || (x == 0 && y == 0) || !(seconds > 0)) return;
  if (map != key_pan.map) key_pan = KEY_PAN{map, 0, 0};
  const float d = KEY_PAN_SPEED * std::min(seconds, KEY_PAN_LONGEST);
  // The content moves against the way walked: a tenth of a second due east adds -36 to dx.
  key_pan.dx -= std::clamp(x, -1.0f, 1.0f) * d;
  key_pan.dy += std::clamp(y, -1.0f, 1.0f) * d;
}

bool take_key_pan(float& dx, float& dy) {
  if (key_pan.map != (embedded_drawing() ? 2 : 1)) return false;
  dx = key_pan.dx, dy = key_pan.dy;
  key_pan = KEY_PAN{};
  return dx != 0 || dy != 0;
}

void draw_map_controls(const MAP_ZONE* zone, float W, float H) {
  const int pressed = embedded_drawing() ? -1 : key_pressed_slot;
  // Cleared before the loop, so a press for a button not drawn this time is dropped and cannot act
  // later.
  if (!embedded_drawing()) key_pressed_slot = -1;
  for (int i = zone ? 2 : 0; i < 5; i++) {
    // The button call stands first because it also draws; the other way round, a button pressed by
    // key would vanish for that frame.
    if (!round_button(i, W, H) && i != pressed) continue;
    LIVE_MAP_WINDOW& w = live_map_window();
    if (!zone) {
      if (i == 0) w.spin = -0.035f;
      if (i == 1) w.spin = 0.035f;
      if (i == 2) zoom_world(1.4f);
      if (i == 3) zoom_world(0.71428573f);
      if (i == 4) fit_world_view();
      continue;
    }
    if (i == 2) zoom_zone(*zone, 1.5f, W, H);
    if (i == 3) zoom_zone(*zone, 0.6666667f, W, H);
    if (i != 4) continue;
    ZONE_VIEW& view = w.view;
    view.follow_scale = 0;
    view.follow = w.player_known && zone->id == w.player_zone;
    if (!view.follow) fit_zone_view(view, *zone, W, H);
  }
}

}  // namespace y3d
