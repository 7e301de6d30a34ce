#include "menus/menu_windows.h"

// The windows are not built yet; their open flags are kept so that the
// frame's rules about them hold.
namespace y3d {
namespace {
bool menu_open = false;
bool near_open = false;
bool settings_open = false;
}  // namespace

void draw_game_menu() {}
void set_menu_open(int flag) { menu_open = flag != 0; }
bool menu_is_open() { return menu_open; }
void draw_near_window() {}
void set_near_open(int flag) { near_open = flag != 0; }
bool near_is_open() { return near_open; }
void draw_settings_window() {}
void close_settings() { settings_open = false; }
bool settings_is_open() { return settings_open; }

}  // namespace y3d
