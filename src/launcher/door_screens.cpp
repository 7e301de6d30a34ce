#include "launcher/door_screens.h"

#include <algorithm>
#include <utility>

#include "base/outbox.h"
#include "launcher/creator_door.h"
#include "launcher/door_widgets.h"
#include "launcher/doors.h"
#include "launcher/figure_preview.h"
#include "launcher/look.h"
#include "launcher/look_editor.h"
#include "net/connection.h"
#include "ui/chrome.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

const char* const CANCEL_REBIRTH = "{\"t\":\"rebirth_cancel\"}";

void spacer() {
  STYLE s;
  s.width = size_grow();
  ui_open(0, &s);
  ui_close();
}

// The frame whose Escape was taken for the door.
int64_t escape_frame = -1;

// The window's "✕" is the door's Escape.
bool leaving(UI_ID window) { return door_escape_pressed() || ui_clicked(window_close_id(window)); }

std::string trim_right(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') end--;
  return text.substr(0, end);
}

void quoted(std::string& out, const char* member, const std::string& text) {
  out += member;
  out += '"';
  json_escape_into(out, text);
  out += '"';
}

// ---- Terms ----

void terms_back(DOORS& d) {
  if (d.terms_from_login)
    push_door_request(DOOR_END_SESSION, "");
  else
    d.door_state = d.terms_return_state;
}

void terms_door(DOORS& d) {
  const UI_ID window = ui_id("door_terms");
  if (leaving(window)) {
    terms_back(d);
    return;
  }
  window_open(window, d.terms.title.c_str(), 560, 0);
  door_title(d.terms.title.c_str());
  if (!d.creator_info_received) note_text("Asking the world for the terms...");
  for (const std::string& line : d.terms.lines) {
    STYLE s;
    s.width = size_grow();
    s.padding[3] = 6;
    s.role = ROLE_TEXT;
    s.name = line.c_str();
    ui_open(0, &s);
    TEXT_STYLE t = text_look("body", 14, 0xE9E5D8);
    t.wrap = 1;
    t.line_gap = 5;
    ui_text(line.c_str(), &t);
    ui_close();
  }
  if (feature_toggle(ui_id("door_terms_agree"), "I have read and agree to these terms.", d.terms_agreed, true))
    d.terms_agreed = !d.terms_agreed;
  const bool can_go = d.terms_agreed && d.creator_info_received;
  const UI_ID go_id = ui_id("door_terms_go");
  ui_set_flags(go_id, (ui_state(go_id) & UI_CHOSEN) | (can_go ? 0 : UI_DISABLED));
  row_open(10);
  spacer();
  const bool go = small_button(go_id, "Agree and continue", d.terms_agreed);
  const bool back = small_button(ui_id("door_terms_back"), "Back", false);
  spacer();
  row_close();
  door_message("");
  window_close();

  if (go && can_go) {
    d.terms_accepted = true;
    if (d.terms_from_login) {
      push_door_request({DOOR_LOGIN_TERMS, "", "", d.terms.version});
      d.door_state = DOOR_NONE;
    } else {
      d.creator_agreed = true;
      d.door_state = d.terms_return_state;
    }
  } else if (back) {
    terms_back(d);
  }
}

// ---- Rebirth ----

void rebirth_door(DOORS& d) {
  const bool in_world = d.rebirth.in_world;
  const UI_ID window = ui_id("door_reborn");
  // Before entering the choice is the only way on, so nothing closes it.
  // In the world it stays drawn until the world's word closes it: a frame
  // without it would have it heard opening again.
  const bool leave = in_world && leaving(window);
  if (leave) send_from_door({DOOR_SEND, CANCEL_REBIRTH, "", 0}, d.rebirth_error);
  if (in_world)
    window_open(window, "You are reborn", 820, 0);
  else
    window_open_without_close(window, "You are reborn", 820, 0);
  door_title("You are reborn");
  door_subtitle(
      "The world has changed, and so have you. Choose your people and your shape again. What you have earned is "
      "yours to keep.");
  if (!d.creator_info_received) note_text("Asking the world for the peoples...");
  int32_t index = -1;
  for (size_t i = 0; i < d.peoples.size() && index < 0; i++)
    if (d.peoples[i].id == d.rebirth.people) index = (int32_t)i;
  const int32_t picked = people_picker("door_reborn_people", index);
  if (picked >= 0) d.rebirth.people = d.peoples[(size_t)picked].id;
  const float view = ui_view_width() - 28;
  draw_look_step(d.rebirth.people, (ui_narrow() ? view : std::min(view, 820.0f)) - 36);

  const std::string label = in_world ? "Be reborn for " + grouped_number(d.rebirth.cost) + " gold" : "Be reborn";
  row_open(10);
  spacer();
  const bool go = small_button(ui_id("door_reborn_go"), label.c_str(), true);
  const bool cancel = in_world && small_button(ui_id("door_reborn_cancel"), "Not now", false);
  spacer();
  row_close();
  door_message(d.rebirth_error.c_str());
  window_close();

  if (leave) return;
  if (go) {
    d.rebirth_error.clear();
    std::string message = in_world ? "{\"t\":\"rebirth_done\"" : "{\"t\":\"reincarnate\"";
    quoted(message, ",\"people\":", d.rebirth.people);
    message += ",\"appearance\":";
    message += write_look_json(d.rebirth.people);
    message += '}';
    send_from_door({DOOR_SEND, message, "", 0}, d.rebirth_error);
  } else if (cancel) {
    send_from_door({DOOR_SEND, CANCEL_REBIRTH, "", 0}, d.rebirth_error);
  }
}

// ---- Password reset ----

void reset_door(DOORS& d) {
  const UI_ID window = ui_id("door_reset"), name_id = ui_id("door_reset_name"), code_id = ui_id("door_reset_code"),
              password_id = ui_id("door_reset_password");
  // The door is all fields: Escape that ends the typing in one leaves it,
  // as Back does, not the field alone.
  if (leaving(window) || ui_escaped(name_id) || ui_escaped(code_id) || ui_escaped(password_id)) {
    push_door_request(DOOR_END_SESSION, "");
    return;
  }
  window_open(window, "Yorvane", 420, 0);
  TEXT_STYLE info = text_look("body", 15, 0xA9AE9C);
  info.wrap = 1;
  info.line_gap = 2;
  ui_text(d.reset_info.c_str(), &info);
  field_label("Name");
  bool enter = text_field(name_id, d.reset_name, "Name", 16);
  if (d.reset_code_sent) {
    field_label("Code");
    enter = text_field(code_id, d.reset_code, "Code", 6) || enter;
    field_label("New password");
    enter = password_field(password_id, d.reset_password, "New password", 128) || enter;
  }
  row_open(10);
  const bool send =
      small_button(ui_id("door_reset_send"), d.reset_code_sent ? "Set my new password" : "Send me a code", true);
  const bool back = small_button(ui_id("door_reset_back"), "Back", false);
  row_close();
  door_message(d.reset_error.c_str());
  window_close();

  if (back) {
    push_door_request(DOOR_END_SESSION, "");
    return;
  }
  const std::string name = trim_right(d.reset_name);
  if (name.empty() || !(send || enter)) return;
  ui_stop_editing();
  std::string message;
  if (d.reset_code_sent) {
    quoted(message, "{\"t\":\"reset_do\",\"name\":", name);
    quoted(message, ",\"code\":", d.reset_code);
    quoted(message, ",\"password\":", d.reset_password);
  } else {
    quoted(message, "{\"t\":\"reset_ask\",\"name\":", name);
  }
  message += '}';
  send_from_door({DOOR_SEND, message, "", 0}, d.reset_error);
}

// ---- The focus ----

// A door opens over whatever the player was on, mostly with no focus shown
// (walking, or the chat line just sent), where the toolkit gives a new
// window none of itself: the door puts it on its first control, as the
// settings put it on their tab, so that a reader hears where the keys
// begin. Closed, the control goes and the focus with it.
struct DOOR_FOCUS {
  int32_t state = DOOR_NONE;  // the door drawn in the frame below
  int64_t frame = -1;
  bool due = false;
  double opened = 0;
  bool whole = false;  // that frame drew the door's own controls
  UI_ID back = 0;      // the control the focus showed on as the door opened
};
DOOR_FOCUS door_focus;

// The peoples lead the doors that show them: the first control waits a
// moment for the world's list rather than land in the look below it.
constexpr double PEOPLES_WAIT = 2;

UI_ID door_window(int32_t state) {
  switch (state) {
    case DOOR_CREATOR: return ui_id("door_creator");
    case DOOR_TERMS: return ui_id("door_terms");
    case DOOR_REBIRTH: return ui_id("door_reborn");
    case DOOR_RESET: return ui_id("door_reset");
    default: return 0;
  }
}

// Before the door is drawn: a door that was not on screen in the last
// frame, or another one, is opening. The hit list is the last frame's.
void focus_opening_door(const DOORS& d) {
  DOOR_FOCUS& f = door_focus;
  const int64_t frame = ui_frame_number();
  if (d.door_state != f.state || f.frame + 1 != frame) {
    f.due = true;
    f.opened = ui_now();
    f.whole = false;
    // It opens at its top, where its first control is seen and heard, not
    // scrolled where the last offer was left.
    ui_set_scroll(ui_id_part(door_window(d.door_state)), 0);
    // Nor does a focus shown from before go to whatever the door shows
    // first while its list is on the way: it is told once, where it lands.
    f.back = ui_focused_id();
    if (!ui_editing_any()) ui_hide_focus();
  }
  f.state = d.door_state;
  f.frame = frame;
  if (!f.due || !f.whole) return;
  // A field the player typed in before the door came keeps them there.
  if (ui_editing_any()) {
    f.due = false;
    return;
  }
  // By the window's own layer, not its rectangle: it may open scrolled
  // where it was left, its first control out of sight until focused.
  const HIT_ITEM* window = ui_hit_item(ui_hit_index(door_window(d.door_state)));
  if (!window) return;
  for (int i = 0; i < ui_hit_count(); i++) {
    if (ui_hit_item(i)->region != window->region || !ui_focusable(i)) continue;
    ui_place_focus(ui_hit_item(i)->id, false);
    // A window the door stands over (the game menu, the settings) has the
    // focus again where the player left it once the door closes; a screen
    // the door took the place of is drawn no more and has none to get.
    if (ui_hit_index(f.back) >= 0) ui_focus_returns_to(f.back);
    f.due = false;
    return;
  }
}

// After: whether what this frame drew is the door as it stays.
void note_door_drawn(const DOORS& d) {
  DOOR_FOCUS& f = door_focus;
  const bool peoples = d.door_state == DOOR_REBIRTH || d.door_state == DOOR_CREATOR;
  f.whole = f.state == d.door_state && (!peoples || d.creator_info_received || ui_now() - f.opened >= PEOPLES_WAIT);
}

}  // namespace

std::string grouped_number(int64_t value) {
  const bool negative = value < 0;
  uint64_t magnitude = negative ? 0 - (uint64_t)value : (uint64_t)value;
  std::string digits = std::to_string(magnitude), out;
  for (size_t i = 0; i < digits.size(); i++) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

void take_escape_for_door() {
  if (!ui_escape_pressed()) return;
  escape_frame = ui_frame_number();
  ui_take_escape();
}

bool door_escape_pressed() { return escape_frame == ui_frame_number() || ui_escape_pressed(); }

void send_from_door(DOOR_REQUEST request, std::string& message_line) {
  push_door_request(std::move(request));
  if (net::line_state() != 2) message_line = "The world could not be reached. Try again.";
}

void draw_doors() {
  clear_preview_draws();
  DOORS& d = doors();
  focus_opening_door(d);
  switch (d.door_state) {
    case DOOR_CREATOR:
      draw_creator_door();
      break;
    case DOOR_TERMS:
      terms_door(d);
      break;
    case DOOR_REBIRTH:
      rebirth_door(d);
      break;
    case DOOR_RESET:
      reset_door(d);
      break;
    default:
      break;
  }
  note_door_drawn(d);
}

}  // namespace y3d
