// The Ways out compass beside the text pane, and the small line icons the
// compass, its exit buttons and the minimaps' tools draw.
#pragma once
#include <cstdint>
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

// One icon's drawing order, read by its leaf when the tree is drawn.
struct ICON_SLOT {
  int32_t kind = 0;  // 0..7; anything else a dot
  float angle = 0;   // degrees, clockwise on screen
  uint8_t mirror = 0;
  uint32_t colour = 0xFFFFFF;
  float alpha = 1;
  float stroke = 2;  // grid units of the 24-unit grid
};

// Placed right and bottom units from the view's right and bottom edges.
void draw_ways_compass(float right, float bottom, float yaw, double now, float size);
// A size x size leaf with the exit word's icon.
void draw_exit_icon(const std::string& word, float size);
// The round seal of "up" (index 8) or "down" (9), with its button.
void draw_way_seal(int index, const std::string& word, const char* label, double now);
// Press, hold-repeat and click of an exit button declared before.
void exit_button_action(UI_ID id, const std::string& word, double now);
// The custom leaf's drawing of one ICON_SLOT.
void draw_way_icon(const float* rect, void* user);
// Declares a size x size leaf drawing the icon (a slot of the ring of 256).
void draw_icon(const ICON_SLOT& icon, float size);

}  // namespace y3d
