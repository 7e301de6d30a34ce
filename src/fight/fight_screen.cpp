#include "fight/fight_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/outbox.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "fight/fight_answers.h"
#include "fight/fight_blocks.h"
#include "fight/fight_menu.h"
#include "fight/fight_plates.h"
#include "fight/fight_preview.h"
#include "fight/fight_stage.h"
#include "fight/fight_status.h"
#include "ui/ui_access.h"
#include "ui/ui_input.h"
#include "world/camera.h"
#include "world/picture_pack.h"

namespace y3d {
namespace {

struct SCREEN {
  double previous_time = 0;
  float plates_ease = 1;
  int32_t focused_mode = -1;
  std::string focused_turn;  // fight, round and fighter of the turn the menu's focus was given for
  std::string told_turn;  // fight, round and fighter of the turn last announced
  std::string turn_now;  // the turn key of this frame
  // Reused between frames, so a steady frame allocates nothing.
  std::string text;
  std::vector<std::pair<const std::string*, int>> foes;
  std::vector<const char*> lines;
  std::vector<uint32_t> colours;
};

SCREEN& screen() {
  static SCREEN* s = new SCREEN();
  return *s;
}

const FIGHTER* fighter_with_id(const BATTLE& b, const std::string& id) {
  for (const FIGHTER& f : b.fighters)
    if (f.id == id) return &f;
  return nullptr;
}

// ---- Fighters ----

void on_fighter_click(BATTLE& b, const FIGHTER& f, bool mine, double now) {
  if (mine) {
    b.fighter_clicked = !b.fighter_clicked;
    b.menu_mode = 0;
    b.selected_skill = -1;
  } else {
    choose_fighter(f, now);
  }
}

// The gate is asked for each fighter: a click on one may have sent a
// command, which shuts it for the rest.
void fighters(BATTLE& b, double now) {
  for (size_t k = 0; k < b.fighters.size(); k++) {
    const FIGHTER& f = b.fighters[k];
    if (!f.alive || !f.placed) continue;
    const bool gate = fight_input_open(now);
    const bool mine = b.in_battle && b.my_turn && fight_bar_shown() && !b.choosing_facing && f.id == b.my_id && gate;
    const bool target = !mine && b.in_battle && valid_target(f) && gate;
    const UI_ID id = ui_id_indexed("fight_tag", (uint32_t)k);
    STAGE_ANCHOR a;
    if (stage_fighter_anchor(f, a)) {
      const float w = std::isnan(a.width) ? 24 * a.scale : std::max(a.width, 24 * a.scale);
      if ((mine || target) &&
          stage_target_zone(id, f.name.c_str(), a.x, (a.top + a.foot) / 2, w, 6 * a.scale + (a.foot - a.top)))
        on_fighter_click(b, f, mine, now);
      draw_fighter_status_icons(f, a.x, a.icon_line - a.scale, (a.foot - a.top) / a.scale, a.scale / ui_scale());
      continue;
    }
    const float lift = f.size > 0 ? f.size + 0.25f : 2.0f, gz = fighter_ground_z(f);
    float top[2], foot[2];
    if (!project_on_screen((float)f.x + 0.5f, gz + lift, -0.5f - (float)f.y, top) ||
        !project_on_screen((float)f.x + 0.5f, gz, -0.5f - (float)f.y, foot))
      continue;
    if (draw_fight_tag(id, f.name.c_str(), mine || target, top[0], top[1], foot[1], f.hp_ratio) && (mine || target))
      on_fighter_click(b, f, mine, now);
    draw_fighter_status_icons(f, top[0], top[1], (foot[1] - top[1]) / ui_scale() * 0.5f, 2.0f);
  }
}

// Size N, sideways offset M and height Q (stage units, negative up) and the
// opacity of a floating text on the stage, by its kind of motion.
struct FLOAT_MOTION {
  float n, m, q, alpha;
};

FLOAT_MOTION float_motion(const FLOAT_TEXT& t, float a, float share, float dir) {
  const float j = t.jitter, L = (float)t.severity;
  const float ease_out = 1 - (1 - share) * (1 - share);
  switch (t.kind) {
    case 0:
      return {1.25f + std::max(0.5f - 2.4f * share, 0.0f), 26 * dir * share + 4 * j, 52 * a * a - 58 * a,
              share > 0.65f ? (1 - share) / 0.35f : 1};
    case 1:
      return {(1.5f + 0.4f * L) + std::max(1.1f - 4 * share, 0.0f) * (1 + 0.3f * L),
              14 * dir * share + (share < 0.35f ? 1.5f * std::sin(70 * a) : 0.0f),
              -40 * std::min(2.2f * share, 1.0f) - 8 * share, share > 0.72f ? (1 - share) / 0.28f : 1};
    case 2:
      return {1.2f + 0.25f * std::sin(std::min(3 * share, 1.0f) * 3.14159265f / 2), 3 * std::sin(5 * a + 3 * j),
              -30 * ease_out, share > 0.6f ? (1 - share) / 0.4f : 1};
    case 3:
      return {1.15f * (1 - 0.35f * share), 3 * j, 22 * share * share - 6, share > 0.5f ? 2 * (1 - share) : 1};
    case 4: {
      const float u = std::min(a / 0.18f, 1.0f);
      return {0.95f * (0.5f + 0.5f * u) * (1 + 0.12f * std::sin(3.14159265f * u)), 6 * j, -14 * ease_out - 26,
              share > 0.65f ? (1 - share) / 0.35f : 1};
    }
    default:
      return {0.95f, -22 * dir * share, -4 * share - 12, share > 0.5f ? 2 * (1 - share) : 1};
  }
}

// A text over a figure on the stage drifts away from the one who caused it,
// else behind the fighter, and never rises into the strip at the top.
void stage_float_text(const FLOAT_TEXT& t, const FIGHTER& f, const STAGE_ANCHOR& a, float age, float share) {
  const float s = a.scale, k = ui_scale();
  STAGE_ANCHOR from;
  float dir;
  if (!t.source.empty() && stage_fighter_anchor_by_name(t.source, from))
    dir = a.x >= from.x ? 1.0f : -1.0f;
  else
    dir = f.facing >= 0 && stage_compass_side((uint32_t)f.facing) > 0 ? -1.0f : 1.0f;
  const FLOAT_MOTION m = float_motion(t, age, share, dir);
  float factor = m.n;
  if (t.kind == 2 && t.severity != 0) factor *= 1.45f;
  if (t.kind == 4 && t.severity != 0) factor *= 1.5f;
  if (t.kind == 1) factor *= 0.8f;
  factor = std::clamp(factor * 1.25f, 0.4f, 3.6f);
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  const float extra = t.label.empty() ? 0.0f : 10 * factor + 8;
  const float x = std::round(a.x + m.m * s);
  const float y = std::round(std::max(a.top - 2 * s + m.q * s, oy + s * (70 + 8 * factor + extra)));
  const float alpha = std::clamp(m.alpha, 0.0f, 1.0f);
  draw_float_number(t.text.c_str(), t.colour, "numbers", x, y, alpha, factor * 7.4f * s / k);
  if (!t.label.empty())
    draw_float_number(t.label.c_str(), t.severity >= 2 ? 0xFFB070 : 0xFFF2A0, "numbers", x,
                      std::round(y - 10 * factor * s), alpha, (0.8f + 0.12f * (float)t.severity) * 7.4f * 1.25f * s / k);
}

// Each text floats over the fighter it names for its time, then goes; one
// whose fighter is missing or off its square waits for the next frame.
void float_texts(BATTLE& b, double now) {
  for (size_t i = 0; i < b.float_texts.size();) {
    const FLOAT_TEXT& t = b.float_texts[i];
    const double d = (t.kind == 1 ? 1.5 : t.kind == 4 ? 1.4 : 1.15) + 0.25 * t.severity;
    const double age = now - t.born;
    if (age < 0 || age >= d) {
      erase_float_text(i);
      continue;
    }
    i++;
    const float share = (float)std::min(age / d, 1.0);
    const FIGHTER* f = nullptr;
    for (const FIGHTER& g : b.fighters)
      if (g.name == t.anchor) {
        f = &g;
        break;
      }
    if (!f || !f->placed) continue;
    STAGE_ANCHOR a;
    if (stage_fighter_anchor(*f, a)) {
      stage_float_text(t, *f, a, (float)age, share);
      continue;
    }
    float p[2];
    if (project_on_screen((float)f->x + 0.5f, fighter_ground_z(*f) + 0.9f * share + 1.5f, -0.5f - (float)f->y, p))
      draw_float_number(t.text.c_str(), t.colour, "title", p[0], p[1], 1 - share * share, 22);
  }
}

// ---- Order of turns ----

void turn_order(const BATTLE& b, double now) {
  SCREEN& s = screen();
  open_turn_order(ui_id("fight_strip"));
  bool marked = false;
  for (size_t i = 0; i < b.queue.size() && i < 9; i++) {
    const TURN_ENTRY& e = b.queue[i];
    if (i > 0 && e.next_round && !marked) {
      turn_order_marker();
      marked = true;
    }
    int32_t picture = -1;
    float uv[4] = {0, 0, 1, 1};
    for (const FIGHTER& f : b.fighters) {
      if (f.id != e.id || !f.has_look || f.look_key.empty()) continue;
      PICTURE_REF ref;
      s.text.assign("creatures2/").append(f.look_key);
      const size_t base = s.text.size();
      s.text.append("_face");
      bool found = picture_by_name(s.text.c_str(), &ref) == 1;
      if (!found) {
        s.text.resize(base);
        found = picture_by_name(s.text.c_str(), &ref) == 1;
      }
      if (found) {
        picture = ref.picture;
        std::copy(ref.rect, ref.rect + 4, uv);
      }
      break;
    }
    turn_order_entry(e.name.c_str(), picture, e.side != b.my_side, e.now, e.id == b.my_id, uv[0], uv[1], uv[2],
                     uv[3]);
  }
  const int secs = (int)std::ceil(b.left - (now - b.received_at));
  char line[128];
  if (b.paused)
    std::snprintf(line, sizeof line, "Round %d  \xC2\xB7  Paused", b.round);
  else if (b.my_turn && secs > 0)
    std::snprintf(line, sizeof line, "Round %d  \xC2\xB7  Your turn  \xC2\xB7  %ds", b.round, secs);
  else if (b.my_turn)
    std::snprintf(line, sizeof line, "Round %d  \xC2\xB7  Your turn", b.round);
  else if (!b.thinking_line.empty())
    std::snprintf(line, sizeof line, "Round %d  \xC2\xB7  %s is acting", b.round, b.current_name.c_str());
  else
    std::snprintf(line, sizeof line, "Round %d  \xC2\xB7  %s's turn", b.round, b.current_name.c_str());
  bold_label(line, b.my_turn ? 0xFFE9A8 : 0xD8E4FF);
  // A screen reader hears the turn begin, once, and not its countdown: the
  // turn's menu is told only when it is the window on top.
  if (b.my_turn && !b.paused) {
    turn_key(b, s.turn_now);
    if (s.told_turn != s.turn_now) {
      s.told_turn = s.turn_now;
      std::snprintf(line, sizeof line, "Round %d  \xC2\xB7  Your turn", b.round);
      ui_announce(line);
    }
  }
}

// ---- Menus ----

// The first target the open target list offers: its ids follow the
// fighters' places in the fight.
UI_ID first_target() {
  const BATTLE& b = battle();
  for (size_t k = 0; k < b.fighters.size(); k++)
    if (valid_target(b.fighters[k])) return ui_id_indexed("fight_aim", (uint32_t)k);
  return ui_id_indexed("fight_aim", 0);
}

void focus_menu(const BATTLE& b, bool gate, bool bar_hides_menu) {
  SCREEN& s = screen();
  if (!b.in_battle || !b.my_turn || !gate || bar_hides_menu) {
    s.focused_mode = -1;
    return;
  }
  // A turn by its fight, round and fighter: a frame that takes one turn's
  // end and the next one's start, or a fight cut off by the session's end
  // and another begun, still starts the new turn's menu afresh.
  turn_key(b, s.turn_now);
  if (s.focused_turn != s.turn_now) {
    s.focused_turn = s.turn_now;
    s.focused_mode = -1;
  }
  const int32_t m = b.choosing_facing ? -2 : b.menu_mode;
  if (m == s.focused_mode) return;
  // A reader hears each page's first control as the page shows. As the
  // turn's menu first shows, and as the world asks for a facing, the first
  // key lands on it: one pressed while the menu was coming is not carried
  // past it.
  const bool lands = s.focused_mode == -1 || m == -2;
  s.focused_mode = m;
  UI_ID first = 0;
  switch (m) {
    case -2: {
      // My own way, as the ring lights it: the first key faces where I face.
      const FIGHTER* own = fighter_with_id(b, b.my_id);
      first = ui_id_indexed("fight_way", own ? (uint32_t)(own->facing & 7) : 2);
      break;
    }
    case 0:
      first = ui_id("fight_attack");
      break;
    case 2:
      first = ui_id_indexed("fight_skill", 0);
      break;
    case 4:
      first = ui_id_indexed("fight_item", 0);
      break;
    case 6:
      // The lit squares have no order to be walked in; the steps have.
      first = ui_id_indexed("fight_step", 0);
      break;
    case 7:
      first = ui_id("fight_preview_go");
      break;
    case 8:
      first = ui_id("fight_object_strike");
      break;
    default:
      first = first_target();
  }
  ui_place_focus(first, lands);
}

// "3 east, 1 south" from my square to q.
void stride_label(const FIGHTER& own, const SQUARE& q, char* label, size_t size) {
  const int64_t dx = (int64_t)q.x - own.x, dy = (int64_t)q.y - own.y;
  std::snprintf(label, size, "%lld %s, %lld %s", (long long)std::llabs(dx), dx >= 0 ? "east" : "west",
                (long long)std::llabs(dy), dy >= 0 ? "north" : "south");
}

void send_stride(const FIGHTER& own, const SQUARE& q, double now) {
  char command[64];
  std::snprintf(command, sizeof command, "stride %lld %lld", (long long)((int64_t)q.x - own.x),
                (long long)((int64_t)q.y - own.y));
  send_command(command);
  command_bookkeeping(now);
}

void move_marks(BATTLE& b, const FIGHTER& own, double now) {
  // Without the stage the squares to step to are marked on the ground.
  char label[64];
  for (size_t k = 0; k < b.reach_squares.size(); k++) {
    const SQUARE q = b.reach_squares[k];
    if (q.x == own.x && q.y == own.y) continue;
    const float g = ground_height((float)q.x + 0.5f, -0.5f - (float)q.y, fighter_ground_z(own) + 1.6f);
    float p[2];
    if (!project_on_screen((float)q.x + 0.5f, g + 0.05f, -0.5f - (float)q.y, p)) continue;
    stride_label(own, q, label, sizeof label);
    if (stage_marker(ui_id_indexed("fight_mark", (uint32_t)k), label, p[0], p[1])) {
      send_stride(own, q, now);
      return;
    }
  }
}

// On the stage the glowing squares themselves are the targets.
void stage_squares(const FIGHTER& own, double now) {
  char label[64];
  for (int32_t k = 0; k < stage_square_count(); k++) {
    SQUARE q;
    float box[4];
    if (!stage_square(k, q.x, q.y, box)) continue;
    stride_label(own, q, label, sizeof label);
    // Half the box: the diamond's middle, so neighbouring squares never overlap.
    if (stage_target_zone(ui_id_indexed("fight_mark", (uint32_t)k), label, box[0] + box[2] / 2,
                          box[1] + box[3] / 2, box[2] / 2, box[3] / 2)) {
      send_stride(own, q, now);
      return;
    }
  }
}

void open_menu(BATTLE& b, double now) {
  switch (b.menu_mode) {
    case 0:
      fight_menu(now);
      break;
    case 2:
      skills_menu(now);
      break;
    case 4:
      items_menu(now);
      break;
    case 6:
      move_menu(now);
      break;
    case 7:
      draw_preview(now);
      break;
    case 8:
      object_strike_menu(now);
      break;
    default:
      target_menu(now);
  }
}

void turned_foe(BATTLE& b, double now) {
  if (b.turned_foe_at < 0 && !(now < b.effects_until)) b.turned_foe_at = now;
  if (b.turned_foe_at < 0) return;
  const double t = (now - b.turned_foe_at) / 1.1;
  if (t > 1 || t < 0) {
    b.turned_foe_id.clear();
    return;
  }
  float alpha = t < 0.15 ? (float)(t / 0.15) : t < 0.75 ? 1.0f : (float)((1 - t) * 4);
  if (reduce_motion()) alpha = 1;
  for (const FIGHTER& f : b.fighters)
    if (f.id == b.turned_foe_id && f.alive && f.placed) choose_facing(f, true, alpha, now);
}

// ---- Banners ----

// "Against 2 Goblin and Wolf": the living foes by name, three at most.
void foes_line(const BATTLE& b, std::string& out) {
  SCREEN& s = screen();
  s.foes.clear();
  for (const FIGHTER& f : b.fighters) {
    if (!f.alive || f.side == b.my_side) continue;
    auto same = std::find_if(s.foes.begin(), s.foes.end(), [&](const auto& e) { return *e.first == f.name; });
    if (same == s.foes.end())
      s.foes.emplace_back(&f.name, 1);
    else
      same->second++;
  }
  out.clear();
  if (s.foes.empty()) return;
  out = "Against ";
  const size_t n = s.foes.size();
  for (size_t i = 0; i < n && i < 3; i++) {
    if (i > 0) out += (i == 2 || i == n - 1) ? " and " : ", ";
    if (s.foes[i].second >= 2) out += std::to_string(s.foes[i].second) + " ";
    out += *s.foes[i].first;
  }
  if (n > 3) out += " and more";
}

void opening_banner(const BATTLE& b, double t) {
  SCREEN& s = screen();
  foes_line(b, s.text);
  screen_tint(0x000000, (float)(1 - t / 0.9));
  const char* line = s.text.c_str();
  const uint32_t colour = 0xE8E6DC;
  const float alpha = (float)std::max(0.0, std::min({t / 0.45, 1.0, (3.8 - t) / 0.7}));
  const float scale = (float)(1 + 0.8 * std::max(1 - 2 * t, 0.0));
  fight_banner("Battle!", &line, &colour, s.text.empty() ? 0 : 1, 0xFFD27A, 0.42f, alpha, scale, (float)(t / 0.45));
}

void end_banner(const BATTLE& b, double t) {
  SCREEN& s = screen();
  s.lines.clear();
  s.colours.clear();
  for (size_t i = 0; i < b.spoils.lines.size() && i < 8; i++) {
    s.lines.push_back(b.spoils.lines[i].c_str());
    s.colours.push_back(i < b.spoils.colours.size() ? b.spoils.colours[i] : 0xE8E6DC);
  }
  const double fade = std::min((7 - t) / 0.7, 1.0);
  screen_tint(0x000000, (float)(std::min(t / 0.3, 1.0) * 0.35 * fade));
  fight_banner(b.result_line.c_str(), s.lines.data(), s.colours.data(), (int)s.lines.size(), b.result_colour, 0.46f,
               (float)std::max(0.0, std::min({t / 0.45, 1.0, fade})), 1.0f, (float)(t / 0.45));
}

}  // namespace

float fight_plates_ease() { return screen().plates_ease; }

bool project_on_screen(float x, float y, float z, float out[2]) {
  float p[3];
  if (!project_to_screen(p, x, y, z)) return false;
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  const float k = ui_scale();
  if (!(p[0] >= ox && p[0] <= ox + ui_view_width() * k && p[1] >= oy && p[1] <= oy + ui_view_height() * k))
    return false;
  out[0] = p[0];
  out[1] = p[1];
  return true;
}

void fight_screen(double now) {
  BATTLE& b = battle();
  SCREEN& s = screen();
  b.last_frame_time = now;
  if (!b.in_battle && !(now - b.ended_at < 7.0)) return;

  const float inset = b.in_battle ? unit_column_width() * ui_scale() : 0.0f;
  draw_fight_stage(now, inset, inset);

  if (b.in_battle && b.my_turn && !b.choosing_facing && fight_input_open(now)) {
    for (size_t k = 0; k < b.objects.size(); k++) {
      float r[4];
      if (!stage_prop_rect(b.objects[k].id, r)) continue;
      const FIGHT_OBJECT& o = b.objects[k];
      if (!stage_target_zone(ui_id_indexed("fight_object", (uint32_t)k), o.name.c_str(), r[0] + r[2] / 2,
                             r[1] + r[3] / 2, r[2], r[3]))
        continue;
      b.fighter_clicked = true;
      const bool skill = b.selected_skill >= 0 && (size_t)b.selected_skill < b.skills.size();
      if (b.menu_mode == 1) {
        send_command(("attack " + o.id).c_str());
        command_bookkeeping(now);
      } else if (b.menu_mode == 3 && skill) {
        const SKILL& sk = b.skills[(size_t)b.selected_skill];
        if (sk.target == "enemy" || sk.target == "enemies") {
          send_command(("skill " + sk.name + " " + o.id).c_str());
          command_bookkeeping(now);
        }
      } else if (b.menu_mode != 5 && b.menu_mode != 7) {
        aim_at_object(o.id);
        b.menu_mode = 8;
      }
      break;
    }
  }

  if (b.on_squares) {
    fighters(b, now);
    float_texts(b, now);
  }

  if (b.in_battle) {
    turn_order(b, now);
    const double dt = std::min(std::max(now - s.previous_time, 0.0), 0.25);
    s.previous_time = now;
    s.plates_ease = (float)(1 - std::exp(-8 * dt));
    draw_plates(false);
    draw_plates(true);
  }

  // Asked after the clicks on the stage: a command they sent shuts the gate
  // in this frame already, so no menu shows or takes the focus.
  const bool bar_hides_menu = fight_bar_shown() && !b.choosing_facing && !b.fighter_clicked;
  focus_menu(b, fight_input_open(now), bar_hides_menu);

  if (b.in_battle && b.my_turn && fight_input_open(now)) {
    const FIGHTER* own = fighter_with_id(b, b.my_id);
    if (b.menu_mode == 6 && own && own->placed) {
      if (stage_built()) stage_squares(*own, now);
      else move_marks(b, *own, now);
    }
    if (!fight_input_open(now)) {
      // A lit square was taken: the step ends with its stride.
    } else if (b.choosing_facing) {
      if (own) choose_facing(*own, false, 1.0f, now);
    } else if (!bar_hides_menu) {
      open_menu(b, now);
    }
  }

  if (b.in_battle && !(b.my_turn && b.choosing_facing) && !b.turned_foe_id.empty()) turned_foe(b, now);

  draw_status_detail();

  if (b.in_battle) {
    const double t = now - b.fight_started_at;
    if (t >= 0 && t < 3.8) opening_banner(b, t);
  } else {
    const double t = now - b.ended_at;
    if (t >= 0 && t < 7.0) end_banner(b, t);
  }
}

}  // namespace y3d
