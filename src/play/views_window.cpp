/*
 * Shows a small settings window for as long as its flag is set and writes each choice straight to
 * the settings. The screen is redeclared on each draw from the current modes, so no copy of the
 * choices is held here. Closing from inside the window also raises a second flag, which stays up
 * until take_views_closed reads and clears it.
 */
#include "play/views_window.h"

#include <string>

#include "base/settings.h"
#include "play/backdrop.h"
#include "play/picture_modes.h"
#include "ui/chrome.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widgets.h"
#include "voice/speech_client.h"

namespace y3d {
namespace {

uint8_t view_window = 0;
bool views_closed = false;

// The choice's order on screen, and the setting each stores.
const char* const picture_options[4] = {"No picture", "2D", "Isometric", "3D"};
const char* const picture_settings[4] = {"none", "retro", "hd", "3d"};
// Indexed by picture_mode(), gives the row to mark in the two arrays above: mode 1 gives row 3,
// "3D", and mode 3 gives row 1 + 1 = 2, "Isometric". A new mode needs an entry in all three
// arrays.
const int shown_of_mode[4] = {0, 3, 1, 2};

}  // namespace

bool open_view_window() { return view_window == 1; }

void set_open_view_window(int open) { view_window = open ? 1 : 0; }

bool views_closed_pending() { return views_closed; }

bool take_views_closed() {
  bool was = views_closed;
  views_closed = false;
  return was;
}

void draw_views_window() {
  if (view_window != 1) return;
  const UI_ID window = ui_id("views_window"), back = ui_id("views_back");
  // Closing is settled before anything is declared, so the window is already gone in the frame
  // that closes it.
  if (ui_escape_pressed() || ui_clicked(back) || ui_clicked(window_close_id(window))) {
    view_window = 0;
    views_closed = true;
    return;
  }
  window_open(window, "View", 440, 0);
  row_open(8);
  icon_button(back, "chevron_back", "Back", true, 40);
  row_close();

  int picked = choice(ui_id("views_picture"), "Picture", picture_options, 4, shown_of_mode[picture_mode()]);
  // The range check keeps a result that is no row from indexing picture_settings.
  if (picked >= 0 && picked < 4) {
    set_setting_text("view_picture", picture_settings[picked]);
    keep_screen_filled();
  }
  if (on_off_choice(ui_id("views_text"), "Text", text_view_on())) {
    set_setting_number("view_text", text_view_on() ? 0 : 1);
    keep_screen_filled();
  }
  if (on_off_choice(ui_id("views_voice"), "Voice", voice_mode_on())) set_voice_mode(!voice_mode_on());
  if (on_off_choice(ui_id("views_voice_full"), "Full-screen Voice", voice_full_on()))
    set_voice_full(!voice_full_on());
  if (voice_mode_on()) {
    static const char* const fights[2] = {"Briefly", "Whole"};
    int read = choice(ui_id("views_fights"), "Fights read", fights, 2, setting_text("voice_battle") == "whole" ? 1 : 0);
    if (read == 0 || read == 1) set_setting_text("voice_battle", read == 1 ? "whole" : "brief");
    if (speech_notice_count() > 0 && !tts_available()) note_text(speech_notice().c_str());
  }
  if (picture_mode() == 3) note_text("Drag across the picture to turn the land a quarter at a time; the wheel draws it nearer.");
  paragraph(
      "Text and the picture can be on together or alone. The voice reads everything in any view; Full-screen Voice "
      "is a screen made for playing without sight.");
  window_close();
}

}  // namespace y3d
