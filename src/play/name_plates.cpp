#include "play/name_plates.h"

// No plates are drawn yet: they remember nothing.
namespace y3d {

void name_plates(const PLATE_LABEL&, double) {}
void clear_plate_bars() {}

}  // namespace y3d
