// The message board of the open profile: newest first, Remove on what the
// viewer may remove, a field to write on another's board. The client never
// changes its copy: the world's next profile shows every change.
#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/outbox.h"
#include "menus/profile_window.h"
#include "menus/profiles.h"
#include "menus/sheet_blocks.h"
#include "session/sheet.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {

namespace {

void note(const std::string& text) {
  STYLE box;
  box.width = size_grow();
  ui_open(0, &box);
  TEXT_STYLE t = text_look("body", 12, 0xA9AE9C);
  t.wrap = 1;
  ui_text(text.c_str(), &t);
  ui_close();
}

// Any one of the three flags is enough, so keyboard focus lights a name just as the pointer does.
bool lit(UI_ID id) { return ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED); }

// Empty text counts as blank too: nothing is found in it either.
bool blank(const std::string& text) { return text.find_first_not_of(" \t\n\v\f\r") == std::string::npos; }

}  // namespace

// The entry's time is in milliseconds and now is in seconds, so now is scaled up before
// subtracting. An age of 5400 seconds reads "1 h ago", since each unit rounds down.
std::string board_age_text(double at, double now) {
  const double seconds = std::trunc((now * 1000 - at) / 1000);
  // Dates from the world may be any double: compare before converting.
  if (!(seconds >= 60)) return "just now";
  // From here seconds is at least 60: a NaN or a date in the future has already returned "just
  // now".
  const double count = seconds < 3600 ? std::floor(seconds / 60) : seconds < 86400 ? std::floor(seconds / 3600)
                                                                                    : std::floor(seconds / 86400);
  const char* unit = seconds < 3600 ? " min ago" : seconds < 86400 ? " h ago" : " d ago";
  char digits[32];
  // The cap keeps the number to 19 digits, which fit the buffer; an infinite age ends up at the
  // cap as well.
  std::snprintf(digits, sizeof digits, "%.0f", count < 1e18 ? count : 1e18);
  return digits + std::string(unit);
}

void draw_message_board() {
  const PROFILE& p = current_profile();
  sheet_heading("Message board");
  if (!p.board_on) {
    note(p.own ? std::string("Your board is closed.") : p.name + "'s board is closed.");
    return;
  }
  if (p.board_hidden) {
    note("Not shown.");
    return;
  }
  if (p.board.empty()) note(p.own ? "No messages yet." : "No messages yet. Be the first.");
  const double now = (double)std::time(nullptr);
  const std::string& viewer = player_stats().name;
  std::string writer, remove;
  bool writer_clicked = false, removing = false;
  // Counts down from the end of the board. The test comes before the decrement, so the unsigned
  // index stops at 0 and an empty board skips the loop.
  for (size_t k = p.board.size(); k-- > 0;) {
    const BOARD_ENTRY& e = p.board[k];
    STYLE card;
    card.width = size_grow();
    pad(card, 8, 6, 8, 6);
    card.gap = 3;
    outline(card, 0x24402F, 1, 1);
    card.radius = 6;
    ui_open(0, &card);
    row_open(6);
    const UI_ID from_id = ui_id_indexed("profile_from", (uint32_t)k);
    // Held in a named string because the style keeps only a pointer to its characters, which must
    // still be there when ui_open reads them.
    const std::string from_name = "Profile of " + e.from;
    STYLE from;
    from.role = ROLE_BUTTON;
    from.name = from_name.c_str();
    ui_open(from_id, &from);
    TEXT_STYLE ft = text_look("body_bold", 14, lit(from_id) ? 0xE6C675 : 0xF6F1E2);
    ui_text(e.from.c_str(), &ft);
    ui_close();
    TEXT_STYLE at = text_look("body", 11, 0xE9E5D8, 0.7f);
    ui_text(board_age_text(e.at, now).c_str(), &at);
    row_close();
    STYLE body;
    body.width = size_grow();
    ui_open(0, &body);
    TEXT_STYLE tt = text_look("body", 14, 0xE9E5D8);
    tt.wrap = 1;
    ui_text(e.text.c_str(), &tt);
    ui_close();
    // The owner may remove any message on the board, other viewers only those under their own
    // name.
    if (p.own || e.from == viewer) {
      row_open(6);
      if (small_button_wide(ui_id_indexed("profile_remove", (uint32_t)k), "Remove")) {
        remove = e.id;
        removing = true;
      }
      row_close();
    }
    ui_close();
    // A click is only noted here; the requests go out after the loop has finished walking the
    // board.
    if (ui_clicked(from_id)) {
      writer = e.from;
      writer_clicked = true;
    }
  }
  const std::string owner = p.name;
  if (!p.own) {
    row_open(6);
    const bool enter = text_field(ui_id("profile_post_field"), board_draft(), "Leave a message (140 characters)", 140);
    const bool post = small_button(ui_id("profile_post"), "Post", true);
    row_close();
    // Enter and Post do the same. A blank draft is neither sent nor cleared; a sent one is cleared
    // at once, without waiting for the world's answer.
    if ((enter || post) && !blank(board_draft())) {
      send_text(("{\"t\":\"board_post\",\"to\":" + json_string(owner) + ",\"text\":" + json_string(board_draft()) + "}")
                    .c_str());
      board_draft().clear();
    }
  }
  if (removing)
    send_text(("{\"t\":\"board_del\",\"id\":" + json_string(remove) + ",\"on\":" + json_string(owner) + "}").c_str());
  // Comes last, after the final use of the open profile, and works from a copied name.
  if (writer_clicked) request_profile(writer);
}

}  // namespace y3d
