// Far land: the coarse ground beyond the view, as the session hands it in.
#pragma once
#include <vector>

#include "base/json.h"
#include "world/frame_driver.h"
#include "world/terrain_grid.h"

namespace y3d {

// True when the message was far land.
bool on_far_land_message(const json::VALUE& message);
// Once a frame: asks the world for missing far chunks (t in seconds).
void request_far_land(const TERRAIN_GRID& grid, double t);
// Meshes waiting far chunks within the budget (ms); how many still wait.
int mesh_far_land(const TERRAIN_GRID& grid, double budget_ms);
// Appends every far chunk that has a solid mesh to the frame's visible list.
void add_far_land_draw_items(std::vector<DRAW_SLICE>& visible);
// Frees every far mesh and forgets every far chunk.
void clear_far_land();

}  // namespace y3d
