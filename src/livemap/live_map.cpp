#include "livemap/live_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "livemap/map_view.h"

namespace y3d {
namespace {

LIVE_MAP_WINDOW window;
MAP_LAYERS layers;
bool embedded = false;
std::map<int64_t, PICTURE_ID> level_picture_ids;
// Misses are kept too, so a key without a picture is looked up once.
std::map<std::string, std::pair<bool, PICTURE_REF>> icons;

// Zone ids may repeat; the player is in the last zone of that id.
int32_t last_zone_by_id(const std::string& id) {
  const std::vector<MAP_ZONE>& zones = world_map().zones;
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

void set_live_map_open(bool open) {
  window.open = open;
  window.lands_menu_open = false;
  window.layers_menu_open = false;
  if (!open) return;
  window.view.follow = true;
  window.view.follow_scale = 0;
  if (!window.player_known) return;
  int32_t zone = last_zone_by_id(window.player_zone);
  if (zone >= 0) window.view.selected_zone = zone;
}

bool live_map_is_open() { return window.open; }

void set_map_position(const char* zone_id, int32_t x, int32_t y, int32_t z) {
  std::string id = zone_id ? zone_id : "";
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
  window.view.level = 0;
}

void fit_world_view() {
  MAP_VIEW& v = map_view();
  const WORLD_MAP& m = world_map();
  if (m.placements.empty()) {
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
  v.zoom = std::min(v.width / std::max(span * 0.7f, 1.0f),
                    v.height / std::max(span * 0.35f + (zhi - zlo) * 13500.0f * 0.5f, 1.0f)) *
           0.9f;
  // Levels lift what they hold: move the centre so that the middle level's
  // centre, not the ground's, lands in the middle of the canvas.
  v.centre_x = cx, v.centre_y = cy;
  MAP_POINT at = project(v, cx, cy, (zlo + zhi) / 2);
  float a = (v.width / 2 - at.x) / (0.7f * v.zoom), b = (v.height / 2 - at.y) / (0.35f * v.zoom);
  float u = (a + b) * 0.5f, w = (b - a) * 0.5f;
  float c = std::cos(v.angle), s = std::sin(v.angle);
  v.centre_x = cx - (u * c + w * s);
  v.centre_y = cy - (u * s - w * c);
}

int32_t placement_at(float x, float y) {
  const WORLD_MAP& m = world_map();
  for (size_t i = m.placements.size(); i-- > 0;) {
    const ZONE_PLACEMENT& p = m.placements[i];
    const MAP_ZONE& z = m.zones[(size_t)p.zone];
    MAP_POINT w = unproject(x, y, p.z);
    double lx = (double)w.x - p.x, ly = (double)w.y - p.y;
    if (!(lx >= 0 && lx < z.w && ly >= 0 && ly < z.h) || z.rows.empty()) continue;
    const PLAN_LEVEL& level = z.rows[0];
    double row = (double)level.size() - 1 - std::floor(ly / z.step);
    double column = std::floor(lx / z.step);
    if (!(row >= 0 && row < (double)level.size())) continue;
    const PLAN_ROW& cells = level[(size_t)row];
    if (column < (double)cells.size() && cells[(size_t)column] != ' ') return (int32_t)i;
  }
  return -1;
}

const PLAN_LEVEL* level_rows(const MAP_ZONE& zone, int32_t level) {
  if (zone.rows.empty()) return nullptr;
  return &zone.rows[level >= 0 && (size_t)level < zone.rows.size() ? (size_t)level : 0];
}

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
  view.zoom = std::min(width / (float)cols, height / (float)rows) * 0.96f;
  view.offset_x = (width - (float)cols * view.zoom) / 2;
  view.offset_y = (height - (float)rows * view.zoom) / 2;
}

bool creature_icon(const std::string& key, PICTURE_REF& out) {
  if (key.empty()) return false;
  auto found = icons.find(key);
  if (found == icons.end()) {
    PICTURE_REF ref{};
    bool ok = picture_by_name(("creatures2/" + key).c_str(), &ref) == 1 || picture_by_name(key.c_str(), &ref) == 1;
    found = icons.emplace(key, std::make_pair(ok, ref)).first;
  }
  if (found->second.first) out = found->second.second;
  return found->second.first;
}

// The window's toolbar, views and canvas are not drawn yet.
void draw_live_map(const char*, double) {}

}  // namespace y3d
