// The interface benchmarks' back end: the recording renderer without kept
// vertices, so a frame costs what the interface does, on a fresh toolkit
// at scale 1.
#pragma once
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"

inline void start_recording_interface() {
  using namespace y3d;
  use_renderer_tables(&recording_renderer_ops, nullptr);
  start_renderer();
  recording().keep_vertices = false;
  draw_reset_textures();
  ui_reset_context();
  ui_set_metrics(1, 1, 0, 0, 0, 0);
}

inline void stop_recording_interface() {
  using namespace y3d;
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
  draw_reset_textures();
}
