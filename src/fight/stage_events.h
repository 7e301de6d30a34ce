// What the fight stage learns of a fight between snapshots: announced acts,
// attack lunges, hits and the squares to bring into view, keyed by fighter
// name; and the stage's reset when a battle begins. Main thread only.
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
// The actor announces an act at the target with words in a colour.
void record_stage_act(const std::string& actor, const std::string& target, const std::string& words,
                      uint32_t colour, double now);
// The actor lunges at the target.
void start_stage_action(const std::string& actor, const std::string& target, double now);
void record_stage_hit(const std::string& name, double now);
// The squares to bring into view.
void set_stage_path(const std::vector<SQUARE>& squares);
const std::vector<SQUARE>& stage_path();
// Before a new land file: the stage's painted pictures are made again.
void forget_stage_textures();

const std::vector<STAGE_CALL>& stage_calls();

}  // namespace y3d
