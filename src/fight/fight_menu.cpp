/*
 * Draws the menus of the player's turn and acts on their clicks in the same call, so each function
 * runs once per frame while its menu is up. The shared battle's menu_mode moves between them: 0
 * main, 1 attack target, 2 skills, 3 skill target, 4 items, 5 item target, 6 move. Opening a menu
 * sets the menu style, which menu_control and close_fight_menu then read, so controls belong
 * between the two. Each return after an opening closes the menu first.
 */
#include "fight/fight_menu.h"

#include <cstdio>
#include <string>

#include "base/outbox.h"
#include "fight/fight_answers.h"
#include "fight/fight_blocks.h"
#include "fight/fight_screen.h"
#include "fight/fight_stage.h"
#include "ui/ui_input.h"
#include "ui/widgets.h"
#include "world/camera.h"

namespace y3d {
namespace {

const FIGHTER* mine() {
  const BATTLE& b = battle();
  for (const FIGHTER& f : b.fighters)
    if (f.id == b.my_id) return &f;
  return nullptr;
}

// A fighter's point on screen: its stage anchor, else its square over the
// ground; false when it lies behind the camera.
bool screen_point(const FIGHTER& f, float& x, float& y) {
  STAGE_ANCHOR a;
  // Aims 0.9 world units above the feet, scaled by the figure's height on screen: foot 300, top
  // 120 and size 1.8 give 300 - 0.9 * 180 / 1.8 = 210, the middle of the body. A size of 0 or less
  // counts as 1.8.
  if (stage_fighter_anchor(f, a)) {
    x = a.x;
    y = a.foot - 0.9f * (a.foot - a.top) / (f.size > 0 ? f.size : 1.8f);
    return true;
  }
  float p[3];
  if (!project_to_screen(p, (float)f.x + 0.5f, fighter_ground_z(f) + 0.9f, -0.5f - (float)f.y)) return false;
  x = p[0];
  y = p[1];
  return true;
}

// The button must stay the left operand: with Escape tested first, || would skip drawing it in the
// frame the key is pressed.
bool back_pressed() { return menu_control(ui_id("fight_back"), "Back", nullptr, true, false) || ui_escape_pressed(); }

void send_and_keep(const std::string& command, double now) {
  send_command(command.c_str());
  command_bookkeeping(now);
}

// Takes in skills that hit all foes too, unlike the test in skills_menu, which asks for a target
// only for "enemy" and "ally".
bool targets_foe(const SKILL& s) { return s.target == "enemy" || s.target == "enemies"; }

}  // namespace

void open_fight_menu(const char* title) {
  const BATTLE& b = battle();
  const FIGHTER* own = mine();
  float mx = 0, my = 0;
  if (own && b.on_squares && own->placed && screen_point(*own, mx, my)) {
    float sum = 0;
    int foes = 0;
    // The mean screen x of the living foes that can be projected tells which side they stand on.
    for (const FIGHTER& f : b.fighters) {
      float fx, fy;
      if (!f.alive || !f.placed || f.side == b.my_side || !screen_point(f, fx, fy)) continue;
      sum += fx;
      foes++;
    }
    const float k = ui_scale(), g = 34 * k, w = 250 * k;
    float ox = 0, oy = 0;
    ui_view_origin(&ox, &oy);
    const float right_edge = ox + ui_view_width() * k;
    bool right;
    // The card goes on the side away from the foes unless it would leave the view there. At scale
    // 1 with foes to the right, a fighter at x 400 has room (400 - 34 - 250 = 116) and gets it on
    // the left; at x 200 the result is -84, so it goes right. With no foe on screen, right is
    // tried first.
    if (foes > 0 && !(mx > sum / (float)foes))
      right = mx - g - w < ox;
    else
      right = !(mx + g + w > right_edge);
    set_menu_style(1);
    open_popup_card(ui_id("fight_tip"), title, nullptr, right, right ? mx + g : mx - g, my);
    return;
  }
  set_menu_style(0);
  open_menu_panel(ui_id("fight_menu"), title, nullptr);
}

bool menu_control(UI_ID id, const char* label, const char* note, bool emphasis, bool disabled, const char* reason) {
  ui_set_flags(id, disabled ? UI_DISABLED : 0);
  // A non-null reason, even an empty one, keeps a disabled control reachable; null does not.
  const bool reachable = disabled && reason;
  bool pressed;
  if (menu_style() == 1) {
    // The cell shows the note inside, which a reader hears after why.
    pressed = choice_button(id, label, note, emphasis, reachable && *reason ? reason : nullptr, reachable);
  } else {
    // The button hears one string, so note and reason are joined, as in "5 mana. Too tired". The
    // local must outlive the call that takes its c_str().
    std::string told = note ? note : "";
    if (reachable && *reason) told.append(told.empty() ? "" : ". ").append(reason);
    pressed = button(id, label, false, told.empty() ? nullptr : told.c_str(), reachable);
    if (note && *note) panel_note(note);
  }
  return pressed && !disabled;
}

void close_fight_menu() {
  if (menu_style() == 1)
    close_choice_grid();
  else
    close_menu_panel();
}

void fight_menu(double now) {
  BATTLE& b = battle();
  open_fight_menu("Your turn");
  if (menu_control(ui_id("fight_attack"), "Attack", nullptr, false, false)) {
    // A single living foe needs no choice, so its preview is requested at once. With several, or
    // none, the target menu takes over.
    const FIGHTER* only = nullptr;
    int foes = 0;
    for (const FIGHTER& f : b.fighters)
      if (f.alive && f.side != b.my_side) {
        only = &f;
        foes++;
      }
    if (foes == 1) {
      request_preview(*only);
    } else {
      b.menu_mode = 1;
      show_target_squares();
    }
  }
  char note[24];
  if (!b.skills.empty()) {
    std::snprintf(note, sizeof note, "%zu", b.skills.size());
    if (menu_control(ui_id("fight_skills"), "Skills", note, false, false)) b.menu_mode = 2;
  }
  // Move and Wait need a fight on squares and a movement allowance. After moving, Move stays
  // visible but disabled, while Wait can still end the turn.
  if (b.on_squares && b.my_move > 0) {
    if (menu_control(ui_id("fight_move"), "Move", b.moved ? "done" : nullptr, false, b.moved)) b.menu_mode = 6;
    if (menu_control(ui_id("fight_wait"), "Wait", nullptr, false, false)) send_and_keep("endturn", now);
  }
  if (menu_control(ui_id("fight_guard"), "Guard", nullptr, false, false)) send_and_keep("guard", now);
  std::snprintf(note, sizeof note, "%zu", b.items.size());
  if (menu_control(ui_id("fight_items"), "Items", note, false, b.items.empty())) b.menu_mode = 4;
  if (menu_control(ui_id("fight_flee"), "Flee", nullptr, true, false)) send_and_keep("flee", now);
  close_fight_menu();
}

void skills_menu(double now) {
  BATTLE& b = battle();
  open_fight_menu("Skills");
  for (size_t i = 0; i < b.skills.size(); i++) {
    const SKILL& s = b.skills[i];
    const bool pressed = menu_control(ui_id_indexed("fight_skill", (uint32_t)i), s.name.c_str(), s.cost_text.c_str(),
                                      false, !s.ok, s.why.c_str());
    if (!s.ok && !s.why.empty()) panel_note(s.why.c_str());
    if (!pressed) continue;
    // Skills aimed at neither one enemy nor one ally go out at once; the others store their index
    // and wait for target_menu.
    if (s.target != "enemy" && s.target != "ally") {
      send_and_keep("skill " + s.name, now);
    } else {
      b.selected_skill = (int32_t)i;
      b.menu_mode = 3;
      show_target_squares();
    }
    // One choice ends this frame's menu: the remaining skills and Back are not drawn.
    close_fight_menu();
    return;
  }
  if (back_pressed()) b.menu_mode = 0;
  close_fight_menu();
}

void items_menu(double) {
  BATTLE& b = battle();
  open_fight_menu("Items (one takes your whole turn)");
  char note[24];
  for (size_t i = 0; i < b.items.size(); i++) {
    std::snprintf(note, sizeof note, "x%d", b.items[i].count);
    if (menu_control(ui_id_indexed("fight_item", (uint32_t)i), b.items[i].name.c_str(), note, false, false)) {
      // The same field holds an item index in mode 5 and a skill index in mode 3, so it must be
      // read together with menu_mode.
      b.selected_skill = (int32_t)i;
      b.menu_mode = 5;
    }
  }
  if (back_pressed()) b.menu_mode = 0;
  close_fight_menu();
}

void move_menu(double now) {
  BATTLE& b = battle();
  char title[96];
  std::snprintf(title, sizeof title, "Click a lit square to move (up to %d), or step one way", b.my_move);
  open_fight_menu(title);
  // Labels and commands are paired by index and must keep the same order.
  static const char* const labels[4] = {"North", "West", "East", "South"};
  static const char* const commands[4] = {"north 1", "west 1", "east 1", "south 1"};
  for (uint32_t i = 0; i < 4; i++)
    if (menu_control(ui_id_indexed("fight_step", i), labels[i], nullptr, false, false)) send_and_keep(commands[i], now);
  if (back_pressed()) b.menu_mode = 0;
  close_fight_menu();
}

void target_menu(double now) {
  BATTLE& b = battle();
  const int32_t mode = b.menu_mode;
  // The index is checked against the current list before use; if it no longer fits, the title
  // simply lacks a name.
  const bool skill = mode == 3 && b.selected_skill >= 0 && (size_t)b.selected_skill < b.skills.size();
  const bool item = mode == 5 && b.selected_skill >= 0 && (size_t)b.selected_skill < b.items.size();
  const bool friendly = mode == 5 || (skill && b.skills[(size_t)b.selected_skill].target == "ally");
  std::string title = mode == 1 ? "Attack"
                      : skill   ? b.skills[(size_t)b.selected_skill].name
                      : item    ? b.items[(size_t)b.selected_skill].name
                                : "";
  title += friendly ? ": choose a friend" : ": choose a foe";
  open_fight_menu(title.c_str());
  bool listed = false;
  char note[32];
  for (size_t k = 0; k < b.fighters.size(); k++) {
    const FIGHTER& f = b.fighters[k];
    if (!valid_target(f)) continue;
    listed = true;
    std::snprintf(note, sizeof note, "%d/%d", f.hp, f.max_hp);
    const char* label = f.id == b.my_id ? "Yourself" : f.name.c_str();
    // The id uses the place in the whole fighter list, not among the listed ones, so a control
    // keeps its id when another fighter stops being a valid target.
    if (menu_control(ui_id_indexed("fight_aim", (uint32_t)k), label, note, false, false)) {
      choose_fighter(f, now);
      close_fight_menu();
      return;
    }
  }
  if (!listed) panel_note(friendly ? "Nobody to use it on." : "Nobody is within reach. Move closer first.");
  // Back returns to the list the choice came from: skills for 3, items for 5, the main menu for 1.
  if (back_pressed()) b.menu_mode = mode == 3 ? 2 : mode == 5 ? 4 : 0;
  close_fight_menu();
}

void object_strike_menu(double now) {
  BATTLE& b = battle();
  const FIGHT_OBJECT* object = nullptr;
  for (size_t i = 0; i < b.objects.size() && !object; i++)
    if (b.objects[i].id == aimed_object_id()) object = &b.objects[i];
  // The aimed object may have left the list since the last frame. This is settled before anything
  // is opened, so there is nothing to close.
  if (!object) {
    b.menu_mode = 0;
    aim_at_object("");
    return;
  }
  char title[160];
  // An intact object shows its name alone; one at 75 has "75%" after it.
  if (object->pct > 99)
    std::snprintf(title, sizeof title, "%s", object->name.c_str());
  else
    std::snprintf(title, sizeof title, "%s %d%%", object->name.c_str(), object->pct);
  float r[4];
  if (b.on_squares && stage_prop_rect(object->id, r)) {
    set_menu_style(1);
    float ox = 0, oy = 0;
    ui_view_origin(&ox, &oy);
    const float k = ui_scale();
    // The rectangle is x, y, width, height in pixels. At scale 1 in a 1280 wide view, a prop at x
    // 900 and 60 wide needs 960 + 256 = 1216, so the card fits on the right; otherwise it goes
    // left. It is centred on the prop's height.
    const bool right = r[0] + r[2] + (6 + 250) * k <= ox + ui_view_width() * k;
    open_popup_card(ui_id("fight_tip"), title, nullptr, right, right ? r[0] + r[2] + 6 * k : r[0] - 6 * k,
                    r[1] + r[3] / 2);
  } else {
    set_menu_style(0);
    open_menu_panel(ui_id("fight_menu"), title, nullptr);
  }
  // Copied, so that building the commands does not depend on the pointer into the battle's object
  // list.
  const std::string id = object->id;
  if (menu_control(ui_id("fight_object_strike"), "Strike it", nullptr, false, false)) {
    send_and_keep("attack " + id, now);
    close_fight_menu();
    return;
  }
  for (size_t i = 0; i < b.skills.size(); i++) {
    const SKILL& s = b.skills[i];
    if (!targets_foe(s)) continue;
    if (menu_control(ui_id_indexed("fight_object_skill", (uint32_t)i), s.name.c_str(), s.fire ? "burns it" : nullptr,
                     false, !s.ok, s.why.c_str())) {
      // An object is named by its id after the skill's name, where skills_menu sends the name
      // alone.
      send_and_keep("skill " + s.name + " " + id, now);
      close_fight_menu();
      return;
    }
  }
  // Leaving drops the aim together with the mode, as when the object is gone.
  if (back_pressed()) {
    b.menu_mode = 0;
    aim_at_object("");
  }
  close_fight_menu();
}

}  // namespace y3d
