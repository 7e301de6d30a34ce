#include "launcher/door_screens.h"

// The door screens are not built yet: no door opens to be drawn.
namespace y3d {

void draw_doors() {}

}  // namespace y3d
