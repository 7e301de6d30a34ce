#include "play/play_keys.h"

#include <cstring>
#include <string>

#include "base/bindings.h"
#include "base/key_names.h"
#include "fight/battle.h"
#include "launcher/doors.h"
#include "livemap/live_map.h"
#include "livemap/map_controls.h"
#include "menus/bug_report.h"
#include "menus/interface_window.h"
#include "menus/menu_windows.h"
#include "play/chat_line.h"
#include "play/picture_modes.h"
#include "play/skill_bar.h"
#include "play/target_panel.h"
#include "play/views_window.h"
#include "session/session.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"

namespace y3d {
namespace {

constexpr int UI_ESCAPE = 5;
// One notch of the wheel over the world.
constexpr float ZOOM_STEP = 1.5f;
// The drag that turns the isometric view by one quarter.
constexpr float QUARTER_DRAG = 0.45f;
// The live map's round buttons.
enum { MAP_TURN_LEFT, MAP_TURN_RIGHT, MAP_ZOOM_IN, MAP_ZOOM_OUT };

// The bag, the gear and the character are pages of the game menu: the key
// of the page shown closes the menu, any other shows its page.
bool toggle_page(int page) {
  if (menu_is_open() && menu_state().page == page) {
    set_menu_open(0);
    return true;
  }
  // The live map and the menu never stand together on the play screen.
  if (live_map_is_open()) set_live_map_open(false);
  open_menu_page(page);
  return true;
}

bool toggle_map() {
  if (!live_map_is_open() && menu_is_open()) set_menu_open(0);
  set_live_map_open(!live_map_is_open());
  return true;
}

bool zoom(float step, int map_button) {
  if (live_map_is_open()) {
    press_map_control(map_button);
    return true;
  }
  if (menu_is_open()) return false;
  orbit_camera(0, 0, step);
  return true;
}

// Held, the turn keys turn the view steadily (the main loop's movement
// step); a press turns the globe, and the isometric view, which turns by
// quarters, at once by one.
bool turn(float sign, int map_button) {
  if (live_map_is_open()) {
    if (!live_map_window().world_view) return false;
    press_map_control(map_button);
    return true;
  }
  if (menu_is_open() || picture_mode() != 3 || fight_view_active()) return false;
  orbit_camera(sign * QUARTER_DRAG, 0, 0);
  return true;
}

int slot_of(const char* key) {
  for (int i = 0; i < 10; i++) {
    const std::string action = "slot_" + std::to_string(i + 1);
    if (key_is_action(key, action.c_str())) return i;
  }
  return -1;
}

}  // namespace

bool interface_has_keys() {
  return any_window_open() || ui_hit_index(ui_focused_id()) >= 0;
}

bool interface_has_arrows() { return any_window_open() || in_battle() || ui_focus_by_keys(); }

bool play_keys(const char* key) {
  if (!key || !*key || session().state != 3 || rebirth_in_world() || ui_editing_any()) return false;
  if (settings_is_open() || interface_window_open() || bug_window_open() || open_view_window()) return false;
  if (key_is_action(key, "map")) return toggle_map();
  if (key_is_action(key, "inventory")) return toggle_page(1);
  if (key_is_action(key, "equipment")) return toggle_page(2);
  if (key_is_action(key, "character")) return toggle_page(3);
  // Escape itself goes on to the interface as it always does; another key
  // bound to the menu stands in for it.
  if (key_is_action(key, "menu")) {
    if (std::strcmp(key, "Escape") == 0) return false;
    ui_push_key(UI_ESCAPE);
    return true;
  }
  if (key_is_action(key, "chat")) {
    const bool presses = std::strcmp(key, "Enter") == 0 || std::strcmp(key, " ") == 0;
    return !(presses && interface_has_keys()) && focus_chat_line();
  }
  if (key_is_action(key, "zoom_in")) return zoom(-ZOOM_STEP, MAP_ZOOM_IN);
  if (key_is_action(key, "zoom_out")) return zoom(ZOOM_STEP, MAP_ZOOM_OUT);
  if (key_is_action(key, "turn_left")) return turn(-1, MAP_TURN_LEFT);
  if (key_is_action(key, "turn_right")) return turn(1, MAP_TURN_RIGHT);
  // The skill bar has one row: with Shift a slot key asks for a second
  // row there is not, and does nothing.
  const int slot = slot_of(key);
  if (slot >= 0 && !key_held("Shift") && !menu_is_open() && !live_map_is_open()) return use_skill_slot_key(slot);
  return false;
}

}  // namespace y3d
