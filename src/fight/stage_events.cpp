#include "fight/stage_events.h"

#include "fight/fight_stage.h"

namespace y3d {
namespace {

std::vector<STAGE_CALL>& calls() {
  static std::vector<STAGE_CALL>* list = new std::vector<STAGE_CALL>();
  return *list;
}

std::vector<SQUARE>& path() {
  static std::vector<SQUARE>* list = new std::vector<SQUARE>();
  return *list;
}

// A fight the world never ends must not grow the list without end.
constexpr size_t calls_kept = 256;

STAGE_CALL& call(const char* what, double now) {
  if (calls().size() >= calls_kept) calls().erase(calls().begin());
  calls().push_back({});
  STAGE_CALL& c = calls().back();
  c.what = what;
  c.now = now;
  return c;
}

}  // namespace

void reset_fight_stage() {
  STAGE_VIEW& v = stage_view();
  const float scale = v.pixel_scale;
  const double last = v.last_frame;
  v = STAGE_VIEW();
  v.pixel_scale = scale;
  v.last_frame = last;
  clear_stage_squares();
  clear_stage_prop_rects();
  path().clear();
  calls().clear();
  clear_stage_effects();
}

void vfx_for_battle_event(const json::VALUE&, double now) { call("vfx_for_battle_event", now); }

void record_stage_act(const std::string& actor, const std::string& target, const std::string& words,
                      uint32_t colour, double now) {
  STAGE_CALL& c = call("record_stage_act", now);
  c.actor = actor;
  c.target = target;
  c.words = words;
  c.colour = colour;
}

void start_stage_action(const std::string& actor, const std::string& target, double now) {
  STAGE_CALL& c = call("start_stage_action", now);
  c.actor = actor;
  c.target = target;
}

void record_stage_hit(const std::string& name, double now) { call("record_stage_hit", now).target = name; }

void set_stage_path(const std::vector<SQUARE>& squares) {
  call("set_stage_path", 0).squares = squares;
  path() = squares;
  stage_view().path_pending = squares.empty() ? 0 : 1;
}

const std::vector<SQUARE>& stage_path() { return path(); }

void forget_stage_textures() {}

const std::vector<STAGE_CALL>& stage_calls() { return calls(); }

}  // namespace y3d
