// Far land: coarse height and kind samples of whole chunks beyond the
// detailed terrain, asked of the world ring by ring out to twice the view
// distance, meshed into terraced blocks wherever the terrain knows nothing,
// and drawn with the terrain. Main thread only.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "render/render_records.h"
#include "world/frame_driver.h"
#include "world/terrain_grid.h"

namespace y3d {

// One far chunk. Samples run row by row with growing y: sample (s, r) is
// entry r * g + s, g = 16 / step, and covers the step x step cells from
// (16x + s * step, 16y + r * step). The samples live apart from the record
// so that a round over thousands of records stays in the cache.
struct FAR_CHUNK {
  int32_t x = 0, y = 0;
  int32_t step = 0;  // 1, 2 or 4; 0 while no data has arrived
  std::vector<uint8_t> letters;  // g x g kind letters
  std::vector<int16_t> heights;  // g x g
  double asked_at = -1e9;  // seconds of the request rounds' clock
  int32_t asked_step = 0;
  uint8_t rough = 0;  // the world will refine it when asked again
  uint8_t dirty = 0;
  int32_t known = -1;  // the terrain chunk's known cells when last meshed
  MESH_ID solid_mesh = -1;
  MESH_ID clear_mesh = -1;  // far land has nothing for the clear pass
  float low = 0, high = 0;
};

// True when the message was far land (well-formed or not).
bool on_far_land_message(const json::VALUE& message);
// Once a frame, t in seconds since start: at most one request a round and
// five rounds a second.
void request_far_land(const TERRAIN_GRID& grid, double t);
// Meshes waiting far chunks, nearest first, within the budget (ms) but at
// least one; answers how many still wait.
int mesh_far_land(const TERRAIN_GRID& grid, double budget_ms);
// Appends every far chunk that has a solid mesh to the frame's visible list.
void add_far_land_draw_items(std::vector<DRAW_SLICE>& visible);
// Frees every far mesh, forgets every far chunk and every wait.
void clear_far_land();

// Whether a request round passes over a chunk of a ring that wants the
// given step: the terrain covers it (terrain_known: its known cells, 0
// without a terrain chunk), or what is held or asked is good enough for
// now. chunk is null when none is held.
bool skip_far_chunk(const FAR_CHUNK* chunk, int32_t terrain_known, int32_t wanted_step, double now);
// The step a ring wants at view distance D: 1 near, 2 further, 4 beyond.
int32_t far_ring_step(int32_t ring, int32_t distance);

// What is held, keyed like the terrain grid (chunk_key). For tests.
const std::unordered_map<uint64_t, FAR_CHUNK>& far_chunks();

}  // namespace y3d
