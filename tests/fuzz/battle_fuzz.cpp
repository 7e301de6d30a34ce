// Any lines from the world, one message a line, through the battle model
// and everything that reads it each frame, must be taken or refused without
// touching memory outside what arrived or computing anything undefined.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/json.h"
#include "fight/battle.h"
#include "fight/fight_camera.h"
#include "fight/fight_rules.h"
#include "fight/fight_squares.h"
#include "fight/fight_stage.h"
#include "world/camera.h"
#include "world/frame_sprites.h"

namespace y3d {

// The world view's ground and marks, which these files do not build: a
// ground that follows the probe, and marks that are only counted.
static size_t marks_added = 0;
float ground_height(float, float, float y) { return std::isfinite(y) ? y - 0.6f : 0.0f; }
void add_mark(int, float, float, float) { marks_added++; }
// The stage's drawing, which these files do not build either: never drawn.
STAGE_VIEW& stage_view() {
  static STAGE_VIEW view;
  return view;
}
bool stage_built() { return false; }
void clear_stage_squares() {}
void clear_stage_prop_rects() {}
void forget_prop_pictures() {}
void clear_stage_figures() {}
// A small effect catalogue, so the world's actions choose among effects.
bool read_picture_text(const char*, std::string& out) {
  out = R"({"holy_bolt": {"kind": "bolt", "hit": [{"frames": 2}]}, "fire_blast": {"frames": 3},
            "spell_time_stop": {"kind": "area"}, "ward_aura": {"kind": "loop"}})";
  return true;
}
bool reduce_motion_chosen() { return false; }
uint32_t picture_pack_generation() { return 1; }

}  // namespace y3d

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace y3d;
  reset_battle();
  battle() = BATTLE();
  const char* text = reinterpret_cast<const char*>(data);
  double now = 1;
  size_t start = 0;
  while (start <= size) {
    size_t end = start;
    while (end < size && text[end] != '\n') end++;
    json::VALUE message;
    if (json::parse(text + start, end - start, message)) on_battle_message(message, now);
    FIGHT_POSE pose;
    fight_camera(pose, now, 0.016f);
    turn_fight_camera(0.1f, -1.0f);
    mark_fight_squares(now);
    int32_t x0, y0, x1, y1;
    float top;
    fight_area_bounds(x0, y0, x1, y1, top);
    for (const FIGHTER& f : fight_fighters()) valid_target(f);
    turn_seconds_left(now);
    for (std::string line; take_fight_end_line(line);) {
    }
    // Every menu mode over the same fighters.
    battle().menu_mode = (int32_t)(now * 7) % 9;
    battle().selected_skill = (int32_t)(now * 3) % 4 - 1;
    now += 1.3;
    start = end + 1;
  }
  return 0;
}
