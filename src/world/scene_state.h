// What the rest of the program tells the world view between frames: the
// renderer and its size, the sky and fog. Main thread only.
#pragma once
#include "render/render_records.h"

namespace sdl3 {
struct SDL_Window;
}

namespace y3d {

// Forgets every id of a previous renderer, then starts one on the window
// (Vulkan first unless set_gles_only). False when none started.
bool open_renderer(sdl3::SDL_Window* window);
// Each at least 1; resizes the renderer.
void set_view_size(int width, int height);
int view_width();
int view_height();
void set_sky_and_fog(float r, float g, float b, float daylight, float fog_near, float fog_far);
// The frame's scene record that run_frame hands to the renderer.
FRAME_SCENE& frame_scene();

}  // namespace y3d
