// What the fight bar's files share among themselves: the bar's state, its
// widgets, the skill bar and the squares grid. Nothing outside the bar's
// files includes this.
#pragma once
#include <cstdint>
#include <string>

#include "fight/battle.h"
#include "ui/ui_frame.h"

namespace y3d {

// The fighter whose card shows this frame.
struct FIGHT_BAR_HOVER {
  std::string fighter_id;
  UI_ID element = 0;
};

// One drag towards the skill bar, from press to release.
struct FIGHT_BAR_DRAG {
  UI_ID source_element = 0;
  std::string text;
  int32_t source_slot = -1;
  float start[2] = {0, 0}, point[2] = {0, 0};  // pixels
  bool dragging = false;
};

struct FIGHT_BAR_STATE {
  int32_t page = 0;  // 0 no list, 1 Skills, 2 Items, 3 Parts
  std::string class_filter, family_filter;
  // The turn of mine last told, by fight, round and fighter (empty: none),
  // and whether it asked for my facing: a slow frame may take one turn's
  // end and the next one's start at once.
  std::string told_turn;
  bool told_facing = false;
  UI_ID turn_focus = 0;  // the control my turn's focus goes to, once it is drawn
  std::string thinking_key;
  double thinking_since = 0;
  double move_hint_at = -100;
  double now = 0;  // the frame time of the bar's last call
  FIGHT_BAR_HOVER hover;
  FIGHT_BAR_DRAG drag;
};
FIGHT_BAR_STATE& fight_bar_state();

// ---- Widgets (sizes in UI units) ----
void bar_header(const char* title, const char* right, bool centred);
void bar_note(const char* text);
// name: what a reader hears it as, when not the label.
bool bar_button(UI_ID id, const char* label, bool highlighted, bool disabled, const char* name = nullptr);
bool fold_button(const char* label);
void progress_bar(uint32_t colour, float fraction, float height);
void stat_bar(int32_t value, int32_t maximum, uint32_t bar_colour, uint32_t number_colour);
void vertical_rule();
// A creature's face picture: picture id and texture rectangle.
bool face_picture(const FIGHTER& fighter, int32_t& picture, float uv[4]);
void fighter_face(const FIGHTER& fighter, uint32_t ring, float size, float ring_width);
void turn_order_faces();
void fight_side_list(const char* title, bool friends, float width);
void fighter_hover_card();
// The last fighter with this id; null when none.
const FIGHTER* fighter_by_id(const std::string& id);
// The whole first character of the text ("?" when empty).
std::string first_character(const std::string& text);

// ---- Skill bar and squares ----
void fight_skill_bar();
void drag_to_skill_bar();
void draw_fight_squares(bool display_only);
// Starts a drag of the element when the pointer holds it down.
void drag_from(UI_ID element, const std::string& text, int32_t source_slot);
// A drag that showed ends in a drop, not in a click of its source.
bool dragged_from(UI_ID element);
// The walk command from my square to (x, y); empty when no single command
// reaches it exactly.
std::string walk_command(int32_t from_x, int32_t from_y, int32_t x, int32_t y);
// Up to three initials, a-z raised.
std::string slot_short_form(const std::string& text);
// The answer to a slot's text pressed on my turn.
void use_fight_slot(const std::string& text);

}  // namespace y3d
