/*
 * Draws the Near window and its list, and keeps the single selection behind every card. The
 * selection is either a name from the near list or an anchor and name chosen elsewhere; making one
 * choice clears the other and folds the sub-list. Names are kept rather than row numbers, so each
 * frame looks the choice up again in the current room and drops it when it is gone. draw_near_list
 * has to run before draw_near_entry, which takes the index it returns.
 */
#include "menus/near_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/outbox.h"
#include "menus/menu_windows.h"
#include "menus/near_cards.h"
#include "menus/profile_window.h"
#include "menus/profiles.h"
#include "play/target_panel.h"
#include "session/sheet.h"
#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/lists.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {

namespace {

bool near_open = false;
// Survives closing the window and the end of a session.
int near_filter = 0;
// Created on first use and never freed, so it does not depend on the order in which statics are
// built or destroyed.
std::string& near_selected() {
  static std::string* s = new std::string();
  return *s;
}
std::string& card_target() {
  static std::string* s = new std::string();
  return *s;
}
UI_ID card_anchor = 0;
bool card_target_is_person = false;
int mode = -1;

// The filter numbers are positions in the row of chips: 1 Places, 2 Things, 3 Beings. Zero is
// "All" and belongs to no kind.
struct KIND_CLASS {
  const char* kind;
  int filter;
  uint32_t mark;
};
const KIND_CLASS kinds[] = {
    {"place", 1, 0xD6B25A}, {"object", 2, 0x9A9A8A}, {"player", 3, 0x6FCF9C},
    {"creature", 3, 0xC8584A}, {"npc", 3, 0x6A8AE0},
};

KIND_CLASS class_of(const std::string& kind) {
  for (const KIND_CLASS& k : kinds)
    if (kind == k.kind) return k;
  // An unknown kind is listed among the beings, with the grey mark of an object.
  return {"", 3, 0x9A9A8A};
}

bool passes(const NEAR_ENTRY& e) { return near_filter == 0 || class_of(e.kind).filter == near_filter; }

// Past this many rows only those in and beside the list's window are laid
// out, with room kept for the rest, so a long list costs what it shows.
constexpr size_t MANY_ROWS = 100;
constexpr float ROW_GAP = 2;
// A row's height in units, as the last frame laid one out.
float row_height = 30;
// A row laid out in the last frame; its measured height sets the row height for this one.
UI_ID measured_row = 0;

// An empty element of the given height in the list: the rows not laid out.
void row_room(float height) {
  // With no rows to stand for, the callers' sum comes to minus one gap, and nothing is declared.
  if (!(height > 0)) return;
  STYLE s;
  s.width = size_grow();
  s.height = size_fixed(height);
  ui_open(0, &s);
  ui_close();
}

}  // namespace

void clear_near_selection() {
  near_selected().clear();
  card_target().clear();
  card_anchor = 0;
  mode = -1;
}

int card_mode() { return mode; }
void set_card_mode(int m) { mode = m; }
const std::string& near_selection() { return near_selected(); }

void set_near_open(int flag) {
  // Only a real opening drops the selection; setting the flag on an open window leaves its card
  // alone.
  if (flag && !near_open) clear_near_selection();
  near_open = flag != 0;
}

bool near_is_open() { return near_open; }

int draw_near_list() {
  static const char* const chips[4][2] = {
      {"All", "filter_all"}, {"Places", "filter_places"}, {"Things", "filter_things"}, {"Beings", "filter_beings"}};
  chip_row_open();
  for (int i = 0; i < 4; i++) {
    if (filter_chip(ui_id_indexed("near_filter", (uint32_t)i), chips[i][0], image_index(chips[i][1]),
                    near_filter == i)) {
      near_filter = i;
      // The selected row may not pass the new filter, so its card goes.
      clear_near_selection();
    }
  }
  chip_row_close();

  const std::vector<NEAR_ENTRY>& near = current_room().near;
  // Holds indices into the room's near list, refilled every frame; keeping the vector saves
  // allocating it anew.
  static std::vector<uint32_t>* passing = new std::vector<uint32_t>();
  passing->clear();
  for (size_t i = 0; i < near.size() && i < UINT32_MAX; i++)
    if (passes(near[i])) passing->push_back((uint32_t)i);
  if (passing->empty()) note_text(near.empty() ? "Nothing within range." : "Nothing of that kind within range.");

  const UI_ID list = ui_id("near_list");
  // Measured rectangles are divided by the scale to get units; the lower bound prevents a division
  // by zero.
  const float scale = std::max(ui_scale(), 0.01f);
  float r[4];
  if (measured_row && ui_rect_of(measured_row, r) && r[3] > 0) row_height = r[3] / scale;
  // The window as the last frame laid it out; the height it asks for before.
  const float window = ui_rect_of(list, r) && r[3] > 0 ? r[3] / scale : 180;
  const size_t n = passing->size();
  size_t first = 0, end = n;
  const float pitch = row_height + ROW_GAP;
  if (n > MANY_ROWS) {
    // Lays out the rows in view plus about four on either side. With a pitch of 32, a window of
    // 180 and a scroll of 3200, first is 100 - 4 = 96 and end is 96 + 6 + 8 = 110.
    const double top = std::floor(ui_scroll_of(list) / pitch) - 4;
    first = top > 0 ? std::min((size_t)top, n) : 0;
    end = std::min(n, first + (size_t)std::ceil(window / pitch) + 8);
  }
  near_list_open(list);
  // One gap is left out because the list puts its own gap between this element and the next row:
  // 96 rows of pitch 32 take 3070 units here.
  row_room((float)first * pitch - ROW_GAP);
  int result = -1;
  // Goes through every passing row, not only those laid out, so a selected row scrolled out of
  // sight is still found and keeps its selection.
  for (size_t k = 0; k < n; k++) {
    const size_t i = (*passing)[k];
    const NEAR_ENTRY& e = near[i];
    if (k >= first && k < end) {
      // The id is made from the index in the room's list, not the filtered one; draw_near_entry
      // rebuilds it from the returned index to place the card.
      const UI_ID row = ui_id_indexed("near_row", (uint32_t)i);
      const bool clicked = list_row(row, class_of(e.kind).mark, e.name.c_str(), e.where.c_str(), e.hostile);
      if (k == first) measured_row = row;
      if (clicked || take_long_press_in(row)) {
        // Choosing the selected row again leaves the name empty, which closes its card. The new
        // name is worked out before clearing, as it depends on the old one.
        std::string chosen = e.name == near_selected() ? std::string() : e.name;
        clear_near_selection();
        near_selected() = std::move(chosen);
      }
    }
    // Where entries share a name, the first match is kept.
    if (result < 0 && !near_selected().empty() && near_selected() == e.name) result = (int)i;
  }
  row_room((float)(n - end) * pitch - ROW_GAP);
  near_list_close();
  return result;
}

void draw_near_entry(int index) {
  const std::vector<NEAR_ENTRY>& near = current_room().near;
  // Also reached when the selected entry has left the room or is filtered out, since the list then
  // returns -1.
  if (index < 0 || (size_t)index >= near.size()) {
    near_selected().clear();
    return;
  }
  const NEAR_ENTRY& e = near[(size_t)index];
  const UI_ID anchor = ui_id_indexed("near_row", (uint32_t)index);
  if (e.kind == "player") {
    draw_person_card(anchor, e.name);
  } else if (e.no_way) {
    // Such an entry offers only Look, whatever its verbs are.
    if (!detail_open(ui_id("near_thing"), anchor, e.name.c_str())) return;
    STYLE box;
    box.width = size_grow();
    ui_open(0, &box);
    TEXT_STYLE t = text_look("body", 12, 0xA9AE9C);
    t.wrap = 1;
    ui_text("No way through from here", &t);
    ui_close();
    const bool look = action_button(ui_id("near_thing_look"), "Look");
    detail_close();
    if (look) {
      send_command(("look " + e.name).c_str());
      clear_near_selection();
    }
  } else {
    draw_thing_card(anchor, e.name, e.name, e.verbs, e.dist > 0);
  }
}

namespace {

void near_window_part() {
  if (!near_open) return;
  if (ui_clicked(ui_id("near_close"))) {
    near_open = false;
    return;
  }
  // Each Escape undoes one layer: first the sub-list, then the card, then the window.
  if (ui_escape_pressed()) {
    if (mode != -1) {
      mode = -1;
    } else if (!near_selected().empty()) {
      near_selected().clear();
    } else {
      near_open = false;
      return;
    }
  }
  screen_open(ui_id("near_screen"), 360, 300);
  pane_open(true, 1.0f);
  card_open(ui_id("near_card"), false, false, 6);
  group_heading("Near");
  const int shown = draw_near_list();
  card_close();
  pane_close();
  // The chosen row's card is the screen's own: drawn and hit over it.
  draw_near_entry(shown);
  screen_close(ui_id("near_close"));
}

}  // namespace

void draw_near_window() {
  // An open profile takes Escape first; returning here keeps the same key press from also closing
  // something in the Near window.
  if (profile_is_open() && ui_escape_pressed()) {
    close_profile();
    ui_stop_editing();
    return;
  }
  // The profile window comes last, so it stands over the Near window's
  // dimmed screen when a card's "Profile" opens it.
  near_window_part();
  draw_profile_window();
}

bool close_near_card() {
  // Goes from the innermost layer outwards and stops at the first one closed. The Near window
  // itself stays open.
  if (mode != -1) {
    mode = -1;
    return true;
  }
  if (!card_target().empty() || !near_selected().empty()) {
    clear_near_selection();
    return true;
  }
  if (profile_is_open()) {
    close_profile();
    ui_stop_editing();
    return true;
  }
  return false;
}

void select_near_target(UI_ID anchor, const std::string& name, bool is_person) {
  // Both must match: the same name at another anchor is a new choice and moves the card there.
  if (anchor == card_anchor && name == card_target()) {
    clear_near_selection();
    return;
  }
  near_selected().clear();
  // Both stored names are emptied before name is copied, so the caller must not pass a reference
  // to either of them.
  card_target().clear();
  mode = -1;
  card_anchor = anchor;
  card_target() = name;
  card_target_is_person = is_person;
}

void draw_near_card() {
  if (card_target().empty()) return;
  const ROOM& room = current_room();
  if (card_target_is_person) {
    for (const std::string& p : room.people)
      if (p == card_target()) {
        draw_person_card(card_anchor, p);
        return;
      }
  } else {
    for (const THING& t : room.things)
      if (t.name == card_target()) {
        // The card is titled with the shown name, but its commands use the base name when there is
        // one.
        draw_thing_card(card_anchor, t.name, t.base.empty() ? t.name : t.base, t.verbs, t.away);
        return;
      }
  }
  // The chosen person or thing is no longer in the room, so the choice is forgotten.
  card_target().clear();
  card_anchor = 0;
  mode = -1;
}

}  // namespace y3d
