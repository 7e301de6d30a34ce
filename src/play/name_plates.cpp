#include "play/name_plates.h"

// No plates are drawn yet: they remember nothing.
namespace y3d {

void clear_plate_bars() {}

}  // namespace y3d
