// Close-zoom terrain of the world canvas: area pieces asked for cell by
// cell and drawn from pictures of their own, block-tile pictures, and the
// city as a magnified inset or a stepped relief.
#include <algorithm>
#include <cmath>

#include "livemap/block_paint.h"
#include "livemap/live_data.h"
#include "livemap/map_canvas.h"
#include "livemap/map_shapes.h"
#include "net/fetch_jobs.h"
#include "net/world_urls.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

// The tile pointer is borrowed from the map behind area_tiles(), so the list is only good within
// the draw that gathered it. Sorting by depth, the canvas y of a piece's centre, paints far pieces
// before near ones.
struct SEEN_PIECE {
  float depth;
  AREA_TILE* tile;
};
std::vector<SEEN_PIECE> seen;
// Scratch shared by draw_block_tiles and build_city; each fills it through paint_blocks and has to
// finish with it before the next paint.
std::vector<uint8_t> pixels;

const COLOUR WHITE = {1, 1, 1, 1};

// Scales colour by alpha, rounding down: 200 at alpha 128 becomes 100. Run it once per buffer,
// since a second pass would darken translucent pixels again.
void premultiply(std::vector<uint8_t>& p) {
  for (size_t i = 0; i + 3 < p.size(); i += 4) {
    const unsigned a = p[i + 3];
    if (a == 255) continue;
    for (int k = 0; k < 3; k++) p[i + (size_t)k] = (uint8_t)(p[i + (size_t)k] * a / 255);
  }
}

// The canvas steps of one world unit along world x and along world y.
void unit_steps(float z, MAP_POINT& sx, MAP_POINT& sy) {
  // Taking differences from the projected origin cancels the view centre and level. At the default
  // angle and zoom 1 the steps are (0.7, -0.35) for x and (-0.7, -0.35) for y.
  const MAP_POINT o = project(0, 0, z), x = project(1, 0, z), y = project(0, 1, z);
  sx = {x.x - o.x, x.y - o.y};
  sy = {y.x - o.x, y.y - o.y};
}

// Horizontal extent of a w by h world rectangle, its two sides' spans added. With the default
// angle and zoom 1, 10 by 10 gives 7 + 7 = 14.
float canvas_width(const MAP_POINT& sx, const MAP_POINT& sy, double w, double h) {
  return (float)(std::fabs(sx.x) * w + std::fabs(sy.x) * h);
}

int32_t requests_in_flight() {
  int32_t n = 0;
  for (const auto& entry : area_tiles()) n += entry.second.state == AREA_ASKED && entry.second.job != 0;
  return n;
}

}  // namespace

// Walks the 64-unit cells under the view, gathering loaded pieces and requesting uncached ones,
// then paints what was gathered. The caller's builds counter is raised for each piece whose
// pictures must be made.
bool draw_area_pieces(MAP_ZONE& Z, int32_t zone_index, const ZONE_PLACEMENT& P, int32_t& builds) {
  const MAP_VIEW& v = map_view();
  if (Z.id.rfind("pantheon_", 0) == 0 || !(v.zoom >= 1.2f) || Z.hw < 1 || Z.hh < 1 || Z.heights.empty()) return false;
  const float W = v.width, H = v.height;
  // The view is rotated against the world, so all four canvas corners are needed to bound the
  // visible zone-local rectangle.
  double lo_x = 1e300, lo_y = 1e300, hi_x = -1e300, hi_y = -1e300;
  const MAP_POINT corners[4] = {{0, 0}, {W, 0}, {0, H}, {W, H}};
  for (const MAP_POINT& c : corners) {
    const MAP_POINT w = unproject(c.x, c.y, P.z);
    lo_x = std::min(lo_x, (double)w.x - P.x), hi_x = std::max(hi_x, (double)w.x - P.x);
    lo_y = std::min(lo_y, (double)w.y - P.y), hi_y = std::max(hi_y, (double)w.y - P.y);
  }
  // In 64 bits: a far-off view must not wrap the cell numbers.
  const int64_t x0 = std::max((int64_t)std::floor(std::clamp((lo_x - 64) / 64, -4e7, 4e7)) * 64, int64_t(0));
  // Snaps down to a multiple of 64 with a cell to spare: 200 gives 136 / 64, floored to 2, so 128.
  // The clamp comes before the cast because converting an out-of-range double is undefined.
  const int64_t y0 = std::max((int64_t)std::floor(std::clamp((lo_y - 64) / 64, -4e7, 4e7)) * 64, int64_t(0));
  const int64_t x1 = std::min((int64_t)std::clamp(hi_x + 64, -4e9, 4e9), (int64_t)Z.w - 1);
  const int64_t y1 = std::min((int64_t)std::clamp(hi_y + 64, -4e9, 4e9), (int64_t)Z.h - 1);
  seen.clear();
  if (x1 < x0 || y1 < y0) return false;
  // 89.6 is 64 * 1.4, a cell's full width at the default angle and twice its widest reach from the
  // centre. The bottom edge gets double the margin, as raised ground is drawn further up the
  // canvas.
  const float m = v.zoom * 89.6f;
  const std::string& address = live_fetch_address();
  int32_t in_flight = -1;  // counted at the first uncached cell
  for (int64_t gy = y0; gy <= y1; gy += 64)
    for (int64_t gx = x0; gx <= x1; gx += 64) {
      const MAP_POINT c = project(P.x + (float)gx + 32, P.y + (float)gy + 32, P.z);
      if (c.x < -m || c.x > W + m || c.y < -m || c.y > H + 2 * m) continue;
      const std::string key = area_key(Z, (int32_t)gx, (int32_t)gy);
      std::map<std::string, AREA_TILE>& tiles = area_tiles();
      auto found = tiles.find(key);
      if (found != tiles.end()) {
        AREA_TILE& t = found->second;
        // An entry in any other state still blocks a new request for its cell.
        if (t.state != AREA_LOADED) continue;
        t.last_use = next_area_use();
        const MAP_POINT d = project(P.x + t.x + (float)t.zone_record.w / 2, P.y + t.y + (float)t.zone_record.h / 2, P.z);
        seen.push_back({d.y, &t});
        continue;
      }
      if (address.empty()) continue;
      // Counting walks the whole cache, so it happens at most once per draw; later requests just
      // add to the number.
      if (in_flight < 0) in_flight = requests_in_flight();
      if (in_flight >= AREA_REQUESTS_IN_FLIGHT) continue;
      AREA_TILE& t = area_tile_at(key);
      t.zone = zone_index;
      t.x = (float)gx, t.y = (float)gy;
      t.job = net::start_fetch_job(
          net::convert_world_address(address.c_str(), area_request_path(Z.id, (int32_t)gx, (int32_t)gy).c_str()),
          AREA_REPLY_MOST);
      in_flight++;
    }
  // A stable sort keeps pieces of equal depth in grid order, so their overlap doesn't change
  // between draws.
  std::stable_sort(seen.begin(), seen.end(), [](const SEEN_PIECE& a, const SEEN_PIECE& b) { return a.depth < b.depth; });
  for (const SEEN_PIECE& s : seen) {
    MAP_ZONE& pz = s.tile->zone_record;
    if (!zone_pictures_cached(pz.id)) {
      // Skips just this piece; cached ones further on still draw, and this one gets another chance
      // on a later draw.
      if (builds >= AREA_BUILDS_PER_DRAW) continue;
      builds++;
    }
    ZONE_PICTURES& G = zone_pictures(pz);
    const float x = P.x + s.tile->x, y = P.y + s.tile->y;
    draw_zone_picture(pz, G.alternative_top >= 0 ? G.alternative_top : G.top, G.width, G.height, x, y, P.z, 0, WHITE);
    draw_zone_overlay(pz, G, x, y, P.z);
  }
  // True as soon as a loaded piece was in view, even if the build limit kept it from being
  // painted.
  return !seen.empty();
}

void draw_block_tiles(MAP_ZONE& Z, ZONE_PICTURES& G, const ZONE_PLACEMENT& P) {
  const MAP_VIEW& v = map_view();
  if (Z.tiles.empty() || !(v.zoom >= 0.12f)) return;
  // Entries run parallel to Z.tiles: -2 means not tried yet, -1 no picture, 0 and up a picture.
  // Resizing keeps the earlier results.
  G.block_tiles.resize(Z.tiles.size(), -2);
  for (size_t k = 0; k < Z.tiles.size(); k++) {
    const BLOCK_TILE& T = Z.tiles[k];
    const float tx = (float)T.x, ty = (float)T.y + (float)T.h;
    const MAP_POINT O = project(P.x + tx, P.y + ty, P.z);
    const float e = ((float)T.w + (float)T.h) * v.zoom;
    if (O.x < -e || O.x > v.width + e || O.y < -2 * e || O.y > v.height + e) continue;
    PICTURE_ID& id = G.block_tiles[k];
    if (id == -2) {
      // Set before painting, so a tile that yields no pixels is not painted again on every draw.
      id = -1;
      if (T.w >= 1 && T.h >= 1) {
        paint_blocks(Z, T.x, T.y, T.w, T.h, pixels);
        if (!pixels.empty()) {
          premultiply(pixels);
          id = api_create_picture(4 * T.w, 4 * T.h, pixels.data());
        }
      }
    }
    if (id < 0) continue;
    // One lift, read at the tile's middle, moves the whole tile, which therefore stays flat.
    const float lift = ground_lift(Z, (float)T.x + (float)T.w / 2, (float)T.y + (float)T.h / 2);
    // Picture columns follow +x and rows follow -y from the corner at (x, y + h). A block is four
    // pixels wide, hence the division by 4.
    const MAP_POINT a = project(P.x + tx + 1, P.y + ty, P.z), b = project(P.x + tx, P.y + ty - 1, P.z);
    map_picture_quad(id, O.x, O.y - lift, (a.x - O.x) / 4, (a.y - O.y) / 4, (b.x - O.x) / 4, (b.y - O.y) / 4,
                     4 * (float)T.w, 4 * (float)T.h, WHITE);
  }
}

namespace {

// Makes the flat city picture and the relief layers, once: the flag is set first, so an early
// return is not retried. A radius of 10 gives 21 blocks a side and an 84-pixel picture.
void build_city(MAP_ZONE& Z, ZONE_PICTURES& G) {
  G.city_built = true;
  const int64_t r = Z.city.r, n = 2 * r + 1;
  const int64_t x0 = (int64_t)Z.city.x - r, y0 = (int64_t)Z.city.y - r;
  if (r < 0 || n * n > PAINT_BLOCK_CAP || x0 < INT32_MIN || y0 < INT32_MIN || x0 + n > INT32_MAX || y0 + n > INT32_MAX)
    return;
  const int32_t N = (int32_t)n;
  paint_blocks(Z, (int32_t)x0, (int32_t)y0, N, N, pixels);
  if (pixels.empty()) return;
  // The relief needs colours not yet multiplied by alpha, because its layers are premultiplied
  // separately below.
  std::vector<uint8_t> painted = pixels;
  premultiply(pixels);
  G.city = api_create_picture(4 * N, 4 * N, pixels.data());
  G.city_x = (int32_t)x0, G.city_y = (int32_t)y0, G.city_w = G.city_h = N;
  std::vector<int64_t> heights((size_t)(n * n));
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  for (int32_t row = 0; row < N; row++)
    for (int32_t c = 0; c < N; c++) {
      MAP_BLOCK b;
      // Row 0 is the highest y, matching the painted picture. -1000000 marks a place without a
      // block and is kept out of the height range.
      int64_t h = block_at(Z, (int32_t)x0 + c, (int32_t)y0 + N - 1 - row, b) ? b.height : -1000000;
      heights[(size_t)row * (size_t)N + (size_t)c] = h;
      if (h == -1000000) continue;
      lo = std::min(lo, h), hi = std::max(hi, h);
    }
  if (lo > hi) return;
  const int64_t steps = std::min(hi - lo + 1, CITY_RELIEF_STEPS_CAP);
  const size_t side = 2 * (size_t)N;
  std::vector<uint8_t> top(side * side * 4), under(side * side * 4);
  for (int64_t k = 0; k < steps; k++) {
    std::fill(top.begin(), top.end(), 0);
    std::fill(under.begin(), under.end(), 0);
    bool reached = false;
    for (int32_t row = 0; row < N; row++)
      for (int32_t c = 0; c < N; c++) {
        const int64_t h = heights[(size_t)row * (size_t)N + (size_t)c];
        // Layer k holds blocks at least k above the lowest. A block 3 above it is in the dark
        // picture of layers 0 to 3, but in the top picture of layer 3 alone.
        if (h == -1000000 || h - lo < k) continue;
        reached = true;
        for (int a = 0; a < 2; a++)
          for (int b = 0; b < 2; b++) {
            // Takes pixels 0 and 2 in each direction, reducing a block from 4 by 4 pixels to 2 by
            // 2.
            const uint8_t* from = &painted[((size_t)(4 * row + 2 * b) * (size_t)(4 * N) + (size_t)(4 * c + 2 * a)) * 4];
            const size_t at = ((size_t)(2 * row + b) * side + (size_t)(2 * c + a)) * 4;
            if (h - lo == k) std::copy(from, from + 4, &top[at]);
            for (int q = 0; q < 3; q++) under[at + (size_t)q] = (uint8_t)(from[q] * 0.6);
            under[at + 3] = from[3];
          }
      }
    if (!reached) break;
    premultiply(top);
    premultiply(under);
    G.city_relief.push_back({api_create_picture((int)side, (int)side, top.data()),
                             api_create_picture((int)side, (int)side, under.data())});
  }
}

}  // namespace

// Draws the flat picture while the city has to be magnified to stay visible, and the stepped
// relief once it is large enough.
void draw_city(MAP_ZONE& Z, ZONE_PICTURES& G, const ZONE_PLACEMENT& P) {
  if (!Z.city.present) return;
  if (!G.city_built && !Z.tiles.empty()) build_city(Z, G);
  if (G.city < 0) return;
  const MAP_VIEW& v = map_view();
  MAP_POINT C = project(P.x + (float)Z.city.x + 0.5f, P.y + (float)Z.city.y + 0.5f, P.z);
  C.y -= ground_lift(Z, (float)Z.city.x, (float)Z.city.y);
  MAP_POINT sx, sy;
  unit_steps(P.z, sx, sy);
  const float n = (float)G.city_w;
  const float s = canvas_width(sx, sy, n, n);
  float f = s > 0 && s < 84 ? 84 / s : 1;
  // Enlarges towards a width of 84, but not past a fifth of the zone's width and never below
  // natural size. A city 42 wide asks for 2; in a zone 300 wide it gets 60 / 42, about 1.43.
  f = std::min(f, std::max(0.2f * canvas_width(sx, sy, Z.w, Z.h) / std::max(s, 1.0f), 1.0f));
  if (f > 1) {
    // One block is four pixels; the picture's rows run southwards.
    const float ax = sx.x * f / 4, ay = sx.y * f / 4, bx = -sy.x * f / 4, by = -sy.y * f / 4;
    // Stepping back half of the 4n pixels along both axes centres the picture on C.
    map_picture_quad(G.city, C.x - (ax + bx) * 2 * n, C.y - (ay + by) * 2 * n, ax, ay, bx, by, 4 * n, 4 * n, WHITE);
    return;
  }
  const float ax = sx.x / 2, ay = sx.y / 2, bx = -sy.x / 2, by = -sy.y / 2;
  const float ox = C.x - (ax + bx) * n, oy = C.y - (ay + by) * n;
  const float u = 0.86f * v.zoom;
  // Lowest layer first, so higher blocks cover the ones beneath.
  for (size_t i = 0; i < G.city_relief.size(); i++) {
    const float top = (float)i * u;
    // Stacks dark copies 1.5 apart to form the walls. At zoom 5 a step is 4.3, so layer 2 gets
    // copies at 4.3, 5.8 and 7.3 below its top at 8.6.
    for (float lift = std::max(((float)i - 1) * u, 0.0f);; lift += 1.5f) {
      map_picture_quad(G.city_relief[i].second, ox, oy - lift, ax, ay, bx, by, 2 * n, 2 * n, WHITE);
      if (!(lift + 1.5f < top)) break;
    }
    map_picture_quad(G.city_relief[i].first, ox, oy - top, ax, ay, bx, by, 2 * n, 2 * n, WHITE);
  }
}

}  // namespace y3d
