#include "play/minimap.h"

// No minimap is drawn yet: there is nothing to shrink.
namespace y3d {

void shrink_picture_minimap() {}

}  // namespace y3d
