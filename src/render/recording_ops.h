// A back end that draws nothing and records what it was handed, so the
// front end, the draw list and the screens can be tested without a GPU.
#pragma once
#include <string>
#include <vector>

#include "render/renderer.h"

namespace y3d {

struct RECORDED_CALL {
  std::string operation;  // the slot's name, e.g. "draw_flat_quads"
  int id;                 // picture or mesh id, -1 when the call has none
  int count;              // vertices or instances, 0 when none
  int flag;               // blended / additive, else 0
};

struct RECORDED_PICTURE {
  bool in_use;
  int width, height;
  std::vector<uint8_t> rgba;
};

struct RECORDING {
  std::vector<RECORDED_CALL> calls;
  std::vector<RECORDED_PICTURE> pictures;
  std::vector<int> mesh_counts;  // -1 for a free row
  std::vector<FLAT_VERTEX> flat_vertices;     // every flat vertex drawn, in order
  std::vector<SPRITE_VERTEX> sprite_vertices; // every sprite instance drawn
  FRAME_SCENE scene;
  int width, height;
  int frames;  // end_frame calls
  // When false, calls are counted but vertices not kept (for benchmarks).
  bool keep_vertices = true;
};

// The table, with every slot filled, named "Recording".
extern const RENDERER_OPS recording_renderer_ops;
// What the recording back end holds; cleared by its start.
RECORDING& recording();

}  // namespace y3d
