// The fighters on the stage: creature pictures and dressed player sheets
// with shadows, side rings and health bars; their lunges, shakes and falls;
// and the anchors where the fight screen puts its tags and the effects aim.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fight/battle.h"

namespace y3d {

// Where the stage drew a fighter's figure, in window pixels; scale is the
// stage's pixel scale (device pixels per stage pixel).
struct STAGE_ANCHOR {
  float x = 0, foot = 0, top = 0, width = 0, icon_line = 0, scale = 1;
};

// One fighter placed this stage frame, in drawing order. The fighter's
// fields are copied: a snapshot may replace the fighters between frames.
struct FIGURE_ANCHOR {
  std::string id, name;
  int32_t side = 0;
  bool alive = false;
  float x = 0, y = 0;  // device position of the feet
  float scale = 1;     // device pixels per sprite unit
  bool faces_right = true;
  float width = 0, height = 0;  // drawn size; height 0: not drawn
  float bar_top = 0;            // device y of the health bar's top
  float sink = 0;               // 0.24 while standing in water
  size_t fighter = 0;           // its index among the fighters, while the frame is drawn
};

// Draws the fighters and the fight's objects of this stage frame, back to
// front, then the sparks and the speech bubbles over them.
void draw_stage_figures(double now);
// The anchors of the last stage frame.
const std::vector<FIGURE_ANCHOR>& stage_anchors();
// Whether the stage is built and drew the fighter (by id, or the first
// drawn by name).
bool stage_fighter_anchor(const FIGHTER& fighter, STAGE_ANCHOR& out);
bool stage_fighter_anchor_by_name(const std::string& name, STAGE_ANCHOR& out);
// The living fighters of the other sides than the named fighter's: their
// mean feet, mean top and spread (largest x - smallest x).
struct SIDE_CENTRE {
  float x = 0, y = 0, top = 0, spread = 0, scale = 1;
};
bool stage_side_centre(const std::string& name, SIDE_CENTRE& out);
// Forgets the anchors and the per-fighter records (deaths, heights).
void clear_stage_figures();

// A text carried in a picture's colour bytes: a 32-bit little-endian
// length, then the text; false when the picture cannot be read or holds
// fewer bytes than it claims.
bool read_picture_text(const char* picture, std::string& out);

}  // namespace y3d
