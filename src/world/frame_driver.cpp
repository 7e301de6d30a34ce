#include "world/frame_driver.h"

#include <cmath>
#include <cstring>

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
#include "world/scene_state.h"

namespace y3d {
namespace {
int page = 0;

// ---- Until the camera is built: its starting place ----

// m = a * b, column-major.
void multiply(const float* a, const float* b, float* m) {
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++) {
      float s = 0;
      for (int k = 0; k < 4; k++) s += a[k * 4 + r] * b[c * 4 + k];
      m[c * 4 + r] = s;
    }
}

bool invert(const float* m, float* out) {
  double a[4][8];
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 8; c++) a[r][c] = c < 4 ? m[c * 4 + r] : (c - 4 == r ? 1 : 0);
  for (int c = 0; c < 4; c++) {
    int best = c;
    for (int r = c + 1; r < 4; r++)
      if (std::fabs(a[r][c]) > std::fabs(a[best][c])) best = r;
    if (std::fabs(a[best][c]) < 1e-12) return false;
    for (int k = 0; k < 8; k++) std::swap(a[c][k], a[best][k]);
    double d = a[c][c];
    for (int k = 0; k < 8; k++) a[c][k] /= d;
    for (int r = 0; r < 4; r++)
      if (r != c) {
        double f = a[r][c];
        for (int k = 0; k < 8; k++) a[r][k] -= f * a[c][k];
      }
  }
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) out[c * 4 + r] = (float)a[r][c + 4];
  return true;
}

// Looks at the origin from the camera's starting yaw 0, pitch 0.35 and
// distance 6 with a field of view of 55 degrees, so the sky and the fog
// have a place to be seen from.
void starting_view(FRAME_SCENE& s, int w, int h) {
  const float pitch = 0.35f, distance = 6, fov = 55;
  float eye[3] = {0, distance * std::sin(pitch), distance * std::cos(pitch)};
  float fwd[3] = {-eye[0], -eye[1], -eye[2]};
  float fl = std::sqrt(fwd[0] * fwd[0] + fwd[1] * fwd[1] + fwd[2] * fwd[2]);
  for (float& v : fwd) v /= fl;
  float right[3] = {-fwd[2], 0, fwd[0]};  // forward x (0, 1, 0)
  float rl = std::sqrt(right[0] * right[0] + right[2] * right[2]);
  right[0] /= rl;
  right[2] /= rl;
  float up[3] = {right[1] * fwd[2] - right[2] * fwd[1], right[2] * fwd[0] - right[0] * fwd[2],
                 right[0] * fwd[1] - right[1] * fwd[0]};
  float view[16] = {right[0], up[0], -fwd[0], 0, right[1], up[1], -fwd[1], 0, right[2], up[2], -fwd[2], 0, 0, 0, 0, 1};
  view[12] = -(right[0] * eye[0] + right[1] * eye[1] + right[2] * eye[2]);
  view[13] = -(up[0] * eye[0] + up[1] * eye[1] + up[2] * eye[2]);
  view[14] = fwd[0] * eye[0] + fwd[1] * eye[1] + fwd[2] * eye[2];
  float aspect = (float)w / (float)(h > 1 ? h : 1);
  float n = 0.08f, f = s.fog_far + 30;
  float t = std::tan(fov * 3.14159265f / 360.0f);
  float lens[16] = {};
  lens[0] = 1 / (t * aspect);
  lens[5] = 1 / t;
  lens[10] = (f + n) / (n - f);
  lens[11] = -1;
  lens[14] = 2 * f * n / (n - f);
  multiply(lens, view, s.view_and_lens);
  if (!invert(s.view_and_lens, s.undo)) {
    std::memset(s.undo, 0, sizeof s.undo);
    s.undo[0] = s.undo[5] = s.undo[10] = s.undo[15] = 1;
  }
  std::memcpy(s.eye, eye, sizeof eye);
  s.fade_target[0] = s.fade_target[1] = s.fade_target[2] = 0;
  s.lantern[0] = s.lantern[1] = s.lantern[2] = 0;
}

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
  starting_view(scene, w, h);
  scene.time = t;
  float strength = (0.75f - scene.daylight) * 1.6f;
  scene.lantern_strength = strength < 0 ? 0 : strength > 1 ? 1 : strength;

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
  begin_clear_pass();
  run_post_pass();
  draw_flush();
  end_frame();
  return 0;
}

}  // namespace y3d
