#include "fight/stage_effects.h"

#include "fight/stage_events.h"

namespace y3d {

// Not drawn yet: the stage shows no bolts or areas.
void vfx_for_battle_event(const json::VALUE&, double) {}
void clear_stage_effects() {}
void draw_stage_bolts(double, float) {}

}  // namespace y3d
