// The target panel: the chosen target's card and the keys that pick one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace y3d {

// One creature seen this frame, as the session offers it to the panel.
struct TARGET_CANDIDATE {
  std::string click_id, name;
  int32_t level = 0;
  float hp = 0, mhp = 0;
  bool hostile = false, npc = false;
  float x = 0, y = 0;  // cells, with the glide's offsets
  float focus_x = 0, focus_y = 0, distance = 0;
  float world[3] = {0, 0, 0};  // the feet
  float height = 0;            // size times the view height scale
};

// allowed: targets may be picked in this frame's view.
void draw_target_panel(bool allowed);
// Adds a creature to this frame's list of targets.
void add_target_candidate(const TARGET_CANDIDATE& candidate);
// The candidates of the current session tick.
const std::vector<TARGET_CANDIDATE>& target_candidates();
// A pressed key by its key name; true when the panel used it.
bool target_keys(const char* key);
// A pressed physical gamepad button; true when the panel used it.
bool target_gamepad_button(int button);

}  // namespace y3d
