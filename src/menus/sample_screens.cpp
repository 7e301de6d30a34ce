#include "menus/sample_screens.h"

// The sample screens are not built yet; they declare nothing.
namespace y3d {

void letters_sample(float, float, float) {}
void sample_screens(int) {}

}  // namespace y3d
