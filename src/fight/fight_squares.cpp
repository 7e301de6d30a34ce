/*
 * Marks the fight on the world's own terrain and measures the box of ground it covers. Both entry
 * points read the shared battle record and give way to the stage once it is built: the marks are
 * left out and the box shrinks to one square. Reach squares are marked after the fighters, because
 * their heights are probed from my own fighter's ground.
 */
#include "fight/fight_squares.h"

#include <algorithm>
#include <cmath>

#include "fight/battle.h"
#include "fight/fight_rules.h"
#include "fight/fight_stage.h"
#include "session/world_store.h"
#include "world/camera.h"
#include "world/frame_sprites.h"

namespace y3d {
namespace {

enum { MARK_CHOICE = 1, MARK_FOE = 2, MARK_FRIEND = 3 };

// Choices wait while the fight opens, while an effect plays and after an
// answer until the world's next snapshot.
bool choice_pause_over(const BATTLE& b, double now) {
  // A fight that opened at 10 offers choices from 13.8 at the earliest, and the other two waits
  // must have run out too.
  return !(now - b.fight_started_at < 3.8) && !(now < b.effects_until) && !(now - b.command_sent_at < 3.0);
}

void mark_square(int kind, int32_t x, int32_t y, float height) {
  // Marks sit at the square's centre and world depth is negated y, so square (2, 3) lands at 2.5
  // and -3.5.
  add_mark(kind, (float)x + 0.5f, height, -0.5f - (float)y);
}

int32_t saturated(int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

// Widened by 3 on both sides and then to at least 11 squares.
void widen(int64_t& low, int64_t& high) {
  // A lone fighter at 10 gives 7 to 13, then 5 to 15; when an odd number is missing, the high side
  // gets the extra square.
  low -= 3;
  high += 3;
  int64_t w = high - low + 1;
  if (w < 11) {
    low -= (11 - w) / 2;
    high += (11 - w + 1) / 2;
  }
}

}  // namespace

void mark_fight_squares(double now) {
  const BATTLE& b = battle();
  if (!b.in_battle || !b.on_squares || stage_built()) return;
  bool choosing = b.menu_mode != 0 && choice_pause_over(b, now);
  for (const FIGHTER& f : b.fighters) {
    if (!f.alive || !f.placed) continue;
    int kind = choosing && valid_target(f) ? MARK_CHOICE : f.side == b.my_side ? MARK_FRIEND : MARK_FOE;
    mark_square(kind, f.x, f.y, fighter_ground_z(f));
  }
  if (b.menu_mode != 6 || !b.my_turn || !choice_pause_over(b, now)) return;
  const FIGHTER* mine = nullptr;
  for (const FIGHTER& f : b.fighters) {
    if (f.id == b.my_id) {
      mine = &f;
      break;
    }
  }
  if (!mine || !mine->placed) return;
  float probe = fighter_ground_z(*mine) + 1.6f;
  for (const SQUARE& s : b.reach_squares) {
    // My own square gets its mark from the fighter loop, so a second one here would overlap it.
    if (s.x == mine->x && s.y == mine->y) continue;
    mark_square(MARK_CHOICE, s.x, s.y, ground_height((float)s.x + 0.5f, -0.5f - (float)s.y, probe));
  }
}

void fight_area_bounds(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, float& top) {
  int32_t cx = 0, cy = 0, cz = 0;
  view_centre(cx, cy, cz);
  if (stage_built()) {
    x0 = x1 = cx;
    y0 = y1 = cy;
    top = -100000;
    return;
  }
  int64_t low_x = INT64_MAX, low_y = INT64_MAX, high_x = INT64_MIN, high_y = INT64_MIN;
  float highest = -INFINITY;
  for (const FIGHTER& f : battle().fighters) {
    if (!f.placed) continue;
    low_x = std::min<int64_t>(low_x, f.x);
    low_y = std::min<int64_t>(low_y, f.y);
    high_x = std::max<int64_t>(high_x, f.x);
    high_y = std::max<int64_t>(high_y, f.y);
    highest = std::fmax(highest, fighter_ground_z(f));
  }
  // The limits are still crossed only when no fighter is placed; the view centre then stands in.
  if (low_x > high_x) {
    low_x = high_x = cx;
    low_y = high_y = cy;
    highest = ground_height((float)cx + 0.5f, -0.5f - (float)cy, (float)cz + 0.6f);
  }
  widen(low_x, high_x);
  widen(low_y, high_y);
  x0 = saturated(low_x);
  y0 = saturated(low_y);
  x1 = saturated(high_x);
  y1 = saturated(high_y);
  top = highest + 1.05f;
}

}  // namespace y3d
