// The game menu with its party column, menu lines and foot; the queue of
// UI action texts that menus and cards post for the play screen; the near
// window's and the settings window's open flags.
#pragma once
#include <string>
#include <vector>

namespace y3d {

// ---- UI actions ----
// Appends a copy of the text; the play screen takes them all next frame.
void push_ui_action(const std::string& text);
// The oldest text into out; false, out untouched, when none waits.
bool pop_ui_action(std::string& out);
// What a posted action asks for, on its way: the action not yet taken by
// the play screen, or the window a line of the menu opens not shown yet.
bool asked_window_on_its_way();
// What was on its way will not come: the world was left first, or did not
// answer in time.
bool asked_window_missed();

// ---- The game menu ----
// Opening a closed menu starts it on its lines and asks the world for
// fresh party rows.
void set_menu_open(int flag);
// The menu shows again as a window one of its lines opened closes (the
// settings, the Views window): its focus goes back to that line.
void return_to_menu();
bool menu_is_open();
// Opens the menu on one of its pages (1 Items, 2 Equipment, 3 Skills &
// stats, ...) as choosing that page's line would.
void open_menu_page(int page);
// Closes the menu when the last frame's input closes it (its close button,
// or Escape or Back on its first page), taking the Escape: called before
// the play screen declares, so the frame it closes in shows what it covered.
// draw_game_menu settles it too.
void settle_game_menu();
void draw_game_menu();
// The card of menu lines; a clicked line runs at once.
void draw_menu_lines();
// Level, gold, place and time.
void draw_menu_foot();
// "46%" for 0.456, clamped to 0..1 first.
std::string percent_text(double fraction);
// Whole gold, rounded to the nearest as the bottom bar rounds it, with ","
// every three digits; negatives show as 0.
std::string gold_text(double amount);

// The state the menu's pages share with it.
struct MENU_STATE {
  bool open = false;
  int page = 0;  // 0 lines, 1 Items, 2 Equipment, 3 Skills & stats, 4 Hired help, 5 Notices
  int last_line = 0;
  std::string party_search;
  std::string bag_selection;
  bool discard_armed = false;
  std::string doll_slot = "weapon";
  std::vector<std::string> hire_new_names;  // one rename field per companion, by position
  std::string dismiss_pending;
  // Opened and its first line not yet focused.
  bool focus_pending = false;
  // Shown again from a page or a window that a line opened: the line to
  // give the focus back to; -1 for the first line.
  int return_line = -1;
  // The line whose window is awaited or open, -1 for none; whether it has
  // shown, and until when it may still come (the world answers for some).
  int window_line = -1;
  bool window_seen = false;
  double window_due = 0;
  int window_frames = 0;  // drawn since its action was taken
  // The last such window never showed.
  bool window_missed = false;
};
MENU_STATE& menu_state();

// ---- Near and settings windows ----
// The profile window, then the Near window with its card when open
// (menus/near_window.cpp). Every frame.
void draw_near_window();
// Opening a closed window closes any card first.
void set_near_open(int flag);
bool near_is_open();
// One step back in the near window or the profile; true when it closed something.
bool close_near_card();
// Leaves the settings for the menu when the last frame's input asks it, as
// settle_game_menu closes the menu; draw_settings_window settles it too.
void settle_settings_window();
void draw_settings_window();
// 0 Sound, 1 Voice, 2 Accessibility, 3 Graphics, 4 Keys, 5 Controller.
void open_settings(int tab);
void close_settings();
bool settings_is_open();
// The launcher's options; the Save password section only when the desktop's
// password store can be used.
void draw_login_settings(bool show_password);

}  // namespace y3d
