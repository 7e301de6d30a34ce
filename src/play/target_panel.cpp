#include "play/target_panel.h"

#include "session/session.h"

// No target is picked yet; the frame's candidates are only kept.
namespace y3d {
namespace {

struct CANDIDATES {
  std::vector<TARGET_CANDIDATE> list;
  double frame = -1;  // the session tick they were offered in
};

CANDIDATES& candidates() {
  static auto* c = new CANDIDATES();
  return *c;
}

}  // namespace

void draw_target_panel(bool) {}
bool target_keys(const char*) { return false; }
bool target_gamepad_button(int) { return false; }

// The list is the frame's own: a new tick starts it afresh, whether or not
// the panel was drawn in between.
void add_target_candidate(const TARGET_CANDIDATE& candidate) {
  CANDIDATES& c = candidates();
  if (c.frame != session().last_tick) {
    c.list.clear();
    c.frame = session().last_tick;
  }
  c.list.push_back(candidate);
}

const std::vector<TARGET_CANDIDATE>& target_candidates() {
  CANDIDATES& c = candidates();
  if (c.frame != session().last_tick) c.list.clear();
  return c.list;
}

}  // namespace y3d
