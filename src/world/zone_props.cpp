#include "world/zone_props.h"

// No props are placed yet, so there is nothing to reset.
namespace y3d {

void place_zone_props(int32_t, bool, float, float, float, double) {}
void reset_zone_props(bool) {}

}  // namespace y3d
