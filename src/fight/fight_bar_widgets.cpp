// The fight bar's own widgets in its dark green and gold look: headers,
// notes, buttons, bars, faces, the order of turns as faces, the two side
// lists and the card over a hovered fighter.
#include <cmath>
#include <cstdio>

#include "fight/fight_bar.h"
#include "fight/fight_bar_parts.h"
#include "fight/fight_rules.h"
#include "fight/fight_status.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"
#include "world/picture_pack.h"

namespace y3d {
namespace {

constexpr uint32_t GOLD = 0xE6C675, GREY = 0x8B9490, RING_FRIEND = 0x3A5546, RING_FOE = 0x7A2C24;

bool lit(UI_ID id) { return ui_state(id) & (UI_HOVERED | UI_FOCUSED); }

// Leaves the id and the element of the hovered fighter in the shared state of the bar, where
// fighter_hover_card picks them up. An element that is not hovered returns without clearing
// anything, so drawing later rows does not wipe out what an earlier one wrote.
void hover_writes(UI_ID id, const FIGHTER& f) {
  if (!(ui_state(id) & UI_HOVERED)) return;
  FIGHT_BAR_HOVER& h = fight_bar_state().hover;
  h.fighter_id = f.id;
  h.element = id;
}

void text(const char* t, const char* font, float size, uint32_t rgb, float alpha = 1) {
  TEXT_STYLE s = text_look(font, size, rgb, alpha);
  ui_text(t, &s);
}

// Whether the aim may pick this fighter.
bool targetable(const FIGHTER& f) {
  // The last test compares two yes-or-no answers: an aim at foes takes fighters of the other side,
  // and an aim at friends takes those of my own side, my own fighter among them. The dead and the
  // fled are out in both cases.
  const FIGHT_AIM& a = fight_aim();
  return a.aiming && f.alive && !f.fled && (f.side != fight_my_side()) == a.at_foe;
}

}  // namespace

// Walks the whole list without stopping, so of two fighters with the same id the later one wins.
// Gives null when none matches, and otherwise a pointer into the fight's own list, which must not
// be kept once that list changes.
const FIGHTER* fighter_by_id(const std::string& id) {
  const FIGHTER* found = nullptr;
  for (const FIGHTER& f : fight_fighters())
    if (f.id == id) found = &f;
  return found;
}

// Takes whole UTF-8 characters, not bytes: after the first byte it adds continuation bytes
// (10xxxxxx), up to four bytes in all. An "É" stored as C3 89 therefore comes back as both bytes,
// and an empty text gives "?".
std::string first_character(const std::string& t) {
  if (t.empty()) return "?";
  size_t n = 1;
  while (n < t.size() && n < 4 && ((unsigned char)t[n] & 0xC0) == 0x80) n++;
  return t.substr(0, n);
}

void bar_header(const char* title, const char* right, bool centred) {
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.gap = 8;
  row.padding[3] = 3;
  row.align_cross = 2;
  row.align_main = centred ? 1 : 0;
  ui_open(0, &row);
  TEXT_STYLE t = text_look("title", 11, GOLD);
  t.letter_spacing = 1.3f;
  ui_text(upper_ascii(title), &t);
  // The growing spacer pushes the right-hand text to the far edge. A centred header goes without
  // it, or the spacer would eat the free room and nothing would be centred.
  if (!centred) {
    STYLE spacer;
    spacer.width = size_grow();
    ui_open(0, &spacer);
    ui_close();
  }
  if (right && *right) text(right, "body", 10, GREY);
  ui_close();
}

void bar_note(const char* note) {
  STYLE box;
  box.width = size_grow();
  box.padding[1] = box.padding[3] = 4;
  box.align_cross = 1;
  box.direction = 0;
  ui_open(0, &box);
  TEXT_STYLE t = text_look("body", 12.5f, 0xA9AE9C);
  t.wrap = 1;
  t.align = 1;
  ui_text(note, &t);
  ui_close();
}

// The flags are set before the state is read and the element opened, so a disabled button is drawn
// faded and never takes the lit look. It also never reports a click. The spoken name falls back to
// the label when none is given.
bool bar_button(UI_ID id, const char* label, bool highlighted, bool disabled, const char* name) {
  ui_set_flags(id, disabled ? UI_DISABLED : 0);
  const bool on = !disabled && lit(id);
  STYLE b;
  b.width = size_grow();
  b.height = size_fixed(ui_narrow() ? 36 : 21);
  b.padding[0] = 22;
  b.direction = 0;
  b.align_cross = 1;
  if (on) {
    fill(b, 0xD4AA55, 0.12f);
    b.radius = 5;
  }
  b.role = ROLE_BUTTON;
  b.name = name ? name : label;
  ui_open(id, &b);
  text(label, "title", 13, on ? 0xFFFFFF : highlighted ? GOLD : 0xE9E5D8, disabled ? 0.4f : 1);
  ui_close();
  return !disabled && ui_clicked(id);
}

// Only draws and reports the click; folding the bar is left to the caller.
bool fold_button(const char* label) {
  const UI_ID id = ui_id("fb_fold");
  STYLE b;
  b.height = size_fixed(ui_narrow() ? 26 : 20);
  b.padding[0] = b.padding[2] = 8;
  b.direction = 0;
  b.align_cross = 1;
  fill(b, 0x0F2219, 1);
  outline(b, GOLD, lit(id) ? 0.8f : 0.45f, 1);
  b.radius = 4;
  b.role = ROLE_BUTTON;
  b.name = label;
  ui_open(id, &b);
  text(label, "body", 11, GOLD);
  ui_close();
  return ui_clicked(id);
}

void progress_bar(uint32_t colour, float fraction, float height) {
  STYLE track;
  track.width = size_grow();
  track.height = size_fixed(height);
  track.direction = 0;
  fill(track, 0x1A2420, 1);
  track.radius = 1;
  ui_open(0, &track);
  // NaN fills nothing.
  const float share = fraction > 0 ? std::fmin(fraction, 1.0f) : 0.0f;
  // The share is at most 1, so an overfull value cannot push the bar out of its track. At zero
  // only the empty track is drawn.
  if (share > 0) {
    STYLE bar;
    bar.width = size_percent(share);
    bar.height = size_fixed(height);
    fill(bar, colour, 1);
    bar.radius = 1;
    ui_open(0, &bar);
    ui_close();
  }
  ui_close();
}

void stat_bar(int32_t value, int32_t maximum, uint32_t bar_colour, uint32_t number_colour) {
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.gap = 3;
  row.align_cross = 1;
  ui_open(0, &row);
  // A maximum below 1 gives an empty bar in place of a division by zero. The number is the raw
  // value, not the capped one: 120 of 100 shows a full bar and "120".
  progress_bar(bar_colour, maximum < 1 ? 0 : (float)value / (float)maximum, 3);
  char number[16];
  std::snprintf(number, sizeof number, "%d", value);
  text(number, "mono", 9.5f, number_colour);
  ui_close();
}

void vertical_rule() {
  STYLE r;
  r.width = size_fixed(1);
  r.height = size_grow();
  fill(r, GOLD, 0.2f);
  ui_open(0, &r);
  ui_close();
}

// Writes picture and uv only when it returns true, so the caller's starting values stand after a
// failure.
bool face_picture(const FIGHTER& f, int32_t& picture, float uv[4]) {
  if (!f.has_look || f.look_key.empty()) return false;
  PICTURE_REF ref;
  std::string name = "creatures2/" + f.look_key + "_face";
  if (picture_by_name(name.c_str(), &ref) != 1) {
    // Cuts the five characters of "_face" off again and tries the whole creature's picture: with
    // the look key "wolf", "creatures2/wolf_face" becomes "creatures2/wolf".
    name.resize(name.size() - 5);
    if (picture_by_name(name.c_str(), &ref) != 1) return false;
  }
  picture = (int32_t)ref.picture;
  for (int i = 0; i < 4; i++) uv[i] = ref.rect[i];
  return true;
}

void fighter_face(const FIGHTER& f, uint32_t ring, float size, float ring_width) {
  int32_t picture = -1;
  float uv[4] = {0, 0, 1, 1};
  const bool pictured = face_picture(f, picture, uv);
  STYLE box;
  box.width = box.height = size_fixed(size);
  box.align_main = box.align_cross = 1;
  box.direction = 0;
  box.clip = 1;
  fill(box, pictured ? 0x1C2B2B : 0x1F4030, 1);
  // Half the size as radius makes the letter's box a circle, 11 for a face of 22; a picture keeps
  // nearly square corners.
  box.radius = pictured ? 4 : size / 2;
  outline(box, ring, ring_width > 0 ? 1 : 0, ring_width);
  ui_open(0, &box);
  if (pictured)
    ui_image(picture, size - 2, size - 2, uv[0], uv[1], uv[2], uv[3], UI_WHITE);
  else
    text(first_character(f.name).c_str(), "title", 0.55f * size, GOLD);
  ui_close();
}

void turn_order_faces() {
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.gap = 3;
  row.padding[3] = 4;
  row.align_main = 1;
  row.clip = 1;
  ui_open(0, &row);
  const std::vector<TURN_ENTRY>& queue = turn_queue();
  const int32_t side = fight_my_side();
  int shown = 0;
  // Entries whose fighter is no longer found are skipped without using up one of the nine places,
  // so the row is filled from further down the queue.
  for (size_t i = 0; i < queue.size() && shown < 9; i++) {
    const TURN_ENTRY& e = queue[i];
    const FIGHTER* f = fighter_by_id(e.id);
    if (!f) continue;
    shown++;
    // The id comes from the place in the queue and not from the fighter, so a fighter who is
    // queued twice gets two separate elements to hover.
    const UI_ID id = ui_id_indexed("fb_card", (uint32_t)i);
    STYLE cell;
    cell.width = cell.height = size_fixed(20);
    cell.role = ROLE_PICTURE;
    cell.name = e.name.c_str();
    ui_open(id, &cell);
    hover_writes(id, *f);
    if (e.now)
      fighter_face(*f, GOLD, 20, 2);
    else
      fighter_face(*f, e.side == side ? RING_FRIEND : RING_FOE, 20, 1);
    ui_close();
  }
  ui_close();
}

// Draws one side as a scrolling list, picked by comparing each fighter's side with mine. While an
// aim is on, the rows it may pick act as buttons, and a click on one hands that fighter to
// aim_at_fighter.
void fight_side_list(const char* title, bool friends, float width) {
  const int32_t side = fight_my_side();
  const std::string& current = current_fighter_id();
  std::vector<const FIGHTER*> list;
  for (const FIGHTER& f : fight_fighters())
    if ((f.side == side) == friends) list.push_back(&f);

  STYLE column;
  column.width = size_fixed(width);
  column.height = size_grow();
  column.padding[0] = column.padding[2] = 8;
  column.padding[1] = 6;
  column.clip = 1;
  ui_open(0, &column);
  char count[16];
  std::snprintf(count, sizeof count, "%zu", list.size());
  bar_header(title, count, false);
  STYLE box;
  box.width = size_grow();
  box.height = size_fixed(120);
  box.gap = 1;
  box.scroll = 1;
  box.role = ROLE_LIST;
  box.name = title;
  ui_open(ui_id(friends ? "fb_friends" : "fb_foes"), &box);
  // Each side has its own row name, so the first friend and the first foe do not end up with the
  // same id and share hover and clicks.
  const char* row_name = friends ? "fb_friend" : "fb_foe";
  for (size_t i = 0; i < list.size(); i++) {
    const FIGHTER& f = *list[i];
    const UI_ID id = ui_id_indexed(row_name, (uint32_t)i);
    const bool pick = targetable(f);
    const bool now = f.id == current;
    const float fade = f.fled || !f.alive ? 0.4f : 1;
    STYLE row;
    row.width = size_grow();
    row.height = size_fixed(ui_narrow() ? 40 : 29);
    row.padding[0] = row.padding[2] = 4;
    row.gap = 6;
    row.direction = 0;
    row.align_cross = 1;
    row.role = pick ? ROLE_BUTTON : ROLE_ITEM;
    row.name = f.name.c_str();
    // The aim's look goes before the mark of the turn: when the fighter whose turn it is can also
    // be picked, the row gets the outline, and only the gold ring of the face still tells whose
    // turn it is.
    if (pick) {
      if (lit(id)) fill(row, GOLD, 0.16f);
      outline(row, GOLD, 0.45f, 1);
      row.radius = 4;
    } else if (now) {
      fill(row, GOLD, 0.1f);
      row.radius = 4;
    }
    ui_open(id, &row);
    hover_writes(id, f);
    fighter_face(f, now ? GOLD : friends ? RING_FRIEND : RING_FOE, 22, 1);
    STYLE words;
    words.width = size_grow();
    words.gap = 2;
    ui_open(0, &words);
    STYLE top;
    top.width = size_grow();
    top.direction = 0;
    top.gap = 4;
    top.align_cross = 1;
    top.clip = 1;
    ui_open(0, &top);
    text(f.name.c_str(), "body", 12, friends ? 0xDAD7D0 : 0xFFB0A4, fade);
    draw_status_row(f, 8);
    ui_close();
    STYLE bars;
    bars.width = size_grow();
    bars.direction = 0;
    bars.gap = friends ? 5 : 4;
    bars.align_cross = friends ? 0 : 1;
    ui_open(0, &bars);
    // Friends show exact figures, and a pet its health alone. For a foe there is only the ratio,
    // and the name of a skill being cast takes the place of the percentage.
    if (friends) {
      stat_bar(f.hp, f.max_hp, 0xE0574A, 0xFF9A8A);
      if (!f.pet) {
        stat_bar(f.mp, f.max_mp, 0x5AA8E6, 0x8CC4EF);
        stat_bar(f.sp, f.max_sp, 0xE8C94A, 0xECD77C);
      }
    } else {
      progress_bar(0xE0574A, f.hp_ratio, 3);
      if (!f.cast_skill.empty()) {
        text(f.cast_skill.c_str(), "mono", 9.5f, 0x8CC4EF, fade);
      } else {
        char health[16];
        const float h = std::isfinite(f.hp_ratio) ? f.hp_ratio : 0.0f;
        // A ratio that is not finite counts as 0, and the rest is held within -10 to 10 before
        // rounding, so the conversion to int stays in range. 0.456 prints "46%", and 25 prints
        // "1000%".
        std::snprintf(health, sizeof health, "%d%%", (int)std::lround(std::fmax(std::fmin(h, 10.0f), -10.0f) * 100));
        text(health, "mono", 9.5f, 0xFF9A8A, fade);
      }
    }
    ui_close();
    ui_close();
    ui_close();
    if (pick && ui_clicked(id)) aim_at_fighter(f);
  }
  ui_close();
  ui_close();
}

// Draws nothing when no fighter was hovered, when the element has no rectangle or when the fighter
// has left the list. It reads what hover_writes stored.
void fighter_hover_card() {
  const FIGHT_BAR_HOVER& h = fight_bar_state().hover;
  float r[4];
  if (h.fighter_id.empty() || !ui_rect_of(h.element, r)) return;
  const FIGHTER* found = fighter_by_id(h.fighter_id);
  if (!found) return;
  const FIGHTER& f = *found;
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  const float scale = ui_scale() > 0 ? ui_scale() : 1;
  STYLE card;
  card.floating = 1;
  card.float_in_view = 1;
  card.anchor_x = card.anchor_y = 0;
  card.pivot_x = 0;
  card.pivot_y = 2;
  // Turns the element's window position into UI units and sets the card's lower left corner 4
  // units above it. With a top of 300, a view origin of 20 and a scale of 2, the card's lower edge
  // lies at 140 - 4 = 136.
  card.offset_x = (r[0] - ox) / scale;
  card.offset_y = (r[1] - oy) / scale - 4;
  card.layer = 4;
  card.width = size_fixed(190);
  pad(card, 10, 7, 10, 7);
  card.gap = 3;
  fill(card, 0x0B1A13, 0.97f);
  outline(card, GOLD, 0.45f, 1);
  card.radius = 7;
  card.role = ROLE_TOOL_TIP;
  card.name = f.name.c_str();
  ui_open(0, &card);
  STYLE top;
  top.width = size_grow();
  top.direction = 0;
  top.gap = 6;
  top.align_cross = 2;
  ui_open(0, &top);
  STYLE name;
  name.width = size_grow();
  name.clip = 1;
  ui_open(0, &name);
  const int32_t side = fight_my_side();
  text(f.name.c_str(), "title", 14, f.side == side ? 0xF6F1E2 : 0xFFB0A4);
  ui_close();
  char level[16];
  if (f.level > 0) {
    std::snprintf(level, sizeof level, "%d", f.level);
    text(level, "title", 13, GOLD);
  }
  ui_close();
  progress_bar(0xE0574A, f.hp_ratio, 4);
  draw_status_row(f, 10);
  std::string line;
  if (f.level > 0) line += "level " + std::to_string(f.level) + " \xC2\xB7 ";
  // My own fighter is tested first, since it is on my side too and would otherwise read "your
  // party".
  if (f.id == my_fighter_id())
    line += "you";
  else if (f.side == side)
    line += f.pet ? "with your party" : "your party";
  else
    line += "your foe";
  if (!f.tier.empty()) line += " \xC2\xB7 " + f.tier;
  if (!f.cast_skill.empty()) {
    line += " \xC2\xB7 casting " + f.cast_skill;
    if (!f.cast_target.empty()) line += " at " + f.cast_target;
  }
  // A fighter who is both fled and not alive is called fled.
  if (!f.alive || f.fled) line += f.fled ? " \xC2\xB7 fled" : " \xC2\xB7 down";
  TEXT_STYLE t = text_look("body", 11, 0xA9AE9C);
  t.wrap = 1;
  ui_text(line.c_str(), &t);
  ui_close();
}

}  // namespace y3d
