/*
 * Draws a fight on squares as an isometric picture and keeps its camera. Each frame
 * draw_fight_stage measures the usable area, collects the living placed fighters, picks the turn
 * and tile size, chooses and eases the camera target, then paints background, terrain, figures and
 * bolts. The steps share one view record, and each relies on the fields set before it. Cells
 * become stage pixels through stage_point, and stage_to_device then applies zoom, pan and pixel
 * scale.
 */
#include "fight/fight_stage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fight/fight_rules.h"
#include "fight/stage_effects.h"
#include "session/world_store.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"

namespace y3d {
namespace {

constexpr float pi = 3.14159265358979f;

// Compass unit vectors in (dx, v) units, 0 east counter-clockwise.
const float compass[8][2] = {{1, 0},  {0.7071f, -0.7071f}, {0, -1}, {-0.7071f, -0.7071f},
                             {-1, 0}, {-0.7071f, 0.7071f}, {0, 1}, {0.7071f, 0.7071f}};

// One fighter of this frame with its offset from the view centre; v grows as world y falls. The
// pointer leads into the fighter list, so entries are refilled every frame and must not be kept.
struct FRAMED {
  const FIGHTER* fighter;
  int32_t dx, v;
};

// Reused between frames, so a steady stage frame allocates nothing.
std::vector<FRAMED>& framed() {
  static std::vector<FRAMED>* list = new std::vector<FRAMED>();
  return *list;
}

// Row by row from the corner (-r, -r). With r = 2 the centre is 12, and dx = 5 in that row is
// clamped to 2 and gives 14.
size_t grid_index(int32_t dx, int32_t v) {
  const int64_t r = stage_view().radius;
  const int64_t a = std::clamp<int64_t>(dx, -r, r), b = std::clamp<int64_t>(v, -r, r);
  return (size_t)((2 * r + 1) * (r + b) + (r + a));
}

void rotate(const STAGE_VIEW& s, float a, float b, float& rx, float& ry) {
  rx = a * s.cos_a - b * s.sin_a;
  ry = a * s.sin_a + b * s.cos_a;
}

// The horizontal screen position of (dx, v) under quarter turn q.
float turned_x(int q, float dx, float v) {
  // Each case is rx - ry of rotate() for that turn, so the two must change together.
  switch (q) {
    case 0:
      return dx - v;
    case 1:
      return -dx - v;
    case 2:
      return v - dx;
    default:
      return dx + v;
  }
}

// Scores each turn by the mean screen x of the others minus that of my side, an empty side
// counting as 0. With a foe three columns east of me the scores are 3, -3, -3, 3; the 0.01 margin
// lets the earliest turn win such ties.
int quarter_turn(const std::vector<FRAMED>& list, int32_t mine) {
  int best_q = 0;
  float best = -1e9f;
  for (int q = 0; q < 4; q++) {
    float sum_mine = 0, sum_other = 0;
    int n_mine = 0, n_other = 0;
    for (const FRAMED& f : list) {
      const float x = turned_x(q, (float)f.dx, (float)f.v);
      if (f.fighter->side == mine) sum_mine += x, n_mine++;
      else sum_other += x, n_other++;
    }
    const float score = (n_other ? sum_other / n_other : 0) - (n_mine ? sum_mine / n_mine : 0);
    if (score > best + 0.01f) best = score, best_q = q;
  }
  return best_q;
}

// Grows [lo, hi] towards 9 cells while the area's edges allow.
void widen(int32_t& lo, int32_t& hi, int32_t r) {
  // From -2..2 with r = 10 this ends at -4..4. At a border only the free side grows, so 8..10
  // becomes 2..10, and an area smaller than 9 cells stops at both edges.
  while (hi - lo < 8 && (lo > -r || hi < r)) {
    if (lo > -r) lo--;
    if (hi - lo < 8 && hi < r) hi++;
  }
}

void ease_camera(STAGE_VIEW& s, double now, double dt) {
  float zoom = s.base_zoom, pan_x = 0, pan_y = 0;
  // A framed path takes precedence over the focus until its time is up.
  if (!(now > s.path_until)) {
    zoom = s.path_zoom;
    pan_x = s.path_pan_x;
    pan_y = s.path_pan_y;
  } else if (s.focus_valid) {
    pan_x = (s.focus_centre_x - s.focus_x) * s.base_zoom;
    // Solved from stage_to_device so that the focus lands at 56% of the height at base zoom.
    pan_y = std::round(0.56f * s.extent_h) - s.zoom_centre_y - (s.focus_y - s.zoom_centre_y) * s.base_zoom;
  }
  // The share depends on elapsed time, not on the frame count: 0.09 for a 60th of a second, about
  // 0.76 for a quarter second, and 0 when no time has passed.
  const float a = 1 - (float)std::pow(0.91, 60 * dt);
  s.zoom += (zoom - s.zoom) * a;
  s.pan_x += (pan_x - s.pan_x) * a;
  s.pan_y += (pan_y - s.pan_y) * a;
  // Easing alone would only approach the target, so the last small rest is snapped, all three
  // values together.
  if (std::fabs(s.zoom - zoom) < 0.004f && std::fabs(s.pan_x - pan_x) <= 0.4f && std::fabs(s.pan_y - pan_y) <= 0.4f) {
    s.zoom = zoom;
    s.pan_x = pan_x;
    s.pan_y = pan_y;
  }
  // Only the drawn pan is rounded; rounding the eased pan itself would swallow small steps.
  s.draw_pan_x = std::round(s.pan_x);
  s.draw_pan_y = std::round(s.pan_y);
}

void frame_path(STAGE_VIEW& s, double now) {
  if (!s.path_pending) return;
  // Cleared before the path is looked at, so a request with an empty path is dropped rather than
  // retried.
  s.path_pending = 0;
  const std::vector<SQUARE>& path = stage_path();
  if (path.empty()) return;
  float mx = 0, my = 0;
  for (const SQUARE& q : path) {
    const STAGE_POINT p = stage_cell_point(q.x, q.y);
    mx += p.x;
    my += p.y;
  }
  mx /= (float)path.size();
  my /= (float)path.size();
  float spread = 0;
  for (const SQUARE& q : path) {
    const STAGE_POINT p = stage_cell_point(q.x, q.y);
    // Twice the largest distance from the mean point, so the path fits when that mean is centred.
    spread = std::max(spread, std::max(2 * std::fabs(p.x - mx), 2 * std::fabs(p.y - my)));
  }
  // With a width of 432, a spread of 100 gives 216 / 230, raised to 1 and zoom 1.8; a spread of 30
  // gives 216 / 104, cut to 1.35 and zoom 2.43.
  const float fit = std::clamp(s.extent_w / 2 / std::max(1.8f * spread + 50, 60.0f), 1.0f, 1.35f);
  s.path_zoom = std::max(1.8f, std::min(3.0f, 1.8f * fit));
  s.path_pan_x = -(mx - s.zoom_centre_x) * s.path_zoom;
  s.path_pan_y = 0.55f * s.extent_h - s.zoom_centre_y - (my - s.zoom_centre_y) * s.path_zoom;
  s.path_until = now + 2.4;
}

// Picks the point the camera rests on: my fighter on my turn, else the acting fighter if the group
// is too large for the screen, else the middle of the group. The list must not be empty, or the
// limits keep their start values.
void find_focus(STAGE_VIEW& s, const std::vector<FRAMED>& list, float free_w) {
  const std::string& me = my_fighter_id();
  const std::string& actor = current_fighter_id();
  const bool mine = my_turn();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  const STAGE_POINT* own = nullptr;
  const STAGE_POINT* acting = nullptr;
  STAGE_POINT own_point, actor_point;
  for (const FRAMED& f : list) {
    const STAGE_POINT p = stage_cell_point(f.fighter->x, f.fighter->y);
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    if (mine && !own && f.fighter->id == me) own_point = p, own = &own_point;
    if (!acting && f.fighter->id == actor) actor_point = p, acting = &actor_point;
  }
  // The limits are screen shares divided by the 1.8 base zoom; a free width of 432 allows about
  // 206 stage pixels.
  const bool too_large = y1 - y0 > 0.62f * s.extent_h / 1.8f || x1 - x0 > 0.86f * free_w / 1.8f;
  if (own) {
    s.focus_x = own->x;
    s.focus_y = own->y - 12;
  } else if (too_large && acting) {
    s.focus_x = acting->x;
    s.focus_y = acting->y - 12;
  } else {
    s.focus_x = (x0 + x1) / 2;
    s.focus_y = (y0 + y1) / 2 - 8;
  }
  s.focus_valid = 1;
  s.focus_centre_x = s.zoom_centre_x;
}

// Steps 6 to 12: the turn, the window and the tile size that fits it.
void fit_window(STAGE_VIEW& s, const std::vector<FRAMED>& list, float left, float right) {
  const int32_t r = s.radius;
  const int q = quarter_turn(list, fight_my_side());
  // Rounded: exact quarter turns keep rotated cells on whole units.
  s.cos_a = std::round(std::cos((float)q * pi / 2));
  s.sin_a = std::round(std::sin((float)q * pi / 2));

  int32_t x0 = INT32_MAX, x1 = INT32_MIN, v0 = INT32_MAX, v1 = INT32_MIN;
  for (const FRAMED& f : list) {
    x0 = std::min(x0, f.dx), x1 = std::max(x1, f.dx);
    v0 = std::min(v0, f.v), v1 = std::max(v1, f.v);
  }
  // Kept inside the area also when every fighter stands beyond it.
  x0 = (int32_t)std::clamp<int64_t>((int64_t)x0 - 2, -r, r);
  // Two cells of margin are added in 64 bits, so offsets near the integer limits cannot overflow
  // before the clamp.
  x1 = (int32_t)std::clamp<int64_t>((int64_t)x1 + 2, -r, r);
  v0 = (int32_t)std::clamp<int64_t>((int64_t)v0 - 2, -r, r);
  v1 = (int32_t)std::clamp<int64_t>((int64_t)v1 + 2, -r, r);
  widen(x0, x1, r);
  widen(v0, v1, r);
  s.window_x0 = x0, s.window_x1 = x1, s.window_row0 = v0, s.window_row1 = v1;

  int32_t low = 99, high = -99;
  for (int32_t v = v0; v <= v1; v++)
    for (int32_t dx = x0; dx <= x1; dx++) {
      const int32_t h = stage_cell_height(dx, v);
      low = std::min(low, h), high = std::max(high, h);
    }

  // Cell coordinates name centres, so the outline reaches half a cell further.
  const float corners[4][2] = {{(float)x0 - 0.5f, (float)v0 - 0.5f},
                               {(float)x1 + 0.5f, (float)v0 - 0.5f},
                               {(float)x1 + 0.5f, (float)v1 + 0.5f},
                               {(float)x0 - 0.5f, (float)v1 + 0.5f}};
  float sx0 = 1e30f, sx1 = -1e30f, top = 1e30f, bottom = -1e30f;
  for (const auto& c : corners) {
    float rx, ry;
    rotate(s, c[0], c[1], rx, ry);
    // Bounds in units of one tile width, using the same factors as stage_point: the highest ground
    // raises the top, and the lowest plus 0.6 of a step sets the bottom.
    const float sx = (rx - ry) / 2, sy = (rx + ry) / 4;
    sx0 = std::min(sx0, sx), sx1 = std::max(sx1, sx);
    top = std::min(top, sy - 0.32f * (float)high);
    bottom = std::max(bottom, sy + 0.32f * (0.6f - (float)low));
  }

  const float W = s.extent_w, H = s.extent_h;
  const float free_w = std::max(W - left - right, 60.0f);
  const float free_h = std::max(0.4f * H, H - 6 - 0.2f * H);
  const float span_x = std::max(sx1 - sx0, 1e-3f), span_y = std::max(bottom - top, 1e-3f);
  const float fit = std::min({free_w * 0.94f / span_x, free_h * 0.94f / span_y, 40.0f});
  // Flat 9 by 9 window, 432 by 144 area, no insets: the height decides with 109.2 * 0.94 / 4.692,
  // about 21.9, and times 2.16 that makes a tile width of 47.
  const float T = std::floor(std::clamp(fit * 3 * 0.72f, 22.0f, 48.0f));
  s.tile_w = T;
  s.row_h = T / 2;
  s.height_step = 0.32f * T;
  // Puts the middle of the outline in the middle of the free area, right of the left inset and
  // below the top fifth.
  s.origin_x = std::round(free_w / 2 + left - (sx0 + sx1) * T / 2);
  s.origin_y = std::round((free_h - span_y * T) / 2 + 0.2f * H - T * top);

  const std::vector<int16_t>& heights = view_heights();
  const size_t cells = (size_t)(2 * (int64_t)r + 1) * (size_t)(2 * (int64_t)r + 1);
  int32_t lowest = INT32_MAX;
  for (size_t i = 0; i < cells; i++) lowest = std::min<int32_t>(lowest, i < heights.size() ? heights[i] : 0);
  s.min_height = lowest == INT32_MAX ? 0 : lowest;
}

}  // namespace

STAGE_VIEW& stage_view() {
  static STAGE_VIEW* v = new STAGE_VIEW();
  return *v;
}

bool stage_built() { return stage_view().built != 0; }

int32_t stage_cell_height(int32_t dx, int32_t v) {
  const std::vector<int16_t>& heights = view_heights();
  const size_t i = grid_index(dx, v);
  return i < heights.size() ? heights[i] : 0;
}

uint8_t stage_cell_letter(int32_t dx, int32_t v) {
  const std::vector<uint8_t>& rows = view_rows();
  const size_t i = grid_index(dx, v);
  return i < rows.size() ? rows[i] : ' ';
}

void stage_point(float a, float b, float h, float out[2]) {
  const STAGE_VIEW& s = stage_view();
  float rx, ry;
  rotate(s, a, b, rx, ry);
  // At turn 0 and tile width 48, one column moves 24 right and 12 down, and one height step moves
  // 15.36 up.
  out[0] = s.origin_x + s.tile_w / 2 * (rx - ry);
  out[1] = s.origin_y + s.tile_w / 4 * (rx + ry) - h * s.height_step;
}

void stage_to_device(float x, float y, float out[2]) {
  const STAGE_VIEW& s = stage_view();
  const float k = s.pixel_scale;
  // Zoom works around the zoom centre while the pan is added unzoomed, which the pan targets in
  // ease_camera and frame_path count on.
  out[0] = s.device_x + k * (s.draw_pan_x + s.zoom_centre_x + s.zoom * (x - s.zoom_centre_x));
  out[1] = s.device_y + k * (s.draw_pan_y + s.zoom_centre_y + s.zoom * (y - s.zoom_centre_y));
}

STAGE_POINT stage_cell_point(int32_t x, int32_t y) {
  const STAGE_VIEW& s = stage_view();
  const int32_t dx = sub32(x, s.centre_x), v = sub32(s.centre_y, y);
  const int32_t h = stage_cell_height(dx, v);
  STAGE_POINT p;
  float xy[2];
  stage_point((float)dx, (float)v, (float)h, xy);
  float rx, ry;
  rotate(s, (float)dx, (float)v, rx, ry);
  p.x = xy[0];
  p.y = xy[1];
  p.lift = (float)h * s.height_step;
  // Taken from the ground position alone, so height does not change the depth.
  p.depth = rx + ry;
  return p;
}

bool stage_compass_vector(uint32_t direction, float& dx, float& dy) {
  const STAGE_VIEW& s = stage_view();
  // Without a built view the turn may be stale; both outputs are then left untouched.
  if (direction > 7 || !s.built) return false;
  float rx, ry;
  rotate(s, compass[direction][0], compass[direction][1], rx, ry);
  dx = (rx - ry) / 2;
  dy = (rx + ry) / 4;
  return true;
}

int32_t stage_compass_side(uint32_t direction) {
  if (direction > 7) return 0;
  const STAGE_VIEW& s = stage_view();
  float rx, ry;
  rotate(s, compass[direction][0], compass[direction][1], rx, ry);
  // The dead band catches directions that run straight up or down the screen, such as south-east
  // at turn 0.
  return rx - ry > 0.05f ? 1 : rx - ry < -0.05f ? -1 : 0;
}

bool draw_fight_stage(double now, float left_inset, float right_inset) {
  STAGE_VIEW& s = stage_view();
  // The first frame gets no elapsed time, and a long pause counts as a quarter second at most.
  const double dt = s.last_frame == 0 ? 0 : std::clamp(now - s.last_frame, 0.0, 0.25);
  s.last_frame = now;
  clear_stage_prop_rects();
  if (!fight_view_active()) {
    s.built = 0;
    return false;
  }

  const float scale = ui_scale();
  const float width = ui_view_width() * scale, height = ui_view_height() * scale;
  ui_view_origin(&s.device_x, &s.device_y);
  // Scales in quarter steps per 480 interface units of width: 1300 units give 2.75, and 1920 give
  // 4.
  const float k = scale * std::clamp(std::round(4 * width / scale / 480) / 4, 1.0f, 4.0f);
  s.pixel_scale = k;
  const float W = std::ceil(width / k), H = std::ceil(height / k);
  const float left = left_inset / k, right = right_inset / k;
  s.zoom_centre_x = (left + W - right) / 2;
  s.zoom_centre_y = std::round(0.6f * H);
  s.extent_w = W;
  s.extent_h = H;
  // Stays 0 through the early returns below, so callers of stage_built never take an old view for
  // this frame's.
  s.built = 0;

  if (!have_view() || view_rows().empty()) return false;
  int32_t cz = 0;
  view_centre(s.centre_x, s.centre_y, cz);
  s.radius = view_radius();

  std::vector<FRAMED>& list = framed();
  list.clear();
  for (const FIGHTER& f : fight_fighters())
    if (f.placed && f.alive) list.push_back({&f, sub32(f.x, s.centre_x), sub32(s.centre_y, f.y)});
  if (list.empty()) return false;

  fit_window(s, list, left, right);
  // Set only after fit_window, when turn, tile size and origin are valid for the calls that
  // follow.
  s.built = 1;
  frame_path(s, now);
  find_focus(s, list, W - left - right);
  ease_camera(s, now, dt);

  draw_rect(s.device_x, s.device_y, width, height, colour_hex(view_underground() ? 0x030606 : 0x0b0d10, 1));
  draw_stage_terrain(now);
  draw_stage_figures(now);
  draw_stage_bolts(now, k);
  return true;
}

}  // namespace y3d
