// The minimaps: the picture view's round map and the text view's.
#pragma once

namespace y3d {

void shrink_picture_minimap();
// At x, y units of the usable view.
void draw_text_minimap(float x, float y);

}  // namespace y3d
