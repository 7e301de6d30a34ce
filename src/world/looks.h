// Person looks composed from the picture pack and the fittings.
#pragma once

namespace y3d {

// Empties every look, fitting and layer cache.
void clear_look_cache();

}  // namespace y3d
