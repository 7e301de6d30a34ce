#include "world/frame_driver.h"

#include "frame/outbox.h"
#include "launcher/launcher_mode.h"
#include "menus/menu_windows.h"
#include "menus/picture_filter.h"
#include "menus/sample_screens.h"
#include "menus/sound_settings.h"
#include "play/play_screen.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"
#include "world/camera.h"
#include "world/frame_sprites.h"
#include "world/scene_state.h"

namespace y3d {
namespace {
int page = 0;

void declare_screens(float t, int w, int h) {
  if (launcher_is_open()) {
    draw_launcher_window(t);
  } else if (page == 1) {
    letters_sample((float)w, (float)h, t);
  } else if (page >= 2) {
    sample_screens(page);
  } else {
    play_screen();
    draw_game_menu();
    if (menu_is_open()) set_near_open(0);
    draw_near_window();
    draw_settings_window();
  }
}
}  // namespace

void set_sample_page(int p) { page = p; }
int sample_page() { return page; }

int run_frame(float t, float budget) {
  (void)budget;  // nothing is meshed yet
  int w = view_width(), h = view_height();
  FRAME_SCENE& scene = frame_scene();
  update_camera();
  const CAMERA& cam = camera();
  for (int i = 0; i < 16; i++) {
    scene.view_and_lens[i] = cam.view_and_lens[i];
    scene.undo[i] = cam.undo[i];
  }
  for (int i = 0; i < 3; i++) {
    scene.eye[i] = cam.eye[i];
    scene.fade_target[i] = cam.target[i];
    scene.lantern[i] = cam.target[i];
  }
  scene.time = t;
  float strength = (0.75f - scene.daylight) * 1.6f;
  scene.lantern_strength = strength < 0 ? 0 : strength > 1 ? 1 : strength;
  put_shadows_and_marks(scene, cam.target);

  draw_begin(w, h);
  ui_begin_frame(w, h);
  declare_screens(t, w, h);
  apply_sound_settings();
  flush_outbox();
  ui_end_frame();
  if (launcher_is_open()) draw_gold_vine();

  POST_SETTINGS post = neutral_post_settings();
  fill_picture_filter(post);
  set_post_settings(post);
  begin_frame(scene);
  draw_opaque_sprites();
  draw_blended_sprites(scene.eye);
  begin_clear_pass();
  run_post_pass();
  draw_flush();
  end_frame();
  return 0;
}

}  // namespace y3d
