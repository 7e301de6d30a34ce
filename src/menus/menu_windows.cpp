#include "menus/menu_windows.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>

#include "base/outbox.h"
#include "base/settings.h"
#include "launcher/doors.h"
#include "menus/menu_pages.h"
#include "menus/notices.h"
#include "menus/profiles.h"
#include "menus/sheet_blocks.h"
#include "menus/sound_settings.h"
#include "play/bars.h"
#include "session/session.h"
#include "session/sheet.h"
#include "ui/chrome.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

// Never destroyed: nothing is torn down while the frame may still run.
std::deque<std::string>& action_queue() {
  static auto* queue = new std::deque<std::string>();
  return *queue;
}

enum { LINE_SEPARATOR = 0, LINE_PAGE = 1, LINE_COMMAND = 2, LINE_ACTION = 3 };

struct MENU_LINE {
  const char* label;  // null: a separator
  int32_t kind;
  int32_t page;
  const char* action;
  uint8_t wizard_only;
  uint8_t needs_notices;
};

const MENU_LINE menu_lines[] = {
    {"Items", LINE_PAGE, 1, "", 0, 0},
    {"Equipment", LINE_PAGE, 2, "", 0, 0},
    {"Skills & stats", LINE_PAGE, 3, "", 0, 0},
    {"Quests", LINE_COMMAND, 0, "quests", 0, 0},
    {"Codex", LINE_COMMAND, 0, "codex", 0, 0},
    {"Party", LINE_COMMAND, 0, "party", 0, 0},
    {"Factions", LINE_COMMAND, 0, "faction window", 0, 0},
    {"Hired help", LINE_PAGE, 4, "", 0, 0},
    {"Profile", LINE_ACTION, 0, "profile:", 0, 0},
    {"Achievements", LINE_COMMAND, 0, "achievements", 0, 0},
    {nullptr, LINE_SEPARATOR, 0, "", 0, 0},
    {"View", LINE_ACTION, 0, "pane:view", 0, 0},
    {"Sound & Voice", LINE_ACTION, 0, "set:Voice", 0, 0},
    {"Filters & text", LINE_ACTION, 0, "set:Text", 0, 0},
    {"Controls", LINE_ACTION, 0, "set:Buttons", 0, 0},
    {"Interface", LINE_ACTION, 0, "set:Layout", 0, 0},
    {"Accessibility", LINE_ACTION, 0, "set:Accessibility", 0, 0},
    {nullptr, LINE_SEPARATOR, 0, "", 0, 0},
    {"Live map", LINE_ACTION, 0, "lmap", 0, 0},
    {"Help", LINE_ACTION, 0, "help", 0, 0},
    {"Warp home (stuck?)", LINE_COMMAND, 0, "warp", 0, 0},
    {"Bug/Suggestion", LINE_ACTION, 0, "report", 0, 0},
    {"Notices", LINE_PAGE, 5, "", 0, 1},
    {"Wizard tools", LINE_ACTION, 0, "wizard", 1, 0},
    {"Log out", LINE_ACTION, 0, "logout", 0, 0},
};
constexpr int line_count = (int)(sizeof menu_lines / sizeof menu_lines[0]);

// How long a line's window may take to come: the profile waits for the
// world's answer. Frames count too, from the one whose play screen took the
// line's action: a loaded machine with a reader reading the window may
// take longer than the wait over one frame, and the window is there all
// the same.
constexpr double WINDOW_WAIT = 10;
constexpr int WINDOW_FRAMES = 3;

void forget_choices(MENU_STATE& m) {
  m.bag_selection.clear();
  m.dismiss_pending.clear();
  m.discard_armed = false;
}

std::string lower_ascii(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return out;
}

double share(double value, double maximum) { return maximum > 0 ? value / maximum : 0; }

void run_line(int row) {
  MENU_STATE& m = menu_state();
  const MENU_LINE& line = menu_lines[row];
  m.last_line = row;
  if (line.kind == LINE_PAGE) {
    m.page = line.page;
    forget_choices(m);
    if (line.page == 4)
      send_command("hires");
    else
      send_text("{\"t\":\"sheet\"}");
  } else if (line.kind == LINE_COMMAND) {
    send_command(line.action);
    set_menu_open(0);
  } else if (line.kind == LINE_ACTION) {
    const std::string action = line.action;
    // The settings, the interface window and the Views window go back to
    // the menu themselves; these three know nothing of it.
    if (action == "profile:" || action == "lmap" || action == "report") {
      m.window_line = row;
      m.window_seen = false;
      m.window_due = ui_now() + WINDOW_WAIT;
      m.window_frames = 0;
    }
    if (audio_ready() && action == "set:Voice") {
      open_settings(0);
    } else if (audio_ready() && action == "set:Accessibility") {
      open_settings(2);
    } else {
      push_ui_action(action);
    }
    set_menu_open(0);
  }
}

void party_column() {
  MENU_STATE& m = menu_state();
  PARTY rows = current_party();
  if (rows.empty()) {
    const STATS& s = player_stats();
    PARTY_ROW own;
    own.name = s.name;
    own.kind = "you";
    if (!s.classes.empty()) own.role = s.classes[0].name;
    own.level = s.level;
    own.hp = share(s.hp, s.max_hp);
    own.mp = share(s.mp, s.max_mp);
    own.sp = share(s.sp, s.max_sp);
    own.online = own.here = true;
    rows.push_back(own);
  }
  const std::string wanted = lower_ascii(m.party_search);
  std::vector<size_t> matching;
  for (size_t i = 0; i < rows.size(); i++)
    if (wanted.empty() || lower_ascii(rows[i].name).find(wanted) != std::string::npos) matching.push_back(i);

  card_open(ui_id("party"), true, false, 10);
  row_open(8);
  text_field(ui_id("party_find"), m.party_search, "Search the party", 64);
  caption(std::to_string(matching.size()).c_str());
  row_close();
  column_open(6);
  for (size_t i : matching) {
    const PARTY_ROW& r = rows[i];
    std::string second;
    if (!r.online) {
      second = "away";
    } else {
      if (r.level >= 1) second = "Lv " + std::to_string(r.level);
      if (!r.role.empty()) second += (second.empty() ? "" : " \xC2\xB7 ") + r.role;
      if (r.kind == "you") second += second.empty() ? "you" : " \xC2\xB7 you";
    }
    const std::string hp = percent_text(r.hp);
    const std::string mp = r.mp >= 0 ? percent_text(r.mp) : "";
    const std::string sp = r.sp >= 0 ? percent_text(r.sp) : "";
    const char* values[3] = {hp.c_str(), mp.c_str(), sp.c_str()};
    const float fractions[3] = {(float)r.hp, (float)std::fmax(r.mp, 0.0), (float)std::fmax(r.sp, 0.0)};
    member_card(ui_id_indexed("party_plate", (uint32_t)i), r.name.c_str(), second.c_str(), -1, r.kind == "you", values,
                fractions);
  }
  column_close();
  if (matching.empty())
    draw_note("No one in your party has a name like that.");
  else if (rows.size() == 1)
    draw_note("No one else is with you. Type party invite and a name to start a party.");
  card_close();
}

// The menu opens on its first line, not in the party search before it, so
// keys move through the lines instead of typing; a field the player chose
// first keeps the focus. Set in the frame that draws the line, the window's
// opening keeps it, shown only as the toolkit shows focus (after a key), and
// nothing scrolls. Back from a page or a window a line opened, the focus
// is on that line again, scrolled into view.
void focus_first_line(MENU_STATE& m) {
  if (!m.focus_pending) return;
  m.focus_pending = false;
  const int line = m.return_line;
  m.return_line = -1;
  if (ui_editing_any()) return;
  if (line >= 0)
    ui_place_focus(ui_id_indexed("menu_line", (uint32_t)line), false);
  else
    ui_set_focus(ui_id_indexed("menu_line", 0));
}

// A window a line opened, closed by its own key or button, gives the menu
// back with the focus on that line, told, in the frame it closes: the
// Escape that closed it is spent, or the menu would close on it too.
void follow_line_window(MENU_STATE& m) {
  if (m.window_line < 0) return;
  if (m.open || session().state != 3) {
    m.window_missed = !m.window_seen;
    m.window_line = -1;
    return;
  }
  if (any_window_open() || profile_is_open()) {
    m.window_seen = true;
    return;
  }
  if (!m.window_seen) {
    if (action_queue().empty()) m.window_frames++;
    if (ui_now() > m.window_due && m.window_frames > WINDOW_FRAMES) {
      m.window_missed = true;
      m.window_line = -1;
    }
    return;
  }
  m.window_line = -1;
  return_to_menu();
  ui_take_escape();
}

bool play_screen_takes_actions() { return session().state == 3 && !rebirth_in_world(); }

// An action posted, or the window of a line that posted one, not shown yet.
bool window_awaited(const MENU_STATE& m) {
  return !action_queue().empty() || (m.window_line >= 0 && !m.window_seen);
}

}  // namespace

MENU_STATE& menu_state() {
  static auto* state = new MENU_STATE();
  return *state;
}

// ---- UI actions ----

void push_ui_action(const std::string& text) {
  action_queue().push_back(text);
  menu_state().window_missed = false;
}

bool pop_ui_action(std::string& out) {
  std::deque<std::string>& queue = action_queue();
  if (queue.empty()) return false;
  out = std::move(queue.front());
  queue.pop_front();
  return true;
}

// The play screen takes the actions only in the world, and not while the
// rebirth stands in it.
bool asked_window_on_its_way() {
  const MENU_STATE& m = menu_state();
  return window_awaited(m) && play_screen_takes_actions() && !m.window_missed;
}

bool asked_window_missed() {
  const MENU_STATE& m = menu_state();
  return m.window_missed || (window_awaited(m) && !play_screen_takes_actions());
}

// ---- The game menu ----

void set_menu_open(int flag) {
  MENU_STATE& m = menu_state();
  if (flag && !m.open) {
    m.page = 0;
    m.focus_pending = true;
    forget_choices(m);
    // The lines keep their scroll while closed: opened again, they start at
    // their top, where the focus is, not scrolled past it.
    ui_set_scroll(ui_id("menu"), 0);
    send_text("{\"t\":\"party_view\"}");
  }
  m.open = flag != 0;
}

void return_to_menu() {
  MENU_STATE& m = menu_state();
  if (m.open) return;
  const float scroll = ui_scroll_of(ui_id("menu"));
  set_menu_open(1);
  ui_set_scroll(ui_id("menu"), scroll);  // as the player left the lines
  m.return_line = m.last_line;
}

bool menu_is_open() { return menu_state().open; }

void open_menu_page(int page) {
  for (int row = 0; row < (int)(sizeof menu_lines / sizeof menu_lines[0]); row++) {
    if (menu_lines[row].kind != LINE_PAGE || menu_lines[row].page != page) continue;
    set_menu_open(1);
    run_line(row);
    return;
  }
}

void settle_game_menu() {
  MENU_STATE& m = menu_state();
  if (!m.open) return;
  const bool escape = ui_escape_pressed();
  const bool back = escape || ui_clicked(ui_id("page_back"));
  if (ui_clicked(ui_id("menu_close")) || (back && m.bag_selection.empty() && m.page == 0)) {
    set_menu_open(0);
    if (escape) ui_take_escape();
  }
}

void draw_game_menu() {
  MENU_STATE& m = menu_state();
  follow_line_window(m);
  settle_game_menu();
  if (!m.open) return;
  if (ui_escape_pressed() || ui_clicked(ui_id("page_back"))) {
    if (!m.bag_selection.empty()) {
      m.bag_selection.clear();
      m.discard_armed = false;
    } else {
      m.page = 0;
      forget_choices(m);
      m.return_line = m.last_line;
      m.focus_pending = true;
    }
  }
  if (m.page != 0) {
    m.focus_pending = false;
    draw_menu_page();
    return;
  }
  screen_open(ui_id("game_menu"), 980, 720);
  pane_open(true, 0.574468f);
  party_column();
  pane_close();
  pane_open(true, 0.425532f);
  draw_menu_lines();
  draw_menu_foot();
  pane_close();
  screen_close(ui_id("menu_close"));
  focus_first_line(m);
}

void draw_menu_lines() {
  MENU_STATE& m = menu_state();
  const bool wizard = player_stats().wiz;
  const bool notices = notices_present();
  card_open(ui_id("menu"), true, true, 1);
  int clicked = -1;
  for (int row = 0; row < line_count; row++) {
    const MENU_LINE& line = menu_lines[row];
    if ((line.wizard_only && !wizard) || (line.needs_notices && !notices)) continue;
    if (!line.label) {
      divider();
      continue;
    }
    if (button(ui_id_indexed("menu_line", (uint32_t)row), line.label, row == m.last_line) && clicked < 0)
      clicked = row;
  }
  card_close();
  if (clicked >= 0) run_line(clicked);
}

void draw_menu_foot() {
  const STATS& s = player_stats();
  const CLOCK& clock = game_clock();
  const std::string level = std::to_string(s.level);
  const std::string gold = gold_text(s.gold);
  char time[32] = "";
  if (clock.valid)
    std::snprintf(time, sizeof time, "%s %02d:%02d", clock.phase == "night" ? "\xE2\x98\xBE" : "\xE2\x98\x80",
                  clock.hour, clock.minute);
  card_open(ui_id("foot"), false, false, 4);
  label_value_row("Level", level.c_str(), "Gold", gold.c_str());
  label_value_row("Place", current_room().name.c_str(), "Time", time, true);
  card_close();
}

std::string percent_text(double fraction) {
  double f = fraction > 0 ? (fraction < 1 ? fraction : 1) : 0;  // NaN falls to 0
  return std::to_string((int)std::lround(f * 100)) + "%";
}

std::string gold_text(double amount) {
  // The bottom bar's rounding, so one amount reads the same everywhere;
  // nothing is owed, so no amount shows below 0 (NaN included).
  if (!(amount > 0)) return "0";
  return format_thousands(amount);
}

}  // namespace y3d
