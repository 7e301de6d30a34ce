// The text-first fight bar: "The fight" panel at the foot of the text pane.
// Whose turn and the time left, the order of turns, both sides, the
// squares, the skill bar and the turn's actions, or a foe's choice shown
// step by step. It never sends: its answers go to the chat line.
#include "fight/fight_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/settings.h"
#include "fight/fight_bar_parts.h"
#include "fight/fight_blocks.h"
#include "fight/fight_rules.h"
#include "play/bars.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

constexpr uint32_t GOLD = 0xE6C675;

struct BAR_ACTION {
  const char* id;
  const char* label;
  bool opens_list, disabled;
  int32_t kind;
};

// Kept between frames, so a steady frame makes no new strings.
struct SCRATCH {
  std::vector<BAR_ACTION> actions;
  std::vector<std::string> classes;  // of my skills, first seen first (none empty)
  bool classless = false;            // a skill of mine has no class
  std::vector<const SKILL*> shown;
  std::string text, note, heading;
  bool aim_told = false;  // the aim under way was announced
  std::string turn;       // the turn of mine on this frame
  std::string level;      // the open list's page and filters, as last drawn
};

SCRATCH& scratch() {
  static SCRATCH* s = new SCRATCH();
  return *s;
}

const FIGHTER* mine() {
  for (const FIGHTER& f : fight_fighters())
    if (f.id == my_fighter_id()) return &f;
  return nullptr;
}

// "%d:%02d" of the seconds left; false when the turn has no limit.
bool time_left(double now, char out[24]) {
  const int32_t left = turn_seconds_left(now);
  if (left < 0) return false;
  std::snprintf(out, 24, "%d:%02d", left / 60, left % 60);
  return true;
}

void spacer() {
  STYLE s;
  s.width = size_grow();
  s.height = size_grow();
  ui_open(0, &s);
  ui_close();
}

void text(const char* t, const char* font, float size, uint32_t rgb, float spacing = 0) {
  TEXT_STYLE s = text_look(font, size, rgb);
  s.letter_spacing = spacing;
  ui_text(t, &s);
}

void open_pair_row() {
  STYLE r;
  r.width = size_grow();
  r.direction = 0;
  r.gap = 6;
  ui_open(0, &r);
}

void empty_half() {
  STYLE e;
  e.width = size_grow();
  ui_open(0, &e);
  ui_close();
}

void folded_strip(double now) {
  STYLE row;
  row.width = size_grow();
  row.height = size_fixed(ui_narrow() ? 36 : 30);
  row.padding[0] = row.padding[2] = 10;
  row.gap = 10;
  row.direction = 0;
  row.align_cross = 1;
  ui_open(0, &row);
  STYLE faces;
  faces.direction = 0;
  ui_open(0, &faces);
  turn_order_faces();
  ui_close();
  text(my_turn() ? "YOUR TURN" : "WAITING", "title", 11, GOLD, 1.3f);
  char left[24];
  if (time_left(now, left)) text(left, "body", 10, 0x8B9490);
  if (const FIGHTER* me = mine()) {
    char n[16];
    std::snprintf(n, sizeof n, "%d", me->hp);
    text(n, "mono", 10, 0xFF9A8A);
    std::snprintf(n, sizeof n, "%d", me->mp);
    text(n, "mono", 10, 0x8CC4EF);
    std::snprintf(n, sizeof n, "%d", me->sp);
    text(n, "mono", 10, 0xECD77C);
  }
  spacer();
  if (fold_button("Show \xE2\x96\xB4")) set_setting_number("fight_bar_folded", 0);
  ui_close();
}

void build_actions(std::vector<BAR_ACTION>& out) {
  out.clear();
  const int32_t move = my_move_points();
  out.push_back({"fb_attack", "Attack", false, fight_targets(false).empty(), 0});
  out.push_back({"fb_skills", "Skills \xE2\x80\xBA", true, false, 1});
  if (move > 0 && !moved_this_turn()) out.push_back({"fb_move", "Move", false, false, 2});
  out.push_back({"fb_guard", "Guard", false, false, 3});
  out.push_back({"fb_items", "Items \xE2\x80\xBA", true, fight_items().empty(), 4});
  if (!part_targets().empty()) out.push_back({"fb_parts", "Parts \xE2\x80\xBA", true, false, 5});
  if (move > 0)
    out.push_back({"fb_wait", "Wait", false, false, 6});
  else
    out.push_back({"fb_row", my_row() == "front" ? "Back row" : "Front row", false, false, 7});
  out.push_back({"fb_flee", "Flee", false, false, 8});
}

// ---- Facing ----
// The ways laid out as a compass, row by row from the north; -1 its middle.
constexpr int COMPASS[9] = {3, 2, 1, 4, -1, 0, 5, 6, 7};

UI_ID way_id(int way) { return ui_id_indexed("fb_way", (uint32_t)way); }

int my_facing() {
  const FIGHTER* me = mine();
  return me ? me->facing & 7 : 6;
}

bool facing_asked() { return my_turn() && battle().choosing_facing; }

// The world waits for my facing: the eight ways, my own lit, each answered
// as the bar answers anything, typed in and sent.
void facing_ways() {
  bar_note("Face which way?");
  const int facing = my_facing();
  int chosen = -1;
  std::string name;  // what a reader hears: "Face northeast" fits a short string
  for (int cell = 0; cell < 9; cell++) {
    if (cell % 3 == 0) open_pair_row();
    const int way = COMPASS[cell];
    if (way < 0) {
      empty_half();
    } else {
      name.assign("Face ").append(FACING_WORDS[way]);
      if (bar_button(way_id(way), FACING_SHORT_WORDS[way], way == facing, false, name.c_str()) && chosen < 0)
        chosen = way;
    }
    if (cell % 3 == 2) ui_close();
  }
  if (chosen >= 0) send_from_fight_bar(std::string("face ") + FACING_WORDS[chosen]);
}

// What the turn's focus goes to: my own way while the world asks for my
// facing, else the turn's first action that can be taken.
UI_ID first_control() {
  if (facing_asked()) return way_id(my_facing());
  std::vector<BAR_ACTION>& actions = scratch().actions;
  build_actions(actions);
  for (const BAR_ACTION& a : actions)
    if (!a.disabled) return ui_id(a.id);
  return 0;
}

// The turn of mine that is on, by fight, round and fighter; empty when it
// is not my turn.
void turn_of_mine(std::string& out) {
  out.clear();
  if (my_turn()) turn_key(battle(), out);
}

// My turn is played from the keys at once: its first action (or my own
// way, when the world asks for a facing) takes the focus from the frame
// that draws it, told to a reader, and the first key lands on it, Tab
// included. A line being typed keeps it.
void focus_the_turn() {
  FIGHT_BAR_STATE& s = fight_bar_state();
  if (!s.turn_focus) return;
  if (my_turn() && !ui_editing_any() && s.page == 0 && !fight_aim().aiming) ui_place_focus(s.turn_focus, true);
  s.turn_focus = 0;
}

void act(const BAR_ACTION& a, double now) {
  FIGHT_BAR_STATE& s = fight_bar_state();
  switch (a.kind) {
    case 0: {
      const std::vector<const FIGHTER*> foes = fight_targets(false);
      if (foes.size() == 1)
        send_from_fight_bar("attack " + fighter_reference(*foes[0]));
      else
        begin_fight_aim(true, "attack", "Attack");
      break;
    }
    case 1:
      s.page = 1;
      s.class_filter.clear();
      s.family_filter.clear();
      break;
    case 2:
      post_fight_bar_event(3, "Press a lit square on the map, or type the way and how far: north 2.");
      s.move_hint_at = now;
      break;
    case 3:
      send_from_fight_bar("guard");
      break;
    case 4:
      s.page = 2;
      break;
    case 5:
      s.page = 3;
      break;
    case 6:
      send_from_fight_bar("endturn");
      break;
    case 7:
      send_from_fight_bar("position");
      break;
    default:
      send_from_fight_bar("flee");
      break;
  }
}

void action_buttons(double now) {
  std::vector<BAR_ACTION>& actions = scratch().actions;
  build_actions(actions);
  const bool mine_now = my_turn();
  const BAR_ACTION* clicked = nullptr;
  for (size_t i = 0; i < actions.size(); i++) {
    if (i % 2 == 0) open_pair_row();
    const BAR_ACTION& a = actions[i];
    const UI_ID id = ui_id(a.id);
    if (bar_button(id, a.label, a.opens_list, a.disabled || !mine_now) && !clicked && !dragged_from(id)) clicked = &a;
    if (a.kind == 0 || a.kind == 3 || a.kind == 6 || a.kind == 8) drag_from(id, a.label, -1);
    if (i % 2 == 1 || i + 1 == actions.size()) {
      if (i % 2 == 0) empty_half();
      ui_close();
    }
  }
  if (clicked && mine_now) act(*clicked, now);
}

void foe_choosing(double now) {
  FIGHT_BAR_STATE& s = fight_bar_state();
  static const char* const CHOICES[] = {"Attack", "Skill", "Guard", "Item", "Flee"};
  std::string cmd, skill, key;
  const bool thinking = thinking_key(cmd, skill, key);
  int target = -1;
  if (thinking) {
    target = 0;
    for (int i = 0; i < 5; i++)
      if (cmd == CHOICES[i]) target = i;
    if (key != s.thinking_key) {
      s.thinking_key = key;
      s.thinking_since = now;
    }
  }
  const int count = cmd == "Flee" ? 5 : 4;
  const double t = now - s.thinking_since;
  const double arrive = 1.7 + 0.42 * target;
  int lit = -1;
  if (target >= 0) lit = t < 1.7 ? 0 : std::min((int)std::floor((t - 1.7) / 0.42) + 1, target);
  const bool skill_shown = !skill.empty() && t >= arrive + 0.45;
  const bool settled = t >= arrive + (skill.empty() ? 0 : 0.45) + 0.5;
  for (int i = 0; i < count; i++) {
    if (i % 2 == 0) open_pair_row();
    STYLE cell;
    cell.width = size_grow();
    cell.height = size_fixed(ui_narrow() ? 36 : 21);
    cell.padding[0] = 22;
    cell.direction = 0;
    cell.align_cross = 1;
    if (i == lit && !skill_shown) {
      fill(cell, 0xFF7864, settled && skill.empty() ? 0.4f : 0.18f);
      cell.radius = 5;
    }
    ui_open(0, &cell);
    text(CHOICES[i], "title", 13, i == lit ? 0xFFFFFF : 0xE8C9C2);
    ui_close();
    if (i % 2 == 1 || i + 1 == count) {
      if (i % 2 == 0) empty_half();
      ui_close();
    }
  }
  if (skill_shown) {
    STYLE box;
    box.width = size_grow();
    box.padding[0] = 22;
    ui_open(0, &box);
    std::string& line = scratch().text;
    line.assign("\xE2\x80\xBA ").append(skill);
    text(line.c_str(), "title", 12.5f, settled ? 0xFFFFFF : 0xFFD2C6);
    ui_close();
  }
}

void middle_page(double now, float width) {
  const FIGHTER* current = fighter_by_id(current_fighter_id());
  const bool foe_turn = current && current->side != fight_my_side();
  const bool watching = !mine();
  STYLE page;
  page.width = size_fixed(width);
  page.height = size_grow();
  pad(page, 10, 6, 10, 4);
  page.clip = 1;
  if (foe_turn) {
    fill(page, 0x3A1010, 1);
    outline(page, 0xFF7864, 0.35f, 1);
    page.radius = 6;
  }
  ui_open(ui_id("fb_mid"), &page);
  turn_order_faces();
  std::string& label = scratch().heading;
  if (!watching && my_turn())
    label = "Your turn";
  else if (current)
    label = current->name + "'s turn";
  else
    label = "Watching";
  char left[24] = "";
  time_left(now, left);
  bar_header(label.c_str(), left, true);
  const FIGHT_AIM& aim = fight_aim();
  if (!aim.aiming) scratch().aim_told = false;
  if (watching && !foe_turn) {
    bar_note("Watching\xE2\x80\xA6");
  } else if (watching) {
    foe_choosing(now);
  } else if (facing_asked()) {
    facing_ways();
  } else if (aim.aiming) {
    std::string& prompt = scratch().text;
    prompt = aim.label + ": press " + (aim.at_foe ? "a foe" : "a friend") +
             " in the list or on the map, or type the name";
    // The keys go on to the chat line, which the command's start is typed
    // into: a reader hears what it waits for once, as the aim begins.
    if (!scratch().aim_told) ui_announce(prompt.c_str());
    scratch().aim_told = true;
    bar_note(prompt.c_str());
    if (bar_button(ui_id("fb_aim_back"), "Back", false, false)) cancel_fight_aim();
  } else if (foe_turn && !my_turn()) {
    foe_choosing(now);
  } else {
    action_buttons(now);
  }
  spacer();
  const int32_t secs = turn_seconds_left(now);
  const double limit = turn_limit_seconds();
  progress_bar(GOLD, limit > 0 && secs >= 0 ? (float)(secs / limit) : 0, 2);
  ui_close();
}

// The list's next row. Rows of every level share these ids, so a row
// starts enabled: a skill that could not be used leaves no mark on the
// class row that takes its place a step back.
UI_ID menu_row(uint32_t& n) {
  const UI_ID id = ui_id_indexed("fb_menu_row", n++);
  ui_set_flags(id, 0);
  return id;
}

// One step back in the open list; true when that closed it.
bool list_back(size_t classes) {
  FIGHT_BAR_STATE& s = fight_bar_state();
  if (s.page == 1 && !s.family_filter.empty()) {
    s.family_filter.clear();
  } else if (s.page == 1 && !s.class_filter.empty() && classes > 1) {
    s.class_filter.clear();
  } else {
    s.page = 0;
    return true;
  }
  return false;
}

// The choices of the Skills list's first level: its classes, and the
// skills of no class as one more.
size_t class_levels() { return scratch().classes.size() + (scratch().classless ? 1 : 0); }

void skills_rows(const std::string& chosen, uint32_t& n) {
  FIGHT_BAR_STATE& s = fight_bar_state();
  SCRATCH& k = scratch();
  const std::vector<SKILL>& skills = fight_skills();
  if (chosen.empty() && class_levels() != 1) {
    for (const std::string& cls : k.classes) {
      size_t known = 0;
      for (const SKILL& skill : skills) known += skill.cls == cls;
      k.note = std::to_string(known) + " known";
      if (choice_button(menu_row(n), cls.c_str(), k.note.c_str(), false)) s.class_filter = cls;
    }
    // A skill without a class has no class row to be reached through, as
    // an empty filter is no choice: it stands beside the class rows.
    if (!k.classless) return;
  }
  k.shown.clear();
  for (const SKILL& skill : skills) {
    if (skill.cls != chosen || (!s.family_filter.empty() && skill.family != s.family_filter)) continue;
    size_t ranks = 0;
    for (const SKILL& other : skills) ranks += other.cls == skill.cls && other.family == skill.family;
    if (s.family_filter.empty() && ranks > 1) {
      bool met = false;
      for (const SKILL* seen : k.shown) met = met || seen->family == skill.family;
      if (met) continue;
      k.shown.push_back(&skill);
      k.text = skill.base + " \xE2\x80\xBA";
      k.note = std::to_string(ranks) + " ranks";
      if (choice_button(menu_row(n), k.text.c_str(), k.note.c_str(), false))
        s.family_filter = skill.family;
      continue;
    }
    const UI_ID id = menu_row(n);
    ui_set_flags(id, skill.ok ? 0 : UI_DISABLED);
    if (skill.ok)
      k.note = skill.cost_text.empty() ? "free" : skill.cost_text;
    else
      k.note = skill.why.empty() ? "not now" : skill.why;
    // An unusable skill stays on the keys' way: a reader hears its cost,
    // then why (the note it shows).
    const bool clicked = choice_button(id, skill.name.c_str(), k.note.c_str(), false,
                                       skill.ok || skill.cost_text.empty() ? nullptr : skill.cost_text.c_str(), !skill.ok);
    if (!skill.name.empty()) drag_from(id, skill.name, -1);
    if (clicked && skill.ok && !dragged_from(id)) {
      use_skill_from_bar(skill);
      return;  // the list closed or an aim began
    }
  }
}

// A part of the veil over the pages row, from x0, y0 to x1, y1 in pixels.
void veil_part(uint32_t part, float x0, float y0, float x1, float y1) {
  const float scale = ui_scale() > 0 ? ui_scale() : 1;
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  STYLE veil;
  veil.floating = 1;
  veil.float_in_view = 1;
  veil.offset_x = (x0 - ox) / scale;
  veil.offset_y = (y0 - oy) / scale;
  veil.width = size_fixed((x1 - x0) / scale);
  veil.height = size_fixed((y1 - y0) / scale);
  veil.background = colour_hex(0x0C1A14, 1);
  veil.background_bottom = colour_hex(0x08120E, 1);
  veil.layer = 6;
  veil.role = ROLE_WINDOW;
  ui_open(ui_id_indexed("fb_veil", part), &veil);
  ui_close();
}

// The open list hides the pages row beneath it whole: the list covers only
// its middle, and the rows, the timer and the squares beside or under its
// edge were cut by it, or seen between its fill and its frame. The veil
// stops the pointer too, so what it hides cannot be pressed; it leaves
// out the fold button on the row's edge, which folds the bar, list and all.
void veil_the_pages(const float pages[4]) {
  const float scale = ui_scale() > 0 ? ui_scale() : 1;
  // A unit wider where it meets the row's sides and foot.
  const float left = pages[0] - scale, right = pages[0] + pages[2] + scale, bottom = pages[1] + pages[3] + scale;
  float fold[4];
  if (!ui_rect_of(ui_id("fb_fold"), fold) || fold[1] + fold[3] <= pages[1]) {
    veil_part(0, left, pages[1], right, bottom);
    return;
  }
  const float foot = fold[1] + fold[3];
  veil_part(0, left, foot, right, bottom);
  veil_part(1, left, pages[1], fold[0], foot);
}

void open_list(const float pages[4]) {
  FIGHT_BAR_STATE& s = fight_bar_state();
  veil_the_pages(pages);
  SCRATCH& k = scratch();
  k.classes.clear();
  k.classless = false;
  for (const SKILL& skill : fight_skills()) {
    k.classless = k.classless || skill.cls.empty();
    if (!skill.cls.empty() && std::find(k.classes.begin(), k.classes.end(), skill.cls) == k.classes.end())
      k.classes.push_back(skill.cls);
  }
  const std::string chosen = !s.class_filter.empty() ? s.class_filter
                             : class_levels() == 1 && !k.classless ? k.classes[0]
                                                                   : std::string();
  const char* word = s.page == 1 ? "Skills" : s.page == 2 ? "Items" : "Parts";
  k.heading = word;
  if (s.page == 1 && class_levels() > 1 && !chosen.empty()) k.heading += " \xE2\x80\xBA " + chosen;
  if (s.page == 1 && !s.family_filter.empty())
    for (const SKILL& skill : fight_skills())
      if (skill.family == s.family_filter && skill.cls == chosen) {
        k.heading += " \xE2\x80\xBA " + skill.base;
        break;
      }
  // A step into a level of the list or back out of one puts the focus on
  // its first row: the rows keep their ids from level to level, and the
  // one the focus was on may now be another, or none. (As the list opens,
  // the focus goes in by itself and comes back to the bar when it closes.)
  const std::string level = std::to_string(s.page) + "\n" + s.class_filter + "\n" + s.family_filter;
  if (!k.level.empty() && level != k.level) ui_set_focus(ui_id_indexed("fb_menu_row", 0));
  k.level = level;
  const float scale = ui_scale() > 0 ? ui_scale() : 1;
  open_choice_grid(ui_id("fb_menu"), word, k.heading.c_str(), pages[0] + pages[2] / 2, pages[1] + pages[3] - 6 * scale,
                   std::min(pages[2] / scale - 16, 500.0f));
  uint32_t n = 0;
  const int32_t page = s.page;
  if (page == 2) {
    if (fight_items().empty()) panel_note("You carry nothing you can use.");
    for (const ITEM& item : fight_items()) {
      k.note = "x" + std::to_string(item.count);
      if (!choice_button(menu_row(n), item.name.c_str(), k.note.c_str(), false)) continue;
      if (fight_targets(true).size() > 1)
        begin_fight_aim(false, "use " + item.name, item.name);
      else
        send_from_fight_bar("use " + item.name);
      break;
    }
  } else if (page == 3) {
    for (const auto& [f, part] : part_targets()) {
      k.note = f->name + " \xC2\xB7 " + std::to_string(part->pct) + "% whole";
      if (choice_button(menu_row(n), part->name.c_str(), k.note.c_str(), false)) {
        send_from_fight_bar("attack " + fighter_reference(*f) + " " + part->name);
        break;
      }
    }
  } else {
    skills_rows(chosen, n);
  }
  const bool back = choice_button(ui_id("fb_menu_back"), "Back", nullptr, true);
  close_choice_grid();
  // A row's answer may have closed the list already.
  if (s.page == page && (back || ui_escape_pressed())) list_back(class_levels());
}

}  // namespace

FIGHT_BAR_STATE& fight_bar_state() {
  static FIGHT_BAR_STATE* s = new FIGHT_BAR_STATE();
  return *s;
}

void fight_bar(double now) {
  FIGHT_BAR_STATE& s = fight_bar_state();
  s.now = now;
  s.hover = FIGHT_BAR_HOVER();
  if (!in_battle()) {
    s.page = 0;
    scratch().level.clear();
    clear_fight_aim();
    s.told_turn.clear();
    s.told_facing = false;
    s.drag = FIGHT_BAR_DRAG();
    return;
  }
  // Each turn by its fight, round and fighter, not by an edge seen in a
  // frame: one slow frame can take the end of a turn of mine and the start
  // of the next, and the bar is not drawn between fights.
  std::string& turn = scratch().turn;
  turn_of_mine(turn);
  if (!s.told_turn.empty() && turn != s.told_turn) {
    s.page = 0;
    cancel_fight_aim();
  }
  const bool facing = facing_asked();
  if (!turn.empty() && (turn != s.told_turn || facing != s.told_facing)) {
    // A screen reader hears the turn begin, and the world's question when
    // it asks one; the bar's countdown stays quiet.
    if (turn != s.told_turn) ui_announce("Your turn");
    if (facing) {
      s.page = 0;
      cancel_fight_aim();
      ui_announce("Face which way?");
    }
    s.turn_focus = first_control();
  }
  if (s.told_turn != turn) s.told_turn = turn;
  s.told_facing = facing;
  const float width = ui_view_width() - side_column_width();

  STYLE bar;
  bar.width = size_grow();
  bar.direction = 1;
  bar.background = colour_hex(0x0C1A14, 1);
  bar.background_bottom = colour_hex(0x08120E, 1);
  bar.role = ROLE_WINDOW;
  bar.name = "The fight";
  // Not a live list: its buttons come and go with every turn, and a
  // reader would hear them all each time. The fight's course is the story
  // pane's; what the bar asks for is told when it asks.
  ui_open(ui_id("fb_bar"), &bar);
  STYLE line;
  line.width = size_grow();
  line.height = size_fixed(1);
  fill(line, GOLD, 0.35f);
  ui_open(0, &line);
  ui_close();

  const UI_ID pages_id = ui_id("fb_pages");
  if (setting_on("fight_bar_folded")) {
    s.page = 0;
    s.turn_focus = 0;
    folded_strip(now);
    fight_skill_bar();
    ui_close();
  } else {
    STYLE fold;
    fold.floating = 1;
    fold.anchor_x = fold.pivot_x = 2;
    fold.anchor_y = fold.pivot_y = 0;
    fold.offset_x = -8;
    fold.offset_y = -11;
    // In the bar's own layer: a layer of its own would make this one
    // button the place the keys start from, and Tab could not leave it.
    fold.layer = 0;
    ui_open(0, &fold);
    if (fold_button("Hide \xE2\x96\xBE")) {
      set_setting_number("fight_bar_folded", 1);
      s.page = 0;
    }
    ui_close();

    STYLE pages;
    pages.width = size_grow();
    pages.height = size_fixed(152);
    pages.direction = 0;
    ui_open(pages_id, &pages);
    float squares = 0;
    if (fight_on_squares()) {
      draw_fight_squares(false);
      vertical_rule();
      squares = 197;
    }
    const float mid = std::max((width - squares - 2) / 3.1f, 175.0f);
    middle_page(now, mid);
    const float rest = width - squares - 2 - mid;
    const float party = 1.1f * rest / 2.1f;
    vertical_rule();
    fight_side_list("Party", true, std::max(party, 0.0f));
    vertical_rule();
    fight_side_list("Enemies", false, std::max(rest - party, 0.0f));
    ui_close();
    fight_skill_bar();
    ui_close();

    float r[4];
    if (s.page != 0) {
      if (!my_turn())
        s.page = 0;
      else if (ui_rect_of(pages_id, r))
        open_list(r);
    }
    if (s.page == 0 && fight_aim().aiming && ui_escape_pressed()) cancel_fight_aim();
    focus_the_turn();
  }
  if (s.page == 0) scratch().level.clear();
  fighter_hover_card();
  drag_to_skill_bar();
}

}  // namespace y3d
