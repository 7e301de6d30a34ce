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

}  // namespace y3d
