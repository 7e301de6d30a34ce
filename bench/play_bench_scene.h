// The in-world scene the play screen's benchmarks draw into: the recording
// renderer without kept vertices, a fresh interface at scale 1, a camera
// settled over the meadow, the session in the world; and a grey wolf the
// target panel can pick.
#pragma once
#include "base/settings.h"
#include "play/target_panel.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/session.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"
#include "world/camera.h"
#include "world/scene_state.h"
#include "font_pack.h"
#include "recording_interface.h"

// False when the font pack is not beside the benchmark.
inline bool start_play_scene(int width, int height) {
  using namespace y3d;
  if (!load_pack()) return false;
  start_recording_interface();
  reset_settings();
  set_view_size(width, height);
  set_camera(0.5f, 0, -0.5f, 0, 0.5f, 12, 55);
  for (int i = 0; i < 60; i++) update_camera_at(camera().last_update + 250.0);
  session().state = 3;
  return true;
}

inline void stop_play_scene() {
  using namespace y3d;
  session().state = 1;
  reset_settings();
  stop_recording_interface();
}

// One tick's candidate: the wolf four steps ahead.
inline void offer_wolf_target() {
  using namespace y3d;
  TARGET_CANDIDATE c;
  c.id = "mob:1:Grey Wolf";
  c.name = "Grey Wolf";
  c.level = 2;
  c.hp = 12, c.max_hp = 20;
  c.hostile = true;
  c.x = 0, c.y = 4, c.distance = 4;
  c.feet[0] = 0.5f, c.feet[2] = -4.5f;
  c.height = 1.8f;
  session().last_tick += 0.016;
  add_target_candidate(c);
}
