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

// The window's "✕" is the door's Escape.
bool leaving(UI_ID window) { return ui_escape_pressed() || ui_clicked(window_close_id(window)); }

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
  if (in_world && leaving(window)) {
    send_from_door({DOOR_SEND, CANCEL_REBIRTH, "", 0}, d.rebirth_error);
    return;
  }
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
  const UI_ID window = ui_id("door_reset");
  if (leaving(window)) {
    push_door_request(DOOR_END_SESSION, "");
    return;
  }
  window_open(window, "Yorvane", 420, 0);
  TEXT_STYLE info = text_look("body", 15, 0xA9AE9C);
  info.wrap = 1;
  info.line_gap = 2;
  ui_text(d.reset_info.c_str(), &info);
  field_label("Name");
  bool enter = text_field(ui_id("door_reset_name"), d.reset_name, "Name", 16);
  if (d.reset_code_sent) {
    field_label("Code");
    enter = text_field(ui_id("door_reset_code"), d.reset_code, "Code", 6) || enter;
    field_label("New password");
    enter = password_field(ui_id("door_reset_password"), d.reset_password, "New password", 128) || enter;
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

void send_from_door(DOOR_REQUEST request, std::string& message_line) {
  push_door_request(std::move(request));
  if (net::line_state() != 2) message_line = "The world could not be reached. Try again.";
}

void draw_doors() {
  clear_preview_draws();
  DOORS& d = doors();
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
}

}  // namespace y3d
