#include "play/play_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/outbox.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "fight/fight_bar.h"
#include "fight/fight_menu.h"
#include "fight/fight_screen.h"
#include "launcher/doors.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "menus/bug_report.h"
#include "menus/interface_window.h"
#include "menus/menu_windows.h"
#include "menus/picker.h"
#include "menus/profiles.h"
#include "menus/sheet_blocks.h"
#include "net/connection.h"
#include "net/fetch_jobs.h"
#include "net/world_urls.h"
#include "play/backdrop.h"
#include "play/bars.h"
#include "play/chat_line.h"
#include "play/chat_tabs.h"
#include "play/figures.h"
#include "play/joystick.h"
#include "play/minimap.h"
#include "play/name_plates.h"
#include "play/picture_modes.h"
#include "play/side_column.h"
#include "play/skill_bar.h"
#include "play/status_cards.h"
#include "play/story_words.h"
#include "play/target_panel.h"
#include "play/text_view.h"
#include "play/views_window.h"
#include "play/ways_compass.h"
#include "play/ways_out.h"
#include "session/session.h"
#include "session/world_store.h"
#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widgets.h"
#include "voice/music_cues.h"
#include "voice/narrator.h"
#include "voice/speech_client.h"
#include "voice/voice_screen.h"
#include "world/camera.h"

namespace y3d {
namespace {

float last_view_offset = 0;
bool in_world_before = false;  // the last frame showed the world
// The world takes its keys back when it next shows (entered, or back from
// the game menu that Escape opened from it): the arrows walk, no focus
// shows, and no layer of the world takes one.
bool keys_back_to_world = false;

// ---- Lines a screen reader is told ----
// Each line the world adds is told once, whole, as it comes: where a list
// shows it (the text pane, the chat panel, the strip's tab), and a fight's
// lines while none does (the fight camera's panel holds none). Not by what
// a list newly shows: a frame that takes a fight's last blow with its end,
// or a pane that grows, shows lines again or late.
enum LINES_SHOWN { NO_LINES, TAB_LINES, ALL_LINES };

struct TOLD_LINES {
  uint32_t sequence = 0;  // the newest line looked at
  LINES_SHOWN shown = NO_LINES;
  uint32_t end_first = 0, end_last = 0;  // the end-of-fight lines' sequences
};
TOLD_LINES told_lines;

void lines_shown(LINES_SHOWN shown) { told_lines.shown = std::max(told_lines.shown, shown); }

bool fight_line(const LOG_LINE& line) {
  const TOLD_LINES& t = told_lines;
  return (line.kind.compare(0, 6, "battle") == 0 && fight_view_active()) ||
         (line.sequence >= t.end_first && line.sequence <= t.end_last && t.end_first > 0);
}

void tell_new_lines(const SESSION& s) {
  TOLD_LINES& t = told_lines;
  size_t first = s.log.size();
  while (first > 0 && s.log[first - 1].sequence > t.sequence) first--;
  const bool world = s.state == 3 && !full_voice_on();
  // One announcement a frame, a line each: a slow frame's many lines stay
  // within the announcements that wait, in their order.
  static std::string* told = new std::string();
  told->clear();
  for (size_t i = first; i < s.log.size() && world; i++) {
    const LOG_LINE& line = s.log[i];
    const bool listed = t.shown == ALL_LINES || (t.shown == TAB_LINES && chat_line_shown(line.kind, line.text));
    if (!listed && !fight_line(line)) continue;
    if (!told->empty()) *told += '\n';
    *told += line.text;
  }
  // The lines go before what the screens told in this frame: a turn is
  // heard to begin after the blows that led to it.
  static std::vector<std::string>* news = new std::vector<std::string>();
  if (!told->empty()) {
    for (std::string said; ui_take_announcement(&said);) news->push_back(std::move(said));
    ui_announce(told->c_str());
    for (const std::string& said : *news) ui_announce(said.c_str());
    news->clear();
  }
  if (!s.log.empty()) t.sequence = std::max(t.sequence, s.log.back().sequence);
  t.shown = NO_LINES;
}

// A secret leaves no copy behind in the freed buffer.
void wipe(std::string& secret) {
  for (char& c : secret) c = 0;
  secret.clear();
}

bool starts_with(const std::string& text, const char* prefix, size_t length) {
  return text.size() >= length && text.compare(0, length, prefix) == 0;
}

bool send_to_line(const std::string& text) { return net::send_line(text.data(), text.size(), true); }

UI_ID chat_line_id() { return ui_id("play_chat_line"); }

void edit_chat_line(const std::string& text) {
  session().chat_line_text = text;
  ui_start_editing(chat_line_id());
}

// ---- Door requests ----

void run_door_requests() {
  SESSION& s = session();
  DOOR_REQUEST request;
  while (pop_door_request(request)) {
    switch (request.kind) {
      case DOOR_SEND:
        send_to_line(request.text);
        break;
      case DOOR_SEND_AS:
        s.login_name = request.second_text;
        send_to_line(request.text);
        break;
      case DOOR_LOGIN_TERMS: {
        std::string login = "{\"t\":\"login\",\"name\":\"" + json_escape(s.login_name) + "\",\"password\":\"";
        std::string password = json_escape(s.login_password);
        login += password;
        login += "\",\"terms\":" + std::to_string(request.number) + "}";
        // Only a login that left may say so; a closed line ends the session
        // with its own sentence.
        if (send_to_line(login)) s.status = "Entering the world...";
        wipe(password);
        wipe(login);
        break;
      }
      case DOOR_END_SESSION:
        if (!request.second_text.empty()) s.character_name = request.second_text;
        end_session(request.text.c_str());
        break;
      default:
        break;
    }
  }
}

// ---- The login form ----

// The password reset was opened from the form's Forgot password.
bool left_for_reset = false;

void forgot_password(SESSION& s) {
  if (s.world_address.empty()) {
    s.status = "Write the world's address first.";
  } else {
    ui_stop_editing();
    s.status.clear();
    s.login_name.clear();
    wipe(s.login_password);
    // The line opens for the reset door alone: no login goes on it.
    s.login_sent = true;
    s.creator_info_asked = false;
    s.state = 2;
    clear_log();
    const char* address = s.world_address.c_str();
    set_tts_base(address);
    set_sound_base(address);
    set_picker_world(address);
    set_profile_world(address);
    net::open_line(address);
  }
  open_reset_door(s.character_name.c_str());
  left_for_reset = true;
}

// Whether the last frame drew id: a window missing there is opening now.
bool drawn_last_frame(UI_ID id) { return ui_hit_index(id) >= 0; }

// Set when the form appears, or comes back from a login that failed; kept
// until its field could take the focus, which needs a frame that drew it.
bool login_focus_pending = false;
int login_form_last_state = 0;

// What is typed at once goes into the first empty field, the password when
// the name is already filled, unless the player chose a field first.
void focus_first_login_field(const SESSION& s, UI_ID form) {
  const bool back_from_login = s.state == 1 && login_form_last_state == 2;
  login_form_last_state = s.state;
  if (!drawn_last_frame(form)) {
    // Left with its Back or Escape, the password reset gives the focus back
    // to the button that opened it, told; a password it changed is typed
    // in the field as after any session.
    const bool back_from_reset = left_for_reset && s.state == 1 && s.status.empty();
    left_for_reset = false;
    login_focus_pending = !back_from_reset;
    if (back_from_reset && !ui_editing_any()) ui_place_focus(ui_id("play_forgot"), false);
    return;
  }
  if (back_from_login) login_focus_pending = true;
  // A login under way waits for nothing typed: the form asks once it is back.
  if (!login_focus_pending || s.state != 1) return;
  if (ui_editing_any()) {
    login_focus_pending = false;
    return;
  }
  const UI_ID field = ui_id(s.character_name.empty() ? "play_name" : "play_password");
  ui_focus_id(field);
  if (ui_focused_id() != field) return;
  ui_start_editing(field);
  login_focus_pending = false;
}

void login_form(SESSION& s) {
  // Nothing closes the login form, so it has no close button. Its three
  // buttons are wider than 420 units in our fonts: the window widens to hold
  // them instead of letting "Enter" run past its edge (buttons padded 12 a
  // side, gaps of 10, the body's margins and the frame).
  static const char* const BUTTONS[3] = {"Create a Character", "Forgot password", "Enter"};
  float row = 2 * 10 + 14 + 14 + 2;
  for (const char* label : BUTTONS) row += measure_text(font_index("title"), label, 14) + 24;
  window_open_without_close(ui_id("play_login"), "Yorvane", std::max(420.0f, std::ceil(row)), 0);
  paragraph("Your character is waiting in the world.");
  draw_note("Welcome back. Enter your name and password.");
  draw_note("Character");
  bool enter = text_field(ui_id("play_name"), s.character_name, "Your character's name", 32);
  draw_note("Password");
  enter = password_field(ui_id("play_password"), s.typed_password, "Your password", 128) || enter;
  if (s.save_password_mode != 0) {
    const char* label = s.save_password_mode == 2 ? "Save password and log in automatically" : "Save password";
    if (on_off_choice(ui_id("play_save_password"), label, setting_on("save_password")))
      set_setting_number("save_password", setting_on("save_password") ? 0 : 1);
  }
  if (!s.status.empty()) note_text(s.status.c_str());
  bool create = false, forgot = false, go = false;
  if (s.state == 1) {
    button_row_open();
    create = small_button_wide(ui_id("play_create"), BUTTONS[0]);
    forgot = small_button_wide(ui_id("play_forgot"), BUTTONS[1]);
    go = small_button(ui_id("play_enter"), BUTTONS[2], true);
    button_row_close();
  }
  window_close();
  focus_first_login_field(s, ui_id("play_login"));
  if (s.state != 1) return;
  if (create) {
    net::open_url(net::world_page_url(s.world_address.c_str(), "play/#create").c_str());
    s.status = "Create a Character is opening on the website, in your browser. Come back here to log in.";
  } else if (forgot) {
    forgot_password(s);
  } else if (enter || go) {
    ui_stop_editing();
    start_connecting(s.typed_password.c_str());
  }
}

// ---- The in-world screen ----

// The HUD's panels over the picture that are no windows: a plate beneath
// one would show through its see-through fill and mix with its letters.
constexpr const char* PLATE_COVERS[] = {"top_bar",       "bottom_bar",   "hud_status",   "hud_compass",
                                        "hud_target",    "hud_skill_bar", "hud_joystick", "ways_compass",
                                        "hud_side",      "ground_picture_map_holder"};

// The plates are drawn straight into the draw list while the screens are
// declared, before the interface's tree is drawn: beneath every panel and
// window. The windows and HUD panels of the last frame hide the plates they
// cover.
void place_name_plates(SESSION& s) {
  // Room for every panel of a busy screen: a window past the last one kept
  // would let the plates show through it.
  constexpr int MOST_WINDOWS = 48, MOST = MOST_WINDOWS + (int)(sizeof PLATE_COVERS / sizeof PLATE_COVERS[0]);
  float covers[MOST * 4];
  int n = ui_window_rects(covers, MOST_WINDOWS);
  // Their frames and leaves reach a little past their rectangles.
  const float outer = 8 * ui_scale();
  for (const char* panel : PLATE_COVERS) {
    float* r = &covers[n * 4];
    if (!ui_rect_of(ui_id(panel), r)) continue;
    r[0] -= outer, r[1] -= outer, r[2] += 2 * outer, r[3] += 2 * outer;
    n++;
  }
  // The game menu and the settings window take the whole view, from the
  // frame they open in, whose windows the last frame did not know yet.
  if (menu_is_open() || settings_is_open()) {
    covers[0] = covers[1] = 0;
    covers[2] = covers[3] = 1e9f;
    n = 1;
  }
  hide_plates_under(covers, n);
  float eye[3];
  camera_eye(&eye[0], &eye[1], &eye[2]);
  const float factor = s.fight_camera ? 1 : view_height_scale();
  const double reach = view_reach();
  for (PLATE_LABEL& label : s.plates) {
    float at[3];
    if (!project_to_screen(at, label.x, label.y + label.height * factor + 0.25f, label.z) || at[2] > 1) continue;
    const float head[3] = {label.x, label.y + 1.2f, label.z};
    // Past the fog and the far plane no figure shows: no plate either, and no
    // sight line is walked out to it.
    if (!(std::hypot((double)head[0] - eye[0], (double)head[1] - eye[1], (double)head[2] - eye[2]) <= reach) ||
        !line_of_sight_clear(eye, head))
      continue;
    label.screen_x = at[0];
    label.screen_y = at[1];
    name_plates(label, s.last_tick);
  }
}

void run_top_bar_action(int action) {
  switch (action) {
    case BAR_MENU:
      session().menu_request = true;
      break;
    case BAR_NEAR:
      set_near_open(near_is_open() ? 0 : 1);
      break;
    case BAR_WHISPERS:
      edit_chat_line("whisper ");
      break;
    case BAR_MAIL:
      send_command("mail");
      break;
    default:
      break;
  }
}

// fight_owns says whether a fight's list or aim held the Escape before the
// fight screen ran: its Back may already have gone to the first page.
void escape_chain(SESSION& s, float side, bool fight_owns) {
  if (any_window_open() || fight_owns || fight_menu_busy() || fight_bar_busy() || picker_is_open() ||
      !ui_escape_pressed())
    return;
  if (ui_editing_any()) {
    ui_stop_editing();
  } else if (close_chat_menus() || leave_gamepad_focus()) {
  } else if ((side > 0 || profile_is_open()) && close_near_card()) {
  } else if (ui_escape_from_focus()) {
    // A player on the keys leaves the interface (the chat line, a card)
    // for the world, where the arrows walk again; the next Escape is the
    // menu's.
    ui_hide_focus();
  } else {
    keys_back_to_world = true;
    s.menu_request = true;
  }
}

void chat_part(SESSION& s, bool text_on) {
  if (picture_mode() == 0 || s.fight_camera) {
    open_chat_panel(ui_id("play_chat"));
    if (!s.fight_camera) {
      lines_shown(ALL_LINES);
      const size_t n = s.log.size();
      for (size_t i = n > 10 ? n - 10 : 0; i < n; i++) chat_panel_line(s.log[i].text, s.log[i].colour);
    }
    if (chat_panel_entry(chat_line_id(), s.chat_line_text, "Enter: type a command or say something"))
      submit_chat_line(false);
    close_chat_panel();
    return;
  }
  // Above a text pane the pane's own line stands in for a strip without room.
  if (text_on && !chat_strip_fits()) return;
  draw_chat_tabs(ui_id("play_chat"));
  if (!s.fight_camera) {
    lines_shown(TAB_LINES);
    // The strip scrolls back through the last 100 lines of its tab, the
    // world's greeting among them: each line declared is laid out every
    // frame, so not through all the log holds.
    size_t start = s.log.size();
    for (int found = 0; start > 0 && found < 100;) {
      start--;
      if (chat_line_shown(s.log[start].kind, s.log[start].text)) found++;
    }
    for (size_t i = start; i < s.log.size(); i++)
      if (chat_line_shown(s.log[i].kind, s.log[i].text))
        draw_chat_strip_line(s.log[i].text, s.log[i].colour, s.log[i].sequence);
  }
  if (draw_chat_channel(ui_id(text_on ? "play_hud_line" : "play_chat_line"), s.chat_line_text, "Type a command"))
    submit_chat_line(true);
  close_chat_strip();
}

// Answers whether the chat part follows.
bool text_pane(SESSION& s, float side) {
  const double now = s.last_tick;
  const bool fight_view = fight_view_active();
  draw_text_split(ui_id("play_text"), picture_mode() == 0);
  lines_shown(ALL_LINES);
  // Reused between lines and frames, so its texts keep their room.
  static SPEAKER* speaker = new SPEAKER();
  for (const LOG_LINE& line : s.log) {
    // Only a line that names someone needs a copy to fill faces into.
    const SPEAKER* shown = &line.speaker;
    if (!line.speaker.who.name.empty() || !line.speaker.target.name.empty()) {
      *speaker = line.speaker;
      if (!speaker->who.name.empty()) person_face(speaker->who.name, speaker->who);
      if (!speaker->target.name.empty()) person_face(speaker->target.name, speaker->target);
      shown = speaker;
    }
    draw_story_line(line.text, line.colour, line.kind, line.sequence, *shown);
  }
  std::string command;
  while (take_text_command(command)) send_command(command.c_str());
  const bool battle_text = in_battle() && text_view_on();
  if (battle_text && !any_window_open()) {
    close_text_pane_once();
    fight_bar(now);
  }
  update_chat_line(now);
  set_text_column_shown(!battle_text);
  if (draw_ways_and_condition(chat_line_id(), s.chat_line_text, "Type a command, or click something"))
    submit_chat_line(false);
  close_text_pane();
  // The compass stands in the story, beside its lines: not while the
  // story's place is not known yet (the pane's first frame at a height),
  // nor where the story is lower than the compass (a small window); the
  // pane's Ways out row offers every exit then.
  float story = 0, spare = 0;
  if (!fight_view && text_story_room(&story, &spare) && story >= 96 + 14 + 4)
    draw_ways_compass(side + 70, spare + 14, picture_mode() == 3 ? s.yaw : 0, now, 96);
  if (picture_mode() == 0 && !fight_view) draw_text_minimap(ui_view_width() - side - 204, 30);
  if (side > 0) draw_side_panel();
  return picture_mode() != 0;
}

void in_world_screen(SESSION& s) {
  const double now = s.last_tick;
  place_name_plates(s);
  std::string action;
  while (pop_ui_action(action)) run_ui_action(action);

  reserve_bar_space(false);
  float offset = 0;
  if (!s.fight_camera && ui_view_width() > 0) offset = -0.5f * side_column_width() / ui_view_width();
  if (std::fabs(offset - last_view_offset) > 0.0001f) {
    last_view_offset = offset;
    set_view_offset(offset);
  }
  if (s.state != 3 || menu_is_open() || settings_is_open()) return;
  // A window a line of the menu opened in its place has the keys: the world
  // takes them back once it shows itself.
  if (keys_back_to_world && !any_window_open()) {
    ui_hide_focus();
    keys_back_to_world = false;
  }
  chat_line_upkeep();

  int32_t cx = 0, cy = 0, cz = 0;
  view_centre(cx, cy, cz);
  set_map_position(current_zone_id(), cx, cy, 0);

  if (interface_window_open()) {
    draw_interface_window();
    return;
  }
  if (live_map_is_open()) {
    draw_live_map(s.world_address.c_str(), now);
    return;
  }
  if (bug_window_open()) {
    draw_bug_window(now);
    return;
  }
  if (open_view_window()) {
    draw_views_window();
    return;
  }

  if (picture_mode() == 0 && !s.fight_camera) draw_dark_backdrop();
  for (std::string line; take_fight_end_line(line);) {
    add_log_line(line, 0xE6C675, "", nullptr);
    const uint32_t added = s.log.back().sequence;
    if (told_lines.end_last + 1 != added) told_lines.end_first = added;
    told_lines.end_last = added;
  }
  if (full_voice_on()) {
    if (ui_escape_pressed() && !ui_editing_any()) s.menu_request = true;
    draw_voice_screen();
    return;
  }
  const bool fight_view = fight_view_active();
  const bool fight_owns_escape = fight_menu_busy() || fight_bar_busy();
  // Under the fight camera the text pane, and the bar in it, is not drawn:
  // the fight's own menu answers the turn.
  set_fight_bar_shown(in_battle() && text_view_on() && !s.fight_camera && !setting_on("fight_bar_folded"));
  if (fight_view && !any_window_open() && !fight_text_only()) fight_screen(now);

  const float side = s.fight_camera ? 0 : side_column_width();
  escape_chain(s, side, fight_owns_escape);

  reserve_bar_space(true);
  if (side > 0) set_near_open(0);
  set_bar_right_inset(side);
  set_bar_fight_mode(fight_view);
  run_top_bar_action(draw_top_bar(s.character_name.c_str(), near_is_open(), side <= 0));

  const bool text_on = text_view_on() && !s.fight_camera;
  if (side > 0 && !text_on) draw_side_panel();
  draw_bottom_bar();
  draw_talk_button();
  if (!s.fight_camera) draw_side_column();
  set_live_map_world(s.world_address.c_str(), now);

  if (picture_mode() != 0 && !s.fight_camera) {
    set_hud_bottom_inset(text_on ? text_share_height() : 0);
    draw_status_cards();
    if (!fight_view) draw_hud_compass(s.yaw);
    draw_target_panel(picture_mode() == 1 && !fight_view);
    if (!fight_view) place_picture_minimap();
    draw_skill_bar(fight_view);
    if (!fight_view && !ui_select_all_pending()) draw_joystick(s.yaw);
    draw_gamepad_focus();
  }
  while (ui_take_pad_action())
    if (!text_on && !any_window_open() && !full_voice_on()) focus_text_entry(chat_line_id());

  if (s.fight_camera) {
    if (ui_editing_any()) chat_part(s, text_on);
    return;
  }
  if (text_on && !text_pane(s, side)) return;
  chat_part(s, text_on);
}

}  // namespace

void run_ui_action(const std::string& action) {
  SESSION& s = session();
  if (action == "logout") {
    end_session("You have left the world.");
  } else if (action == "pane:view") {
    set_open_view_window(1);
  } else if (starts_with(action, "whisper:", 8)) {
    edit_chat_line("whisper " + action.substr(8) + " ");
  } else if (starts_with(action, "type:", 5)) {
    edit_chat_line(action.substr(5));
  } else if (starts_with(action, "type@", 5)) {
    const size_t colon = action.find(':', 5);
    if (colon == std::string::npos) return;
    uint64_t caret = 0;
    for (size_t i = 5; i < colon && action[i] >= '0' && action[i] <= '9'; i++)
      caret = caret > 1000000000000ull ? caret : caret * 10 + (uint64_t)(action[i] - '0');
    edit_chat_line(action.substr(colon + 1));
    const size_t end = s.chat_line_text.size();
    ui_set_caret(chat_line_id(), caret < end ? (size_t)caret : end);
  } else if (starts_with(action, "profile:", 8)) {
    open_profile(action.substr(8));
  } else if (action == "help") {
    send_command("help");
  } else if (action == "wizard") {
    net::open_url(net::world_page_url(s.world_address.c_str(), "wizard/").c_str());
    add_log_line("The wizard tools are opening in your browser.", 0xA9AE9C, "", nullptr);
  } else if (action == "report") {
    std::string log;
    for (const LOG_LINE& line : s.log) log += line.text + "\n";
    open_bug_window(log);
  } else if (action == "set:Layout") {
    open_interface_window(0);
  } else if (action == "set:Text") {
    open_interface_window(1);
  } else if (action == "set:Buttons") {
    open_settings(4);
  } else if (action == "lmap") {
    set_live_map_open(!live_map_is_open());
  } else if (action == "set:Voice") {
    open_settings(0);
  } else if (action == "set:Accessibility") {
    open_settings(2);
  }
}

bool play_screen_door() {
  const int32_t state = session().state;
  return ((state == 1 || state == 2) && door_is_open()) || (state == 3 && rebirth_in_world());
}

void play_screen() {
  run_door_requests();
  SESSION& s = session();
  // A door takes the place of the login form or the world's screen.
  const bool door = play_screen_door();
  if (s.state == 1 || s.state == 2) {
    if (!door) login_form(s);
  } else if (s.state == 3) {
    // The login form's focus has no place in the world, nor the keys pressed
    // on it before the world's answer was read: an arrow held as the world
    // lets the player in walks, and moves no button of the world's screen.
    keys_back_to_world = keys_back_to_world || !in_world_before;
    if (!in_world_before) ui_drop_keys();
    if (!door) in_world_screen(s);
  }
  in_world_before = s.state == 3;
  tell_new_lines(s);
}

}  // namespace y3d
