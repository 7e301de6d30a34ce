/*
 * Draws the column at the right edge of the view and the floating windows its cards can move to.
 * draw_side_panel stacks the cards in one scrolling box; draw_side_column draws the toggle tab and
 * the windows of floated cards, and card_is_floated keeps a card from showing in both. The chosen
 * filter and the opened room text are kept here between frames, while the tab's state is the
 * side_shown setting. Boxes nest, so a helper that leaves its card open relies on the caller to
 * close it.
 */
#include "play/side_column.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/outbox.h"
#include "base/settings.h"
#include "livemap/zone_view.h"
#include "menus/near_window.h"
#include "play/bars.h"
#include "play/float_cards.h"
#include "play/hud_model.h"
#include "play/minimap.h"
#include "play/target_panel.h"
#include "session/sheet.h"
#include "ui/font_pack.h"
#include "ui/lists.h"
#include "ui/ui_access.h"
#include "ui/value_widgets.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

// 0 all, 1 places, 2 things, 3 beings; kept for the whole run.
int here_filter = 0;
// The room whose long words were last opened in full, and when: they fold
// again by themselves after 30 seconds.
std::string room_words_name, room_words_text;
double room_words_at = 0;

// Both the longest text shown whole and the furthest cut of a longer one: 160 bytes are shown in
// full, 161 become a teaser.
constexpr size_t TEASER_BYTES = 160;

bool lit(UI_ID id) { return (ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED)) != 0; }

TEXT_STYLE look(const char* font, float size, uint32_t rgb, float alpha = 1) {
  TEXT_STYLE t;
  t.font = font_index(font);
  t.size = size;
  t.colour = colour_hex(rgb, alpha);
  t.wrap = 0;
  return t;
}

void say(const char* text, const char* font, float size, uint32_t rgb) {
  const TEXT_STYLE t = look(font, size, rgb);
  ui_text(text, &t);
}

void say(const std::string& text, const char* font, float size, uint32_t rgb) { say(text.c_str(), font, size, rgb); }

// A line that holds the world's words (a name): where the column lacks
// room it is cut at a box of its own rather than widening its card past
// the column and the window.
void say_cut(const char* text, const char* font, float size, uint32_t rgb) {
  kept_line(text, look(font, size, rgb), 0);
}

// Joins pieces into one buffer kept from frame to frame, so a steady frame
// allocates nothing for its composed lines.
const std::string& joined(std::initializer_list<std::string_view> pieces) {
  // The returned reference holds its text only until the next call. A result must not be passed
  // back in as a piece, since the buffer is cleared before the pieces are read.
  static std::string out;
  out.clear();
  for (std::string_view p : pieces) out += p;
  return out;
}

// A cut inside a multi-byte character would leave half of it before the
// ellipsis; the cut moves back to the character's first byte.
// Kept in one buffer, so a frame's teaser allocates nothing.
const std::string& teaser(const std::string& w) {
  // w must be longer than TEASER_BYTES, as room_words ensures, because byte 160 is read below.
  static std::string out;
  size_t cut = TEASER_BYTES;
  const size_t space = w.rfind(' ', TEASER_BYTES);
  // A last space at 150 moves the cut there, but one at 40 would drop most of the teaser, so the
  // cut then stays at 160. The loops below step back out of a split character and then past
  // trailing spaces and punctuation.
  if (space != std::string::npos && space >= 81) cut = space;
  while (cut > 0 && ((unsigned char)w[cut] & 0xC0) == 0x80) cut--;
  while (cut > 0 && std::string_view(" ,.;\0", 5).find(w[cut - 1]) != std::string_view::npos) cut--;
  out.assign(w, 0, cut);
  out += " \xE2\x80\xA6";
  return out;
}

// Short words go in a plain box, longer ones in a button that switches between teaser and full
// text. One set of variables holds the open state, so at most one room's words are open.
void room_words(const ROOM& room) {
  const std::string& w = room.desc;
  TEXT_STYLE words = look("body", 13, 0xE9E5D8);
  words.wrap = 1;
  words.line_gap = 3;
  // The 56 is the panel's and the card's padding, 14 each on both sides: a column 330 wide leaves
  // 274. The floor of 80 keeps a usable wrap width in a narrow column.
  const float width = std::max(side_column_width() - 56, 80.0f);
  if (w.size() <= TEASER_BYTES) {
    STYLE plain;
    plain.width = size_fixed(width);
    plain.height = size_fit();
    ui_open(0, &plain);
    ui_text(w.c_str(), &words);
    ui_close();
    return;
  }
  // Name and text must both match, so entering another room or a change in the words folds them
  // without a reset.
  auto words_open = [&] {
    return room_words_name == room.name && room_words_text == w && ui_now() - room_words_at < 30;
  };
  const UI_ID id = ui_id("hud_room_words");
  // The click is applied before the box is declared, so its name and text agree with the new state
  // in this frame. Emptying the stored text closes it, since w is longer than 160 bytes here and
  // cannot equal an empty string.
  if (ui_clicked(id)) {
    const bool was_open = words_open();
    room_words_name = was_open ? std::string() : room.name;
    room_words_text = was_open ? std::string() : w;
    room_words_at = ui_now();
  }
  const bool open = words_open();
  STYLE b;
  b.width = size_fixed(width);
  b.height = size_fit();
  b.gap = 2;
  b.direction = 1;
  b.background = b.background_bottom = colour_hex(0xD4AA55, lit(id) ? 0.06f : 0);
  b.radius = 6;
  b.role = ROLE_BUTTON;
  b.name = open ? "Show less of this place's words" : "Read all of this place's words";
  ui_open(id, &b);
  if (open) {
    ui_text(w.c_str(), &words);
    say("less", "body", 12, 0xE6C675);
  } else {
    ui_text(teaser(w).c_str(), &words);
  }
  ui_close();
}

// The vine-framed, shadowed look of a card standing in the column.
void column_card_frame(STYLE& s) {
  s.radius = 7;
  s.shadow_colour = colour_hex(0x000000, 0.25f);
  s.shadow_size = 20;
  s.shadow_drop = 8;
  vine_frame(s);
  s.role = ROLE_WINDOW;
}

void room_card(const ROOM& room) {
  STYLE s;
  s.width = size_grow(1);
  s.height = size_fit();
  s.padding[0] = s.padding[1] = s.padding[2] = 14;
  s.padding[3] = 12;
  s.gap = 6;
  s.direction = 1;
  s.background = colour_hex(0x143126, 1);
  s.background_bottom = colour_hex(0x0B1F15, 1);
  column_card_frame(s);
  s.name = "Room";
  ui_open(ui_id("hud_room"), &s);
  say_cut(room.name.c_str(), "title", 22, 0xF6F1E2);
  if (!room.desc.empty()) room_words(room);
  ui_close();
}

// Call this while the card is the open box: the button becomes its child, anchored to its right
// edge.
void float_button(UI_ID card, const char* key) {
  char name[64];
  std::snprintf(name, sizeof name, "hud_float_button_%s", key);
  const UI_ID id = ui_id(name);
  if (ui_clicked(id)) {
    float r[4], ox = 0, oy = 0;
    const float s = ui_scale();
    float x = 0, y = 0;
    // The card's rectangle is turned into view units by removing the view's origin and dividing by
    // the scale: a left edge at 1000 with origin 0 and scale 2 becomes 500, so the window starts
    // at 460. Without a rectangle it starts at 0, 0.
    if (ui_rect_of(card, r) && s > 0) {
      ui_view_origin(&ox, &oy);
      x = (r[0] - ox) / s - 40;
      y = (r[1] - oy) / s + 10;
    }
    set_card_float(key, x, y);
  }
  const bool on = lit(id);
  const float alpha = on ? 1 : 0.55f;
  STYLE b;
  b.width = b.height = size_fixed(22);
  b.align_main = b.align_cross = 1;
  b.border_colour = colour_hex(0x2A4A3A, alpha);
  b.border_width = 1;
  b.radius = 6;
  b.floating = 1;
  b.anchor_x = b.pivot_x = 2;
  b.offset_x = -8;
  b.offset_y = 8;
  b.layer = 0;
  b.role = ROLE_BUTTON;
  b.name = "Float in its own window";
  ui_open(id, &b);
  const TEXT_STYLE t = look("body", 13, on ? 0xF6F1E2 : 0xA9AE9C, alpha);
  ui_text("\xE2\xA7\x89", &t);
  ui_close();
  hover_hint(id, "Float this in its own window");
}

// The card stays open for the list, and the caller closes it.
void near_card_open(bool floated) {
  open_hud_card(ui_id("hud_near"), "Near", "near", floated);
  hud_section_heading("Near");
}

void map_card_open(bool floated) {
  open_hud_card(ui_id("hud_map"), "Map", "map", floated);
  hud_section_heading("Map");
}

}  // namespace

// Where the column does not fit, no card counts as floated, whatever the stored list says.
bool card_is_floated(const std::string& key) {
  if (!side_column_fits()) return false;
  for (const FLOAT_CARD& c : read_card_floats())
    if (c.key == key) return true;
  return false;
}

// Each call needs one ui_close after the card's content. The float button follows ui_open so that
// it lands inside the card; a floated card gets neither frame nor button.
void open_hud_card(UI_ID id, const char* title, const char* key, bool floated) {
  STYLE s;
  s.width = size_grow(1);
  s.height = size_fit();
  s.padding[0] = s.padding[1] = s.padding[2] = 14;
  s.padding[3] = 12;
  s.direction = 1;
  s.background = s.background_bottom = colour_hex(0x0B1F15, 1);
  s.name = title;
  if (!floated) column_card_frame(s);
  ui_open(id, &s);
  if (!floated) float_button(id, key);
}

void hud_section_heading(const char* title) {
  STYLE row;
  row.direction = 0;
  row.width = size_grow(1);
  row.height = size_fit();
  row.padding[3] = 10;
  row.gap = 8;
  row.align_cross = 1;
  row.role = ROLE_HEADING;
  row.name = title;
  ui_open(0, &row);
  STYLE diamond;
  diamond.width = diamond.height = size_fixed(7);
  diamond.image = image_index("diamond");
  diamond.image_tint = colour_hex(0xE6C675, 1);
  ui_open(0, &diamond);
  ui_close();
  TEXT_STYLE t = look("body_bold", 11, 0x6FCF9C);
  t.letter_spacing = 1.76f;
  ui_text(upper_ascii(title), &t);
  STYLE rule;
  rule.direction = 0;
  rule.width = size_grow(1);
  rule.height = size_fixed(1);
  ui_open(0, &rule);
  // Four equal pieces imitate a fade from 0.55 to nothing, each with the alpha at its middle: 0.55
  // times 7/8 is 0.48125, followed by 5/8, 3/8 and 1/8.
  for (float alpha : {0.48125f, 0.34375f, 0.20625f, 0.06875f}) {
    STYLE part;
    part.width = size_grow(1);
    part.height = size_fixed(1);
    part.background = part.background_bottom = colour_hex(0x6FCF9C, alpha);
    ui_open(0, &part);
    ui_close();
  }
  ui_close();
  ui_close();
}

// The row is closed before the click is read, so whatever the caller does on true happens outside
// the row's box.
bool hud_menu_row(UI_ID id, const char* image, const char* text, bool danger) {
  STYLE r;
  r.direction = 0;
  r.width = size_grow(1);
  r.height = size_fit();
  r.padding[0] = r.padding[2] = 4;
  r.padding[1] = r.padding[3] = 7;
  r.gap = 10;
  r.align_cross = 1;
  r.background = r.background_bottom = colour_hex(0xD4AA55, lit(id) ? 0.14f : 0);
  r.radius = 8;
  r.role = ROLE_ITEM;
  r.name = text;
  ui_open(id, &r);
  STYLE icon;
  icon.width = icon.height = size_fixed(17);
  icon.image = image_index(image);
  icon.image_tint = colour_hex(0xA9AE9C, 1);
  ui_open(0, &icon);
  ui_close();
  say_cut(text, "body", 16, danger ? 0xFF6A5A : 0xE9E5D8);
  ui_close();
  return ui_clicked(id);
}

void draw_here_list(bool floated) {
  open_hud_card(ui_id("hud_here"), "Here", "here", floated);
  hud_section_heading("Here");
  static const char* const LABELS[4] = {"All", "Places", "Things", "Beings"};
  static const char* const IMAGES[4] = {"filter_all", "filter_places", "filter_things", "filter_beings"};
  // A clicked chip changes here_filter at once, so the list below already uses the new filter,
  // while the chips drawn before it show the old one until the next frame.
  chip_row_open();
  for (int i = 0; i < 4; i++)
    if (filter_chip(ui_id_indexed("hud_here_filter", 100 + (uint32_t)i), LABELS[i], image_index(IMAGES[i]),
                    here_filter == i))
      here_filter = i;
  chip_row_close();

  STYLE list;
  list.width = size_grow(1);
  list.height = size_fit();
  list.direction = 1;
  list.role = ROLE_LIST;
  list.name = "Here";
  ui_open(ui_id("hud_here_list"), &list);
  const ROOM& room = current_room();
  bool listed = false;
  if (here_filter == 0 || here_filter == 2)
    for (size_t i = 0; i < room.things.size(); i++) {
      const THING& t = room.things[i];
      // The id comes from the position in the list, so two things with the same name still have
      // separate rows.
      const UI_ID row = ui_id_indexed("hud_here_thing", (uint32_t)i);
      const bool clicked = hud_menu_row(row, "filter_things", t.name.c_str(), t.hostile);
      if (clicked || take_long_press_in(row)) select_near_target(row, t.name, false);
      listed = true;
    }
  if (here_filter == 0 || here_filter == 3)
    for (size_t i = 0; i < room.people.size(); i++) {
      const std::string& name = room.people[i];
      const UI_ID row = ui_id_indexed("hud_here_person", (uint32_t)i);
      // A click both looks at the being and selects it; a long press selects it without sending a
      // command.
      if (hud_menu_row(row, "filter_beings", name.c_str(), false)) {
        send_command(("look " + name).c_str());
        select_near_target(row, name, true);
      } else if (take_long_press_in(row)) {
        select_near_target(row, name, true);
      }
      listed = true;
    }
  if (!listed) say("Nothing here.", "body", 13, 0xA9AE9C);
  ui_close();
  ui_close();
}

// Empty people text is left out, while a player without a class gets a hint on how to choose one.
void draw_you_card(bool floated) {
  open_hud_card(ui_id("hud_you"), "You", "you", floated);
  hud_section_heading("You");
  STYLE col;
  col.width = size_grow(1);
  col.direction = 1;
  col.gap = 13;
  ui_open(0, &col);
  const STATS& me = player_stats();
  const HUD_MODEL& hud = hud_model();
  say_cut(me.name.c_str(), "body", 20, 0xF6F1E2);
  if (!hud.people.empty()) say(joined({"One of the ", hud.people}), "body", 13, 0xA9AE9C);
  if (!me.classes.empty()) {
    STYLE row;
    row.direction = 0;
    row.width = size_grow(1);
    row.gap = 6;
    ui_open(0, &row);
    for (const CLASS_LEVEL& c : me.classes) {
      STYLE chip;
      chip.padding[0] = chip.padding[2] = 8;
      chip.padding[1] = chip.padding[3] = 2;
      chip.background = chip.background_bottom = colour_hex(0xD4AA55, 0.12f);
      chip.border_colour = colour_hex(0xD4AA55, 0.3f);
      chip.border_width = 1;
      chip.radius = 6;
      ui_open(0, &chip);
      char level[16];
      std::snprintf(level, sizeof level, " %d", (int)c.level);
      say(joined({c.name, level}), "body", 12, 0xE6C675);
      ui_close();
    }
    ui_close();
  } else {
    say("No guild yet. Type choose to pick one.", "body", 13, 0xA9AE9C);
  }
  char line[128];
  if (hud.rested > 0)
    std::snprintf(line, sizeof line, "Experience: %.0f (rested: +%.0f)", me.xp, hud.rested);
  else
    std::snprintf(line, sizeof line, "Experience: %.0f", me.xp);
  say(line, "body", 13, 0xA9AE9C);
  ui_close();
  ui_close();
}

void draw_side_panel() {
  if (side_column_width() <= 0) return;
  STYLE s;
  s.width = size_fixed(330);
  s.height = size_percent(1);
  s.padding[0] = s.padding[1] = s.padding[2] = s.padding[3] = 14;
  s.gap = 12;
  s.direction = 1;
  s.background = colour_hex(0x06120C, 1);
  s.background_bottom = colour_hex(0x020604, 1);
  s.scroll = 1;
  s.floating = 1;
  s.float_in_view = 1;
  s.over_bars = 1;
  s.anchor_x = s.pivot_x = 2;
  s.layer = 0;
  s.role = ROLE_WINDOW;
  s.name = "Around you";
  ui_open(ui_id("hud_side"), &s);
  // Read once, so the cards in the panel and the entries drawn after it go by the same answer.
  const bool here_floated = card_is_floated("here"), near_floated = card_is_floated("near");
  const ROOM& room = current_room();
  if (room.valid) room_card(room);
  if (!here_floated) draw_here_list(false);
  int near_index = -1;
  if (!near_floated) {
    near_card_open(false);
    near_index = draw_near_list();
    ui_close();
  }
  if (!card_is_floated("map")) {
    map_card_open(false);
    draw_embedded_live_map(274, 320);
    ui_close();
  }
  if (!card_is_floated("you")) draw_you_card(false);
  say_cut(joined({"Playing as ", player_stats().name}).c_str(), "body", 13, 0xA9AE9C);
  ui_close();
  // These come after the panel is closed, so they are not boxes inside its scrolling area. For
  // floated cards draw_side_column does the same after closing the card's window.
  if (!near_floated) draw_near_entry(near_index);
  if (!here_floated) draw_near_card();
}

// The tab is drawn even while the panel is hidden, since it is what brings the panel back. Where
// the column does not fit, the floating windows are skipped too, in step with card_is_floated.
void draw_side_column() {
  if (!side_column_fits()) return;
  const UI_ID tab = ui_id("hud_side_toggle");
  // Flipped before it is read, so the tab's name and arrow fit the new state at once.
  if (ui_clicked(tab)) set_setting_number("side_shown", setting_on("side_shown") ? 0 : 1);
  const bool shown = setting_on("side_shown");
  const bool on = lit(tab);
  STYLE t;
  t.width = size_fixed(18);
  t.height = size_fixed(54);
  t.direction = 1;
  t.align_main = t.align_cross = 1;
  t.background = t.background_bottom = colour_hex(0x0B1F15, 1);
  t.border_colour = colour_hex(on ? 0xE6C675 : 0x2A4A3A, 1);
  t.border_width = 1;
  t.radius = 6;
  t.floating = t.float_in_view = t.over_bars = 1;
  t.anchor_x = t.pivot_x = 2;
  t.anchor_y = t.pivot_y = 1;
  // Shifts the tab left by the column's width to the panel's outer edge; at width 0 it lies
  // against the edge of the view.
  t.offset_x = -side_column_width();
  t.layer = 2;
  t.role = ROLE_BUTTON;
  t.name = shown ? "Hide the side panel" : "Show the side panel";
  ui_open(tab, &t);
  say(shown ? "\xE2\x80\xBA" : "\xE2\x80\xB9", "body_bold", 16, on ? 0xE6C675 : 0xA9AE9C);
  ui_close();

  // A false from draw_float_window skips the card with nothing to close. After a true, two boxes
  // are closed once the card is done; "here" and "you" close their own card, while "near" and
  // "map" leave theirs open and need a third ui_close. A wrong count would put later boxes in the
  // wrong parent.
  for (const FLOAT_CARD& card : read_card_floats()) {
    if (card.key == "here") {
      if (!draw_float_window(card, "Here")) continue;
      draw_here_list(true);
      ui_close();
      ui_close();
      draw_near_card();
    } else if (card.key == "near") {
      if (!draw_float_window(card, "Near")) continue;
      near_card_open(true);
      const int index = draw_near_list();
      ui_close();
      ui_close();
      ui_close();
      draw_near_entry(index);
    } else if (card.key == "map") {
      if (!draw_float_window(card, "Map")) continue;
      map_card_open(true);
      draw_embedded_live_map(272, 320);
      ui_close();
      ui_close();
      ui_close();
    } else if (card.key == "you") {
      if (!draw_float_window(card, "You")) continue;
      draw_you_card(true);
      ui_close();
      ui_close();
    }
  }
}

// The right limit passed on stops where the column starts, so the minimap stays beside it.
void place_picture_minimap() { draw_picture_minimap(ui_view_width() - side_column_width()); }

}  // namespace y3d
