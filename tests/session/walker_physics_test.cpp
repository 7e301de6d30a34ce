// The walker step by step on a small field: speeds, jumps, falls, drops,
// swimming and climbing, checked on all twelve words of the body.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "session/walk_grid.h"
#include "session/walker.h"

namespace {

using namespace y3d;
using WORDS = std::array<int32_t, 12>;

// Kind numbers given a shape by set_block_kind and then placed by set_walk_cell. The two slabs
// differ in their tops, 128 and 48 units of a cell's 256.
enum { SOLID = 1, WATER = 2, LADDER = 3, SLAB = 5, LOW_SLAB = 9 };

// Air over cells -6 .. 14 (x, y) and -6 .. 8 (levels), floor under level 0.
int field() {
  set_block_kind(SOLID, 1, 256, 0);
  set_block_kind(WATER, 2, 0, 0);
  set_block_kind(LADDER, 4, 0, 0);
  set_block_kind(SLAB, 0x10, 128, 0);
  set_block_kind(LOW_SLAB, 0x10, 48, 0);
  int g = new_walk_grid();
  for (int cx = -2; cx <= 4; cx++)
    for (int cy = -2; cy <= 4; cy++)
      for (int cz = -2; cz <= 2; cz++) set_walk_chunk(g, cx, cy, cz, nullptr);
  // Floor cells sit at level -1, so their tops are at height 0 and a body placed on level 0 rests
  // with z at 0.
  for (int x = -6; x <= 14; x++)
    for (int y = -6; y <= 14; y++) set_walk_cell(g, x, y, -1, SOLID);
  set_walk_cell(g, 2, 3, 0, LOW_SLAB);
  set_walk_cell(g, 4, 2, 0, SLAB);
  set_walk_cell(g, 2, 5, 0, SOLID);
  set_walk_cell(g, 10, 10, 0, WATER);
  for (int z = 0; z <= 3; z++) set_walk_cell(g, 12, 2, z, LADDER);
  // The wall stands one cell east of the ladder and a level higher, so a body pushed east from the
  // ladder keeps its x and climbs.
  for (int z = 0; z <= 4; z++) set_walk_cell(g, 13, 2, z, SOLID);
  for (int z = 0; z <= 3; z++) set_walk_cell(g, 8, 8, z, SOLID);  // stand on level 4
  for (int z = 0; z <= 2; z++) set_walk_cell(g, 8, 4, z, SOLID);  // stand on level 3
  return g;
}

// Makes a body comparable in one EXPECT_EQ, so a change in a word the case did not mean to touch
// fails too. Position comes first, vertical speed is the fifth word, state the seventh and events
// the eighth.
WORDS words(const WALKER_BODY& b) {
  WORDS w{};
  body_to_words(b, w.data());
  return w;
}

// A cell is 256 units wide and a body starts at its centre, so cell 2 gives 2 * 256 + 128 = 640.
// Walking adds 17 a step: seven steps reach 759, still in cell 2, and the eighth reaches 776, past
// 768, which sets event 1.
TEST(WalkerPhysics, StepsFromARestingBody) {
  int g = field();
  struct CASE {
    const char* what;
    int cell_x, cell_y, level;
    MOVE_INPUT input;
    // Taken in a single walker_step call, whose events gather in the body: the jump's event 4 from
    // the first step is still set after twenty.
    int steps;
    // For the held jump, z gains 57, then 54, then 51, 3 less each step, so twenty steps give 20 *
    // 57 - 3 * 190 = 570 with the speed at 0. The slab's 128 is climbed by 32 a step, in steps 8
    // to 11, while a drop of 48 is taken whole in the step that enters the lower cell.
    WORDS after;
  } cases[] = {
      {"walk", 2, 2, 0, {0, 127, 0, 0}, 1, {657, 640, 0, 0, 0, 0, 1, 0, 0, 0, 6, 0}},
      {"run", 2, 2, 0, {0, 127, 0, 1}, 1, {670, 640, 0, 0, 0, 0, 1, 0, 0, 1, 6, 0}},
      {"diagonal", 2, 2, 0, {0, 127, 127, 0}, 1, {652, 652, 0, 0, 0, 0, 1, 0, 0, 0, 6, 0}},
      {"walk west", 2, 2, 0, {0, -127, 0, 0}, 1, {623, 640, 0, 0, 0, 0, 1, 0, 0, 0, 6, 0}},
      {"half tilt", 2, 2, 0, {0, 64, 0, 0}, 1, {648, 640, 0, 0, 0, 0, 1, 0, 0, 0, 6, 0}},
      {"into the next cell", 2, 2, 0, {0, 127, 0, 0}, 8, {776, 640, 0, 0, 0, 0, 1, 1, 0, 0, 6, 0}},
      {"jump, first step", 2, 2, 0, {0, 0, 0, 2}, 1, {640, 640, 57, 0, 57, 0, 0x18, 4, 0, 2, 0, 0}},
      {"held jump at its top", 2, 2, 0, {0, 0, 0, 2}, 20, {640, 640, 570, 0, 0, 0, 8, 4, 0, 2, 0, 0}},
      {"drop of 48 snaps", 2, 3, 0, {0, 0, -127, 0}, 8, {640, 760, 0, 0, 0, 0, 1, 1, 0, 0, 6, 0}},
      {"drop of 48 not yet", 2, 3, 0, {0, 0, -127, 0}, 7, {640, 777, 48, 0, 0, 0, 1, 0, 0, 0, 6, 0}},
      {"onto a slab rises 32", 3, 2, 0, {0, 127, 0, 0}, 8, {1032, 640, 32, 0, 0, 0, 1, 1, 0, 0, 6, 0}},
      {"onto a slab, arrived", 3, 2, 0, {0, 127, 0, 0}, 11, {1083, 640, 128, 0, 0, 0, 1, 1, 0, 0, 6, 0}},
      {"off a block starts a fall", 2, 5, 1, {0, 127, 0, 0}, 8, {776, 1408, 253, 0, -3, 0, 8, 1, 1, 0, 5, 0}},
      {"swim", 10, 10, 0, {0, 127, 0, 0}, 1, {2697, 2688, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}},
      {"climb one step", 12, 2, 0, {0, 127, 0, 0}, 1, {3200, 640, 32, 1, 0, 0, 4, 0x40, 0, 0, 0, 0}},
      {"climb two steps", 12, 2, 0, {0, 127, 0, 0}, 2, {3200, 640, 60, 1, 0, 0, 4, 0x40, 0, 0, 0, 0}},
  };
  for (const CASE& c : cases) {
    WALKER_BODY body;
    place_walker(g, &body, c.cell_x, c.cell_y, c.level);
    walker_step(g, &body, &c.input, c.steps);
    EXPECT_EQ(words(body), c.after) << c.what;
  }
  free_walk_grid(g);
}

TEST(WalkerPhysics, ReleasingTheJumpEarlyCapsTheRise) {
  int g = field();
  WALKER_BODY body;
  place_walker(g, &body, 2, 2, 0);
  MOVE_INPUT jump{0, 0, 0, 2}, none{};
  walker_step(g, &body, &jump, 1);
  // Letting go on the second step leaves a speed of 21 where a held jump would have 54, so z is 57
  // + 21 = 78.
  walker_step(g, &body, &none, 1);
  EXPECT_EQ(words(body), (WORDS{640, 640, 78, 0, 21, 0, 8, 4, 0, 0, 0, 0}));
  // The held jump comes back down on the same spot and lands.
  for (int i = 0; i < 100 && !(body.events & 2); i++) walker_step(g, &body, &none, 1);
  EXPECT_EQ(words(body), (WORDS{640, 640, 0, 0, 0, 0, 1, 4 | 2, 0, 0, 0, 0}));
  free_walk_grid(g);
}

// Both bodies jump eastward off a pillar and fall to the floor; only the one from level 4 may
// report event 0x80.
TEST(WalkerPhysics, HardLandingFromFourLevelsNotThree) {
  int g = field();
  struct CASE {
    int cell_y, level;
    bool hard;
  } cases[] = {{8, 4, true}, {4, 3, false}};
  for (const CASE& c : cases) {
    WALKER_BODY body;
    place_walker(g, &body, 8, c.cell_y, c.level);
    MOVE_INPUT input{0, 127, 0, 2};
    int steps = 0;
    // Single steps let the loop stop on the very step that sets event 2, before further walking
    // changes the body; 300 bounds a fall that never lands.
    for (; steps < 300 && !(body.events & 2); steps++) walker_step(g, &body, &input, 1);
    EXPECT_LT(steps, 300);
    EXPECT_EQ(body.level, 0);
    EXPECT_EQ(body.z, 0);
    EXPECT_EQ(body.state, 1);
    // Still the level the body left, although body.level is already that of the floor.
    EXPECT_EQ(body.fall_level, c.level);
    EXPECT_EQ((body.events & 0x80) != 0, c.hard) << "from level " << c.level;
  }
  free_walk_grid(g);
}

TEST(WalkerPhysics, JumpIsRememberedAndGraceAfterLeavingTheGround) {
  int g = field();
  // Pressed three steps before landing, it fires on the first step on the ground.
  WALKER_BODY body;
  place_walker(g, &body, 2, 2, 0);
  // Puts the body in the air 12 units up with no speed. It falls by 3, then 6, then 9, so the
  // third step crosses the floor and lands.
  body.z = 12, body.state = 8, body.vertical_speed = 0;
  MOVE_INPUT jump{0, 0, 0, 2};
  walker_step(g, &body, &jump, 1);  // z 9
  walker_step(g, &body, &jump, 1);  // z 3
  walker_step(g, &body, &jump, 1);  // lands
  EXPECT_EQ(body.state, 1);
  // The landing step itself does not jump; what is left of the memory lets the next one do it.
  EXPECT_EQ(body.jump_memory, 3);
  walker_step(g, &body, &jump, 1);
  EXPECT_EQ(body.vertical_speed, 57);
  EXPECT_TRUE(body.events & 4);

  // Off a block's edge without jumping: a jump still works within the grace.
  place_walker(g, &body, 2, 5, 1);
  MOVE_INPUT east{0, 127, 0, 0}, east_jump{0, 127, 0, 2};
  // Eight steps of 17 pass the block's edge at 768 and start the fall, as in the table above, with
  // only one step spent in the air.
  walker_step(g, &body, &east, 8);
  ASSERT_EQ(body.state, 8);
  walker_step(g, &body, &east_jump, 1);
  // Bit 0x10 joins the airborne 8 while a jump rises, so this is a real jump and not just the fall
  // going on.
  EXPECT_EQ(body.state, 8 | 0x10);
  EXPECT_EQ(body.vertical_speed, 57);
  free_walk_grid(g);
}

TEST(WalkerPhysics, BlockedByAWallAndUnknownGrids) {
  int g = field();
  WALKER_BODY body;
  place_walker(g, &body, 12, 4, 0);
  // Two cells high at x = 13: the body stops touching it and bumps.
  set_walk_cell(g, 13, 4, 0, SOLID);
  set_walk_cell(g, 13, 4, 1, SOLID);
  MOVE_INPUT east{0, 127, 0, 0};
  walker_step(g, &body, &east, 10);
  // The wall begins at 13 * 256 = 3328, so the body ends at 3263. Three steps of 17 from 3200 give
  // 3251, and the fourth is cut short.
  EXPECT_EQ(body.x, 13 * 256 - 65);
  EXPECT_TRUE(body.events & 0x20);

  // An unknown grid, a null body, a null input and zero steps must each return without changing a
  // word.
  WALKER_BODY before = body;
  walker_step(-1, &body, &east, 3);
  walker_step(g, nullptr, &east, 3);
  walker_step(g, &body, nullptr, 3);
  walker_step(g, &body, &east, 0);
  EXPECT_EQ(words(body), words(before));
  EXPECT_EQ(walk_search_depth(), 48);
  free_walk_grid(g);
}

TEST(WalkerPhysics, HostileBodyWordsAreClamped) {
  // Positions are held to 2^29, the other words to 2^20; not a number is 0.
  const double hostile[12] = {1e300, -1e300, 4e9, 2147483647.0, -1e12, 1, 0x7fffffff, 0, -1e18, NAN, 1e9, -1e9};
  WALKER_BODY body;
  body_from_words(hostile, body);
  EXPECT_EQ(words(body), (WORDS{1 << 29, -(1 << 29), 1 << 29, 1 << 20, -(1 << 20), 1, 1 << 20, 0, -(1 << 20), 0,
                                1 << 20, -(1 << 20)}));
  // Words inside the limits pass unchanged, fractions cut toward zero.
  const double fair[12] = {1152.7, -3, 5, 2, -57.9, 0, 1, 0x20, 4, 3, 6, 1};
  body_from_words(fair, body);
  EXPECT_EQ(words(body), (WORDS{1152, -3, 5, 2, -57, 0, 1, 0x20, 4, 3, 6, 1}));

  // Stepping the clamped body cannot overflow (the sanitizers watch) and
  // moves it a few cells at most.
  int g = field();
  body_from_words(hostile, body);
  // The tilts go beyond the 127 used as full tilt elsewhere, and 3 holds run and jump together.
  MOVE_INPUT input{0, -128, 500, 3};
  walker_step(g, &body, &input, 20);
  // The same body goes on with mode 0, so both the mode read from the words and mode 0 are stepped
  // from the limits.
  body.mode = 0;
  walker_step(g, &body, &input, 20);
  // Forty steps in all, allowed one cell of 256 units each. The 64-bit cast keeps the subtraction
  // itself from overflowing.
  EXPECT_LE(std::abs((int64_t)body.x - (1 << 29)), 40 * 256);
  EXPECT_LE(std::abs((int64_t)body.y + (1 << 29)), 40 * 256);
  free_walk_grid(g);
}

}  // namespace
