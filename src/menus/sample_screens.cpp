#include "menus/sample_screens.h"

#include <cmath>
#include <string>

#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widgets.h"

namespace y3d {

namespace {

// What the samples keep between frames; reset when another page is asked for.
struct SAMPLE_STATE {
  int last_page = -1;
  int page_override = -2;
  int menu_line = -2;
  int settings_tab = 0;
  float interface_size = 0.5f;
  float safe_margin = 0;
  bool reduce_motion = false, damage_numbers = true, large_letters = false;
  int view = 1;
  std::string party_search;
};

SAMPLE_STATE& sample() {
  static SAMPLE_STATE* s = new SAMPLE_STATE;
  return *s;
}

// Until the first input a still picture shows every look of a control;
// the flags are kept, so they are taken back after it.
void force_look(UI_ID id, uint32_t flags) { ui_set_flags(id, ui_input_arrived() ? 0 : flags); }

// ---- The sample menu and the foot card ----

void sample_menu(int default_line) {
  static const char* const labels[22] = {
      "Items",          "Equipment",      "Skills & stats", "Quests",   "Codex",         "Party",
      "Factions",       "Hired help",     "Achievements",   nullptr,    "View",          "Sound & Voice",
      "Filters & text", "Controls",       "Interface",      "Accessibility", nullptr,   "Live map",
      "Help",           "Bug/Suggestion", "Wizard tools",   "Log out"};
  SAMPLE_STATE& s = sample();
  const int chosen = s.menu_line != -2 ? s.menu_line : default_line;
  card_open(ui_id("sample_menu"), true, true, 1);
  for (int row = 0; row < 22; row++) {
    if (!labels[row]) {
      divider();
      continue;
    }
    if (!button(ui_id_indexed("sample_command", (uint32_t)row), labels[row], row == chosen)) continue;
    s.menu_line = row;
    s.page_override = row == 0 ? 5 : row == 1 ? 7 : row == 2 ? 9 : row == 7 ? 11 : (row >= 11 && row <= 15) ? 3 : 2;
  }
  card_close();
}

void foot_card() {
  card_open(ui_id("sample_foot"), false, false, 4);
  label_value_row("Level", "12", "Gold", "1,480");
  label_value_row("Place", "Pilgrim Steps", "Time", "\u263E 22:30");
  card_close();
}

// ---- Page 2: the party ----

bool finds_finestep(const std::string& search) {
  std::string lower = search;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
  return std::string("finestep").find(lower) != std::string::npos;
}

void sample_party() {
  SAMPLE_STATE& s = sample();
  screen_open(ui_id("sample_screen"), 980, 720);
  pane_open(true, 27.0f / 47.0f);
  card_open(ui_id("sample_party"), true, false, 10);
  const bool found = finds_finestep(s.party_search);
  row_open(8);
  text_field(ui_id("sample_find"), s.party_search, "Search the party", 64);
  dropdown_button(ui_id("sample_sort"), "Role");
  caption(found ? "1" : "0");
  row_close();
  if (found) {
    static const char* const values[3] = {"100%", "100%", "100%"};
    static const float fractions[3] = {1, 1, 1};
    member_card(ui_id_indexed("sample_plate", 0), "Finestep", "Lv 12 \u00B7 Fighter \u00B7 you", image_index("face_1"),
                false, values, fractions);
    note_text("No one else is with you. Type party invite and a name to start a party.");
  } else {
    note_text("No one in your party has a name like that.");
  }
  card_close();
  pane_close();
  pane_open(true, 20.0f / 47.0f);
  sample_menu(0);
  foot_card();
  pane_close();
  screen_close(ui_id("sample_close"));
}

// ---- Pages 3, 4 and 15 up: settings ----

std::string percent(float v) { return std::to_string((int)std::lround(v)) + "%"; }

void sample_buttons(bool narrow) {
  SAMPLE_STATE& s = sample();
  force_look(ui_id("sample_cancel"), 1);
  force_look(ui_id("sample_held"), 2);
  ui_set_flags(ui_id("sample_delete"), 8);
  row_open(8);
  const bool reset = small_button(ui_id("sample_reset"), "Reset", false);
  const bool cancel = small_button(ui_id("sample_cancel"), "Cancel", false);
  small_button(ui_id("sample_held"), "Held", false);
  if (narrow) {
    row_close();
    row_open(8);
  }
  small_button(ui_id("sample_delete"), "Delete", false);
  if (!narrow) {
    STYLE spacer;
    spacer.width = size_grow();
    ui_open(0, &spacer);
    ui_close();
  }
  const bool apply = small_button(ui_id("sample_apply"), "Apply", true);
  row_close();
  if (reset) {
    s.interface_size = 0.5f;
    s.safe_margin = 0;
    s.reduce_motion = false;
    s.damage_numbers = true;
    s.large_letters = false;
    s.view = 1;
  }
  if (cancel || apply) s.page_override = 2;
}

void display_tab() {
  SAMPLE_STATE& s = sample();
  group_heading("Display");
  float v;
  if (slider(ui_id("sample_size"), "Interface size", percent(s.interface_size * 100 + 50).c_str(), &v,
             s.interface_size))
    s.interface_size = v;
  if (slider(ui_id("sample_margin"), "TV safe margin", percent(s.safe_margin * 10).c_str(), &v, s.safe_margin))
    s.safe_margin = v;
  if (on_off_choice(ui_id("sample_motion"), "Reduce motion", s.reduce_motion)) s.reduce_motion = !s.reduce_motion;
  if (on_off_choice(ui_id("sample_numbers"), "Damage numbers", s.damage_numbers))
    s.damage_numbers = !s.damage_numbers;
  force_look(ui_id("sample_letters"), 4);
  if (on_off_choice(ui_id("sample_letters"), "Large letters", s.large_letters)) s.large_letters = !s.large_letters;
  static const char* const views[3] = {"2D", "Isometric", "3D"};
  const int picked = choice(ui_id("sample_view"), "View", views, 3, s.view);
  if (picked >= 0) s.view = picked;
  divider();
  paragraph(
      "The menus are drawn by the game's own engine, the same on a computer, on a phone and in the browser. Sizes "
      "follow the size slider, and nothing is ever drawn under the safe margin.");
  card_open(ui_id("sample_you"), false, false, 6);
  group_heading("Finestep");
  meter_row(ui_id("sample_health"), "Health", 0xc9463c, "64/102", 0.63f);
  meter_row(ui_id("sample_spirit"), "Spirit", 0x6fb6ff, "50/50", 1);
  meter_row(ui_id("sample_stamina"), "Stamina", 0xd8c06a, "35/100", 0.35f);
  card_close();
}

void sample_settings(bool scrolled) {
  static const char* const tabs[4] = {"Display", "Sound", "Controls", "Keys"};
  SAMPLE_STATE& s = sample();
  const UI_ID window = ui_id("sample_window");
  if (!ui_input_arrived()) ui_set_scroll(ui_id_part(window), scrolled ? 100000 : 0);
  if (ui_escape_pressed()) s.page_override = 2;
  window_open(window, "Settings", 700, 620);
  force_look(ui_id_indexed("sample_tab", 1), 1);
  tabs_open(ui_id("sample_tabs"), false);
  for (int i = 0; i < 4; i++)
    if (tab(ui_id_indexed("sample_tab", (uint32_t)i), tabs[i], i == s.settings_tab)) s.settings_tab = i;
  tabs_close();
  if (s.settings_tab == 0) {
    display_tab();
  } else {
    group_heading(tabs[s.settings_tab]);
    note_text("Only the Display tab has a sample.");
  }
  divider();
  sample_buttons(ui_narrow());
  note_text("A sample for trying the menus' parts; no menu of the game, and nothing set here is kept.");
  window_close();
}

}  // namespace

void letters_sample(float, float, float) {}

void sample_screens(int n) {
  SAMPLE_STATE& s = sample();
  if (n != s.last_page) {
    s.last_page = n;
    s.page_override = -2;
    s.menu_line = -2;
    s.settings_tab = 0;
  }
  if (ui_clicked(ui_id("sample_close")) || ui_clicked(ui_id("sample_back"))) s.page_override = 2;
  const int page = s.page_override != -2 ? s.page_override : n;
  if (page < 3)
    sample_party();
  else if (page == 3 || page >= 15)
    sample_settings(false);
  else if (page == 4)
    sample_settings(true);
}

}  // namespace y3d
