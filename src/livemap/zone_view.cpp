// The zone view: one level of one zone as a flat plan picture with the
// places, live creatures, ships, events, characters and the player on top,
// the round map buttons, the creature card and the travel menu; and the
// embedded map, which draws it with a view of its own.
#include "livemap/zone_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "livemap/creature_card.h"
#include "livemap/map_controls.h"
#include "livemap/travel_menu.h"
#include "livemap/zone_pictures.h"
#include "play/target_panel.h"
#include "ui/font_pack.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

// The embedded map's own view and drag state. draw_embedded_live_map swaps both into the shared
// window while it draws and swaps them back after, so draw_zone_view can work on the window's
// fields for either map.
ZONE_VIEW embedded_view;
DRAG_STATE embedded_drag;

constexpr uint32_t SPACE_RGB = 0x08100D;
constexpr uint32_t SHADOW_RGB = 0x050A08;

// rfind from position 0 can match only at the start, so the rest of the string is not searched.
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The plan and its marks float in the view's own layer, drawn where they
// are declared: so the view's clip holds them, and a mark past its edge is
// cut there instead of standing on whatever lies beside the map.
STYLE floating_at(float x, float y, float w, float h) {
  STYLE s;
  s.floating = 1;
  s.offset_x = x, s.offset_y = y;
  s.width = size_fixed(w);
  s.height = size_fixed(h);
  s.layer = 0;
  return s;
}

// While the markers are declared, their texts wait here to be declared
// after every dot and picture, so that they lie over them all.
struct MAP_LABEL {
  std::string text;
  uint32_t rgb;
  float x, y, size;
};
// Non-null only while draw_markers declares its marks; draw_map_text then queues its text instead
// of declaring it.
std::vector<MAP_LABEL>* waiting_labels = nullptr;

// Cached under list position and level, so zone 3 at level 2 has key 3002. Levels from 0 to 999
// keep zones apart, and an entry is right only while the zone keeps its place in the list.
PICTURE_ID level_picture(int32_t zone_index, MAP_ZONE& zone, int32_t level) {
  const int64_t key = (int64_t)zone_index * 1000 + level;
  auto& pictures = level_pictures();
  auto found = pictures.find(key);
  if (found != pictures.end()) return found->second;
  std::vector<uint8_t> px;
  int32_t cols = 0, rows = 0;
  PICTURE_ID id = -1;
  if (level_picture_pixels(zone, level, px, cols, rows)) id = api_create_picture(cols, rows, px.data());
  // A refused level is stored too, as -1, so its pixels are not tried again on every frame.
  pictures[key] = id;
  return id;
}

// The occupied boxes a place label must keep clear of: l, t, r, b.
struct BOX {
  float l, t, r, b;
};

// The comparisons are strict, so boxes that merely touch are not an overlap: a label from 10 to 30
// fits beside a box starting at 30.
bool overlaps(const std::vector<BOX>& taken, float left, float top, float w, float h) {
  for (const BOX& o : taken)
    if (left < o.r && left + w > o.l && top < o.b && top + h > o.t) return true;
  return false;
}

bool layer_on(const LIVE_ENTITY& c) { return c.world ? map_layers().world_monsters : map_layers().monsters; }

// Marks declared later lie over earlier ones: places, creatures, ships, events, characters, then
// the player, with the queued texts last of all.
void draw_markers(const ZONE_VIEW& view, const MAP_ZONE& zone, float W, float H, double now) {
  // Kept between calls so the list's storage is reused; clear() empties it for each draw.
  static auto* labels = new std::vector<MAP_LABEL>();
  labels->clear();
  waiting_labels = labels;
  const LIVE_MAP_WINDOW& w = live_map_window();
  const LIVE_STATE& live = live_state();
  const MAP_LAYERS& layers = map_layers();
  const int32_t z = level_z(zone, view.level);
  // Map units per world tile, where zoom is per plan cell and a plan cell spans step tiles. Zoom 8
  // with step 4 gives 2, which is below 3 and hides the person places.
  const float scale = view.zoom / (float)zone.step;
  const bool me = w.player_known && zone.id == w.player_zone && w.player_z == z;
  // The half tile moves the mark from the tile's corner to its centre.
  const float px = view_x(view, zone, (float)w.player_x + 0.5f), py = view_y(view, zone, (float)w.player_y + 0.5f);
  // The margin of 40 keeps marks whose centre is just outside but whose edge still shows; the
  // stage's clip cuts the rest.
  auto within = [&](float x, float y) { return x > -40 && x < W + 40 && y > -40 && y < H + 40; };

  if (layers.places) {
    std::vector<BOX> taken;
    // Reserves the player's dot and the "You" text before any place label. The text is centred 16
    // above the dot at size 11, so it starts about 16 + 7.7 higher, hence the 24.
    if (me) taken.push_back({px - 16, py - 24, px + 16, py + 7});
    const int32_t body = font_index("body");
    for (const ZONE_PLACE& p : zone.places) {
      if (p.z != z || (p.person && scale < 3)) continue;
      const float x = view_x(view, zone, (float)p.x), y = view_y(view, zone, (float)p.y);
      // Written as a negated test so that a NaN position is skipped as well.
      if (!(x >= 0 && x <= W && y >= 0 && y <= H)) continue;
      const float bw = measure_text(body, p.name.c_str(), 13) + 6;
      // Left and top of the four label spots in order of preference: above the dot, below, right,
      // left. Each is 16 high.
      const float boxes[4][2] = {{x - bw / 2, y - 22}, {x - bw / 2, y + 6}, {x + 7, y - 8}, {x - 7 - bw, y - 8}};
      int chosen = -1;
      for (int i = 0; i < 4 && chosen < 0; i++)
        if (!overlaps(taken, boxes[i][0], boxes[i][1], bw, 16)) chosen = i;
      // The dot is drawn even when none of the four spots is free; only the name is dropped.
      draw_map_dot(0xD08A3C, x, y, 3, 0);
      if (chosen < 0) continue;
      const float left = boxes[chosen][0], top = boxes[chosen][1];
      // The label and its dot are both reserved, so places earlier in the zone's list win the room
      // over later ones.
      taken.push_back({left, top, left + bw, top + 16});
      taken.push_back({x - 4, y - 4, x + 4, y + 4});
      draw_map_text(p.name.c_str(), 0xF1EEE6, left + bw / 2, top + 8, 13);
    }
  }
  if (creatures_shown(zone, view.zoom))
    for (const LIVE_ENTITY& c : live.creatures) {
      if (c.zone != zone.id || c.z != z || !layer_on(c)) continue;
      const float x = view_x(view, zone, c.x), y = view_y(view, zone, c.y);
      if (!within(x, y)) continue;
      PICTURE_REF icon;
      if (c.world)
        draw_map_icon(c.id, 0xE8A23A, c.name.c_str(), x, y, 30);
      else if (view.zoom >= 2.2f && creature_icon(c.id, icon))
        draw_map_icon(c.id, 0xC85A5A, nullptr, x, y, 20);
      else
        draw_map_dot(0xC85A5A, x, y, 4, 0);
    }
  // Ships are matched by zone alone, so they show on every level of it and no layer switch hides
  // them.
  for (const LIVE_ENTITY& ship : live.ships) {
    if (ship.zone != zone.id) continue;
    const float x = view_x(view, zone, ship.x), y = view_y(view, zone, ship.y);
    if (!within(x, y)) continue;
    PICTURE_REF icon;
    // Prefers a picture for the ship's direction, then the plain id, and draw_map_icon falls back
    // to a dot if that has none either.
    const std::string facing = ship.id + "_" + ship.way;
    draw_map_icon(creature_icon(facing, icon) ? facing : ship.id, 0x7FB8E8, ship.name.c_str(), x, y, 30);
  }
  if (layers.events)
    for (const LIVE_ENTITY& e : live.events) {
      if (e.zone != zone.id || e.z != z) continue;
      const float x = view_x(view, zone, e.x), y = view_y(view, zone, e.y);
      // The event mark is a text, so it joins the queue and ends up over the dots and icons.
      if (within(x, y)) draw_map_text("\xE2\x9C\x95", 0xFFD36A, x, y, 18);
    }
  if (layers.characters)
    for (const LIVE_ENTITY& p : live.players) {
      if (p.zone != zone.id || p.z != z) continue;
      const float x = view_x(view, zone, p.x), y = view_y(view, zone, p.y);
      // The sine is mapped to the range 0 to 1, so the halo swells and fades out completely once
      // per cycle.
      if (within(x, y)) draw_map_dot(0x6FE0A8, x, y, 5, 0.5f + 0.5f * (float)std::sin(3 * now));
    }
  if (me) {
    draw_map_dot(0xFFFFFF, px, py, 6, 0.5f + 0.5f * (float)std::sin(4 * now));
    draw_map_text("You", 0xFFFFFF, px, py - 16, 11);
  }
  // Must be cleared before the loop: otherwise draw_map_text would append to the very list being
  // walked, and nothing would be drawn.
  waiting_labels = nullptr;
  for (const MAP_LABEL& l : *labels) draw_map_text(l.text.c_str(), l.rgb, l.x, l.y, l.size);
}

// A click at (x, y): the card of the creature under it, a world monster
// before any other, else no card.
void click_at(const ZONE_VIEW& view, const MAP_ZONE& zone, float x, float y) {
  const LIVE_STATE& live = live_state();
  const LIVE_ENTITY* best = nullptr;
  float best_d = 0;
  // The same zone, level and layer tests as in draw_markers, so a creature hidden by them cannot
  // be picked.
  if (creatures_shown(zone, view.zoom)) {
    const int32_t z = level_z(zone, view.level);
    for (const LIVE_ENTITY& c : live.creatures) {
      if (c.zone != zone.id || c.z != z || !layer_on(c)) continue;
      const float d = std::hypot(x - view_x(view, zone, c.x), y - view_y(view, zone, c.y));
      // The reach follows the mark's size: 20 for a world monster's icon of 30, 13 for the framed
      // icon of 20, and 9 for a dot of radius 4.
      const float reach = c.world ? 20 : view.zoom >= 2.2f ? 13 : 9;
      if (d > reach) continue;
      // A world monster 18 away beats an ordinary creature 2 away; within the same kind the nearer
      // wins, and on a tie the earlier one stays.
      if (!best || (c.world && !best->world) || (c.world == best->world && d < best_d)) best = &c, best_d = d;
    }
  }
  if (best)
    open_creature_card(*best, x, y);
  else
    close_creature_card();
}

// Follows one press over several frames through the drag state: it becomes a pan once it moves, a
// travel menu once held long enough, or else a click on release. The stage must have been declared
// already, as its rectangle is read here.
void handle_pointer(ZONE_VIEW& view, DRAG_STATE& d, const MAP_ZONE& zone, UI_ID stage, double now) {
  // Pointer points arrive in screen pixels and the view works in unscaled units, hence the
  // divisions by s. A zero, negative or NaN scale counts as 1.
  float s = ui_scale();
  if (!(s > 0)) s = 1;
  float r[4], px, py;
  const bool known = ui_rect_of(stage, r);
  // A touch held still: the host's own long press.
  if (known && take_long_press(stage, &px, &py)) {
    close_creature_card();
    open_travel_menu(view, zone, (px - r[0]) / s, (py - r[1]) / s);
  }
  if (known && ui_drag_point(stage, &px, &py)) {
    const float x = (px - r[0]) / s, y = (py - r[1]) / s;
    // First frame of a new press: its start point and time are what the move and hold tests below
    // measure against.
    if (!d.active) {
      d.active = true;
      d.moved = false;
      d.long_press_fired = false;
      d.start_x = x, d.start_y = y;
      d.start_time = now;
      // Only a menu belonging to the map now being drawn is closed; the other map's stays open.
      if (travel_menu().embedded == embedded_drawing()) close_travel_menu();
    }
    // The sum of both distances is compared, so 3 across and 3 down is already a drag. Once set,
    // the flag stays for the whole press, even if the pointer returns to its start.
    if (std::fabs(x - d.start_x) + std::fabs(y - d.start_y) > 5) d.moved = true;
    // The pan adds the step since the previous frame, so the first frame of a press, which has no
    // previous point, moves nothing.
    if (d.moved && view.last_drag_valid) {
      view.offset_x += (px - view.last_drag_x) / s;
      view.offset_y += (py - view.last_drag_y) / s;
      // Without this, draw_zone_view would centre on the player again in the next frame and undo
      // the pan.
      view.follow = false;
    }
    // The fired flag opens the menu once per press and also keeps the release from counting as a
    // click.
    if (!d.moved && !d.long_press_fired && now - d.start_time >= 0.5) {
      d.long_press_fired = true;
      open_travel_menu(view, zone, d.start_x, d.start_y);
    }
    view.last_drag_x = px, view.last_drag_y = py;
    view.last_drag_valid = true;
    return;
  }
  // Reached once the press is over, so this has to be read before active is cleared below.
  bool clicked = d.active && !d.moved && !d.long_press_fired;
  // Pressed and released between two frames, the stage is never seen held:
  // a click all the same, at the point the toolkit reports.
  if (!d.active && known && ui_click_point(stage, &px, &py))
    clicked = true, d.start_x = (px - r[0]) / s, d.start_y = (py - r[1]) / s;
  if (clicked) click_at(view, zone, d.start_x, d.start_y);
  d.active = false;
  view.last_drag_valid = false;
}

}  // namespace

ZONE_VIEW& embedded_zone_view() { return embedded_view; }
DRAG_STATE& embedded_zone_drag() { return embedded_drag; }

// World x to stage x: dividing by step gives plan cells, and zoom is the size of one cell.
float view_x(const ZONE_VIEW& view, const MAP_ZONE& zone, float x) {
  return view.offset_x + view.zoom * x / (float)zone.step;
}
// World y grows upwards while rows grow downwards, so the zone's height turns it round. With h
// 100, step 2, zoom 4 and offset 10, y = 100 lands at 10 and y = 0 at 210.
float view_y(const ZONE_VIEW& view, const MAP_ZONE& zone, float y) {
  return view.offset_y + view.zoom * ((float)zone.h - y) / (float)zone.step;
}

// Zones with the "dg_" prefix show creatures at any zoom; others need 12.8 units per tile, which
// for step 2 means a zoom of 25.6.
bool creatures_shown(const MAP_ZONE& zone, float zoom) {
  return starts_with(zone.id, "dg_") || zoom / (float)zone.step >= 12.8f;
}

uint32_t zone_cell_colour(const MAP_ZONE& zone, int32_t code) { return plan_colour(code, starts_with(zone.id, "dg_")); }

// The plan's first cell supplies the colour behind the whole stage, so the area beyond the plan
// continues its edge. A missing, empty or blank first cell takes a fixed colour by zone prefix.
uint32_t level_ground_colour(const MAP_ZONE& zone, int32_t level) {
  const PLAN_LEVEL* grid = level_rows(zone, level);
  if (!grid || grid->empty() || (*grid)[0].empty() || (*grid)[0][0] == ' ')
    return starts_with(zone.id, "dg_") || starts_with(zone.id, "pantheon_") ? 0x050A08 : 0x1D4A63;
  return zone_cell_colour(zone, (*grid)[0][0]);
}

// Writes four bytes per cell: red, green, blue and an opaque alpha. On false, cols and rows are
// already set but out is left as it was.
bool level_picture_pixels(MAP_ZONE& zone, int32_t level, std::vector<uint8_t>& out, int32_t& cols, int32_t& rows) {
  level_grid_size(zone, level, cols, rows);
  // The first row sets the width and the row count the height, so a short
  // hostile description can still ask for a vast grid.
  if ((int64_t)cols * rows > MAP_CELL_CAP) return false;
  const bool shaded = level == 0 && !zone.heights.empty();
  // Has to run before the working heights are measured and read below, since it fills the zone's
  // derived heights.
  if (shaded) prepare_zone_heights(zone);
  const int32_t hw = zone.hw, hh = zone.hh;
  // Shade: light from the north-west, K = 1 - 0.06 × (north-south and
  // east-west rise over three cells each way), within 0.5 and 1.5; reads are
  // clamped into the height grid, so each column's and row's neighbours are
  // worked out once.
  const bool slope = shaded && hw >= 1 && hh >= 1 && zone.working_heights.size() == (size_t)hw * (size_t)hh;
  std::vector<int32_t> west, middle, east;
  if (slope) {
    // The clamped columns for each cell. With hw 50, column 1 reads 0, 1 and 4, and column 49
    // reads 46, 49 and 49; plan columns past the height grid repeat its last one.
    west.resize((size_t)cols), middle.resize((size_t)cols), east.resize((size_t)cols);
    for (int32_t c = 0; c < cols; c++) {
      west[(size_t)c] = std::min(std::max(c - 3, 0), hw - 1);
      middle[(size_t)c] = std::min(c, hw - 1);
      east[(size_t)c] = std::min(c + 3, hw - 1);
    }
  }
  const bool dungeon = starts_with(zone.id, "dg_");
  const PLAN_LEVEL* grid = level_rows(zone, level);
  out.assign((size_t)cols * (size_t)rows * 4, 0);
  uint8_t* p = out.data();
  static const PLAN_ROW no_row;
  for (int32_t r = 0; r < rows; r++) {
    // Rows missing from the grid use the empty row and come out as blank cells.
    const PLAN_ROW& row = grid && (size_t)r < grid->size() ? (*grid)[(size_t)r] : no_row;
    const float *north = nullptr, *here = nullptr, *south = nullptr;
    if (slope) {
      const float* g = zone.working_heights.data();
      north = g + (size_t)std::min(std::max(r - 3, 0), hh - 1) * (size_t)hw;
      here = g + (size_t)std::min(r, hh - 1) * (size_t)hw;
      south = g + (size_t)std::min(r + 3, hh - 1) * (size_t)hw;
    }
    // A row shorter than the first is padded with blanks and a longer one is cut, so the row is
    // never read past its end.
    const int32_t filled = (int32_t)std::min<size_t>(row.size(), (size_t)cols);
    for (int32_t c = 0; c < cols; c++, p += 4) {
      const int32_t code = c < filled ? row[(size_t)c] : ' ';
      if (code == ' ') {
        p[0] = SPACE_RGB >> 16, p[1] = (SPACE_RGB >> 8) & 255, p[2] = SPACE_RGB & 255, p[3] = 255;
        continue;
      }
      const uint32_t rgb = plan_colour(code, dungeon);
      float k = 1;
      if (slope) {
        const size_t m = (size_t)middle[(size_t)c];
        // If south is 3 above north and east 2 above west, k is 1 - 0.06 × 5 = 0.7. A total rise
        // beyond about 8.3 either way meets the limits.
        k = 1 - 0.06f * ((south[m] - north[m]) + (here[east[(size_t)c]] - here[west[(size_t)c]]));
        // Heights scaled past a float's range differ as NaN: flat, as the
        // zone pictures take it.
        k = k != k ? 1 : std::min(std::max(k, 0.5f), 1.5f);
      }
      // With k up to 1.5 a channel of 200 would become 300, so it is capped before the cast to a
      // byte.
      p[0] = (uint8_t)std::min((float)(rgb >> 16) * k, 255.0f);
      p[1] = (uint8_t)std::min((float)((rgb >> 8) & 255) * k, 255.0f);
      p[2] = (uint8_t)std::min((float)(rgb & 255) * k, 255.0f);
      p[3] = 255;
    }
  }
  return true;
}

void draw_map_dot(uint32_t rgb, float x, float y, float radius, float glow) {
  // The halo is declared first so that it lies under the dot. Glow sets both its size and its
  // opacity: radius 5 at full glow gives a halo of radius 11.
  if (glow > 0) {
    const float g = radius + 6 * glow;
    STYLE halo = floating_at(x - g, y - g, 2 * g, 2 * g);
    halo.background = halo.background_bottom = colour_hex(rgb, 0.25f * glow);
    halo.radius = g;
    ui_open(0, &halo);
    ui_close();
  }
  STYLE dot = floating_at(x - radius, y - radius, 2 * radius, 2 * radius);
  dot.background = dot.background_bottom = colour_hex(rgb, 1);
  dot.border_width = 2;
  dot.border_colour = colour_hex(SHADOW_RGB, 1);
  dot.radius = radius;
  ui_open(0, &dot);
  ui_close();
}

// Centres the text on x and starts it 0.7 of its size above y, so y is roughly its middle.
void draw_map_text(const char* text, uint32_t rgb, float x, float y, float size) {
  if (waiting_labels) {
    // The label holds its own copy of the text, so the caller's string need not outlive this call.
    waiting_labels->push_back(MAP_LABEL{text, rgb, x, y, size});
    return;
  }
  const int32_t body = font_index("body");
  const float w = measure_text(body, text, size);
  STYLE s = floating_at(x - (w + 6) / 2, y - 0.7f * size, w + 6, 0);
  s.height = size_fit();
  ui_open(0, &s);
  TEXT_STYLE t;
  t.font = body;
  t.size = size;
  t.colour = colour_hex(rgb, 1);
  t.wrap = 0;
  t.shadow_colour = colour_hex(SHADOW_RGB, 0.9f);
  t.shadow_offset = 0.1f;
  ui_text(text, &t);
  ui_close();
}

// The colour goes to the frame's border, or to the dot when the key has no icon. Size 30 gives a
// round frame 36 across, or a dot of radius 6.
void draw_map_icon(const std::string& key, uint32_t rgb, const char* label, float x, float y, float size) {
  PICTURE_REF icon;
  if (creature_icon(key, icon)) {
    STYLE s = floating_at(x - size / 2 - 3, y - size / 2 - 3, size + 6, size + 6);
    s.align_main = s.align_cross = 1;
    s.background = s.background_bottom = colour_hex(SHADOW_RGB, 0.8f);
    s.border_width = 2;
    s.border_colour = colour_hex(rgb, 1);
    s.radius = size / 2 + 3;
    ui_open(0, &s);
    ui_image(icon.picture, size, size, icon.rect[0], icon.rect[1], icon.rect[2], icon.rect[3], UI_WHITE);
    ui_close();
  } else {
    draw_map_dot(rgb, x, y, size / 5, 0);
  }
  // The 8.4 is 0.7 × 12, the rise draw_map_text applies at this size, so the text starts exactly 5
  // below the icon's half size, clear of the 3 wide frame.
  if (label && *label) draw_map_text(label, 0xF4D28A, x, y + size / 2 + 5 + 8.4f, 12);
}

void draw_zone_view(MAP_ZONE& zone, float W, float H, double now) {
  LIVE_MAP_WINDOW& w = live_map_window();
  ZONE_VIEW& view = w.view;
  // A zoom of zero or less means the view has not been fitted yet; this must come before the
  // divisions by zoom below.
  if (view.zoom <= 0) fit_zone_view(view, zone, W, H);
  const float step = (float)zone.step;
  if (view.follow && w.player_known && zone.id == w.player_zone) {
    // The first follow shows 41 tiles along the longer side: a stage 820 wide gets 20 units per
    // tile, so a zoom of 40 at step 2. Later frames keep the stored scale.
    if (view.follow_scale <= 0) view.follow_scale = std::max(W, H) / 41;
    view.zoom = view.follow_scale * step;
    // The inverse of view_x and view_y: picks the offsets that put the centre of the player's tile
    // in the middle of the stage.
    view.offset_x = W / 2 - ((float)w.player_x + 0.5f) / step * view.zoom;
    view.offset_y = H / 2 - ((float)zone.h - ((float)w.player_y + 0.5f)) / step * view.zoom;
  }
  float pan_x = 0, pan_y = 0;
  // Comes after the follow step so that a key pan moves the view from its centred position in this
  // same frame, then ends following.
  if (take_key_pan(pan_x, pan_y)) {
    view.offset_x += pan_x;
    view.offset_y += pan_y;
    view.follow = false;
  }
  const bool embedded = embedded_drawing();
  // Each map has its own stage id, so the pointer state looked up by id is not shared between
  // them.
  const UI_ID stage = ui_id(embedded ? "lmap_card_stage" : "lmap_stage");
  STYLE s;
  s.width = size_fixed(W);
  s.height = size_fixed(H);
  s.clip = 1;
  s.background = s.background_bottom = colour_hex(level_ground_colour(zone, view.level), 1);
  s.radius = 6;
  s.role = 4;
  s.name = "Live map";
  ui_open(stage, &s);

  int32_t cols, rows;
  level_grid_size(zone, view.level, cols, rows);
  // The visible cells only: V to U per axis.
  const float vx = std::max(-view.offset_x / view.zoom, 0.0f), vy = std::max(-view.offset_y / view.zoom, 0.0f);
  // With W 800, offset -200 and zoom 10, columns 20 to 100 are visible, or up to the plan's last
  // if that comes first.
  const float ux = std::min((W - view.offset_x) / view.zoom, (float)cols);
  const float uy = std::min((H - view.offset_y) / view.zoom, (float)rows);
  // False when the plan is scrolled out of sight or has no cells, which also keeps the divisions
  // by cols and rows from meeting zero.
  if (vx < ux && vy < uy) {
    // The picture is cached by selected_zone, so that must be the list position of the zone passed
    // in.
    const PICTURE_ID picture = level_picture(view.selected_zone, zone, view.level);
    if (picture >= 0) {
      STYLE p = floating_at(view.offset_x + view.zoom * vx, view.offset_y + view.zoom * vy, view.zoom * (ux - vx),
                            view.zoom * (uy - vy));
      ui_open(0, &p);
      // The visible cells as fractions of the picture: the image is stretched over exactly the
      // part of the stage they cover.
      ui_image(picture, view.zoom * (ux - vx), view.zoom * (uy - vy), vx / (float)cols, vy / (float)rows,
               ux / (float)cols, uy / (float)rows, UI_WHITE);
      ui_close();
    }
  }
  // The order is the stacking: marks over the plan, then the buttons, the creature card and the
  // travel menu.
  draw_markers(view, zone, W, H, now);
  draw_map_controls(&zone, W, H);
  if (creature_card().open && creature_card().embedded == embedded) draw_creature_card(W, H);
  if (travel_menu().open && travel_menu().embedded == embedded) draw_travel_menu(W, H);
  ui_close();
  // Runs after drawing, so a pan or a click made now shows from the next frame on.
  handle_pointer(view, w.zone_drag, zone, stage, now);
}

void draw_embedded_live_map(float W, float H) {
  const std::string& address = embedded_world_address();
  const double now = embedded_world_time();
  // Without an address nothing is refreshed, and the map draws whatever state is already held.
  if (!address.empty()) refresh_live_map(address.c_str(), now);
  LIVE_MAP_WINDOW& w = live_map_window();
  std::swap(w.view, embedded_view);
  std::swap(w.zone_drag, embedded_drag);
  std::vector<MAP_ZONE>& zones = world_map().zones;
  if (w.view.follow && w.player_known) {
    int32_t zone = -1;
    // Searches from the end and stops at the first match, so of zones sharing an id the last one
    // is taken.
    for (size_t i = zones.size(); i-- > 0 && zone < 0;)
      if (zones[i].id == w.player_zone) zone = (int32_t)i;
    // The level returns to 0 only when the player's zone changes, so a level picked within the
    // same zone is kept.
    if (zone >= 0 && zone != w.view.selected_zone) {
      w.view.selected_zone = zone;
      w.view.level = 0;
    }
  }
  set_embedded_drawing(true);
  // The selection may be negative or past the end of the list; the status text is then shown in
  // the map's place.
  if (w.view.selected_zone >= 0 && (size_t)w.view.selected_zone < zones.size()) {
    draw_zone_view(zones[(size_t)w.view.selected_zone], W, H, now);
  } else {
    STYLE s;
    s.width = size_fixed(W);
    s.height = size_fixed(H);
    s.align_main = s.align_cross = 1;
    s.background = s.background_bottom = colour_hex(SHADOW_RGB, 1);
    s.border_width = 1;
    s.border_colour = colour_hex(0x2C4A46, 1);
    s.radius = 8;
    ui_open(0, &s);
    TEXT_STYLE t;
    t.font = font_index("body");
    t.size = 12;
    t.colour = colour_hex(0xB9B49C, 1);
    ui_text(live_status(), &t);
    ui_close();
  }
  // The flag and both swaps must be undone on every way out, or the window's own map would go on
  // with the embedded map's view and stage.
  set_embedded_drawing(false);
  std::swap(w.view, embedded_view);
  std::swap(w.zone_drag, embedded_drag);
}

}  // namespace y3d
