#include "world/far_land.h"

// Far land is not asked for yet, so no message is one and nothing is held.
namespace y3d {

bool on_far_land_message(const json::VALUE&) { return false; }
void request_far_land(const TERRAIN_GRID&, double) {}
int mesh_far_land(const TERRAIN_GRID&, double) { return 0; }
void add_far_land_draw_items(std::vector<DRAW_SLICE>&) {}
void clear_far_land() {}

}  // namespace y3d
