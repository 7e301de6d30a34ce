/*
 * Moves a body through the walk grid with integer arithmetic. Each step frees a stuck body,
 * decides about climbing, shifts x and then y, and last adjusts the height according to the cell
 * reached: climbing, swimming, ground or air. The level is the whole cell height that the grid
 * tests use, while z is the fine height that glides or falls towards it. Stepping only adds event
 * bits, so they gather over several steps until the caller clears them.
 */
#include "session/walker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "session/walk_grid.h"

namespace y3d {

namespace {

const int search_depth = 48;
// Just under two cells of 256, so a body standing at the bottom of a cell has its head in the next
// one.
const int32_t body_height = 495;
const int32_t half_width = 64;

int32_t cell_of(int32_t units) { return floor_div(units, 256); }

int sign_of(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

int32_t integer_sqrt(int64_t n) {
  // The root of a double may round to either side; the loops bring it to the exact floor.
  int64_t r = (int64_t)std::sqrt((double)n);
  while (r * r > n) r--;
  while ((r + 1) * (r + 1) <= n) r++;
  return (int32_t)r;
}

void settle(WALKER_BODY& b, int32_t m) {
  int32_t delta = 256 * b.level - b.z;
  // Covers an eighth of the distance, but at least m: with m = 8, 256 units away moves 32 and 40
  // away moves 8. The clamp makes the last move land exactly, which climbing waits for before it
  // changes level.
  int32_t s = std::abs(delta / 8);
  if (s < m + 1) s = m;
  b.z += std::clamp(delta, -s, s);
}

void unstick(const WALK_GRID* g, WALKER_BODY& b) {
  int cx = cell_of(b.x), cy = cell_of(b.y);
  if (b.mode == 1 || grid_can_stand(g, cx, cy, b.level)) return;
  // The search goes down only while the cells are open, but upwards it passes through solid ones.
  // At equal distance down wins.
  bool down = !grid_solid(g, cx, cy, b.level) && !grid_solid(g, cx, cy, b.level + 1);
  for (int i = 1; i <= search_depth; i++) {
    if (down && grid_can_stand(g, cx, cy, b.level - i)) {
      // Only the level changes here; z is left to fall or settle. Going up sets z at once, as the
      // body would otherwise remain inside the blocks.
      b.level -= i;
      b.events |= 0x100;
      return;
    }
    if (grid_can_stand(g, cx, cy, b.level + i)) {
      b.level += i;
      b.z = grid_floor_height(g, b.x, b.y, b.level);
      b.events |= 0x100;
      return;
    }
    if (grid_solid(g, cx, cy, b.level - i)) down = false;
  }
}

void ground_and_air(const WALK_GRID* g, WALKER_BODY& b, const MOVE_INPUT& in) {
  // Leaving water or a ladder counts as ground for this step, so a jump can start from there.
  if (b.state & (2 | 4)) b.state = 1;
  int32_t floor = grid_floor_height(g, b.x, b.y, b.level);
  // Only a new press counts. It is remembered so that a jump pressed up to five steps before
  // landing still happens; ground_grace does the same for a jump pressed shortly after leaving an
  // edge.
  if ((in.flags & 2) && !(b.previous_input & 2)) b.jump_memory = 6;
  if (b.state & 1) b.ground_grace = 6;
  if (b.jump_memory > 0 && ((b.state & 1) || b.ground_grace > 0)) {
    // Gravity takes 3 in this same step, so a held jump rises 57 + 54 + ... + 3 = 570 units, a
    // little over two cells, if no ceiling stops it.
    b.vertical_speed = 60;
    b.state = 8 | 0x10;
    b.fall_level = cell_of(b.z);
    b.events |= 4;
    b.ground_grace = b.jump_memory = 0;
  } else if (!(b.state & 8)) {
    b.state = 1;
    if (b.z < floor) {
      int32_t s = std::max(std::abs((floor - b.z) / 8), 32);
      b.z += std::min(floor - b.z, s);
      return;
    }
    // A drop of up to a quarter cell is followed at once, which keeps the body on the ground down
    // slopes; a larger one starts a fall.
    if (b.z - floor <= 64) {
      b.z = floor;
      return;
    }
    b.state = 8;
    b.vertical_speed = 0;
    b.fall_level = cell_of(b.z);
  }
  // In the air.
  if (b.ground_grace > 0) b.ground_grace--;
  if (b.jump_memory > 0) b.jump_memory--;
  // Letting go of jump early cuts the rise once, since the bit is cleared with it.
  if ((b.state & 0x10) && !(in.flags & 2)) {
    b.vertical_speed = std::min(b.vertical_speed, 24);
    b.state &= ~0x10;
  }
  // The fall speed stops at -64, a quarter cell per step.
  b.vertical_speed = b.vertical_speed < -61 ? -64 : b.vertical_speed - 3;
  int32_t z = b.z + b.vertical_speed;
  if (b.vertical_speed <= 0) {
    b.state &= ~0x10;
  } else {
    int head = cell_of(z + body_height);
    bool bump = false;
    for (int cx = cell_of(b.x - half_width); cx <= cell_of(b.x + half_width) && !bump; cx++)
      for (int cy = cell_of(b.y - half_width); cy <= cell_of(b.y + half_width) && !bump; cy++)
        bump = grid_solid(g, cx, cy, head);
    if (bump) z = b.z, b.vertical_speed = 0;
  }
  b.z = z;
  int top = cell_of(b.z), level = 0;
  // If no ground is found within the search depth, the old level stays.
  if (grid_find_ground(g, cell_of(b.x), cell_of(b.y), top, top - search_depth, level)) b.level = level;
  int32_t ground = grid_floor_height(g, b.x, b.y, b.level);
  if (b.vertical_speed <= 0 && b.z <= ground) {
    b.z = ground;
    b.vertical_speed = 0;
    b.state = 1;
    b.events |= 2;
    // A fall from level 10 to 6 sets the bit, one to 7 does not.
    if (b.fall_level - b.level >= 4) b.events |= 0x80;
  }
}

void one_step(const WALK_GRID* g, WALKER_BODY& b, const MOVE_INPUT& in) {
  unstick(g, b);
  int32_t dx = std::clamp(in.dx, -127, 127), dy = std::clamp(in.dy, -127, 127);
  bool moving = dx != 0 || dy != 0;
  int cx = cell_of(b.x), cy = cell_of(b.y);
  int32_t larger = std::max(std::abs(dx), std::abs(dy));
  // An axis counts when it is at least half the larger one: with dx = 100, dy = 50 looks
  // diagonally and dy = 40 only along x.
  int nx = cx + (2 * std::abs(dx) >= larger ? sign_of(dx) : 0);
  int ny = cy + (2 * std::abs(dy) >= larger ? sign_of(dy) : 0);
  bool up = false, down = false, hold = false, descend = false;
  bool climb_here = grid_climb(g, cx, cy, b.level);
  if (b.mode == 0 && climb_here && moving) {
    // Pushing against a wall two cells high climbs up. Hold stops the sideways move meanwhile.
    if (grid_solid(g, nx, ny, b.level) &&
        (grid_solid(g, nx, ny, b.level + 1) || grid_solid(g, nx, ny, b.level - 1))) {
      up = hold = true;
    } else if (grid_climb(g, cx, cy, b.level - 1) && !grid_can_stand(g, nx, ny, b.level)) {
      down = hold = true;
    }
  }
  if (moving && b.mode == 0 && (b.state & 1) && !climb_here && grid_climb(g, cx, cy, b.level - 1) &&
      grid_can_stand(g, cx, cy, b.level - 1)) {
    // From the top of a ladder, pushing against a solid cell climbs down onto it.
    descend = grid_solid(g, nx, ny, b.level);
    hold = hold || descend;
  }

  int32_t speed = b.mode == 1 ? 24 : grid_swim(g, cx, cy, b.level) ? 9 : (in.flags & 1) ? 30 : 17;
  int32_t m = integer_sqrt((int64_t)dx * dx + (int64_t)dy * dy);
  if (!hold && m != 0) {
    // Short input moves slower, and a diagonal is not faster: running with 127 on both axes has m
    // = 179 and moves 30 * 127 / 179 = 21 on each.
    int32_t d = std::max(m, 127);
    // The axes move separately, so a body blocked on one still slides along the other.
    bool a = move_axis(g, b, 0, speed * dx / d);
    bool c = move_axis(g, b, 1, speed * dy / d);
    if (!a || !c) b.events |= 0x20;
  }

  cx = cell_of(b.x), cy = cell_of(b.y);
  if (b.mode == 1) {
    b.state = 8;
    b.vertical_speed = 0;
    settle(b, 16);
  } else if (descend) {
    b.level -= 1;
    b.events |= 0x40;
    b.state = 4;
    b.vertical_speed = 0;
    settle(b, 8);
  } else if (grid_climb(g, cx, cy, b.level)) {
    b.state = 4;
    b.vertical_speed = 0;
    // The next level is taken only after z has reached this one, so climbing goes one cell at a
    // time.
    if (b.z == 256 * b.level) {
      if (up && grid_can_stand(g, cx, cy, b.level + 1)) {
        b.level += 1;
        b.events |= 0x40;
      } else if (down && grid_climb(g, cx, cy, b.level - 1) && grid_can_stand(g, cx, cy, b.level - 1)) {
        b.level -= 1;
        b.events |= 0x40;
      }
    }
    settle(b, 8);
  } else if (grid_swim(g, cx, cy, b.level)) {
    b.state = 2;
    b.vertical_speed = 0;
    settle(b, 8);
  } else {
    ground_and_air(g, b, in);
  }
  // A jump pressed while swimming, climbing or held must not fire later.
  if ((b.state & (2 | 4)) || b.mode == 1) b.ground_grace = b.jump_memory = 0;
  b.previous_input = in.flags;
}

}  // namespace

void place_walker(int grid, WALKER_BODY* body, int cell_x, int cell_y, int level) {
  if (!body) return;
  *body = WALKER_BODY{};
  body->x = 256 * cell_x + 128;
  body->y = 256 * cell_y + 128;
  body->level = level;
  body->z = grid_floor_height(walk_grid(grid), body->x, body->y, level);
  body->state = 1;
  body->fall_level = level;
}

bool move_axis(const WALK_GRID* g, WALKER_BODY& b, int axis, int32_t delta) {
  if (delta == 0) return true;
  int32_t& a = axis == 0 ? b.x : b.y;
  int32_t c = axis == 0 ? b.y : b.x;
  int e = cell_of(delta > 0 ? a + delta + half_width : a + delta - half_width);
  int own_x = cell_of(b.x), own_y = cell_of(b.y);
  bool air = (b.state & 8) != 0;
  for (int across = cell_of(c - half_width); across <= cell_of(c + half_width); across++) {
    int tx = axis == 0 ? e : across, ty = axis == 0 ? across : e;
    // The body's own cell never blocks, so it can leave a cell that has become solid.
    if (tx == own_x && ty == own_y) continue;
    bool blocked = false;
    if (b.mode == 1) {
      blocked = grid_solid(g, tx, ty, b.level) || grid_solid(g, tx, ty, b.level + 1);
    } else if (air) {
      // In the air the cells are taken from z, not level: z = 300 touches levels 1 to 3.
      for (int l = cell_of(b.z); l <= cell_of(b.z + body_height) && !blocked; l++) blocked = grid_solid(g, tx, ty, l);
    } else {
      int level = 0;
      blocked = grid_find_step(g, own_x, own_y, b.level, tx, ty, level) == 0;
    }
    // With e = 1, moving up the axis stops at 191, where the edge is at 255, the last unit of cell
    // 0. With e = -1, moving down stops at 64, with the edge at 0.
    if (blocked) {
      // Up to the blocking cell, never back.
      a = delta > 0 ? std::max(a, 256 * e - 65) : std::min(a, 256 * e + 320);
      return false;
    }
  }
  a += delta;
  int new_x = cell_of(b.x), new_y = cell_of(b.y);
  // The level follows the centre, not the edge, so it changes only when the centre enters another
  // cell.
  if (new_x != own_x || new_y != own_y) {
    b.events |= 1;
    if (b.mode != 1 && !air) {
      int level = 0;
      int kind = grid_find_step(g, own_x, own_y, b.level, new_x, new_y, level);
      if (kind != 0) b.level = level;
      if (kind == 2) b.events |= 8;
      if (kind == 3) b.events |= 0x10;
    }
  }
  return true;
}

void walker_step(int grid, WALKER_BODY* body, const MOVE_INPUT* input, int steps) {
  const WALK_GRID* g = walk_grid(grid);
  if (!g || !body || !input) return;
  // The same input serves each step, so a held jump bit is a new press in the first step at most.
  for (int i = 0; i < steps; i++) one_step(g, *body, *input);
}

int walk_search_depth() { return search_depth; }

void body_from_words(const double words[12], WALKER_BODY& body) {
  int32_t w[12];
  for (int i = 0; i < 12; i++) {
    // Positions may be large; levels, speeds and flags stay small, so that
    // 256 times a level and a position plus a step fit in 32 bits.
    double limit = i <= 2 ? 1 << 29 : 1 << 20;
    // NaN is replaced first, because clamp would let it through and its conversion to an integer
    // is undefined.
    double v = std::isnan(words[i]) ? 0 : std::clamp(words[i], -limit, limit);
    w[i] = (int32_t)v;
  }
  body = {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11]};
}

void body_to_words(const WALKER_BODY& b, int32_t words[12]) {
  const int32_t w[12] = {b.x,    b.y,      b.z,          b.level,          b.vertical_speed, b.mode,
                         b.state, b.events, b.fall_level, b.previous_input, b.ground_grace,   b.jump_memory};
  for (int i = 0; i < 12; i++) words[i] = w[i];
}

}  // namespace y3d
