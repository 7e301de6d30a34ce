#include "fight/fight_stage.h"

namespace y3d {
namespace {

std::vector<STAGE_CALL>& calls() {
  static std::vector<STAGE_CALL>* list = new std::vector<STAGE_CALL>();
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

void reset_fight_stage() { calls().clear(); }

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

void set_stage_path(const std::vector<SQUARE>& squares) { call("set_stage_path", 0).squares = squares; }

bool stage_built() { return false; }

void forget_stage_textures() {}

const std::vector<STAGE_CALL>& stage_calls() { return calls(); }

void draw_fight_stage(double, float, float) {}
bool stage_fighter_anchor(const FIGHTER&, STAGE_ANCHOR&) { return false; }
bool stage_fighter_anchor_by_name(const std::string&, STAGE_ANCHOR&) { return false; }
bool stage_prop_rect(size_t, float[4]) { return false; }
bool stage_compass_vector(int32_t, float&, float&) { return false; }
int32_t stage_square_count() { return 0; }
int32_t stage_compass_side(int32_t) { return 0; }

}  // namespace y3d
