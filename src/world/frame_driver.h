// The one per-frame driver of everything drawn: the meshing of waiting
// terrain, far land, the camera, the screens through the UI toolkit, the
// outbox, then every draw call of the frame in a fixed order, and the
// present.
#pragma once
#include <vector>

#include "render/render_records.h"

namespace y3d {

// One entry of the frame's visible list: a terrain slice's or a far
// chunk's meshes (-1 for none) and its box (min x, y, z, max x, y, z).
struct DRAW_SLICE {
  MESH_ID solid, clear;
  float box[6];
};

// One set of screens: when shown answers true (or is null) it declares
// its elements for the frame, given the time and the view size in pixels.
struct SCREEN_SET {
  bool (*shown)();
  void (*declare)(float t, int width, int height);
};

// What run_frame hands to the areas above the world view, in this order
// within a frame; the program fills it at start (an empty table runs
// nothing there).
struct FRAME_HOOKS {
  // Before the camera moves: given the frame's time.
  std::vector<void (*)(double t)> before_camera;
  // The first set that is shown declares the frame's screens, alone.
  std::vector<SCREEN_SET> screens;
  // After the screens, before the outbox is flushed and the UI frame ends.
  std::vector<void (*)()> after_screens;
  // After the UI frame has ended.
  std::vector<void (*)()> after_ui;
  // Each fills in the post pass's settings, from neutral ones.
  std::vector<void (*)(POST_SETTINGS& settings)> post_settings;
};
FRAME_HOOKS& frame_hooks();

// t: seconds since the loop began; budget: the meshing budget in ms.
// Answers how many terrain and far chunks still wait to be meshed.
int run_frame(float t, float budget);

}  // namespace y3d
