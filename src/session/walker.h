// The walker: one body stepped through the walk grid in whole steps of 1/60 s,
// in integer units of 1/256 cell so that the world's steps and ours agree.
#pragma once

#include <cstdint>

namespace y3d {

struct WALK_GRID;

// One simulated step's input: dx, dy in -127 .. 127, flags bit 0 run, bit 1 jump.
struct MOVE_INPUT {
  int32_t seq = 0;
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t flags = 0;
};

// The twelve words, in the order of the world's "b" array.
struct WALKER_BODY {
  int32_t x = 0, y = 0, z = 0;  // centre and feet, 1/256 cell
  int32_t level = 0;
  int32_t vertical_speed = 0;
  int32_t mode = 0;   // 1: held by the world
  int32_t state = 0;  // 1 ground, 2 swimming, 4 climbing, 8 air, 0x10 rising
  int32_t events = 0;
  int32_t fall_level = 0;
  int32_t previous_input = 0;
  int32_t ground_grace = 0;
  int32_t jump_memory = 0;
};

void place_walker(int grid, WALKER_BODY* body, int cell_x, int cell_y, int level);
void walker_step(int grid, WALKER_BODY* body, const MOVE_INPUT* input, int steps);
bool move_axis(const WALK_GRID* grid, WALKER_BODY& body, int axis, int32_t delta);
int walk_search_depth();

// A body from the world's words; out-of-range numbers are clamped so that
// later arithmetic in 32 bits cannot overflow.
void body_from_words(const double words[12], WALKER_BODY& body);
void body_to_words(const WALKER_BODY& body, int32_t words[12]);

}  // namespace y3d
