#include "livemap/live_map.h"

// The live map never opens yet and holds nothing to drop.
namespace y3d {

bool live_map_is_open() { return false; }
void drop_live_map_data() {}

}  // namespace y3d
