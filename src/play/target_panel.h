// The long press a host reports, and the target panel: a creature of the
// 3D picture picked with a key, its ring and its card, and the interact key.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui_frame.h"

namespace y3d {

// One creature seen this frame, as the session offers it to the panel.
struct TARGET_CANDIDATE {
  std::string id;  // the same creature keeps it from frame to frame
  std::string name;
  int32_t level = 0;
  float hp = 0, max_hp = 0;  // max_hp 0 or less: not given
  bool hostile = false, npc = false;
  float distance = 0;  // from the player, in map units
  float x = 0, y = 0;  // map position
  float player_x = 0, player_y = 0;
  float feet[3] = {0, 0, 0};  // world point under it
  float height = 0;           // world units as drawn
};

// ---- Long press (pixels of the window) ----
void note_long_press(float x, float y);
// True, and the press taken, when a press at most 0.5 s old lies inside
// the element's last rectangle.
bool take_long_press_in(UI_ID id);
bool take_long_press(UI_ID id, float* x, float* y);

// ---- Targets ----
// world_view: targets may be picked in this frame's view.
void draw_target_panel(bool world_view);
// Adds a creature of this frame; the first offer of a frame starts anew.
void add_target_candidate(const TARGET_CANDIDATE& candidate);
// The candidates of the current frame.
const std::vector<TARGET_CANDIDATE>& target_candidates();
// The chosen target's id; empty when none.
const std::string& target_id();
// A pressed key by its key name; true when the panel used it.
bool target_keys(const char* key);
bool key_is_action(const char* key, const char* action);
void next_target();
bool interact_with_target();
// A pressed physical gamepad button; true when the panel used it.
bool target_gamepad_button(int button);

}  // namespace y3d
