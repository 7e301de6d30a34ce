#include "world/mesher.h"

namespace y3d {

// No ground is known yet.
float surface_height(float, float) { return 0.0f; }

}  // namespace y3d
