// The game menu, the near window and the settings window.
#pragma once

namespace y3d {

void draw_game_menu();
void set_menu_open(int flag);
bool menu_is_open();
void draw_near_window();
void set_near_open(int flag);
bool near_is_open();
void draw_settings_window();
void close_settings();
bool settings_is_open();

}  // namespace y3d
