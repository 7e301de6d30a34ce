/*
 * Draws the settings window afresh each frame from the stored settings, with just three variables
 * of its own: whether it is open, which tab is up and whether that tab still waits for the focus.
 * A frame first settles Escape, Back and the close button, then applies a reset, then draws the
 * tabs and the page of the current one. The page's rows read a setting, show it and write a change
 * straight back, so there is no separate apply step and closing discards nothing. Small
 * table-driven helpers turn a setting's key into a choice, a switch or a slider, and the key also
 * serves as the row's UI id.
 */
#include "menus/settings_window.h"

#include <cstdio>
#include <string>

#include "base/settings.h"
#include "menus/key_capture.h"
#include "menus/menu_windows.h"
#include "play/picture_modes.h"
#include "ui/chrome.h"
#include "ui/lists.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"
#include "voice/speech_client.h"
#include "world/view_distance.h"

namespace y3d {
namespace {

bool settings_open = false;
int current_tab = 0;
bool focus_tab = false;  // opened, its tab not yet focused

// The stored text is what goes into the settings and is compared when reading them back, so
// changing one orphans values already saved; the shown text can be reworded freely.
struct OPTION {
  const char* shown;
  const char* stored;
};

// A choice of a text setting: what each option shows and what it stores.
struct CHOICE_SETTING {
  const char* key;
  const char* label;
  // Room for five, the same bound as the array setting_choice copies the labels into. A sixth
  // option needs both enlarged.
  OPTION options[5];
  // How many of the options are filled in. The rest are null pointers, which shown_option would
  // compare with a string, so this must not exceed the entries given.
  int count;
};

const CHOICE_SETTING window_mode = {
    "window_mode", "Screen", {{"Window", "windowed"}, {"Borderless", "borderless"}, {"Exclusive", "exclusive"}}, 3};
const CHOICE_SETTING resolution = {"resolution",
                                   "Resolution",
                                   {{"Screen's own", "auto"},
                                    {"1280x720", "1280x720"},
                                    {"1600x900", "1600x900"},
                                    {"1920x1080", "1920x1080"},
                                    {"2560x1440", "2560x1440"}},
                                   5};
const CHOICE_SETTING renderer = {
    "renderer", "Graphics", {{"Best it can", "auto"}, {"Vulkan", "vulkan"}, {"OpenGL ES 3", "gles3"}}, 3};
const CHOICE_SETTING view_picture = {
    "view_picture", "Opens in", {{"3D", "3d"}, {"2D", "retro"}, {"Isometric", "hd"}, {"Text only", "none"}}, 4};
const CHOICE_SETTING voice_hand = {
    "voice_hand", "Talk button's corner", {{"Bottom right", "right"}, {"Bottom left", "left"}}, 2};
const CHOICE_SETTING voice_battle = {"voice_battle",
                                     "Fights read aloud",
                                     {{"Brief: your turn, what touches you, deaths", "brief"},
                                      {"Everything in the fight's log", "whole"}},
                                     2};
const CHOICE_SETTING colour_filter = {
    "colour_filter",
    "Colour filter",
    {{"None", "none"}, {"Red-weak", "protan"}, {"Green-weak", "deutan"}, {"Blue-yellow", "tritan"}},
    4};
const CHOICE_SETTING filter_mode = {"filter_mode", "Filter mode", {{"Correct", "correct"}, {"Simulate", "simulate"}}, 2};
const CHOICE_SETTING motion = {
    "motion", "Motion", {{"As the device is set", "auto"}, {"Reduced", "reduce"}, {"Full", "full"}}, 3};

// The position in this table numbers the buttons' ids, and graphics_tab walks it with a literal 7,
// so a new style means changing both sizes.
const OPTION plate_styles[7] = {
    {"Slim Vine", "slim_vine"},
    {"Slim Vine, notched", "slim_vine_notch"},
    {"Slim Vine, ends only", "slim_vine_ends"},
    {"Slim Vine, name and level apart", "slim_vine_split"},
    {"Slim Vine, as wide as the name", "slim_vine_name"},
    {"Ivy", "ivy"},
    {"Leaf and Wood, with your face", "leaf_face"},
};

// In the order of the tab numbers: the switch in draw_settings_window and the range check in
// open_settings rely on the same 0 to 5.
const char* const tab_names[6] = {"Sound", "Voice", "Accessibility", "Graphics", "Keys", "Controller"};

// The option shown for the stored text: an unknown text shows the first.
int shown_option(const CHOICE_SETTING& c) {
  const std::string& stored = setting_text(c.key);
  for (int i = 0; i < c.count; i++)
    if (stored == c.options[i].stored) return i;
  return 0;
}

// Answers the option shown after this frame.
int setting_choice(const CHOICE_SETTING& c) {
  const char* shown[5];
  for (int i = 0; i < c.count; i++) shown[i] = c.options[i].shown;
  int current = shown_option(c);
  const int picked = choice(ui_id(c.key), c.label, shown, c.count, current);
  // The answer moves to the picked option only when the store accepts the text; a refused one
  // leaves the old index standing.
  if (picked >= 0 && set_setting_text(c.key, c.options[picked].stored)) current = picked;
  return current;
}

// A switch over a setting; answers whether it is on after this frame.
bool setting_switch(const char* key, const char* label) {
  const UI_ID id = ui_id(key);
  bool on = setting_on(key);
  if (on_off_choice(id, label, on)) {
    on = !on;
    set_setting_number(key, on ? 1 : 0);
  }
  hover_hint(id, "On or off");
  return on;
}

// A caption's look, wrapped to the page's width so a long one does not
// widen the page past the window.
void wrapped_caption(const char* text) {
  STYLE box;
  box.width = size_grow();
  ui_open(0, &box);
  TEXT_STYLE t = text_look("mono", 12, HUE_MUTED);
  t.wrap = 1;
  t.line_gap = 3;
  ui_text(text, &t);
  ui_close();
}

// Finds a setting's row, which holds its minimum, maximum and step, by a linear search on the
// name. An unknown key falls back to row 0 and would borrow that row's range, so keys must match
// the names exactly.
int setting_index(const char* key) {
  const std::string name = key;
  for (int i = 0; i < setting_count(); i++)
    if (name == setting_row(i).name) return i;
  return 0;
}

// Each loudness slider is drawn only while its switch is on; the stored loudness is not touched by
// switching off, so it returns as it was.
void sound_tab() {
  group_heading("Sound");
  if (setting_switch("sound_on", "Sound effects")) setting_slider("sound_loudness", "How loud", 0, "%", 1);
  divider();
  if (setting_switch("music_on", "Music")) setting_slider("music_loudness", "How loud", 0, "%", 1);
  divider();
  if (setting_switch("steps_on", "Footsteps and hoofbeats")) setting_slider("steps_loudness", "How loud", 0, "%", 1);
  divider();
  setting_switch("villager_chat", "Villager chat");
  wrapped_caption("Off mutes the townsfolk's talk as you pass. They still answer when you talk to them.");
}

void narrator_buttons() {
  const int count = tts_preset_count();
  if (count <= 0) return;
  group_heading("Narrator");
  // A stored narrator that is not among the presets shows the first one as selected, without
  // writing that back.
  int selected = find_tts_preset(setting_text("voice_narrator").c_str());
  if (selected < 0) selected = 0;
  for (int i = 0; i < count; i++) {
    const std::string name = tts_preset_name(i);
    // Pressing the narrator already selected does nothing, which keeps a speed the player has
    // tuned from being overwritten by the preset's.
    if (button(ui_id_indexed("settings_narrator", (uint32_t)i), name.c_str(), i == selected) && i != selected) {
      set_setting_text("voice_narrator", tts_preset_id(i).c_str());
      // Each preset brings its own speed. The Speed slider is drawn after these buttons in
      // voice_tab, so it shows the new value in the same frame.
      set_setting_number("voice_speed", tts_preset_speed(i));
    }
  }
  divider();
}

void voice_tab() {
  group_heading("Voice");
  if (!tts_available()) note_text("This world has no narrator; these are kept for one that has.");
  narrator_buttons();
  setting_slider("voice_speed", "Speed", 2, "", 1);
  setting_slider("voice_pause", "Pause between sentences", 2, " seconds", 1);
  setting_slider("voice_dwell", "Read ahead after standing still for", 0, " seconds", 1);
  divider();
  if (small_button(ui_id("settings_hear"), "Hear it", false))
    say_now("The lamps are lit along the market, and the night is yours.", false);
  divider();
  group_heading("Voice Mode");
  const UI_ID full = ui_id("voice_full");
  const bool on = voice_full_on();
  // Goes through voice_full_on and set_voice_full instead of setting_switch, because turning it on
  // also has to ask for the narrator's details. The variable on holds the state before the press,
  // so !on below means it was just switched on.
  if (on_off_choice(full, "Full-screen Voice: a screen made for playing without sight", on)) {
    set_voice_full(!on);
    if (!on) request_tts_info();
  }
  hover_hint(full, "On or off");
  setting_switch("voice_fight", "Show the fight from above on the Full-screen Voice screen");
  setting_choice(voice_hand);
  setting_choice(voice_battle);
  // Kept for a listening mode to come; nothing reads it yet.
  setting_switch("voice_wake", "Always listen for \"Yorvane, ...\" in Voice Mode");
}

void accessibility_tab() {
  group_heading("Accessibility");
  // Option 0 is "None", and an unknown stored text also counts as 0, so the mode and strength rows
  // appear only with a filter in force.
  if (setting_choice(colour_filter) != 0) {
    setting_choice(filter_mode);
    setting_slider("filter_strength", "Filter strength", 0, "%", 1);
  }
  divider();
  setting_slider("brightness", "Brightness", 0, "%", 1);
  setting_slider("gamma", "Gamma", 2, "", 100);
  setting_slider("sharpen", "Sharpen", 0, "%", 1);
  setting_switch("high_contrast", "High contrast");
  divider();
  setting_slider("label_size", "Names and labels in the picture", 0, "%", 1);
  setting_choice(motion);
  setting_switch("shapes", "Show shapes as well as colours");
}

void graphics_tab() {
  draw_display_settings();
  draw_view_setting();
  group_heading("View distance");
  const SETTING& row = setting_row(setting_index("view_distance"));
  // Zero or less stands for automatic, and the label then gives the distance in chunks now in
  // effect. That special text is why this row is built by hand and not with setting_slider.
  const double value = setting_number("view_distance");
  char text[48];
  if (value <= 0)
    std::snprintf(text, sizeof text, "Automatic (%d)", view_distance_chunks());
  else
    std::snprintf(text, sizeof text, "%d chunks", (int)value);
  const double span = row.maximum - row.minimum;
  const float position = span > 0 ? (float)((value - row.minimum) / span) : 0.0f;
  float moved = 0;
  const ACCESS_RANGE range{row.minimum, row.maximum, value, row.step};
  // The slider works in shares of the range, so the answer is scaled back: with a range of 0 to
  // 32, a share of 0.25 stores 8.
  if (slider(ui_id("view_distance"), "Land drawn in full", text, &moved, position, &range))
    set_setting_number("view_distance", moved * span + row.minimum);
  divider();
  group_heading("Nameplates");
  const std::string& style = setting_text("plate_style");
  for (int i = 0; i < 7; i++)
    if (button(ui_id_indexed("settings_plate", (uint32_t)i), plate_styles[i].shown, style == plate_styles[i].stored))
      set_setting_text("plate_style", plate_styles[i].stored);
  divider();
  setting_switch("plate_spirit", "Show spirit on nameplates");
  setting_switch("plate_stamina", "Show stamina on nameplates");
}

// A tab shown anew starts at its top.
void scroll_page_to_top() { ui_set_scroll(ui_id_part(ui_id("settings_window")), 0); }

// For the player's own way out. close_settings alone does not bring the menu back, which suits
// callers that only want the window gone.
void leave_settings() {
  close_settings();
  return_to_menu();
}

}  // namespace

// A tab outside 0 to 5 opens Sound: open_settings(9) gives tab 0. The focus is only requested
// here, since the tab is not declared until the window is next drawn.
void open_settings(int tab) {
  settings_open = true;
  current_tab = tab >= 0 && tab <= 5 ? tab : 0;
  focus_tab = true;
  scroll_page_to_top();
}

// Captures are cancelled too, so that a key row left waiting does not go on listening once its
// window has gone.
void close_settings() {
  settings_open = false;
  cancel_captures();
}

bool settings_is_open() { return settings_open; }
int settings_tab() { return current_tab; }

// Position and value are kept in the setting's own units, while the text and the accessible range
// are divided. A row of 50 to 150 holding 100, with divisor 100 and two decimals, shows "1.00" at
// position 0.5 and announces a range of 0.5 to 1.5. A divisor of 0 counts as 1.
void setting_slider(const char* key, const char* label, int decimals, const char* suffix, double divisor) {
  const SETTING& row = setting_row(setting_index(key));
  const double value = setting_number(key);
  const double span = row.maximum - row.minimum;
  // A row whose minimum equals its maximum would divide by zero; it sits at the left end instead.
  const float position = span > 0 ? (float)((value - row.minimum) / span) : 0.0f;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f%s", decimals, divisor != 0 ? value / divisor : value, suffix ? suffix : "");
  const double unit = divisor != 0 ? divisor : 1;
  const ACCESS_RANGE range{row.minimum / unit, row.maximum / unit, value / unit, row.step / unit};
  float moved = 0;
  if (!slider(ui_id(key), label, text, &moved, position, &range)) return;
  set_setting_number(key, moved * span + row.minimum);
  // A key's step shorter than half the row's own snaps back where it was
  // (a few seconds' range): it takes one whole step of the row instead.
  const int step = ui_arrow_step(ui_id(key));
  // With a range of 0 to 8 in steps of 1, a key moving the slider by 0.05 asks for 3.4 from 3,
  // which settles back on 3; the whole step then makes it 4. The sign of step gives the direction,
  // and a drag, which has no arrow step, is left alone.
  if (step != 0 && setting_number(key) == value) set_setting_number(key, value + step * row.step);
}

void draw_display_settings() {
  group_heading("Display");
  setting_choice(window_mode);
  note_text(
      "Borderless is full screen windowed: other windows come over it at once. Exclusive takes the whole screen at "
      "the resolution chosen.");
  setting_choice(resolution);
  setting_choice(renderer);
  note_text("A change of graphics is felt the next time the game starts.");
  divider();
}

// The text view is switched on in every frame this section is drawn with "Text only" chosen, not
// just when it is picked.
void draw_view_setting() {
  group_heading("Default view");
  setting_choice(view_picture);
  // With no picture the text view is what remains to play by.
  if (setting_text("view_picture") == "none") set_setting_number("view_text", 1);
  divider();
}

void draw_login_settings(bool show_password) {
  draw_display_settings();
  draw_view_setting();
  if (!show_password) return;
  group_heading("Save password");
  setting_switch("save_password", "Save password");
  note_text(
      "The password is kept on this computer only, in your desktop's own keyring. Turning this off forgets it.");
  divider();
}

// Handles leaving before anything is drawn. Escape during a pending key capture belongs to the
// capture, so the window stays and draw_settings_window cancels the capture instead. A second call
// in the same frame is harmless: after a close, settings_open is already false.
void settle_settings_window() {
  if (!settings_open || (ui_escape_pressed() && capture_pending())) return;
  if (ui_escape_pressed() || ui_clicked(ui_id("settings_back")) ||
      ui_clicked(window_close_id(ui_id("settings_window")))) {
    leave_settings();
    // Consumes the key press, so one Escape does not also act on what is handled later in the
    // frame.
    ui_take_escape();
  }
}

void draw_settings_window() {
  settle_settings_window();
  if (!settings_open) return;
  const UI_ID window = ui_id("settings_window");
  if (ui_escape_pressed() && capture_pending()) cancel_captures();
  // Read before the page is declared, so its rows already show the defaults in this frame.
  if (ui_clicked(ui_id("settings_reset"))) reset_settings();

  // The window keeps one size on every tab and only the page scrolls, so
  // the tabs and the footer stay under the pointer.
  fixed_window_open(window, "Settings", 700, 620);
  const bool narrow = ui_narrow();
  STYLE strip_and_page;
  strip_and_page.width = size_grow();
  strip_and_page.height = size_grow();
  // A narrow view stacks the tabs above the page; a wide one puts them beside it.
  strip_and_page.direction = narrow ? 1 : 0;
  strip_and_page.gap = narrow ? 8 : 16;
  ui_open(0, &strip_and_page);
  tabs_open(ui_id("settings_tabs"), !narrow);
  for (int k = 0; k < 6; k++)
    if (tab(ui_id_indexed("settings_tab", (uint32_t)k), tab_names[k], k == current_tab)) {
      // The scroll is compared against the old tab, so it must come before current_tab changes.
      // Pressing the tab already shown keeps its scroll but still cancels a capture.
      if (k != current_tab) scroll_page_to_top();
      current_tab = k;
      cancel_captures();
    }
  tabs_close();
  // Opened on a tab, the window gives the focus to the tab it shows, which
  // a reader hears, rather than to its first.
  if (focus_tab) {
    focus_tab = false;
    // A text field being edited keeps the focus; the request is dropped, not postponed.
    if (!ui_editing_any()) ui_place_focus(ui_id_indexed("settings_tab", (uint32_t)current_tab), false);
  }
  scroll_body_open(ui_id_part(window), 6);
  switch (current_tab) {
    case 0: sound_tab(); break;
    case 1: voice_tab(); break;
    case 2: accessibility_tab(); break;
    case 3: graphics_tab(); break;
    case 4: draw_keys_tab(); break;
    default: draw_controller_tab(); break;
  }
  scroll_body_close();
  ui_close();
  divider();
  row_open(8);
  // The results of these two are ignored on purpose: their clicks are read by id at the start of
  // the next frame, above and in settle_settings_window.
  small_button(ui_id("settings_reset"), "Reset to the defaults", false);
  small_button(ui_id("settings_back"), "Back", true);
  row_close();
  window_close();
}

}  // namespace y3d
