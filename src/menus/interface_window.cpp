/*
 * Draws a window with two sections, text style and interface size, and writes each change straight
 * to the settings. Opening sets the open flag and the section order, which drawing reads each
 * frame. A frame first looks for a close, which hands back to the menu, and only then builds the
 * window.
 */
#include "menus/interface_window.h"

#include <cstdio>

#include "base/settings.h"
#include "menus/menu_windows.h"
#include "ui/chrome.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

bool interface_open = false;
bool text_first = false;

void text_part() {
  group_heading("Text");
  caption("font style");
  static const char* const options[2] = {"Website (IBM Plex Sans)", "Typewriter"};
  // Any stored value other than "mono" shows as the first option.
  const int current = setting_text("text_style") == "mono" ? 1 : 0;
  const int picked = choice(ui_id("text_style"), "Text style", options, 2, current);
  if (picked >= 0) set_setting_text("text_style", picked == 1 ? "mono" : "plex");
}

void layout_part() {
  group_heading("Layout");
  caption("size and sections");
  const double size = setting_number("interface_size");
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", size);
  float moved = 0;
  const ACCESS_RANGE range{80, 140, size, 5};  // the setting keeps whole fives
  // The slider works in fractions of the 60 points between 80 and 140: a size of 110 sits at 0.5,
  // and a move to 0.25 stores 95.
  if (slider(ui_id("interface_size"), "Interface size", text, &moved, (float)((size - 80) / 60), &range))
    set_setting_number("interface_size", moved * 60.0 + 80);
}

}  // namespace

bool interface_window_open() { return interface_open; }

void open_interface_window(int section) {
  interface_open = true;
  text_first = section == 1;
}

void draw_interface_window() {
  if (!interface_open) return;
  const UI_ID window = ui_id("interface_window");
  // Back is asked for by id before it is drawn, so this id must match the one given to
  // small_button below.
  if (ui_escape_pressed() || ui_clicked(ui_id("interface_back")) || ui_clicked(window_close_id(window))) {
    interface_open = false;
    return_to_menu();
    // The Escape that closed the window is spent: the menu it goes back to
    // is drawn later in this frame, and would close on it too.
    ui_take_escape();
    return;
  }
  window_open(window, "Settings", 700, 620);
  column_open(10);
  if (text_first) {
    text_part();
    divider();
    layout_part();
  } else {
    layout_part();
    divider();
    text_part();
  }
  divider();
  row_open(8);
  small_button(ui_id("interface_back"), "Back", true);
  row_close();
  column_close();
  window_close();
}

}  // namespace y3d
