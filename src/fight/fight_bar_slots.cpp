// The fight bar's skill bar (the character's ten slots, filled by drags)
// and its small map of the fight's squares.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/settings.h"
#include "fight/fight_bar.h"
#include "fight/fight_bar_parts.h"
#include "fight/fight_rules.h"
#include "play/skill_bar.h"
#include "ui/ui_access.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

constexpr uint32_t GOLD = 0xE6C675, SLOT_GROUND = 0x0D2419, SLOT_EDGE = 0x2F6A4C;

bool lit(UI_ID id) { return ui_state(id) & (UI_HOVERED | UI_FOCUSED); }

// The rectangle is x, y, width, height. The left and top edges count as inside and the right and
// bottom ones do not, so two rectangles that touch never both claim a point.
bool inside(const float r[4], const float p[2]) {
  return p[0] >= r[0] && p[1] >= r[1] && p[0] < r[0] + r[2] && p[1] < r[1] + r[3];
}

// The first slot whose last rectangle holds the point; -1 none.
int slot_at(const float point[2]) {
  float r[4];
  for (uint32_t i = 0; i < 10; i++)
    if (ui_rect_of(ui_id_indexed("fb_slot", i), r) && inside(r, point)) return (int)i;
  return -1;
}

// Pads with empty texts or cuts to exactly ten, so callers index 0 to 9 without a check. The
// result is a copy: a change reaches the stored bar only through set_skill_bar_slots.
std::vector<std::string> ten_slots() {
  const auto stored = skill_bar_slots();
  std::vector<std::string> slots(stored.begin(), stored.end());
  slots.resize(10);
  return slots;
}

void attack_now_or_aim() {
  const std::vector<const FIGHTER*> foes = fight_targets(false);
  // Only a single possible target is attacked at once. With several, and also with none, the
  // player is put into aiming.
  if (foes.size() == 1)
    send_from_fight_bar("attack " + fighter_reference(*foes[0]));
  else
    begin_fight_aim(true, "attack", "Attack");
}

}  // namespace

std::string slot_short_form(const std::string& text) {
  std::string out;
  int words = 0;
  for (size_t i = 0; i < text.size() && words < 3; i++) {
    // A word starts at a non-space that is first in the text or follows a space, so runs of spaces
    // add nothing: "fire  of dawn" gives "FOD".
    if (text[i] == ' ' || (i > 0 && text[i - 1] != ' ')) continue;
    // Four bytes are enough for the longest UTF-8 character, so the cut never splits the one
    // wanted. Only one-byte a-z is raised below; any other character is kept as it is.
    std::string first = first_character(text.substr(i, 4));
    if (first.size() == 1 && first[0] >= 'a' && first[0] <= 'z') first[0] = (char)(first[0] - 32);
    out += first;
    words++;
  }
  return out;
}

// The four fixed words are matched exactly and before the skills, so a skill with one of these
// names cannot be used from a slot.
void use_fight_slot(const std::string& text) {
  if (text == "Attack") {
    attack_now_or_aim();
  } else if (text == "Guard") {
    send_from_fight_bar("guard");
  } else if (text == "Wait") {
    send_from_fight_bar("endturn");
  } else if (text == "Flee") {
    send_from_fight_bar("flee");
  } else {
    for (const SKILL& skill : fight_skills())
      if (skill.name == text) {
        use_skill_from_bar(skill);
        return;
      }
    // A text that matches no skill in fight_skills() is still sent by name, without aiming.
    send_from_fight_bar("skill " + text);
  }
}

void drag_from(UI_ID element, const std::string& text, int32_t source_slot) {
  float x = 0, y = 0;
  FIGHT_BAR_DRAG& d = fight_bar_state().drag;
  // Called again each frame while the pointer is down, so the second test keeps the first press
  // point. Without it the start would follow the pointer and the drag distance would never grow.
  if (!ui_drag_point(element, &x, &y) || d.source_element == element) return;
  d.source_element = element;
  d.text = text;
  d.source_slot = source_slot;
  d.start[0] = d.point[0] = x;
  d.start[1] = d.point[1] = y;
  d.dragging = false;
}

// Ask this before drag_to_skill_bar handles the release: that call resets the drag, and the answer
// is false from then on.
bool dragged_from(UI_ID element) {
  const FIGHT_BAR_DRAG& d = fight_bar_state().drag;
  return d.dragging && d.source_element == element;
}

void fight_skill_bar() {
  FIGHT_BAR_STATE& s = fight_bar_state();
  const bool mine = my_turn();
  STYLE row;
  row.width = size_grow();
  pad(row, 14, 8, 14, 8);
  row.gap = 5;
  row.direction = 0;
  row.align_cross = 1;
  row.role = ROLE_LIST;
  row.name = "Skill bar";
  ui_open(0, &row);
  const std::vector<std::string> slots = ten_slots();
  // Marks the slot a release would drop on, from the point drag_to_skill_bar last recorded.
  const int over = s.drag.dragging ? slot_at(s.drag.point) : -1;
  for (uint32_t i = 0; i < 10; i++) {
    const std::string& text = slots[i];
    const UI_ID id = ui_id_indexed("fb_slot", i);
    const bool high = lit(id) || over == (int)i;
    STYLE slot;
    slot.width = slot.height = size_fixed(32);
    slot.align_main = slot.align_cross = 1;
    slot.direction = 0;
    fill(slot, SLOT_GROUND, text.empty() ? 0.55f : 1);
    outline(slot, high ? GOLD : SLOT_EDGE, 1, 1);
    slot.radius = 4;
    slot.role = ROLE_BUTTON;
    slot.name = text.empty() ? "Empty slot" : text.c_str();
    ui_open(id, &slot);
    STYLE corner;
    corner.floating = 1;
    corner.offset_x = 2;
    corner.layer = 1;
    ui_open(0, &corner);
    char number[4];
    // Slots 0 to 8 show 1 to 9 and slot 9 shows 0.
    std::snprintf(number, sizeof number, "%u", (i + 1) % 10);
    TEXT_STYLE nt = text_look("title", 8, 0x8B9490);
    ui_text(number, &nt);
    ui_close();
    if (!text.empty()) {
      TEXT_STYLE t = text_look("title", 11, GOLD);
      ui_text(slot_short_form(text).c_str(), &t);
    }
    ui_close();
    // Comes after ui_close so that opens and closes stay paired. An empty slot can be neither
    // dragged nor used, but slot_at still finds it as a drop target.
    if (text.empty()) continue;
    drag_from(id, text, (int32_t)i);
    // Slots can be rearranged at any time, but used only on my turn.
    if (ui_clicked(id) && mine && !dragged_from(id)) use_fight_slot(text);
  }
  const UI_ID other = ui_id("fb_slot_other");
  STYLE o;
  o.height = size_fixed(32);
  o.padding[0] = o.padding[2] = 10;
  o.direction = 0;
  o.align_main = o.align_cross = 1;
  fill(o, SLOT_GROUND, 1);
  outline(o, lit(other) ? GOLD : SLOT_EDGE, 1, 1);
  o.radius = 4;
  o.role = ROLE_BUTTON;
  o.name = "Other";
  ui_open(other, &o);
  TEXT_STYLE ot = text_look("body", 12, 0xE9E5D8);
  ot.letter_spacing = 0.6f;
  ui_text("Other", &ot);
  ui_close();
  ui_close();
  if (ui_clicked(other) && mine) {
    // Unfolds the bar and opens its Skills list with both filters emptied.
    set_setting_number("fight_bar_folded", 0);
    s.page = 1;
    s.class_filter.clear();
    s.family_filter.clear();
  }
}

// Follows the drag frame by frame: while the pointer is held it moves the floating label, and on
// the first call after release it drops the text and resets the drag.
void drag_to_skill_bar() {
  FIGHT_BAR_DRAG& d = fight_bar_state().drag;
  if (!d.source_element) return;
  float x = 0, y = 0;
  if (ui_drag_point(d.source_element, &x, &y)) {
    d.point[0] = x;
    d.point[1] = y;
    const float scale = ui_scale() > 0 ? ui_scale() : 1;
    // The threshold is 8 UI units, so 12 pixels at scale 1.5. Once passed, the drag stays one even
    // if the pointer returns to its start.
    if (!d.dragging && std::hypot(x - d.start[0], y - d.start[1]) > 8 * scale) d.dragging = true;
    if (!d.dragging) return;
    float ox = 0, oy = 0;
    ui_view_origin(&ox, &oy);
    STYLE label;
    label.floating = 1;
    label.float_in_view = 1;
    // Turns pixels into UI units from the view's origin, 12 units off the pointer: x 300, origin
    // 60 and scale 2 give 132.
    label.offset_x = (x - ox) / scale + 12;
    label.offset_y = (y - oy) / scale + 12;
    label.layer = 5;
    pad(label, 8, 3, 8, 3);
    fill(label, 0x0C1A14, 0.95f);
    outline(label, GOLD, 1, 1);
    label.radius = 4;
    ui_open(0, &label);
    TEXT_STYLE t = text_look("title", 12, GOLD);
    ui_text(d.text.c_str(), &t);
    ui_close();
    return;
  }
  if (d.dragging) {
    // The pointer is no longer held here, so the last recorded point decides the slot.
    const int target = slot_at(d.point);
    if (target >= 0 && target != d.source_slot) {
      std::vector<std::string> slots = ten_slots();
      // Slot to slot is a swap: dragging slot 2 onto 5 puts 5's text in 2. It must run before the
      // target is overwritten. A drag from elsewhere has source -1 and just replaces the target.
      if (d.source_slot >= 0 && d.source_slot < 10) slots[(size_t)d.source_slot] = slots[(size_t)target];
      slots[(size_t)target] = d.text;
      set_skill_bar_slots(slots);
    }
  }
  // Runs after a plain press too; otherwise drag_from would refuse the next press on the same
  // element.
  d = FIGHT_BAR_DRAG();
}

// ---- The squares ----

std::string walk_command(int32_t from_x, int32_t from_y, int32_t x, int32_t y) {
  // 64 bits keep the difference of two far apart 32-bit places from overflowing.
  const int64_t dx = (int64_t)x - from_x, dy = (int64_t)y - from_y;
  if (dx == 0 && dy == 0) return "";
  const char* ns = dy > 0 ? "north" : "south";
  const char* ew = dx > 0 ? "east" : "west";
  const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  // From (2, 3) to (5, 6) both distances are 3, giving "northeast 3".
  if (dx != 0 && dy != 0 && ax == ay) return std::string(ns) + ew + " " + std::to_string(ax);
  // Off the eight lines the walk goes along the longer axis, as a typed
  // way would.
  if (ax < ay) return std::string(ns) + " " + std::to_string(ay);
  return std::string(ew) + " " + std::to_string(ax);
}

void draw_fight_squares(bool display_only) {
  const std::vector<FIGHTER>& fighters = fight_fighters();
  static std::vector<SQUARE>* reach = new std::vector<SQUARE>();
  copy_reach_squares(*reach);
  // The limits start inverted, so the first square taken sets all four, and low above high
  // afterwards means nothing was taken.
  int64_t lo_x = INT64_MAX, hi_x = INT64_MIN, lo_y = INT64_MAX, hi_y = INT64_MIN;
  auto take = [&](int64_t x, int64_t y) {
    lo_x = std::min(lo_x, x);
    hi_x = std::max(hi_x, x);
    lo_y = std::min(lo_y, y);
    hi_y = std::max(hi_y, y);
  };
  const FIGHTER* me = nullptr;
  for (const FIGHTER& f : fighters) {
    if (f.id == my_fighter_id() && !me) me = &f;
    // The fallen, the fled and the unplaced do not stretch the map.
    if (f.placed && f.alive && !f.fled) take(f.x, f.y);
  }
  for (const SQUARE& q : *reach) take(q.x, q.y);
  // Must leave before anything is opened.
  if (lo_x > hi_x) return;
  const bool me_placed = me && me->placed;
  const int64_t cx = me_placed ? me->x : (lo_x + hi_x) / 2, cy = me_placed ? me->y : (lo_y + hi_y) / 2;
  int64_t x0 = lo_x - 1, x1 = hi_x + 1, y0 = lo_y - 1, y1 = hi_y + 1;
  if (x1 - x0 > 12) x0 = cx - 6, x1 = cx + 6;
  if (y1 - y0 > 8) y0 = cy - 4, y1 = cy + 4;
  const int64_t columns = x1 - x0 + 1, rows = y1 - y0 + 1;
  // The one-unit gaps are taken off before dividing: 13 by 9 squares allow 12.6 and 12.2, so cells
  // are 12. A 3 by 3 map would allow 38 and is held to 16.
  const float cell = std::clamp(std::floor(std::min((176.0f - (float)(columns - 1)) / (float)columns,
                                                    (118.0f - (float)(rows - 1)) / (float)rows)),
                                8.0f, 16.0f);
  const FIGHT_BAR_STATE& s = fight_bar_state();
  const double since = s.now - s.move_hint_at;
  // After a move hint the walkable squares blink three times in 2.4 seconds, bright for the first
  // half of each 0.8.
  const uint32_t blink = since < 2.4 && std::fmod(since, 0.8) < 0.4 ? 0x6A7A3A : 0x2C3A24;
  // While aiming no walk squares are offered, so a click on the map can only name a target.
  const bool walkable = my_turn() && !fight_aim().aiming;
  const int32_t side = fight_my_side();

  STYLE grid;
  grid.width = size_fixed(196);
  grid.height = size_grow();
  grid.padding[0] = grid.padding[2] = 10;
  grid.align_main = grid.align_cross = 1;
  grid.direction = 0;
  grid.role = ROLE_PICTURE;
  grid.name = "The squares of the fight";
  ui_open(0, &grid);
  STYLE column;
  column.gap = 1;
  ui_open(0, &column);
  // Runs from high y to low, which puts north at the top.
  for (int64_t y = y1; y >= y0; y--) {
    STYLE row;
    row.gap = 1;
    row.direction = 0;
    ui_open(0, &row);
    for (int64_t x = x0; x <= x1; x++) {
      const FIGHTER* here = nullptr;
      size_t place = 0;
      for (size_t i = 0; i < fighters.size(); i++) {
        const FIGHTER& f = fighters[i];
        if (f.placed && f.alive && !f.fled && f.x == x && f.y == y) here = &f, place = i;
      }
      bool lit_square = false;
      if (!here && walkable)
        for (const SQUARE& q : *reach)
          if (q.x == x && q.y == y) lit_square = true;
      std::string walk;
      if (lit_square && !display_only && me_placed) walk = walk_command(me->x, me->y, (int32_t)x, (int32_t)y);
      UI_ID id = 0;
      if (!display_only && here) id = ui_id_indexed("fb_dot", (uint32_t)place);
      // Packs both coordinates into one number, with 512 added to keep them from going negative:
      // (3, -2) gives 515 * 1024 + 510 = 527870. Numbers stay distinct for coordinates from -512
      // to 511. A lit square holds no fighter, so this never replaces a fighter's id.
      if (!walk.empty()) id = ui_id_indexed("fb_square", (uint32_t)((uint64_t)(x + 512) * 1024 + (uint64_t)(y + 512)));
      STYLE c;
      c.width = c.height = size_fixed(cell);
      c.align_main = c.align_cross = 1;
      c.direction = 0;
      c.radius = 1;
      if (lit_square && !walk.empty()) {
        fill(c, lit(id) ? 0x4A5A30 : blink, 1);
        outline(c, GOLD, 0.6f, 1);
        c.role = ROLE_BUTTON;
        c.name = "A square to walk to";
      } else if (lit_square) {
        fill(c, 0x2C3A24, 1);
        outline(c, GOLD, 0.6f, 1);
      } else {
        fill(c, 0x173023, 1);
      }
      // Aiming at a foe accepts other sides; aiming at a friend accepts my side, myself included.
      const bool suits = here && !display_only && fight_aim().aiming && here->alive && !here->fled &&
                         (here->side != side) == fight_aim().at_foe;
      if (suits) {
        c.role = ROLE_BUTTON;
        c.name = here->name.c_str();
      }
      ui_open(id, &c);
      if (here) {
        const bool friend_side = here->side == side;
        const uint32_t fill_rgb = here == me ? GOLD : friend_side ? 0x3FA070 : 0x5A1A14;
        STYLE dot;
        dot.width = dot.height = size_fixed(cell);
        dot.radius = cell / 2;
        dot.align_main = dot.align_cross = 1;
        dot.direction = 0;
        dot.clip = 1;
        fill(dot, fill_rgb, 1);
        if (suits)
          outline(dot, lit(id) ? 0xFFFFFF : GOLD, 1, 2);
        else
          outline(dot, here->id == current_fighter_id() ? 0xFFFFFF : friend_side ? fill_rgb : 0xFF6A5A, 1, 1);
        ui_open(0, &dot);
        int32_t picture = -1;
        float uv[4];
        if (!friend_side && face_picture(*here, picture, uv))
          ui_image(picture, cell - 2, cell - 2, uv[0], uv[1], uv[2], uv[3], UI_WHITE);
        ui_close();
      }
      ui_close();
      // Squares without an id, and the whole map when only displayed, take no input.
      if (display_only || !id) continue;
      if (here) {
        if (ui_state(id) & UI_HOVERED) {
          FIGHT_BAR_HOVER& h = fight_bar_state().hover;
          h.fighter_id = here->id;
          h.element = id;
        }
        if (suits && ui_clicked(id)) aim_at_fighter(*here);
      } else if (ui_clicked(id)) {
        send_from_fight_bar(walk);
      }
    }
    ui_close();
  }
  ui_close();
  ui_close();
}

void show_fight_squares() {
  if (in_battle() && fight_on_squares()) draw_fight_squares(true);
}

}  // namespace y3d
