// The 2D draw list: the interface's triangles of one frame, in batches,
// handed to the renderer over the finished world.
#pragma once

namespace y3d {

void draw_reset_textures();
void draw_begin(int width, int height);
void draw_flush();

}  // namespace y3d
