// The zone view in its least form: the stage in the level's ground colour
// with the round map buttons. The level picture, markers, creature card and
// travel menu are not drawn yet.
#include <cmath>

#include "livemap/live_map.h"
#include "livemap/map_controls.h"

namespace y3d {

void draw_zone_view(const MAP_ZONE& zone, float W, float H, double) {
  LIVE_MAP_WINDOW& w = live_map_window();
  ZONE_VIEW& view = w.view;
  if (view.zoom <= 0) fit_zone_view(view, zone, W, H);
  if (view.follow && w.player_known && zone.id == w.player_zone) {
    if (view.follow_scale <= 0) view.follow_scale = std::max(W, H) / 41;
    view.zoom = view.follow_scale * (float)zone.step;
    view.offset_x = W / 2 - ((float)w.player_x + 0.5f) / (float)zone.step * view.zoom;
    view.offset_y = H / 2 - ((float)zone.h - ((float)w.player_y + 0.5f)) / (float)zone.step * view.zoom;
  }
  const bool dark = zone.id.rfind("dg_", 0) == 0 || zone.id.rfind("pantheon_", 0) == 0;
  STYLE s;
  s.width = size_fixed(W);
  s.height = size_fixed(H);
  s.clip = 1;
  s.background = s.background_bottom = colour_hex(dark ? 0x050A08 : 0x1D4A63, 1);
  s.radius = 6;
  s.role = 4;
  s.name = "Live map";
  ui_open(ui_id(embedded_drawing() ? "lmap_card_stage" : "lmap_stage"), &s);
  draw_map_controls(&zone, W, H);
  ui_close();
}

}  // namespace y3d
