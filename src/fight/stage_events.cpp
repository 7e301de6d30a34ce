/*
 * Keeps what the fight stage is told between snapshots, in maps by fighter name that hold one
 * latest lunge, act and hit each. The recording calls write the entries, and the drawing code
 * finds them and erases lunges and hits once they have run out. Acts stay until the next one or a
 * reset, since their start time also holds back lunges.
 */
#include "fight/stage_events.h"

#include <unordered_map>

#include "fight/fight_stage.h"

namespace y3d {
namespace {

struct EVENTS {
  std::unordered_map<std::string, STAGE_ACTION> actions;
  std::unordered_map<std::string, STAGE_ACT> acts;
  std::unordered_map<std::string, double> hits;
  std::vector<SQUARE> path;
};

EVENTS& events() {
  static EVENTS* e = new EVENTS();
  return *e;
}

}  // namespace

void reset_fight_stage() {
  STAGE_VIEW& v = stage_view();
  // The pixel scale and the time of the last frame belong to the display and not to the battle, so
  // they are carried over the reset.
  const float scale = v.pixel_scale;
  const double last = v.last_frame;
  v = STAGE_VIEW();
  v.pixel_scale = scale;
  v.last_frame = last;
  clear_stage_squares();
  clear_stage_prop_rects();
  clear_stage_figures();
  EVENTS& e = events();
  e.actions.clear();
  e.acts.clear();
  e.hits.clear();
  e.path.clear();
  clear_stage_effects();
}

void start_stage_action(const std::string& actor, const std::string& target, double now) {
  EVENTS& e = events();
  auto act = e.acts.find(actor);
  // With an act at 10 s, a lunge at 15.9 is dropped and one at 16 starts. An act that lies ahead
  // of the clock holds nothing back.
  if (act != e.acts.end() && now - act->second.start >= 0 && now - act->second.start < 6) return;
  e.actions[actor] = STAGE_ACTION{now, target};
}

void record_stage_act(const std::string& actor, const std::string& target, const std::string& words,
                      uint32_t colour, double now) {
  EVENTS& e = events();
  e.acts[actor] = STAGE_ACT{now, target, words, colour};
  e.actions.erase(actor);
}

// The pointer holds until the entry is erased; a newer act is written into the same place.
const STAGE_ACT* find_stage_act(const std::string& name) {
  auto found = events().acts.find(name);
  return found == events().acts.end() ? nullptr : &found->second;
}

const STAGE_ACTION* find_stage_action(const std::string& name) {
  auto found = events().actions.find(name);
  return found == events().actions.end() ? nullptr : &found->second;
}

void erase_stage_action(const std::string& name) { events().actions.erase(name); }

void record_stage_hit(const std::string& name, double now) { events().hits[name] = now; }

bool stage_hit_time(const std::string& name, double& at) {
  auto found = events().hits.find(name);
  if (found == events().hits.end()) return false;
  at = found->second;
  return true;
}

void erase_stage_hit(const std::string& name) { events().hits.erase(name); }

void set_stage_path(const std::vector<SQUARE>& squares) {
  events().path = squares;
  stage_view().path_pending = squares.empty() ? 0 : 1;
}

const std::vector<SQUARE>& stage_path() { return events().path; }

void forget_stage_textures() { forget_prop_pictures(); }

}  // namespace y3d
