// The fight stage: the isometric picture of the fight's squares. Not drawn
// yet: it keeps what the fight asks of it, in order, until its next reset,
// and the fight is always shown on the world's own ground.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "fight/battle.h"

namespace y3d {

// One request the stage took.
struct STAGE_CALL {
  std::string what;  // the operation's name
  std::string actor, target, words;
  uint32_t colour = 0;
  double now = 0;
  std::vector<SQUARE> squares;
};

// Clears the stage's lists at the start of every fight and at a session's end.
void reset_fight_stage();
// Stage effects for an act.
void vfx_for_battle_event(const json::VALUE& fx, double now);
// The actor announces an act at the target with words in a colour.
void record_stage_act(const std::string& actor, const std::string& target, const std::string& words,
                      uint32_t colour, double now);
// The actor lunges at the target.
void start_stage_action(const std::string& actor, const std::string& target, double now);
void record_stage_hit(const std::string& name, double now);
// The squares to bring into view.
void set_stage_path(const std::vector<SQUARE>& squares);
// Whether the last frame drew the fight as the stage.
bool stage_built();
// Before a new land file: the stage's painted pictures are made again.
void forget_stage_textures();

const std::vector<STAGE_CALL>& stage_calls();

// Where the stage drew a fighter's figure, in window pixels; scale is
// pixels per stage unit.
struct STAGE_ANCHOR {
  float x = 0, foot = 0, top = 0, width = 0, icon_line = 0, scale = 1;
};
// Draws the stage between a left and a right inset (pixels). Without a
// stage nothing is drawn and every query below answers "no stage": the
// fight screen then places everything over the 3D world.
void draw_fight_stage(double now, float left_inset, float right_inset);
bool stage_fighter_anchor(const FIGHTER& fighter, STAGE_ANCHOR& out);
bool stage_fighter_anchor_by_name(const std::string& name, STAGE_ANCHOR& out);
// The window rectangle (x, y, w, h) of object k's figure.
bool stage_prop_rect(size_t object, float out[4]);
// The screen direction of a facing index on the stage.
bool stage_compass_vector(int32_t facing, float& x, float& y);
int32_t stage_square_count();
// +1 when the facing looks right on screen, -1 left, 0 neither.
int32_t stage_compass_side(int32_t facing);

}  // namespace y3d
