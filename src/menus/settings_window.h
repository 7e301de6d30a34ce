// The settings window's sections and rows beyond the open and close calls
// in menu_windows.h: the launcher draws the display and default-view
// sections too, and the key capture asks which tab is up.
#pragma once

namespace y3d {

// The tab shown while the window is open: 0 Sound .. 5 Controller.
int settings_tab();
void draw_display_settings();
void draw_view_setting();
// A slider row for a number setting; value / divisor shows with the
// decimals and the suffix.
void setting_slider(const char* key, const char* label, int decimals, const char* suffix, double divisor);

}  // namespace y3d
