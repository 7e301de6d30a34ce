#include "play/side_column.h"

// The side column is not built yet: its width is kept free, nothing drawn.
namespace y3d {

void draw_side_panel() {}
void draw_side_column() {}
void place_picture_minimap() {}

}  // namespace y3d
