#include "fight/fight_screen.h"

// The fight screen is not built yet: the 3D marks show the fight alone.
namespace y3d {

void fight_screen(double) {}

}  // namespace y3d
