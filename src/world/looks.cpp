#include "world/looks.h"

// No look is composed yet: every cache is empty.
namespace y3d {

void clear_look_cache() {}
PICTURE_ID compose_figure_look(const std::string&, int, const APPEARANCE&) { return -1; }

}  // namespace y3d
