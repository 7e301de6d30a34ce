/*
 * Draws the character creator anew each frame from the shared DOORS state and, once the form is
 * sent, writes the register message for the world. A frame runs from top to bottom: leave, wait
 * for the peoples, choose one, then the look and the form. Typed text and choices live in DOORS,
 * so they outlast the frame and a visit to the terms. Back, Begin and Enter are acted on after the
 * window is closed, through queued door requests; a refusal comes back later in creator_error.
 */
#include "launcher/creator_door.h"

#include <algorithm>
#include <string>

#include "base/outbox.h"
#include "launcher/door_screens.h"
#include "launcher/door_widgets.h"
#include "launcher/doors.h"
#include "launcher/look.h"
#include "launcher/look_editor.h"
#include "ui/chrome.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

void spacer() {
  STYLE s;
  s.width = size_grow();
  ui_open(0, &s);
  ui_close();
}

// member goes out as it is, with its own brace or comma and its colon; only text is escaped. So
// ,"people": with elf appends ,"people":"elf".
void quoted(std::string& out, const char* member, const std::string& text) {
  out += member;
  out += '"';
  json_escape_into(out, text);
  out += '"';
}

void prose(const char* text, float size, float line_gap) {
  TEXT_STYLE t = text_look("body", size, 0xA9AE9C);
  t.wrap = 1;
  t.line_gap = line_gap;
  ui_text(text, &t);
}

void attributes(const PEOPLE_ENTRY& p) {
  STYLE panel;
  panel.width = size_grow(1);
  pad(panel, 16, 14, 16, 14);
  panel.gap = 6;
  panel.background = colour_hex(0x1F4A35, 0.55f);
  panel.background_bottom = colour_hex(0x050F0A, 0.8f);
  outline(panel, 0x24402F, 1, 1);
  panel.radius = 14;
  ui_open(0, &panel);
  const struct {
    const char* label;
    int32_t value;
  } rows[5] = {{"Strength", p.strength},
               {"Dexterity", p.dexterity},
               {"Vitality", p.vitality},
               {"Intellect", p.intellect},
               {"Spirit", p.spirit}};
  for (const auto& row : rows) {
    STYLE line;
    line.direction = 0;
    line.gap = 10;
    ui_open(0, &line);
    STYLE label;
    label.width = size_fixed(96);
    ui_open(0, &label);
    TEXT_STYLE lt = text_look("body", 13, 0xA9AE9C);
    ui_text(row.label, &lt);
    ui_close();
    STYLE value;
    value.width = size_fixed(28);
    ui_open(0, &value);
    TEXT_STYLE vt = text_look("body", 13, 0xF6F1E2);
    ui_text(std::to_string(row.value).c_str(), &vt);
    ui_close();
    ui_close();
  }
  for (const PEOPLE_ABILITY& a : p.abilities) {
    divider();
    STYLE line;
    line.direction = 0;
    line.gap = 8;
    line.align_cross = 1;
    ui_open(0, &line);
    TEXT_STYLE nt = text_look("body", 14, 0xF6F1E2), kt = text_look("mono", 11, 0xE6C675);
    ui_text(a.name.c_str(), &nt);
    ui_text(a.kind.c_str(), &kt);
    ui_close();
    TEXT_STYLE tt = text_look("body", 14, 0xE9E5D8);
    tt.wrap = 1;
    tt.line_gap = 2;
    ui_text(a.text.c_str(), &tt);
  }
  ui_close();
}

// Trailing blanks cut, and leading ones too when asked.
std::string trimmed(const std::string& text, bool leading) {
  // The end is cut first, so text of blanks alone ends at 0 and the second loop has nothing to
  // pass. With leading set, "  Ann " has start 2 and end 5, which gives "Ann".
  size_t end = text.size(), start = 0;
  while (end > 0 && text[end - 1] == ' ') end--;
  while (leading && start < end && text[start] == ' ') start++;
  return text.substr(start, end - start);
}

bool back_row() {
  row_open(10);
  spacer();
  const bool back = small_button(ui_id("door_back"), "Back", false);
  spacer();
  row_close();
  return back;
}

void register_character(DOORS& d, const std::string& people) {
  if (!d.creator_agreed) {
    d.creator_error = "Please agree to the terms to create a character.";
    return;
  }
  // Remembered beyond this form: open_creator_door copies it, so the box is already ticked when
  // the creator opens again.
  d.terms_accepted = true;
  d.creator_error.clear();
  ui_stop_editing();
  // The name loses blanks at both ends, the email only at its end, and the password goes out
  // exactly as typed.
  const std::string name = trimmed(d.creator_name, true), email = trimmed(d.creator_email, false);
  std::string text;
  quoted(text, "{\"t\":\"register\",\"name\":", name);
  quoted(text, ",\"password\":", d.creator_password);
  text += ",\"terms\":" + std::to_string(d.terms.version);
  quoted(text, ",\"people\":", people);
  quoted(text, ",\"email\":", email);
  text += ",\"appearance\":";
  text += write_look_json(people);
  text += '}';
  // Set before sending: send_from_door writes its own message over this one when the line is not
  // open, and the other order would hide that.
  d.creator_error = "Entering the world...";
  send_from_door({DOOR_SEND_AS, text, name, 0}, d.creator_error);
}

}  // namespace

void draw_creator_door() {
  DOORS& d = doors();
  const UI_ID window = ui_id("door_creator");
  if (door_escape_pressed() || ui_clicked(window_close_id(window))) {
    push_door_request(DOOR_END_SESSION, "");
    return;
  }
  window_open(window, "Create a character", 820, 0);
  // In a wide window a view of 1000 units gives 972, held to 820 here; the look step below then
  // gets 784.
  const float view = ui_view_width() - 28, w = ui_narrow() ? view : std::min(view, 820.0f);
  door_title("Who are you?");
  door_subtitle("Choose your people. Each carries its own strengths, weaknesses and gifts.");
  if (!d.creator_info_received) {
    note_text("Asking the world for the peoples...");
    door_message(d.creator_error.c_str());
    const bool back = small_button(ui_id("door_back"), "Back", false);
    window_close();
    if (back) push_door_request(DOOR_END_SESSION, "");
    return;
  }
  // A later reply with fewer peoples leaves no people chosen.
  if (d.creator_people >= 0 && (size_t)d.creator_people >= d.peoples.size()) d.creator_people = -1;
  // The picker answers -1 on a frame without a click, which must not undo the choice made before.
  const int32_t picked = people_picker("door_people", d.creator_people);
  if (picked >= 0) d.creator_people = picked;
  if (d.creator_people < 0) {
    const bool back = back_row();
    window_close();
    if (back) push_door_request(DOOR_END_SESSION, "");
    return;
  }
  // The index is in range: the check above dropped a stale choice, and the picker answers only
  // indexes of this list.
  const PEOPLE_ENTRY& p = d.peoples[(size_t)d.creator_people];
  const std::string people = p.id;
  TEXT_STYLE tagline = text_look("title", 13, 0xA9AE9C);
  tagline.wrap = 1;
  tagline.align = 1;
  ui_text(p.tagline.c_str(), &tagline);
  if (p.has_attrs) attributes(p);
  prose("Shape how you look. You can see the sketch change as you choose.", 15, 2);
  draw_look_step(people, w - 36);
  prose("Now give your character a name and a password.", 15, 2);
  field_label("Name");
  bool enter = text_field(ui_id("door_name"), d.creator_name, "Name", 16);
  field_label("Password");
  // The field stands left of ||, so it is declared even when an earlier one has answered true; the
  // other way round it would be missing from that frame.
  enter = password_field(ui_id("door_password"), d.creator_password, "Password", 128) || enter;
  field_label("Email", " (optional)");
  enter = text_field(ui_id("door_email"), d.creator_email, "Email", 200) || enter;
  row_open(4);
  if (feature_toggle(ui_id("door_agree"), "I have read and agree to the terms.", d.creator_agreed, true))
    d.creator_agreed = !d.creator_agreed;
  row_close();
  if (small_button(ui_id("door_read_terms"), "Read the terms", false)) {
    // The terms door returns to this state and ticks creator_agreed itself when they are agreed
    // to; its own box starts unticked. The rest of this frame is still drawn as the creator.
    d.terms_return_state = DOOR_CREATOR;
    d.terms_from_login = false;
    d.terms_agreed = false;
    d.door_state = DOOR_TERMS;
    ui_stop_editing();
  }
  prose("Names are 3 to 16 letters. Passwords need 8 or more characters. Your email is optional, seen by nobody "
        "else, and lets you reset a forgotten password.",
        13, 0);
  door_message(d.creator_error.c_str());
  row_open(10);
  spacer();
  const bool begin = small_button(ui_id("door_begin"), "Begin", true);
  const bool back = small_button(ui_id("door_back_form"), "Back", false);
  spacer();
  row_close();
  window_close();

  // Back is looked at first, so a frame that has both does not register.
  if (back) {
    push_door_request(DOOR_END_SESSION, "");
  } else if (begin || enter) {
    register_character(d, people);
  }
}

}  // namespace y3d
