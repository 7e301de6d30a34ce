#include "play/minimap.h"

// No minimap is drawn yet: there is nothing to shrink or show.
namespace y3d {

void shrink_picture_minimap() {}
void draw_text_minimap(float, float) {}

}  // namespace y3d
