#include "play/ways_compass.h"

// The compass is not built yet.
namespace y3d {

void draw_ways_compass(float, float, float, double, float) {}

}  // namespace y3d
