// Bolts, areas and the effects the world's fight lines start on the stage.
// Main thread only.
#pragma once
#include "base/json.h"

namespace y3d {

// Stage effects for an act.
void vfx_for_battle_event(const json::VALUE& fx, double now);
// Forgets every running stage effect.
void clear_stage_effects();
// Draws the running bolts and areas over the figures; k is device pixels
// per stage pixel.
void draw_stage_bolts(double now, float k);

}  // namespace y3d
