// The one per-frame driver of everything drawn: the meshing of waiting
// terrain, far land, the camera, the screens through the UI toolkit, the
// outbox, then every draw call of the frame in a fixed order, and the
// present.
#pragma once
#include "render/render_records.h"

namespace y3d {

// One entry of the frame's visible list: a terrain slice's or a far
// chunk's meshes (-1 for none) and its box (min x, y, z, max x, y, z).
struct DRAW_SLICE {
  MESH_ID solid, clear;
  float box[6];
};

// t: seconds since the loop began; budget: the meshing budget in ms.
// Answers how many terrain and far chunks still wait to be meshed.
int run_frame(float t, float budget);
// The game's screens in their order: the play screen, then the game menu,
// the Near window and the settings window.
void declare_game_screens();
// The sample page run_frame shows: 0 the game's screens, 1 and above a
// sample page.
void set_sample_page(int page);
int sample_page();

}  // namespace y3d
