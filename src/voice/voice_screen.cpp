/*
 * Draws the full-screen Voice window and the floating talk button, both rebuilt on each call.
 * Their opposite checks of full_voice_on decide which of the two appears. The window stacks a
 * button row, any notice, the fight, the last line said, the reading controls, the talk button and
 * a command line. Buttons act at once on the speech client or the voice modes, and typed lines go
 * through voice_command before they reach the world.
 */
#include "voice/voice_screen.h"

#include <cmath>

#include "base/outbox.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "fight/fight_bar.h"
#include "menus/menu_windows.h"
#include "play/backdrop.h"
#include "play/picture_modes.h"
#include "ui/chrome.h"
#include "ui/ui_access.h"
#include "ui/ui_frame.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"
#include "voice/narrator.h"
#include "voice/speech_client.h"
#include "voice/voice_commands.h"

namespace y3d {
namespace {

// The talk button the pointer holds down, shared by both buttons, so the
// explanation is spoken once per press and not once per frame.
UI_ID talk_hold_id = 0;

// An empty box that takes the spare width: one pushes what follows to the far side, one at each
// end centres what lies between.
void spacer() {
  STYLE s;
  s.width = size_grow();
  ui_open(0, &s);
  ui_close();
}

void centred_text(const char* text, const char* font, float size, uint32_t rgb, float line_gap) {
  STYLE across;
  // The box spans the full width so that the text has something to be centred in.
  across.width = size_grow();
  across.align_cross = 1;
  ui_open(0, &across);
  TEXT_STYLE t = text_look(font, size, rgb);
  t.wrap = 1;
  t.align = 1;
  t.line_gap = line_gap;
  ui_text(text, &t);
  ui_close();
}

// There is no speech recognition: holding a talk button explains that, and
// pressing one by key silences the reading.
void talk_hold(UI_ID id) {
  float x = 0, y = 0;
  if (ui_drag_point(id, &x, &y)) {
    // Held for 30 frames, the button explains itself on the first and does nothing on the other
    // 29.
    if (talk_hold_id != id) {
      talk_hold_id = id;
      explain_no_speech();
    }
  } else if (talk_hold_id == id) {
    // Only the button that began the hold ends it, so drawing the other one leaves the hold alone.
    talk_hold_id = 0;
  } else {
    bool clicked = false;
    if (ui_clicked_by_key(id, &clicked)) stop_speech();
  }
}

void fight_from_above() {
  STYLE s;
  s.width = size_grow();
  pad(s, 12, 12, 12, 12);
  s.align_main = s.align_cross = 1;
  s.border_colour = colour_hex(0xE6C675, 0.35f);
  s.border_width = 0;
  s.radius = 14;
  s.shadow_colour = colour_hex(0xE6C675, 0.21f);
  s.shadow_size = 12;
  s.clip = 1;
  s.role = ROLE_PICTURE;
  s.name = "The fight from above";
  ui_open(ui_id("voice_fight"), &s);
  show_fight_squares();
  ui_close();
}

void command_line() {
  std::string& typed = voice_typed_line();
  row_open(8);
  // Both widgets are called before either result is tested; joining the calls with || would leave
  // Go undrawn in the frame that Enter is pressed.
  const bool enter = text_field(ui_id("voice_line"), typed, "Or type a command", 240);
  const bool go = small_button(ui_id("voice_go"), "Go", false);
  row_close();
  if (!enter && !go) return;
  const std::string line = tidy_spaces(typed);
  // A blank line is not sent, and the field keeps what it holds.
  if (line.empty()) return;
  // A voice command stays here; anything else is the world's.
  if (!voice_command(line.c_str())) send_command(line.c_str());
  typed.clear();
}

}  // namespace

std::string& voice_typed_line() {
  // Allocated once and not freed, so the reference stays valid for callers and the text lasts
  // between frames.
  static auto* typed = new std::string();
  return *typed;
}

void draw_voice_screen() {
  if (!full_voice_on()) return;
  draw_dark_backdrop();
  window_open_without_close(ui_id("voice_screen"), "Voice", 620, 0);

  row_open(10);
  if (icon_button(ui_id("voice_menu"), "chevron_back", "Main menu", true, 52)) set_menu_open(1);
  spacer();
  if (icon_button(ui_id("voice_leave_full"), "voice_shrink", "Leave Full-screen Voice", false, 52))
    set_voice_full(false);
  if (icon_button(ui_id("voice_off"), "voice_off", "Turn the voice off", false, 52)) {
    // Both are switched off: leaving full-screen alone, as the button above does, brings up the
    // floating talk button instead.
    set_voice_full(false);
    set_voice_mode(false);
  }
  row_close();

  // Notices about a single sentence stay hidden here while the world's voice is available.
  if (speech_notice_count() > 0 && !tts_available()) note_text(speech_notice().c_str());
  const bool fight_shown = setting_on("voice_fight") && in_battle() && fight_on_squares();
  if (fight_shown) fight_from_above();

  const std::string& said = voice_last_said();
  centred_text(said.empty() ? "Full-screen Voice is on. Everything the world says is read to you." : said.c_str(),
               "title", 24, 0xF6F1E2, 2.4f);
  // Nothing is ever heard: there is no speech recognition here.
  centred_text(" ", "body", 17, 0x6FCF9C, 0);

  row_open(18);
  spacer();
  if (icon_button(ui_id("voice_replay"), "voice_replay", "Read the last line again (R)", false, 60)) replay_speech();
  if (icon_button(ui_id("voice_stop"), "voice_stop", "Stop reading", false, 60)) stop_speech();
  if (icon_button(ui_id("voice_skip"), "voice_skip", "Skip to the next line (N)", false, 60)) skip_speech();
  spacer();
  row_close();

  row_open(0);
  spacer();
  // The button shrinks to make room for the fight: a view 1000 high gives 160 with it, and 260
  // capped to 220 without.
  const float size = std::fmin(ui_view_height() * (fight_shown ? 0.16f : 0.26f), 220.0f);
  draw_mic_button(ui_id("voice_talk"), false, "Hold to talk, or tap", size);
  talk_hold(ui_id("voice_talk"));
  spacer();
  row_close();

  centred_text(voice_ask_open() ? "A question waits: say or type yes or no."
                                : "Speaking commands needs Windows' speech recognition or the Android app; type "
                                  "them below.",
               "body", 15, 0xA9AE9C, 0);
  command_line();
  window_close();
}

void draw_talk_button() {
  if (!voice_mode_on() || full_voice_on()) return;
  const bool left = setting_text("voice_hand") == "left";
  STYLE s;
  float_in_view(s, left ? 0 : 2, 2, 2);
  // The sideways offset changes sign with the chosen hand, so the button moves inwards from either
  // edge.
  s.offset_x = left ? 14 : -14;
  s.offset_y = -100;
  ui_open(0, &s);
  draw_mic_button(ui_id("voice_float"), false, "Hold to talk, or tap to say one thing (the ` key)", 60);
  ui_close();
  talk_hold(ui_id("voice_float"));
}

}  // namespace y3d
