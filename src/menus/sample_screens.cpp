/*
 * Draws sample pages that show the menus' controls with canned things, and a sheet of letters
 * placed by hand without the layout. sample_screens gets a page number with each call, resets part
 * of the shared state when that number changes, and passes control to one page function. The page
 * functions draw their controls and write clicks back into the same state, often as a page
 * override that takes effect at the next call. set_sample_page merely stores a number for others
 * to read.
 */
#include "menus/sample_screens.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "menus/bag_blocks.h"
#include "menus/hire_blocks.h"
#include "menus/notices.h"
#include "menus/sheet_blocks.h"
#include "ui/chrome.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/lists.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widgets.h"
#include "world/scene_state.h"

namespace y3d {

namespace {

// The page "--ui=" chose; 0 shows the game.
int chosen_page = 0;

// What the samples keep between frames; reset when another page is asked for.
struct SAMPLE_STATE {
  // -1 makes the first call with a real page number count as an opening, which sets the starting
  // values.
  int last_page = -1;
  // -2 means no override, so the page asked for is drawn. Menu lines, close buttons and Escape put
  // another page number here.
  int page_override = -2;
  // -2 lets each page name the line to highlight; after a click the clicked line stays highlighted
  // instead.
  int menu_line = -2;
  int bag_thing = -2;     // -2 the page's default, -1 none
  int near_row = -2;      // -2 the default row, -1 none
  int person_list = 0;    // -1 none, 0 gestures, 1 spells, 2 gifts
  int near_filter = 0;    // 0 All, 1 Places, 2 Things, 3 Beings
  int settings_tab = 0;
  bool page_opened = false;  // this frame is the first of the chosen page
  // A slider position from 0 to 1, not the size itself: 0.5 is shown as 100%. This and the fields
  // from here on keep their values when another page is asked for.
  float interface_size = 0.5f;
  float safe_margin = 0;
  bool reduce_motion = false, damage_numbers = true, large_letters = false;
  int view = 1;
  std::string party_search;
  std::string hired[2] = {"Brann Oakhand", "Sela Morrow"};
  // The names being typed, one for each entry of hired; a rename moves the text there and empties
  // it here.
  std::string rename[2];
};

SAMPLE_STATE& sample() {
  static SAMPLE_STATE* s = new SAMPLE_STATE;
  return *s;
}

// Until the first input a still picture shows every look of a control;
// the flags are kept, so they are taken back after it.
void force_look(UI_ID id, uint32_t flags) { ui_set_flags(id, ui_input_arrived() ? 0 : flags); }

// A scrolled page opens at its place even when the window system's pointer
// report at opening came first; after that, until the first input, it is
// held there, and then the user scrolls.
void place_start_scroll(UI_ID body, bool bottom) {
  // 100000 is far more than the height of these pages and so stands for the bottom.
  if (!ui_input_arrived() || sample().page_opened) ui_set_scroll(ui_id_part(body), bottom ? 100000 : 0);
}

// ---- The sample menu and the foot card ----

void sample_menu(int default_line) {
  static const char* const labels[22] = {
      "Items",          "Equipment",      "Skills & stats", "Quests",   "Codex",         "Party",
      "Factions",       "Hired help",     "Achievements",   nullptr,    "View",          "Sound & Voice",
      "Filters & text", "Controls",       "Interface",      "Accessibility", nullptr,   "Live map",
      "Help",           "Bug/Suggestion", "Wizard tools",   "Log out"};
  SAMPLE_STATE& s = sample();
  // A line that was clicked takes precedence over the page's own default.
  const int chosen = s.menu_line != -2 ? s.menu_line : default_line;
  card_open(ui_id("sample_menu"), true, true, 1);
  for (int row = 0; row < 22; row++) {
    // A null label is a divider. It still uses up a row number, so the numbers below count
    // dividers too.
    if (!labels[row]) {
      divider();
      continue;
    }
    if (!button(ui_id_indexed("sample_command", (uint32_t)row), labels[row], row == chosen)) continue;
    s.menu_line = row;
    // Items leads to page 5, Equipment to 7, Skills & stats to 9, Hired help to 11, and the lines
    // from Sound & Voice to Accessibility to the settings on 3; the others go to the party on 2.
    // These are places in labels, so adding a label shifts them.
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
  // Looks for the typed text anywhere in the name, so "FINE" and "step" both match. An empty
  // search matches as well, because an empty text is found at 0.
  return std::string("finestep").find(lower) != std::string::npos;
}

void sample_party() {
  SAMPLE_STATE& s = sample();
  screen_open(ui_id("sample_screen"), 980, 720);
  // The shares 27/47 here and 20/47 below add up to the whole.
  pane_open(true, 27.0f / 47.0f);
  card_open(ui_id("sample_party"), true, false, 10);
  // Worked out before the field is drawn, so a letter typed in this frame changes the result in
  // the next one.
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
  // Set directly and not through force_look, so this flag stays after the first input.
  ui_set_flags(ui_id("sample_delete"), 8);
  row_open(8);
  const bool reset = small_button(ui_id("sample_reset"), "Reset", false);
  const bool cancel = small_button(ui_id("sample_cancel"), "Cancel", false);
  small_button(ui_id("sample_held"), "Held", false);
  // On a narrow screen the buttons break into two rows here; the row must be closed before the
  // next is opened.
  if (narrow) {
    row_close();
    row_open(8);
  }
  small_button(ui_id("sample_delete"), "Delete", false);
  if (!narrow) {
    // An empty box that takes up the free width and so pushes Apply to the far end of the row.
    STYLE spacer;
    spacer.width = size_grow();
    ui_open(0, &spacer);
    ui_close();
  }
  const bool apply = small_button(ui_id("sample_apply"), "Apply", true);
  row_close();
  // Repeats the starting values of SAMPLE_STATE; a default changed there has to be changed here
  // too. The tab and the names are left as they are.
  if (reset) {
    s.interface_size = 0.5f;
    s.safe_margin = 0;
    s.reduce_motion = false;
    s.damage_numbers = true;
    s.large_letters = false;
    s.view = 1;
  }
  // Both simply lead back to the party page. The controls have already written their values into
  // the state, so Cancel takes nothing back.
  if (cancel || apply) s.page_override = 2;
}

void display_tab() {
  SAMPLE_STATE& s = sample();
  group_heading("Display");
  // Left unset on purpose of use: it is read only after a slider has returned true.
  float v;
  // The slider works from 0 to 1, while the range and the text give the shown percentage from 50
  // to 150: a position of 0.25 is 0.25 * 100 + 50 = 75.
  const ACCESS_RANGE size_range{50, 150, (double)std::lround(s.interface_size * 100 + 50), 0};
  if (slider(ui_id("sample_size"), "Interface size", percent(s.interface_size * 100 + 50).c_str(), &v,
             s.interface_size, &size_range))
    s.interface_size = v;
  // Here the full length stands for 10%, so a position of 0.5 is shown as 5%.
  const ACCESS_RANGE margin_range{0, 10, (double)std::lround(s.safe_margin * 10), 0};
  if (slider(ui_id("sample_margin"), "TV safe margin", percent(s.safe_margin * 10).c_str(), &v, s.safe_margin,
             &margin_range))
    s.safe_margin = v;
  if (on_off_choice(ui_id("sample_motion"), "Reduce motion", s.reduce_motion)) s.reduce_motion = !s.reduce_motion;
  if (on_off_choice(ui_id("sample_numbers"), "Damage numbers", s.damage_numbers))
    s.damage_numbers = !s.damage_numbers;
  force_look(ui_id("sample_letters"), 4);
  if (on_off_choice(ui_id("sample_letters"), "Large letters", s.large_letters)) s.large_letters = !s.large_letters;
  static const char* const views[3] = {"2D", "Isometric", "3D"};
  const int picked = choice(ui_id("sample_view"), "View", views, 3, s.view);
  // A negative result means nothing was picked in this frame, and the view stays.
  if (picked >= 0) s.view = picked;
  divider();
  paragraph(
      "The menus are drawn by the game's own engine, the same on a computer, on a phone and in the browser. Sizes "
      "follow the size slider, and nothing is ever drawn under the safe margin.");
  sheet_panel_open(ui_id("sample_you"));
  group_heading("Finestep");
  // Text and fill are separate arguments and must be kept in step by hand: 64 of 102 is about
  // 0.63.
  meter_row(ui_id("sample_health"), "Health", 0xc9463c, "64/102", 0.63f);
  meter_row(ui_id("sample_spirit"), "Spirit", 0x6fb6ff, "50/50", 1);
  meter_row(ui_id("sample_stamina"), "Stamina", 0xd8c06a, "35/100", 0.35f);
  sheet_panel_close();
}

void sample_settings(bool scrolled) {
  static const char* const tabs[4] = {"Display", "Sound", "Controls", "Keys"};
  SAMPLE_STATE& s = sample();
  const UI_ID window = ui_id("sample_window");
  // Comes before the window is opened, as sheet_sample does for its scrolled pages.
  place_start_scroll(window, scrolled);
  // Takes effect at the next call. The window is still drawn to its end in this frame, so each
  // open gets its close.
  if (ui_escape_pressed()) s.page_override = 2;
  window_open(window, "Settings", 700, 620);
  force_look(ui_id_indexed("sample_tab", 1), 1);
  tabs_open(ui_id("sample_tabs"), false);
  for (int i = 0; i < 4; i++)
    if (tab(ui_id_indexed("sample_tab", (uint32_t)i), tabs[i], i == s.settings_tab)) s.settings_tab = i;
  tabs_close();
  // Only the first tab has controls; the others show their name and a note.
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


// ---- Pages 5 to 11: the game menu's sheet pages with canned things ----

struct BAG_CATEGORY {
  const char* label;
  uint32_t accent;
};
// The position in this table is the category number used by bag_things, and the groups are drawn
// in this order.
constexpr BAG_CATEGORY bag_categories[9] = {
    {"Gear", 0x9ec2ff},          {"Tools", 0xc9b48a},     {"Food", 0xff8f6b},
    {"Potions and remedies", 0xc79bff}, {"Materials", 0x8fd1a6}, {"For quests", 0xffd36b},
    {"Books and pages", 0xe9d9b0}, {"Other things", 0xb9c2bd}, {"Junk (to sell)", 0x8a8f8c},
};

struct BAG_THING {
  // An index into bag_categories, so it has to stay within 0 to 8. 8, the junk, also sets the last
  // argument of bag_tile.
  int category;
  const char* name;
  const char* picture;
  int count;
  bool better, kept;
};
// The place in this table makes the tile's id and is what bag_thing holds. Entry 0, the sword, is
// special: page 6 opens with its menu, and it has a description of its own.
constexpr BAG_THING bag_things[27] = {
    {0, "an iron sword", "slot_weapon", 1, true, false},   {0, "a leather cap", "slot_head", 1, false, false},
    {0, "a round shield", "slot_offhand", 1, false, true}, {0, "a copper ring", "slot_ring", 1, false, false},
    {0, "travelling boots", "slot_feet", 1, true, false},  {0, "a grey cloak", "slot_back", 1, false, false},
    {1, "a pickaxe", "it_pick", 1, false, false},          {1, "a hatchet", "it_axe", 1, false, false},
    {2, "an apple", "it_apple", 5, false, false},          {2, "a loaf of bread", "it_bread", 2, false, false},
    {2, "a river trout", "it_fish", 3, false, false},      {2, "a handful of berries", "it_berry", 12, false, false},
    {3, "a healing potion", "it_potion", 3, false, true},  {4, "iron ore", "it_ore", 14, false, false},
    {4, "an oak log", "it_wood", 8, false, false},         {4, "a wolf pelt", "it_pelt", 2, false, false},
    {4, "a healing herb", "it_herb", 6, false, false},     {4, "a piece of amber", "it_gem", 1, false, false},
    {5, "a sealed letter", "it_scroll", 1, false, false},  {5, "a small brass key", "it_key", 1, false, false},
    {6, "a torn page", "it_book", 2, false, false},        {7, "a leather pouch", "it_pouch", 1, false, false},
    {8, "a rat tail", "it_bone", 4, false, false},         {8, "a cracked shell", "it_shell", 1, false, false},
    {8, "a bent nail", "it_bone", 7, false, false},        {8, "a mouldy mushroom", "it_mushroom", 2, false, false},
    {8, "a scrap of meat", "it_meat", 1, false, false},
};

void sample_items(bool menu_open_at_start) {
  SAMPLE_STATE& s = sample();
  // Settled once per opening of the sample: page 6 starts with the menu of thing 0, page 5 with
  // none. Later values of -1 or more are left alone.
  if (s.bag_thing == -2) s.bag_thing = menu_open_at_start ? 0 : -1;
  back_page_open(ui_id("sample_items"), "Items", ui_id("sample_back"));
  force_look(ui_id_indexed("sample_thing", 0), 1);
  // 84 is the sum of the counts in bag_things, written by hand; it has to follow when a count
  // changes.
  sheet_heading("Bag (84)");
  for (int c = 0; c < 9; c++) {
    bool any = false;
    for (const BAG_THING& t : bag_things) any = any || t.category == c;
    // A category without things gets neither heading nor grid.
    if (!any) continue;
    bag_group_heading(bag_categories[c].label);
    bag_grid_open();
    // Walks the whole table for each category, so row stays the thing's place in the table and its
    // id does not depend on the grouping.
    for (int row = 0; row < 27; row++) {
      const BAG_THING& t = bag_things[row];
      if (t.category != c) continue;
      const UI_ID tile = ui_id_indexed("sample_thing", (uint32_t)row);
      bag_tile(tile, t.name, image_index(t.picture), bag_categories[c].accent, t.count, t.better, t.kept, c == 8);
      if (ui_clicked(tile)) s.bag_thing = row;
    }
    bag_group_close();
  }
  // Read after the tiles, so a click on one opens its menu in this same frame.
  const int chosen = s.bag_thing;
  // Escape works in two steps: with a menu open it closes just the menu, and the next press leaves
  // the page.
  if (chosen >= 0 && ui_escape_pressed()) {
    s.bag_thing = -1;
  } else if (chosen >= 0) {
    // The closing call belongs inside the condition: it is made only when the menu was really
    // opened.
    if (bag_menu_open(ui_id("sample_item_menu"), ui_id_indexed("sample_thing", (uint32_t)chosen), bag_things[chosen].name,
                      chosen == 0 ? "A plain blade, well kept. Better than what you hold." : "Something from your bag.")) {
      static const char* const actions[5] = {"Equip", "Look", "Drop", "Mark as junk", "Discard"};
      force_look(ui_id_indexed("sample_action", 0), 4);
      // The actions change nothing in the bag; each of them just closes the menu.
      for (int i = 0; i < 5; i++)
        if (small_pill_button(ui_id_indexed("sample_action", (uint32_t)i), actions[i])) s.bag_thing = -1;
      bag_menu_close();
    }
  } else if (ui_escape_pressed()) {
    s.page_override = 2;
  }
  back_page_close();
}

struct SLOT_ROW {
  const char* label;
  const char* picture;
  bool filled, recommended;
};

// Taking the array by reference fixes its length at six, so a table of another length does not
// compile and the loop bound holds.
void sample_slot_column(const char* name, const SLOT_ROW (&rows)[6]) {
  slot_column_open();
  for (int i = 0; i < 6; i++)
    slot_button(ui_id_indexed(name, (uint32_t)i), rows[i].label, image_index(rows[i].picture), rows[i].filled, false,
                rows[i].recommended, false);
  slot_column_close();
}

void sample_equipment() {
  static const SLOT_ROW left[6] = {{"Head", "slot_head", true, false},      {"Neck", "slot_neck", false, false},
                                   {"Shoulders", "slot_shoulders", false, false}, {"Cloak", "slot_back", true, false},
                                   {"Torso", "slot_chest", true, false},    {"Belt", "slot_belt", false, false}};
  // The three trinket places have the same label and picture; their row numbers keep their ids
  // apart.
  static const SLOT_ROW right[6] = {{"Gloves", "slot_hands", false, false},     {"Legs", "slot_legs", true, false},
                                    {"Feet", "slot_feet", false, true},         {"Trinket", "slot_trinket", false, false},
                                    {"Trinket", "slot_trinket", false, false}, {"Trinket", "slot_trinket", false, false}};
  back_page_open(ui_id("sample_equipment"), "Equipment", ui_id("sample_back"));
  advice_card_open("Recommended gear");
  advice_row(ui_id_indexed("sample_recommended", 0), "Weapon", "an iron sword instead of a rusty dagger", "+4");
  advice_row(ui_id_indexed("sample_recommended", 1), "Feet", "travelling boots (empty slot)", "+2");
  row_open(8);
  large_pill_button(ui_id("sample_equip_all"), "Equip all recommended");
  row_close();
  advice_card_close();
  doll_open();
  // The column holds the row with the figure and the two bands under it. It is closed before the
  // slot's details, which still belong to the doll.
  column_open(10);
  doll_row_open();
  sample_slot_column("sample_left", left);
  doll_figure(image_index("figure_1"));
  sample_slot_column("sample_right", right);
  doll_row_close();
  doll_band_open(10, 0);
  // Looked up once, for the weapon's place here and for the two fitting weapons further down.
  const int weapon = image_index("slot_weapon");
  slot_button(ui_id_indexed("sample_foot_place", 0), "Weapon", weapon, true, true, true, false);
  slot_button(ui_id_indexed("sample_foot_place", 1), "Off hand", image_index("slot_offhand"), false, false, false, false);
  doll_band_close();
  doll_band_open(18, 390);
  const int ring = image_index("slot_ring");
  ring_column_open("Left hand");
  // Ring ids share one name: 0 to 4 are the left hand, 5 to 9 the right. Only ring 0 is filled.
  for (uint32_t i = 0; i < 5; i++) slot_button(ui_id_indexed("sample_ring", i), "Ring", ring, i == 0, false, false, true);
  ring_column_close();
  ring_column_open("Right hand");
  for (uint32_t i = 5; i < 10; i++) slot_button(ui_id_indexed("sample_ring", i), "Ring", ring, false, false, false, true);
  ring_column_close();
  doll_band_close();
  column_close();
  slot_detail_open("Weapon", "a rusty dagger", ui_id("sample_take_off"));
  force_look(ui_id_indexed("sample_fits", 0), 1);
  fit_row(ui_id_indexed("sample_fits", 0), weapon, "an iron sword", "+4");
  fit_row(ui_id_indexed("sample_fits", 1), weapon, "a bent kitchen knife", "-2");
  slot_detail_close();
  doll_close();
  back_page_close();
}

struct ABILITY {
  const char* name;
  const char* text;
  const char* tag;
};

// The counts must match the arrays, since nothing here can check them. A null array is fine with a
// count of 0, as the class commands pass it.
void abilities(const ABILITY* had, int n_had, const ABILITY* coming, int n_coming) {
  for (int i = 0; i < n_had; i++) ability_card(had[i].name, had[i].text, had[i].tag, false);
  // Leaves before the "Coming next:" line, so that it never stands without a card under it.
  if (n_coming <= 0) return;
  draw_note("Coming next:");
  for (int i = 0; i < n_coming; i++) ability_card(coming[i].name, coming[i].text, coming[i].tag, true);
}

void sample_stats() {
  static const ABILITY skills[6] = {
      {"Power Strike", "A heavy blow. A foe a friend has exposed takes it as a sure critical.", "Fighter"},
      {"Second Wind", "Mends you by 25% of your health.", "Fighter"},
      {"Shield Wall", "Guard yourself and a neighbour for two rounds.", "Fighter"},
      {"Cleave", "Hits the front rank of foes.", "Fighter"},
      {"Rally", "For 3 rounds, the whole party hits 20% harder.", "Fighter"},
      {"Field Dressing", "For 3 rounds, an ally mends 7 health a round.", "Fighter"}};
  static const ABILITY skills_next[3] = {
      {"Sunder",
       "Hits a foe; for 2 rounds, a foe takes 20% more harm. It staggers the foe, and a friend's next hindrance on it "
       "lasts a round longer.",
       "Fighter, level 15"},
      {"Intercept", "For 2 rounds, an ally blunts 40% of blows; for 2 rounds, you draw the foes' attacks.",
       "Fighter, level 18"},
      {"Battle Cry", "For a round, the whole party acts sooner.", "Fighter, level 21"}};
  static const ABILITY passives[1] = {
      {"Weapon Mastery", "Always on. Each iteration strengthens your blows; it gains one every five levels.", "Fighter"}};
  static const ABILITY passives_next[1] = {
      {"Toughness",
       "Always on. Each iteration strengthens how little harm reaches you; it gains one every five levels.",
       "Fighter, level 20"}};
  static const ABILITY commands[1] = {
      {"Taunt", "Draw every attack in the fight onto yourself for two rounds.", "Fighter"}};
  // Name, total, and how the total comes about: 16 + 2 gives 18. The third text starts with a
  // space to stand off from the number and is empty where nothing is added.
  static const char* const attributes[7][3] = {{"Strength", "18", " (16 +2)"}, {"Dexterity", "12", ""},
                                               {"Vitality", "15", " (14 +1)"}, {"Intellect", "8", ""},
                                               {"Spirit", "9", ""},            {"Wisdom", "10", ""},
                                               {"Endurance", "14", ""}};
  // The size here and the bound of 13 in the loop that draws these rows have to change together.
  static const char* const combat[13][2] = {
      {"Attack power", "31.5"},        {"Armor", "24.0"},          {"Physical resistance", "17%"},
      {"Magic armor", "6.0 (turns 5%)"}, {"Critical chance", "8%"}, {"Critical damage", "x1.50"},
      {"Block chance", "12%"},         {"Block mitigation", "30%"}, {"Speed", "104"},
      {"Faith", "0 (blessings x1.00)"}, {"Health regeneration", "2.4 per 5 s"},
      {"Spirit regeneration", "1.1 per 5 s"}, {"Stamina regeneration", "3.2 per 5 s"}};
  back_page_open(ui_id("sample_stats"), "Skills & stats", ui_id("sample_back"));
  sheet_heading("Skills");
  // 6 and 3 are the lengths of the two tables above, written out by hand.
  abilities(skills, 6, skills_next, 3);
  sheet_heading("Spells");
  empty_note_box("None yet. Join a casting guild.");
  sheet_heading("Passives");
  abilities(passives, 1, passives_next, 1);
  sheet_heading("Class commands");
  abilities(commands, 1, nullptr, 0);
  sheet_heading("Attributes");
  points_note("2 points to place: press + beside an attribute for one, or All for every one.");
  force_look(ui_id_indexed("sample_attribute", 2), 1);
  // The attribute rows pass true as the last argument, the combat rows below pass false along with
  // an empty third text.
  for (uint32_t i = 0; i < 7; i++)
    stat_row(ui_id_indexed("sample_attribute", i), attributes[i][0], attributes[i][1], attributes[i][2], true);
  sheet_heading("Combat");
  for (uint32_t i = 0; i < 13; i++) stat_row(ui_id_indexed("sample_combat", i), combat[i][0], combat[i][1], "", false);
  draw_note("Hover over any number to see how it is worked out.");
  back_page_close();
}

// c picks the entry in hired and rename, which hold two each, so it must be 0 or 1. stance counts
// 0 Aggressive, 1 Defensive, 2 Protect; extra may be null for no further button.
void sample_hire_controls(int c, int stance, const char* extra) {
  SAMPLE_STATE& s = sample();
  const uint32_t k = (uint32_t)c;
  row_open(6);
  // Three ids for each hire: 0 to 2 for the first, 3 to 5 for the second. The last argument is
  // false for the stance already held.
  hire_button(ui_id_indexed("sample_stance", 3 * k), "Aggressive", stance != 0);
  hire_button(ui_id_indexed("sample_stance", 3 * k + 1), "Defensive", stance != 1);
  // Splits the stances over two rows on a narrow screen; the open row is closed first, so the
  // opens and closes still match.
  if (ui_narrow()) {
    row_close();
    row_open(6);
  }
  hire_button(ui_id_indexed("sample_stance", 3 * k + 2), "Protect", stance != 2);
  if (extra) hire_button(ui_id_indexed("sample_more", k), extra, false);
  row_close();
  row_open(6);
  const bool enter = hire_name_field(ui_id_indexed("sample_new_name", k), s.rename[c], "New name", 24);
  const bool rename = hire_button(ui_id_indexed("sample_rename", k), "Rename", true);
  // Enter and the button do the same. An empty name is ignored, so a hire cannot lose its name,
  // and the field is cleared after a rename.
  if ((enter || rename) && !s.rename[c].empty()) {
    s.hired[c] = s.rename[c];
    s.rename[c].clear();
  }
  hire_button(ui_id_indexed("sample_dismiss", k), "Dismiss", true);
  row_close();
}

void sample_hires() {
  SAMPLE_STATE& s = sample();
  back_page_open(ui_id("sample_hires"), "Hired help", ui_id("sample_back"));
  hires_panel_open("Your hired help", "2 on your roster");
  // The title is handed over before the controls are drawn, so a new name shows from the next
  // frame.
  hire_card_open(s.hired[0].c_str(), "Level 11 Seasoned Human Fighter, tank. Health 100%.", "1h 20m left");
  sample_hire_controls(0, 2, "+1 hour (24 gold)");
  hire_card_close();
  hire_card_open(s.hired[1].c_str(), "Level 10 Veteran Dwarf Alchemist, healer. Health 100%.", "Waiting at the tavern");
  sample_hire_controls(1, 1, nullptr);
  hire_card_close();
  hires_panel_close(
      "You carry 1,480 gold, and can lead 9 at once. Take someone back on at the Dragon's Muse. In a fight, click a "
      "hire to give them an order.");
  back_page_close();
}

// Pages 5 to 11 share a screen: the page beside the sample menu.
void sheet_sample(int page) {
  screen_open(ui_id("sample_screen"), 1240, 820);
  pane_open(true, 2.0f / 3.0f);
  // The row of sample_menu to highlight: 0 Items, 1 Equipment, 2 Skills & stats, 7 Hired help.
  int line = 0;
  // Pages come in pairs up to 10. The even one is the same page in another starting state: 6 with
  // an item's menu open, 8 and 10 scrolled to the bottom.
  if (page <= 6) {
    sample_items(page == 6);
  } else if (page <= 8) {
    line = 1;
    // Runs before the page is opened and uses the same id as the page, so the scroll goes to the
    // right body.
    place_start_scroll(ui_id("sample_equipment"), page == 8);
    sample_equipment();
  } else if (page <= 10) {
    line = 2;
    place_start_scroll(ui_id("sample_stats"), page == 10);
    sample_stats();
  } else {
    line = 7;
    sample_hires();
  }
  pane_close();
  // A narrow screen shows the page alone, without the menu and the card under it.
  if (!ui_narrow()) {
    pane_open(true, 1.0f / 3.0f);
    sample_menu(line);
    foot_card();
    pane_close();
  }
  screen_close(ui_id("sample_close"));
}

// ---- Pages 12 and 13: the near list and a person's card ----

struct NEAR_ROW {
  // The colour is also what tells the kinds apart: passes_filter and the click in sample_near
  // compare it, so recolouring a row changes how it behaves.
  uint32_t mark;
  const char* name;
  const char* detail;
  bool hostile;
};
constexpr NEAR_ROW near_rows[7] = {
    {0x6a8ae0, "Old Tamsin, the lamplighter", "here", false},
    {0x6fcf9c, "Mirelle", "2 steps east", false},
    {0xc8584a, "a sewer rat", "3 steps south", true},
    {0x9a9a8a, "a street lamp", "4 steps north", false},
    {0xd6b25a, "The Dragon's Muse", "12 steps north-east", false},
    {0xd6b25a, "The Fountain Court", "30 steps north", false},
    {0x9a9a8a, "an oak", "33 steps west", false},
};

bool passes_filter(int filter, uint32_t mark) {
  if (filter == 1) return mark == 0xd6b25a;
  if (filter == 2) return mark == 0x9a9a8a;
  // Beings are whatever is neither place nor thing, so a row with a new colour would count as a
  // being.
  if (filter == 3) return mark != 0xd6b25a && mark != 0x9a9a8a;
  return true;
}

// The open sub-list hangs beside its button; any pick closes the card.
bool sub_list(const char* list_name, UI_ID anchor, const char* entry_name, const char* const* labels, int count) {
  // Returns without the closing call when the list did not open.
  if (!grid_list_open(ui_id(list_name), anchor)) return false;
  bool picked = false;
  // The button stands to the left of the ||, so it is still drawn after an earlier one was picked.
  // The other way round, the rest would be missing for that frame.
  for (int i = 0; i < count; i++) picked = action_button(ui_id_indexed(entry_name, (uint32_t)i), labels[i]) || picked;
  grid_list_close();
  return picked;
}

void sample_person_card(UI_ID row, const char* name, bool chat, bool own_words, const char* note) {
  SAMPLE_STATE& s = sample();
  // The first Escape takes person_list to -1 and the card stays; the next one closes the card,
  // which is then not drawn in this frame.
  if (ui_escape_pressed()) {
    if (s.person_list < 0) {
      s.near_row = -1;
      return;
    }
    s.person_list = -1;
  }
  if (!detail_open(ui_id("sample_person"), row, name)) return;
  bool close = action_button(ui_id("sample_person_look"), "Look");
  if (own_words) close = action_button(ui_id("sample_person_profile"), "Profile") || close;
  const UI_ID emote = ui_id("sample_person_emote"), cast = ui_id("sample_person_cast"), give = ui_id("sample_person_give");
  // Notes which list button was clicked, 0 to 2; -2 means none. It is applied only after the lists
  // are drawn.
  int toggle = -2;
  if (chat) {
    close = action_button(ui_id("sample_person_whisper"), "Whisper") || close;
    if (action_button_active(emote, "Emote", s.person_list == 0)) toggle = 0;
  }
  if (action_button_active(cast, "Cast", s.person_list == 1)) toggle = 1;
  if (action_button_active(give, "Give", s.person_list == 2)) toggle = 2;
  static const char* const closing[5][2] = {{"sample_person_trade", "Trade"},
                                            {"sample_person_invite", "Invite to party"},
                                            {"sample_person_duel", "Challenge to a duel"},
                                            {"sample_person_report", "Report\u2026"},
                                            {"sample_person_block", "Block"}};
  // As in sub_list, the call comes first in the ||, so a click on one button does not hide those
  // after it.
  for (const auto& b : closing) close = action_button(ui_id(b[0]), b[1]) || close;
  if (note && *note) inline_note(note);
  detail_close();
  static const char* const gestures[14] = {"Wave", "Bow",   "Hug",   "Kiss",  "Smile", "Nod",   "Salute",
                                           "Wink", "Thank", "Laugh", "Cheer", "Poke",  "Dance", "Comfort"};
  static const char* const spells[3] = {"Mend", "Bless", "Ward"};
  static const char* const gifts[3] = {"A healing draught", "A loaf of bread", "10 gold"};
  // person_list starts at 0 even when chat is off. The test for chat holds the gestures back then,
  // since their button was not drawn and they would have nothing to hang on.
  if (s.person_list == 0 && chat)
    close = sub_list("sample_person_emotes", emote, "sample_person_gesture", gestures, 14) || close;
  else if (s.person_list == 1)
    close = sub_list("sample_person_spells", cast, "sample_person_spell", spells, 3) || close;
  else if (s.person_list == 2)
    close = sub_list("sample_person_gifts", give, "sample_person_gift", gifts, 3) || close;
  // A second click on the same button closes its list, and another button switches: with 0 open, 0
  // gives -1 and 2 gives 2.
  if (toggle >= 0) s.person_list = s.person_list == toggle ? -1 : toggle;
  // Applied last, so the card is complete in the frame of the click and gone in the next.
  if (close) s.near_row = -1;
}

void sample_near(bool chat_off) {
  SAMPLE_STATE& s = sample();
  // Page 13 passes chat_off and so shows the restricted card whatever the session says; page 12
  // asks for the session's own settings.
  const bool chat = chat_off ? false : chat_allowed();
  const bool own_words = chat_off ? false : own_words_allowed();
  const char* note =
      chat_off ? "Chat and players' own words are turned off for this account by its family settings." : chat_limit_text();
  // Row 1, Mirelle, has her card open at the start.
  if (s.near_row == -2) s.near_row = 1;
  screen_open(ui_id("sample_screen"), 360, 300);
  pane_open(true, 1);
  card_open(ui_id("sample_near"), false, false, 6);
  group_heading("Near");
  static const char* const chips[4][2] = {
      {"filter_all", "All"}, {"filter_places", "Places"}, {"filter_things", "Things"}, {"filter_beings", "Beings"}};
  chip_row_open();
  for (int i = 0; i < 4; i++) {
    if (!filter_chip(ui_id_indexed("sample_filter", (uint32_t)i), chips[i][1], image_index(chips[i][0]),
                     i == s.near_filter))
      continue;
    s.near_filter = i;
    // Closes the card, as its row may not pass the new filter.
    s.near_row = -1;
  }
  chip_row_close();
  near_list_open(ui_id("sample_near_list"));
  // Stays -1 when the chosen row is filtered out; the card is then not drawn, as it has no row to
  // stand beside.
  int shown_row = -1;
  for (int i = 0; i < 7; i++) {
    const NEAR_ROW& r = near_rows[i];
    if (!passes_filter(s.near_filter, r.mark)) continue;
    // Read before the row's own click is handled, so a click opens or closes the card in the next
    // frame.
    if (i == s.near_row) shown_row = i;
    if (!list_row(ui_id_indexed("sample_near_row", (uint32_t)i), r.mark, r.name, r.detail, r.hostile)) continue;
    // Only a row with the mark 0x6fcf9c opens a card. A click on the row already open, or on a row
    // of another colour, closes it.
    s.near_row = r.mark == 0x6fcf9c && s.near_row != i ? i : -1;
    // A card opened by a click starts without a list; the one open at the start shows the
    // gestures.
    s.person_list = -1;
  }
  near_list_close();
  card_close();
  pane_close();
  // Inside the screen, so the card stands and is hit over it.
  if (shown_row >= 0)
    sample_person_card(ui_id_indexed("sample_near_row", (uint32_t)shown_row), near_rows[shown_row].name, chat,
                       own_words, note);
  screen_close(ui_id("sample_close"));
}

}  // namespace

void letters_sample(float width, float height, float clock) {
  // The scale that fits 604 by 720 into the window, kept between 0.5 and 3. 604 is the card's 560
  // plus a margin of 22 on both sides. A window of 1208 by 1440 gives 2.
  const float s = std::fmin(std::fmax(std::fmin(width / 604, height / 720), 0.5f), 3.0f);
  // Rounded down to whole pixels. The line widths are at least 1, because at a scale of 0.5 the
  // thin line would otherwise come out as 0 and vanish.
  const float pad = std::floor(22 * s), o = std::fmax(std::floor(2 * s), 1.0f), thin = std::fmax(std::floor(s), 1.0f);
  const float card_w = std::floor(560 * s), card_h = std::floor(height - 2 * pad);
  draw_rect_gradient(pad, pad, card_w, card_h, colour_hex(0x13211b, 0.94f), colour_hex(0x0a120f, 0.94f));
  draw_rect_outline(pad, pad, card_w, card_h, o, colour_hex(0xd9b45a, 1));
  // The inner frame lies 3 * o inside the outer one, so its width and height lose 6 * o.
  const float ix = pad + 3 * o, iy = pad + 3 * o, iw = card_w - 6 * o, ih = card_h - 6 * o;
  draw_rect_outline(ix, iy, iw, ih, thin, colour_hex(0x27503f, 1));
  draw_push_clip(ix, iy, iw, ih);
  // One pad in from the inner frame on the left; text_w takes off two pads, which leaves the same
  // margin on the right.
  const float x = 2 * pad + 3 * o, text_w = iw - 2 * pad;
  float y = pad + 3 * o + 0.8f * pad;
  const int title = font_index("title"), body = font_index("body"), italic = font_index("body_italic");
  // Draws at the current y and then moves y down by the font's line height, so the calls below
  // stack in the order they are written.
  auto line = [&](int font, const char* text, float size, uint32_t rgb) {
    draw_text(font, text, size, x, y, colour_hex(rgb, 1));
    y += font_line_height(font, size);
  };
  line(title, "Yorvane", 44 * s, 0xd9b45a);
  line(title, "The menus' letters, drawn by the engine", 20 * s, 0xf1eee6);
  draw_rect(x, std::floor(y + 6 * s), text_w, o, colour_hex(0xd9b45a, 0.6f));
  if (title < 0 || body < 0) {
    // The clip pushed above has to be taken off on this early way out too, or it would go on
    // cutting whatever is drawn next.
    draw_pop_clip();
    return;
  }
  y += 6 * s + 14 * s;
  line(body, "You stand in the Fountain Court of Ridorudu.", 18 * s, 0xdad7d0);
  line(body, "Caf\u00e9, fa\u00e7ade, na\u00efve, Zo\u00eb, \u00c5ngstr\u00f6m, se\u00f1or, stra\u00dfe.", 18 * s, 0xdad7d0);
  line(italic, "\u201cThe serpent sleeps under the city,\u201d she says.", 18 * s, 0x4fbf8a);
  line(body,
       "12 gold \u2022 3 \u00d7 potion \u2014 \u2191 \u2192 \u2193 \u2190 \u25b8 \u25be \u25b4 \u25c2 \u2605 \u2606 "
       "\u2713 \u2715 \u2026",
       18 * s, 0xd08a3c);
  static const int sizes[6] = {10, 12, 14, 16, 20, 26};
  char text[96];
  y += 10 * s;
  for (int n : sizes) {
    // The printed number is the size before scaling: at a scale of 2 the line marked 10 is drawn
    // at 20.
    std::snprintf(text, sizeof text, "%d  The quick brown fox jumps over the lazy dog", n);
    line(body, text, (float)n * s, 0xdad7d0);
  }
  y += 10 * s;
  for (int n : sizes) {
    std::snprintf(text, sizeof text, "%d  Guild of the Emerald Serpent", n);
    line(title, text, (float)n * s, 0xf1eee6);
  }
  // The bar cuts the sentence letter by letter as its fill moves.
  const float f = 0.5f + 0.5f * std::sin(1.5f * clock);
  const float bar_y = y + 12 * s, bar_h = std::floor(26 * s);
  draw_rect(x, bar_y, text_w, bar_h, colour_hex(0x060b09, 0.9f));
  // f swings between 0 and 1 and back in about 4.2 units of clock (2π / 1.5), so the fill goes
  // from nothing to the full width.
  draw_rect_gradient(x, bar_y, f * text_w, bar_h, colour_hex(0x4fbf8a, 0.85f), colour_hex(0x2c7a57, 0.85f));
  draw_rect_outline(x, bar_y, text_w, bar_h, thin, colour_hex(0xd9b45a, 0.8f));
  // This second clip has the width of the fill. The words themselves stay in place, and only the
  // edge that cuts them moves.
  draw_push_clip(x, bar_y, f * text_w, bar_h);
  draw_text(body, "These words are cut where the bar ends, letter by letter.", 18 * s, x + 8 * s, bar_y + 4 * s,
            colour_hex(0x060b09, 1));
  draw_pop_clip();
  y = bar_y + bar_h + 10 * s;
  draw_text(italic, "A sample for looking at; no menu of the game.", 13 * s, x, y, colour_hex(0x9c98a6, 1));
  // Takes off the card's clip, pushed first and therefore removed last.
  draw_pop_clip();
}

void sample_screens(int n) {
  SAMPLE_STATE& s = sample();
  // Kept in the state because place_start_scroll reads it later in this frame. It compares the
  // number asked for, not the override, so following a menu line is no new opening.
  s.page_opened = n != s.last_page;
  if (s.page_opened) {
    s.last_page = n;
    s.page_override = -2;
    s.menu_line = -2;
    s.bag_thing = -2;
    s.near_row = -2;
    s.person_list = 0;
    s.near_filter = 0;
    s.settings_tab = 0;
  }
  const bool near = n == 12 || n == 13;
  // A window's own close button is the sample's Close too.
  if (!near && (ui_clicked(ui_id("sample_close")) || ui_clicked(ui_id("sample_back")) ||
                ui_clicked(window_close_id(ui_id("sample_window"))))) {
    // Back to the party. The item's menu is closed as well, so Items opens without one when it is
    // chosen again.
    s.page_override = 2;
    s.bag_thing = -1;
  }
  // Pages 12 and 13 ignore the override; for the others it comes before the number asked for. The
  // page is fixed here, so an override set further down shows at the next call.
  const int page = near ? n : s.page_override != -2 ? s.page_override : n;
  // Pages 5 and 6 are left out because sample_items handles Escape itself: there it closes an open
  // item menu first.
  if (page >= 7 && page <= 11 && ui_escape_pressed()) s.page_override = 2;
  if (page < 3) {
    sample_party();
  } else if (page == 3 || page >= 15) {
    sample_settings(false);
  } else if (page == 4) {
    sample_settings(true);
  } else if (page <= 11) {
    sheet_sample(page);
  } else if (near) {
    sample_near(page == 13);
  } else if (page == 14) {
    if (ui_escape_pressed()) s.page_override = 2;
    // Uses the id of the settings window, so the check for window_close_id above covers this
    // window's close button too.
    notices_screen(ui_id("sample_window"));
  }
}

void set_sample_page(int page) { chosen_page = page; }
int sample_page() { return chosen_page; }

}  // namespace y3d
