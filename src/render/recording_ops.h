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
  int width = 1, height = 1;
  std::vector<uint8_t> rgba;
  bool blocks = false;  // made for rows of BC7 blocks, whose pixels are not kept
};

struct RECORDING {
  std::vector<RECORDED_CALL> calls;
  std::vector<RECORDED_PICTURE> pictures;
  std::vector<int> mesh_counts;  // -1 for a free row
  int layer_size = 0;            // of the last texture array created
  std::vector<std::vector<uint8_t>> layers;  // its layers' pixels, empty until uploaded
  std::vector<std::vector<WORLD_VERTEX>> mesh_vertices;  // by mesh id, as last handed
  std::vector<FLAT_VERTEX> flat_vertices;     // every flat vertex drawn, in order
  std::vector<SPRITE_VERTEX> sprite_vertices; // every sprite instance drawn
  std::vector<uint8_t> staged;  // the last band of rows whose pixels are not kept
  FRAME_SCENE scene;
  int width = 1, height = 1;
  int frames = 0;      // end_frame calls
  long calls_made = 0; // every call, kept or not
  // When false, calls are only counted: neither they nor their vertices are
  // kept, so a long benchmark does not grow the record.
  bool keep_vertices = true;
};

// The table, with every slot filled, named "Recording".
extern const RENDERER_OPS recording_renderer_ops;
// What the recording back end holds; cleared by its start.
RECORDING& recording();

}  // namespace y3d
