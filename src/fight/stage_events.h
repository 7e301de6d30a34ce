// What the fight stage learns of a fight between snapshots: announced acts,
// attack lunges, hits and the squares to bring into view, keyed by fighter
// name (compared exactly); and the stage's reset when a battle begins.
// Times are the frame clock in seconds. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fight/battle.h"

namespace y3d {

// An attack lunge of a fighter towards its target.
struct STAGE_ACTION {
  double start = 0;
  std::string target;
};

// An announced act: the fighter turns to its target and speaks.
struct STAGE_ACT {
  double start = 0;
  std::string target, words;
  uint32_t colour = 0;  // 0xRRGGBB
};

// At the start of every battle and when the battle is reset: the view and
// every list the stage keeps start empty.
void reset_fight_stage();
// A lunge, unless the actor announced an act less than 6 s ago; a second
// lunge restarts it.
void start_stage_action(const std::string& actor, const std::string& target, double now);
// An act, which also cancels the actor's lunge.
void record_stage_act(const std::string& actor, const std::string& target, const std::string& words,
                      uint32_t colour, double now);
const STAGE_ACT* find_stage_act(const std::string& name);
const STAGE_ACTION* find_stage_action(const std::string& name);
void erase_stage_action(const std::string& name);
void record_stage_hit(const std::string& name, double now);
// The time of the fighter's latest hit; false when none is kept.
bool stage_hit_time(const std::string& name, double& at);
void erase_stage_hit(const std::string& name);
// The squares to bring into view; an empty list leaves the camera alone.
void set_stage_path(const std::vector<SQUARE>& squares);
const std::vector<SQUARE>& stage_path();
// Before a new land file: the stage's painted pictures are made again on
// first use (the old ids are not released here).
void forget_stage_textures();

}  // namespace y3d
