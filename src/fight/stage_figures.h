// The fighters on the stage: their figures, the rings that show who may be
// chosen, and the anchors where the fight screen puts its tags. Main
// thread only.
#pragma once
#include <cstdint>
#include <string>

#include "fight/battle.h"

namespace y3d {

// Where the stage drew a fighter's figure, in window pixels; scale is
// pixels per stage unit.
struct STAGE_ANCHOR {
  float x = 0, foot = 0, top = 0, width = 0, icon_line = 0, scale = 1;
};
// Draws the fighters and the fight's objects of this stage frame.
void draw_stage_figures(double now);
bool stage_fighter_anchor(const FIGHTER& fighter, STAGE_ANCHOR& out);
bool stage_fighter_anchor_by_name(const std::string& name, STAGE_ANCHOR& out);

}  // namespace y3d
