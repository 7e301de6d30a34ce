#include "ui/draw_list.h"

// Nothing is drawn into the list yet.
namespace y3d {

void draw_reset_textures() {}
void draw_begin(int, int) {}
void draw_flush() {}

}  // namespace y3d
