/*
 * Keeps one report's state for the life of the program and moves it from typing to sending to the
 * world's answer. Opening the window resets the progress fields but keeps the texts and the kind.
 * Each frame draws the window from that state and, after the layout is closed, either closes it or
 * builds the JSON message and sends it. The acknowledgement arrives separately: it unlocks sending
 * and, on success, sets a closing time that a later frame acts on.
 */
#include "menus/bug_report.h"

#include <cstdio>

#include "base/outbox.h"
#include "session/world_store.h"
#include "ui/chrome.h"
#include "ui/ui_access.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

// The word goes into the message, the label onto the button. The window's loop over the kinds
// counts to five by itself, so a row added here needs that loop changed too.
struct BUG_KIND_ROW {
  const char* word;
  const char* label;
};
constexpr BUG_KIND_ROW kinds[5] = {
    {"bug", "Something is broken"},
    {"text", "A typo or confusing text"},
    {"balance", "Something feels unfair or too easy"},
    {"idea", "A suggestion or an idea"},
    {"other", "Something else"},
};

struct BUG_STATE {
  bool open = false;
  // Sent and not yet acknowledged: the send button waits.
  bool sending = false;
  // Reports sent that no bug_ack has answered yet; reopening the window
  // does not forget them, so a late answer is still this report's.
  int awaiting = 0;
  // An index into kinds, so it has to stay within 0 to 4.
  int kind = 0;  // kept from one report to the next
  std::string what, expected;
  std::string status;
  std::string log;
  bool note_open = false;
  // The time of the last drawn frame. The acknowledgement has no clock of its own and counts its
  // delay from here.
  double now = 0;
  // Negative means no closing is planned; opening the window sets it back to -1.
  double close_at = -1;
};

// Created on first use and never deleted, so the state outlives any window and there is no
// destruction order to mind at exit.
BUG_STATE& bug() {
  static BUG_STATE* s = new BUG_STATE;
  return *s;
}

// Shared by the drawing, the focus calls and the Escape test, which must all name the same field.
const UI_ID what_field = ui_id("bug_what");

void quoted(std::string& out, const std::string& text) {
  out += '"';
  json_escape_into(out, text);
  out += '"';
}

// The world adds what it knows of the player; the client adds only the
// lines it was given and a description of itself.
std::string bug_message() {
  // The buffer is used twice, which works because the window size is copied into the message
  // before the scale overwrites it. A size of 1280 by 720 goes out as the string "1280x720", a
  // scale of 1.5 as the bare number 1.50.
  BUG_STATE& s = bug();
  std::string m = "{\"t\":\"bug\",\"kind\":";
  quoted(m, kinds[s.kind].word);
  m += ",\"what\":";
  quoted(m, s.what);
  m += ",\"expected\":";
  quoted(m, s.expected);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%dx%d", (int)ui_view_width(), (int)ui_view_height());
  m += ",\"client\":{\"ua\":\"Yorvane for Linux\",\"win\":";
  quoted(m, buffer);
  std::snprintf(buffer, sizeof buffer, "%.2f", (double)ui_scale());
  m += ",\"dpr\":";
  m += buffer;
  m += ui_narrow() ? ",\"mobile\":true" : ",\"mobile\":false";
  m += ",\"panel\":\"none\",\"gfx\":\"engine\",\"log\":[";
  bool first = true;
  // Splits the log into one JSON string per line and leaves out empty lines. For "a\n\nb" the
  // first pass takes "a", the second finds end equal to at and adds nothing, and the third finds
  // no newline, takes "b" up to the end and ends the loop.
  for (size_t at = 0; at < s.log.size();) {
    size_t end = s.log.find('\n', at);
    if (end == std::string::npos) end = s.log.size();
    if (end > at) {
      if (!first) m += ',';
      first = false;
      quoted(m, s.log.substr(at, end - at));
    }
    at = end + 1;
  }
  m += "]}}";
  return m;
}

void send_bug_report() {
  BUG_STATE& s = bug();
  // Text of nothing but spaces and newlines counts as empty: the player gets a hint and is put
  // back into the first field, and no counter moves.
  const size_t end = s.what.find_last_not_of(" \n");
  if (end == std::string::npos) {
    s.status = "Please say what went wrong first.";
    ui_start_editing(what_field);
    return;
  }
  // The lock and the count are set before the message leaves, so an answer always finds a report
  // to belong to.
  s.sending = true;
  s.awaiting++;
  s.status = "Sending...";
  ui_stop_editing();
  send_text(bug_message().c_str());
}

void muted_paragraph(const char* text, float size) {
  TEXT_STYLE t = text_look("body", size, HUE_MUTED);
  t.wrap = 1;
  t.line_gap = 3;
  STYLE box;
  box.width = size_grow();
  ui_open(0, &box);
  ui_text(text, &t);
  ui_close();
}

// The box is opened even without a status, so the element stays in the layout; only its role and
// name wait for a text.
void status_line(const std::string& status) {
  STYLE line;
  line.width = size_grow();
  line.height = size_fit(18);
  if (!status.empty()) {
    line.role = ROLE_TEXT;
    line.name = status.c_str();
  }
  ui_open(ui_id("bug_status"), &line);
  if (!status.empty()) {
    TEXT_STYLE t = text_look("body", 13, 0xD08A3C);
    t.wrap = 1;
    t.line_gap = 3;
    ui_text(status.c_str(), &t);
  }
  ui_close();
}

}  // namespace

void open_bug_window(const std::string& log) {
  BUG_STATE& s = bug();
  s.open = true;
  s.status.clear();
  s.sending = false;
  s.close_at = -1;
  s.note_open = false;
  // Copied here, so lines that arrive while the player is typing are not part of the report.
  s.log = log;
  // Typing at once, and told so to a player on the keys.
  ui_place_focus(what_field, false);
  ui_start_editing(what_field);
}

void close_bug_window() {
  bug().open = false;
  ui_stop_editing();
}

bool bug_window_open() { return bug().open; }

void draw_bug_window(double now) {
  BUG_STATE& s = bug();
  // Stored even while the window is closed, because an acknowledgement can arrive then and reads
  // it.
  s.now = now;
  if (!s.open) return;
  const UI_ID window = ui_id("bug_window");
  // The window's own close button does what Cancel does. It opens typing in
  // its first field: Escape there leaves the window, not only the field.
  const bool escape = ui_escape_pressed() || ui_escaped(what_field) || ui_escaped(ui_id("bug_expected"));
  // Tested before anything is opened, so returning here leaves no box unclosed. The check for a
  // negative close_at is needed since -1 would otherwise count as a time already past.
  if ((s.close_at >= 0 && now >= s.close_at) || escape || ui_clicked(window_close_id(window))) {
    close_bug_window();
    return;
  }
  window_open(window, "Bug/Suggestion", 480, 0);
  muted_paragraph(
      "Tell us what went wrong, or what you would like to see. We attach where you are, your character, what you "
      "just did and what your screen showed, so you do not have to explain all of that.",
      13);
  for (int k = 0; k < 5; k++)
    if (button(ui_id_indexed("bug_kind", (uint32_t)k), kinds[k].label, k == s.kind)) s.kind = k;
  bool enter = text_field(what_field, s.what, "What happened? What were you trying to do?", 1500);
  // The field stands left of the "or" on purpose: the other way round, Enter in the first field
  // would skip drawing this one for a frame.
  enter = text_field(ui_id("bug_expected"), s.expected, "What did you expect instead? (optional)", 300) || enter;
  if (button(ui_id("bug_note"), "What gets sent", s.note_open)) s.note_open = !s.note_open;
  if (s.note_open)
    muted_paragraph(
        "Your character (name, level, classes, health, gold, what you carry and wear), the room you are in, any "
        "fight in progress, your party, your last commands and the last lines you saw, your program and screen "
        "size. Never your password.",
        12);
  status_line(s.status);
  row_open(8);
  // An empty box that grows takes up the spare width and pushes both buttons to the end of the
  // row.
  STYLE gap;
  gap.width = size_grow();
  ui_open(0, &gap);
  ui_close();
  const UI_ID send_id = ui_id("bug_send");
  ui_set_flags(send_id, s.sending ? UI_DISABLED : 0);
  const bool send = small_button(send_id, "Send report", true);
  const bool cancel = small_button(ui_id("bug_cancel"), "Cancel", false);
  row_close();
  window_close();
  // Acts only after every box is closed. Cancel wins over a send in the same frame, and sending is
  // checked again because Enter in a field does not pass through the disabled button.
  if (cancel)
    close_bug_window();
  else if ((enter || send) && !s.sending)
    send_bug_report();
}

// False leaves any other message to the caller.
bool on_bug_ack(const json::VALUE& message) {
  if (std::string_view(message.text("t", "")) != "bug_ack") return false;
  BUG_STATE& s = bug();
  // An answer to no report would thank for nothing and empty what the
  // player is still writing.
  if (s.awaiting == 0) return true;
  s.awaiting--;
  s.sending = false;
  if (message.get("ok").truthy()) {
    const char* ending = message.get("sent").truthy() ? "." : " (saved on the server; it will be read there).";
    const json::VALUE& id = message.get("id");
    char buffer[160];
    // A numeric id is cut to 32 bits for %d, any other is read as text. snprintf shortens an
    // answer too long for the buffer.
    if (id.kind == 2)
      std::snprintf(buffer, sizeof buffer, "Thank you. Report %d is with the developers%s", (int)trunc32(id.number_value),
                    ending);
    else
      std::snprintf(buffer, sizeof buffer, "Thank you. Report %s is with the developers%s", message.text("id", ""),
                    ending);
    s.status = buffer;
    // Emptied only on success; after a refusal the player's words stay in the fields and can be
    // sent again.
    s.what.clear();
    s.expected.clear();
    // With a last frame at 100.0 the window closes on the first frame at 102.2 or later.
    s.close_at = s.now + 2.2;
  } else {
    const char* error = message.text("error", "");
    s.status = *error ? error : "The report could not be sent.";
  }
  return true;
}

}  // namespace y3d
