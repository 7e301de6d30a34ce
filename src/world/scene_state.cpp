#include "world/scene_state.h"

#include "render/renderer.h"
#include "ui/draw_list.h"

namespace y3d {
namespace {
int width = 1, height = 1;
FRAME_SCENE scene = neutral_scene();
}  // namespace

bool open_renderer(sdl3::SDL_Window* window) {
  // The ids of a previous renderer are gone with it: forget, do not free.
  draw_reset_textures();
  set_window(window);
  return start_renderer();
}

void set_view_size(int w, int h) {
  width = w > 1 ? w : 1;
  height = h > 1 ? h : 1;
  resize_renderer(width, height);
}

int view_width() { return width; }
int view_height() { return height; }

void set_sky_and_fog(float r, float g, float b, float daylight, float fog_near, float fog_far) {
  scene.sky[0] = r;
  scene.sky[1] = g;
  scene.sky[2] = b;
  scene.daylight = daylight;
  scene.fog_near = fog_near;
  scene.fog_far = fog_far;
}

FRAME_SCENE& frame_scene() { return scene; }

}  // namespace y3d
