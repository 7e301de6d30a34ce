/*
 * Keeps the creatures offered in one session tick, lets a key or pad button pick one, and draws a
 * pulsing ring and a card for the pick. The pick is held as an id and looked up in the current
 * list whenever it is drawn or acted on. Candidates must therefore be offered in a tick before
 * draw_target_panel runs, or the pick is dropped. That call also records when the panel ran, which
 * decides whether keys and buttons are accepted. Apart from this, a single slot holds a long press
 * until an element claims it.
 */
#include "play/target_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/actions.h"
#include "base/bindings.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "menus/menu_windows.h"
#include "play/bars.h"
#include "play/status_cards.h"
#include "play/target_ring.h"
#include "session/session.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/widget_look.h"
#include "world/camera.h"

namespace y3d {
namespace {

// There is one slot, so a newer press replaces one not yet claimed. The time is in seconds, as
// ui_now gives it.
struct LONG_PRESS {
  float x = 0, y = 0;
  double time = -1;
  bool pending = false;
};

struct TARGETS {
  std::vector<TARGET_CANDIDATE> list;
  double frame = -1;  // the session tick the list was offered in
  std::string id;
  double panel_time = -1;  // ms; -1 while the world view was last off
  int64_t panel_frame = -1;  // the interface frame the panel last ran in
  float ring_pulse = 1;
};

// Built on first use and never deleted, so it stays usable while other statics are torn down at
// exit.
LONG_PRESS& press() {
  static auto* p = new LONG_PRESS();
  return *p;
}

TARGETS& targets() {
  static auto* t = new TARGETS();
  return *t;
}

constexpr float PI = 3.14159265358979f;

// Where the feet and the head land on screen; false when the figure is not
// in the usable view.
bool on_screen(const TARGET_CANDIDATE& c, float feet[3], float head[3]) {
  if (!project_to_screen(feet, c.feet[0], c.feet[1], c.feet[2]) || feet[2] > 1) return false;
  if (!project_to_screen(head, c.feet[0], c.feet[1] + c.height, c.feet[2])) return false;
  float ox, oy;
  ui_view_origin(&ox, &oy);
  const float s = ui_scale() > 0 ? ui_scale() : 1;
  // The view's size is in interface units while projected points are in pixels, hence the scale.
  const float w = ui_view_width() * s, h = ui_view_height() * s;
  // One end inside is enough, so a tall figure cut by the view's edge still counts.
  auto inside = [&](const float* p) { return p[0] >= ox && p[0] < ox + w && p[1] >= oy && p[1] < oy + h; };
  return inside(feet) || inside(head);
}

// The pointer leads into the candidate list and holds only until the list is next added to or
// cleared.
const TARGET_CANDIDATE* find_target() {
  const TARGETS& t = targets();
  for (const TARGET_CANDIDATE& c : target_candidates())
    if (c.id == t.id) return &c;
  return nullptr;
}

bool same_ignoring_case(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; i++) {
    const char x = a[i], y = b[i];
    if (x == y) continue;
    // Setting bit 0x20 folds ASCII case, but it also makes '[' (0x5B) equal to '{' (0x7B), so the
    // folded character must be a letter too.
    if ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z') return false;
  }
  return true;
}

// The panel ran with the world view on within the last half second, or in
// the latest frame however long ago it was (a machine drawing under two
// frames a second would otherwise never let a key through), and nothing
// else has the keys.
bool keys_reach_panel() {
  const TARGETS& targets_now = targets();
  const double t = targets_now.panel_time;
  if (t < 0) return false;
  if (ui_now() * 1000 - t >= 500 && targets_now.panel_frame != ui_frame_number()) return false;
  return !ui_editing_any() && !menu_is_open() && !settings_is_open();
}

void ring(const TARGET_CANDIDATE& c) {
  float feet[3], head[3];
  if (!on_screen(c, feet, head)) return;
  const float s = ui_scale() > 0 ? ui_scale() : 1;
  const float height_px = std::fabs(feet[1] - head[1]);
  // A figure 100 pixels tall at scale 2 gets a ring 70 units wide and 26.6 high; a distant one
  // never gets less than 18 wide.
  const float w = std::max(height_px * 1.4f / s, 18.0f), h = 0.38f * w;
  TARGETS& t = targets();
  if (reduce_motion()) {
    t.ring_pulse = 1;
  } else {
    // One cosine cycle every 1.2 s: alpha 1 at the start, 0.55 after 0.6 s, then back to 1.
    const double phase = std::fmod(ui_now(), 1.2) / 1.2;
    t.ring_pulse = (float)(1 - 0.45 * (0.5 - 0.5 * std::cos(2 * PI * phase)));
  }
  float ox, oy;
  ui_view_origin(&ox, &oy);
  STYLE r;
  // Under the figure's feet, beneath every panel and window.
  float_in_view(r, 0, 0, UI_WORLD_LAYER);
  r.offset_x = (feet[0] - ox) / s - w / 2;
  r.offset_y = (feet[1] - oy) / s - h / 2;
  r.width = size_fixed(w);
  r.height = size_fixed(h);
  ui_open(0, &r);
  // The leaf is handed a pointer, so the pulse lives in the lasting state and not in a local that
  // ends with this call.
  ui_custom(draw_target_ring, &t.ring_pulse, w, h);
  ui_close();
}

void card(const TARGET_CANDIDATE& c) {
  STYLE frame;
  float_in_view(frame, 1, 0, 1);
  frame.offset_x = -side_column_width() / 2;
  frame.offset_y = 97;
  pad(frame, 1, 1, 1, 1);
  outline(frame, 0xD8B44A, 0.35f, 1);
  frame.radius = 9;
  ui_open(0, &frame);

  const char* name = c.name.empty() ? "Something" : c.name.c_str();
  // Kept between frames, so a steady frame allocates nothing for it.
  static std::string* spoken = new std::string();
  spoken->assign("Target: ").append(name);
  STYLE panel;
  panel.width = size_fit(220);
  pad(panel, 10, 6, 10, 8);
  panel.direction = 1;
  panel.gap = 4;
  fill(panel, 0x0E1813, 0.88f);
  outline(panel, c.hostile ? 0xA8433A : 0x2F8E63, 1, 1);
  panel.radius = 8;
  panel.shadow_colour = colour_hex(0x000000, 0.45f);
  panel.shadow_size = 18;
  panel.shadow_drop = 6;
  panel.role = ROLE_TEXT;
  panel.name = spoken->c_str();
  ui_open(ui_id("hud_target"), &panel);

  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.gap = 4;
  row.align_main = 1;
  ui_open(0, &row);
  TEXT_STYLE t = text_look("body_bold", 13, 0xF1EEE6);
  ui_text(name, &t);
  if (c.level > 0) {
    TEXT_STYLE l = text_look("body", 13, 0xD8B44A);
    ui_text(std::to_string(c.level).c_str(), &l);
  }
  ui_close();

  // With no maximum given the bar shows full, as hp over hp or 1 over 1. In each case max is above
  // zero, so the division below is sound.
  float cur = 1, max = 1;
  if (c.max_hp > 0)
    cur = c.hp, max = c.max_hp;
  else if (c.hp > 0)
    cur = max = c.hp;
  STYLE bar;
  bar.width = size_grow();
  bar.height = size_fixed(12);
  bar.clip = 1;
  bar.direction = 1;
  fill(bar, 0x0A120F, 1);
  outline(bar, 0x1E2E26, 1, 1);
  bar.radius = 3;
  ui_open(0, &bar);
  STYLE health;
  health.width = size_percent(std::clamp(cur / max, 0.0f, 1.0f));
  health.height = size_grow();
  health.background = colour_hex(0xD0544A, 1);
  health.background_bottom = colour_hex(0x8E2A24, 1);
  ui_open(0, &health);
  ui_close();
  // Numbers appear only with a real maximum; the fallback values above serve the bar alone.
  if (c.max_hp > 0) {
    STYLE over;
    over.floating = 1;
    over.layer = 0;
    over.width = size_percent(1);
    over.height = size_percent(1);
    over.align_main = over.align_cross = 1;
    ui_open(0, &over);
    char a[48], b[48], numbers[48];  // "%.0f" of the largest float has 39 digits
    format_whole(a, sizeof a, cur);
    format_whole(b, sizeof b, max);
    join_texts(numbers, sizeof numbers, {a, " / ", b});
    TEXT_STYLE n = text_look("body", 9, 0xFFFFFF);
    n.shadow_colour = colour_hex(0x000000, 1);
    ui_text(numbers, &n);
    ui_close();
  }
  ui_close();
  ui_close();
  ui_close();
}

}  // namespace

// ---- Long press ----

void note_long_press(float x, float y) {
  LONG_PRESS& p = press();
  p.x = x;
  p.y = y;
  p.time = ui_now();
  p.pending = true;
}

bool take_long_press(UI_ID id, float* x, float* y) {
  LONG_PRESS& p = press();
  if (!p.pending) return false;
  // An expired press is dropped whichever element asks, before its rectangle is looked at.
  if (ui_now() - p.time > 0.5) {
    p.pending = false;
    return false;
  }
  float r[4];
  if (!ui_rect_of(id, r)) return false;
  // A miss leaves the press pending, so another element can still claim it. The right and bottom
  // edges are outside: x 10 and width 20 take 10 up to just under 30.
  if (p.x < r[0] || p.x >= r[0] + r[2] || p.y < r[1] || p.y >= r[1] + r[3]) return false;
  p.pending = false;
  if (x) *x = p.x;
  if (y) *y = p.y;
  return true;
}

bool take_long_press_in(UI_ID id) { return take_long_press(id, nullptr, nullptr); }

// ---- Targets ----

// The list is one frame's: the first offer of a new session tick starts it
// afresh, so a creature gone from the world cannot stay selectable.
void add_target_candidate(const TARGET_CANDIDATE& candidate) {
  TARGETS& t = targets();
  if (t.frame != session().last_tick) {
    t.list.clear();
    t.frame = session().last_tick;
  }
  t.list.push_back(candidate);
}

const std::vector<TARGET_CANDIDATE>& target_candidates() {
  TARGETS& t = targets();
  // The stamp is left old on purpose of order: the next offer still sees a new tick and sets it.
  if (t.frame != session().last_tick) t.list.clear();
  return t.list;
}

const std::string& target_id() { return targets().id; }

void draw_target_panel(bool world_view) {
  TARGETS& t = targets();
  if (!world_view) {
    t.id.clear();
    t.panel_time = -1;
    return;
  }
  // Stamped before the check for an empty pick, since the key that makes the first pick must get
  // through as well.
  t.panel_time = ui_now() * 1000;
  t.panel_frame = ui_frame_number();
  if (t.id.empty()) return;
  const TARGET_CANDIDATE* c = find_target();
  if (!c || c->distance > 24) {
    t.id.clear();
    return;
  }
  ring(*c);
  card(*c);
}

void next_target() {
  TARGETS& t = targets();
  std::vector<const TARGET_CANDIDATE*> order;
  for (const TARGET_CANDIDATE& c : target_candidates()) {
    // Zero hp means dead only when a maximum is given; without one the creature stays selectable.
    if (c.npc || (c.max_hp > 0 && c.hp <= 0)) continue;
    float feet[3], head[3];
    if (on_screen(c, feet, head)) order.push_back(&c);
  }
  if (order.empty()) {
    t.id.clear();
    return;
  }
  // Sorts the pointers nearest first; the candidate list keeps its own order.
  for (size_t i = 0; i < order.size(); i++)
    for (size_t j = i + 1; j < order.size(); j++)
      if (order[i]->distance > order[j]->distance) std::swap(order[i], order[j]);
  // Without a current pick, -1 + 1 gives the nearest. With three entries and the last one picked,
  // 3 % 3 wraps to the first. The empty case has returned already, so the modulus is never zero.
  int at = -1;
  for (size_t i = 0; i < order.size(); i++)
    if (order[i]->id == t.id) at = (int)i;
  const TARGET_CANDIDATE& next = *order[(size_t)(at + 1) % order.size()];
  t.id = next.id;
  // The card names it too, but nothing moves the focus there: a reader
  // hears the pick as the card reads.
  ui_announce(("Target: " + (next.name.empty() ? std::string("Something") : next.name)).c_str());
  float a = std::atan2(next.x - next.player_x, next.y - next.player_y) - compass_yaw();
  // Wraps the turn into -π to π so the camera takes the short way: 3.5 becomes about -2.78.
  a = std::atan2(std::sin(a), std::cos(a));
  orbit_camera(a, 0, 0);
}

bool key_is_action(const char* key, const char* action) {
  const std::string& bound = key_of_action(action);
  // An action with no key bound matches nothing.
  return key && !bound.empty() && same_ignoring_case(bound, key);
}

bool interact_with_target() {
  const TARGET_CANDIDATE* c = find_target();
  // False here lets target_keys report the key as unused.
  if (!c) return false;
  if (c->npc)
    send_command(("walkto " + c->name + " then talk").c_str());
  else
    send_command(("attack " + c->name).c_str());
  return true;
}

bool target_keys(const char* key) {
  if (!key || !*key || !keys_reach_panel()) return false;
  if (key_is_action(key, "target_next")) {
    next_target();
    return true;
  }
  TARGETS& t = targets();
  // Escape clears the pick but is reported as unused, so the caller can still act on it.
  if (std::strcmp(key, "Escape") == 0) {
    t.id.clear();
    return false;
  }
  if (!t.id.empty() && key_is_action(key, "interact")) return interact_with_target();
  return false;
}

bool target_gamepad_button(int button) {
  if (!keys_reach_panel()) return false;
  for (int i = 0; i < pad_button_count(); i++) {
    // The row is found by name and its mapping compared, so the pick follows whichever physical
    // button is mapped to it.
    if (std::strcmp(pad_button_row(i).name, "r3") != 0 || pad_button_mapping(i) != button) continue;
    next_target();
    return true;
  }
  return false;
}

}  // namespace y3d
