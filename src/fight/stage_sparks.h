// What finishes every stage frame over the figures: the sparks that rise
// from a fallen foe, and the speech bubbles of announced acts. Main thread
// only.
#pragma once
#include <cstdint>
#include <string>

namespace y3d {

// 22 sparks rising from the fighter's figure of that height (device
// pixels), replacing a burst made for it before.
void make_death_burst(const std::string& fighter_id, float size, double now);
// Over the anchors of this frame; a burst lives 3.55 s.
void draw_death_bursts(double now);
void draw_act_bubbles(double now);
bool has_death_burst(const std::string& fighter_id);
void clear_death_bursts();

}  // namespace y3d
