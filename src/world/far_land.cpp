#include "world/far_land.h"

// Far land is not asked for yet, so no message is one.
namespace y3d {

bool on_far_land_message(const json::VALUE&) { return false; }

}  // namespace y3d
