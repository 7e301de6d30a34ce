#include "fight/stage_figures.h"

namespace y3d {

// Not drawn yet: without anchors the fight screen tags the fighters over
// the 3D world.
void draw_stage_figures(double) {}
bool stage_fighter_anchor(const FIGHTER&, STAGE_ANCHOR&) { return false; }
bool stage_fighter_anchor_by_name(const std::string&, STAGE_ANCHOR&) { return false; }

}  // namespace y3d
