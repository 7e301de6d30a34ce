// The effect catalogue ("data/vfx", a JSON text carried in a picture) and
// the effects the world's fight actions start on the stage: missiles with
// their impacts, one-shots over a fighter or a side, and the loops around
// fighters that carry a condition. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"

namespace y3d {

// A run of frames on one sheet ("vfx/" + the file name without its ending).
struct VFX_SHEET {
  std::string picture = "vfx/";
  int32_t first = 0, n = 0, cols = 1;
};

// One sprite animation; sizes and offsets in sheet pixels.
struct VFX_ANIMATION {
  float w = 0, h = 0;
  int32_t frames = 0;  // 0 or less: nothing to draw
  float dx = 0, dy = 0;
  int32_t at = 0;  // an impact's first frame on the effect's clock
  std::vector<VFX_SHEET> sheets;
};

struct VFX_ENTRY {
  std::string kind;  // "bolt", "loop", "area", or a one-shot
  float fps = 12;
  VFX_ANIMATION own_animation;
  VFX_ANIMATION fly;                // bolts
  std::vector<VFX_ANIMATION> hits;  // bolts
  VFX_ANIMATION behind, front;      // loops
  bool has_mid = false;
  float mid_x = 0, mid_y = 0;
};

// One effect running on the stage, in start order.
struct STAGE_EFFECT {
  const VFX_ENTRY* entry = nullptr;  // into the catalogue, kept while the pack is
  std::string shape, who, target;
  double start = 0;
};

// The catalogue's text read into entries by key; false when it is no JSON
// object (the map is then empty).
bool read_vfx_catalogue(const char* text, size_t length, std::map<std::string, VFX_ENTRY>& out);
// Reads "data/vfx" on the first call for each picture pack, whatever comes of
// it, and again when the pack changed; a text other than the one read before
// ends the running effects, a read that fails keeps the catalogue.
void load_vfx_catalogue();
const std::map<std::string, VFX_ENTRY>& vfx_catalogue();
// At most one stage effect for a fight action ("fx"), unless the player
// chose reduced motion.
void vfx_for_battle_event(const json::VALUE& fx, double now);
std::vector<STAGE_EFFECT>& running_stage_effects();
// Forgets every running stage effect; the catalogue stays.
void clear_stage_effects();

// ---- Drawing (device pixels) ----
// Draws the running effects over the figures and drops the finished ones;
// k is device pixels per stage pixel.
void draw_stage_bolts(double now, float k);
// Up to three loops of a fighter's statuses around its feet (x, y): layer
// 1 behind the figure, 0 in front; size 0 or less is taken as 36 k.
void draw_figure_loops(const std::vector<std::string>& statuses, int layer, float x, float y, float size, double now,
                       float k);
// Frame i of an animation into the quad of four corner points (x, y pairs).
void draw_vfx_frame(const VFX_ANIMATION& animation, int32_t frame, const float corners[8]);
// A bolt's impacts at a figure (feet x, y, height h) at that age; true
// while any of them has frames to come.
bool draw_bolt_hits(const VFX_ENTRY& entry, float x, float y, float h, float age, float k);
// An elliptical band between two angles, in one colour 0xRRGGBB.
void draw_arc_band(uint32_t colour, float alpha, float cx, float cy, float rx, float ry, float from, float to,
                   float width);

}  // namespace y3d
