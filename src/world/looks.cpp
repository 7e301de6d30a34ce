#include "world/looks.h"

// No look is composed yet: every cache is empty.
namespace y3d {

void clear_look_cache() {}

}  // namespace y3d
