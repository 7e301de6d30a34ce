// Weather over the zones of one level of the world canvas: a state per zone
// eased towards the reported weather, wind drifting the clouds, fog and cloud
// puffs, rain streaks or snow flakes and storm lightning, then the world's
// own clouds with their rain columns. Main thread only, inside the canvas's
// draw.
#pragma once
#include <map>
#include <string>

#include "livemap/weather_puffs.h"

namespace y3d {

// Draws the weather of the placements at level z. t is the clock the window
// is drawn with, in seconds: easing, drift, falling drops, swaying clouds and
// each new half second of lightning follow it.
void draw_level_weather(float z, double t);

// The states by zone id, made at a zone's first weather draw and kept.
std::map<std::string, WEATHER_STATE>& weather_states();

}  // namespace y3d
