/*
 * Carries out per-frame steps of the world view: answering menu requests, turning the view,
 * setting the camera, and handing figures, name plates and target candidates to the drawing side.
 * The steps share the session, where place_camera decides whether the fight camera rules the
 * frame; placing people and creatures reads that decision, and the player's fade reads the
 * camera's eye, so the camera is placed first for both to match the frame. Map squares become
 * world points at x + 0.5 and -0.5 - y, so the map's y runs against the world's z.
 */
#include "play/play_tick.h"

#include <cmath>
#include <string>

#include "fight/battle.h"
#include "fight/fight_camera.h"
#include "fight/fight_squares.h"
#include "menus/menu_windows.h"
#include "play/figures.h"
#include "play/picture_modes.h"
#include "play/target_panel.h"
#include "play/views_window.h"
#include "session/creatures.h"
#include "session/movement.h"
#include "session/positions.h"
#include "session/session.h"
#include "session/world_store.h"
#include "world/camera.h"
#include "world/frame_sprites.h"

namespace y3d {
namespace {

constexpr float PI = 3.14159265358979f;

float ease(float from, float to, float k) { return from + (to - from) * k; }

// Asks at the square's middle: square (4, 3) is looked up at 4.5, -3.5.
float ground_at(float x, float y, float probe) { return ground_height(x + 0.5f, -0.5f - y, probe); }

// The nearest of the eight facings to a direction; halves away from zero.
int facing_of(float vx, float vy) {
  // Eighths of a turn, counted from +x towards +y. Rounding gives -4 to 4, and the second modulo
  // lifts negatives: straight down is -2 and becomes 6, while -4 and 4 both become 4.
  int k = (int)std::round(std::atan2(vy, vx) / (PI / 4));
  return ((k % 8) + 8) % 8;
}

bool fighter_stands(const FIGHTER& f) { return f.alive && f.placed; }

// People, gender and look of a person: the player's own, or those of the
// last person in view with the name when one is given.
void person_looks(const std::string* name, std::string& people, std::string& gender, const APPEARANCE*& look) {
  // The player's own looks are filled in first, so a name that matches nobody keeps them. The look
  // is a pointer into the stored data, not a copy.
  people = own_people().empty() ? people_name() : own_people();
  gender = own_look().gender.empty() ? "neutral" : own_look().gender;
  look = &own_look();
  if (!name) return;
  for (const PERSON& p : other_persons())
    if (p.name == *name) people = p.people, gender = p.gender, look = &p.look;
}

void place_person(const PERSON& p, double now) {
  float x = (float)p.x, y = (float)p.y, probe = (float)p.z + 0.6f;
  float g = ground_at(x, y, probe);
  bool moving = folk_position(p.name, x, y, g, nullptr);
  // Asked again because the figure may now stand elsewhere than its listed square; the probe keeps
  // the listed height.
  g = ground_at(x, y, probe);
  draw_figure(p.people, p.gender, person_facing_index(p.facing), moving, &p.look, x, y, g, now, 1);
  PLATE_LABEL plate;
  plate.name = p.name;
  plate.kind = 1;
  plate.hp = p.hp, plate.mhp = p.mhp;
  plate.click_id = "man:" + p.name;
  plate.x = x + 0.5f, plate.y = g, plate.z = -0.5f - y;
  plate.height = 1.8f;
  add_plate_label(plate);
}

void place_creature(const MOB& listed, double now) {
  SESSION& s = session();
  // A copy, so the glide's offsets and facing never reach the session's list.
  MOB m = listed;
  float height = (float)m.z + (float)s.mobs_z;
  if (m.u != 0) {
    // The glide answers every time; its walking output is the moving flag.
    float x = (float)m.x, y = (float)m.y, h = height;
    bool walking = false;
    mob_position(m.u, x, y, h, &walking, m.ms);
    // Kept relative to the whole square, so adding the offset to m.x below gives the gliding
    // position back.
    m.offset_x = x - (float)m.x;
    m.offset_y = y - (float)m.y;
    m.moving = walking;
    float vx = 0, vy = 0;
    if (mob_facing(m.u, vx, vy)) {
      float yaw = s.fight_camera ? s.fight_yaw : s.yaw;
      m.walking_away = std::cos(yaw) * vx - std::sin(yaw) * vy < -0.1f;
      m.facing = facing_of(vx, vy);
    }
  }
  float x = (float)m.x + m.offset_x, y = (float)m.y + m.offset_y;
  float g = ground_at(x, y, height + 0.6f);
  draw_creature(m, g, now);

  std::string click = "mob:" + std::to_string(m.u) + ":" + m.name;
  // Measured from the listed square, not the gliding one, and strictly under 10 squares: an offset
  // of (6, 8) makes exactly 100 and is not near.
  double dx = (double)m.x - s.focus_x, dy = (double)m.y - s.focus_y;
  bool near = dx * dx + dy * dy < 100;
  if (!m.name.empty() && (m.npc || m.boss || near || m.hp < m.mhp)) {
    PLATE_LABEL plate;
    plate.name = m.name;
    plate.level = m.level;
    plate.kind = 2;
    plate.hostile = m.hostile;
    plate.hp = m.npc ? 0 : m.hp;
    plate.mhp = m.npc ? 0 : m.mhp;
    plate.click_id = click;
    plate.x = x + 0.5f, plate.y = g, plate.z = -0.5f - y;
    plate.height = m.size;
    add_plate_label(plate);
  }

  // Every creature placed becomes a candidate, even one without a name or plate; its click text is
  // the same as the plate's.
  TARGET_CANDIDATE c;
  c.id = std::move(click);
  c.name = m.name;
  c.level = m.level;
  c.hp = m.hp, c.max_hp = m.mhp;
  c.hostile = m.hostile, c.npc = m.npc;
  c.x = x, c.y = y;
  c.player_x = s.focus_x, c.player_y = s.focus_y;
  c.distance = std::hypot(x - s.focus_x, y - s.focus_y);
  c.feet[0] = x + 0.5f, c.feet[1] = g, c.feet[2] = -0.5f - y;
  c.height = m.size * (s.fight_camera ? 1.0f : view_height_scale());
  add_target_candidate(c);
}

}  // namespace

void open_requested_menu(double) {
  SESSION& s = session();
  // The Views window is asked only when no request is raised: asking clears it.
  if (s.menu_request) {
    if (s.state == 3) set_menu_open(1);
  } else if (take_views_closed() && s.state == 3) {
    // The Views window was opened from the menu's View line.
    return_to_menu();
  }
  // Cleared whatever the state, so a request raised outside the world does not open the menu on
  // entering it later.
  s.menu_request = false;
}

void ease_view_yaw(double) {
  SESSION& s = session();
  s.yaw = ease_view_turn(s.yaw, (float)s.time_step);
}

void place_camera(double now) {
  SESSION& s = session();
  float dt = (float)s.time_step;
  FIGHT_POSE fight;
  // fight_camera stands first in the condition so that it runs every frame, even when the picture
  // mode then refuses its pose.
  s.fight_camera = fight_camera(fight, now, dt) && picture_mode() != 0;
  if (s.fight_camera) {
    s.fight_yaw = fight.yaw;
    s.fight_distance = fight.distance;
    day_light();
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float top = 0;
    fight_area_bounds(x0, y0, x1, y1, top);
    // The bounds include their last squares and y flips sign: x 2 to 5 and y 3 to 6 become x 2 to
    // 6 and z -7 to -3.
    set_battle_board((float)x0, -((float)y1 + 1), (float)x1 + 1, -(float)y0, top);
    set_camera_ortho(0);
    set_camera(fight.x, fight.height, -fight.y, fight.yaw, fight.pitch, fight.distance, fight.fov);
    return;
  }
  // The lower corner lies beyond the upper one, so the board covers nothing outside the fight
  // camera.
  set_battle_board(1, 1, 0, 0, 0);
  // The step is capped at 1: a frame longer than a quarter of a second lands on the goal instead
  // of overshooting it.
  s.indoor_blend = ease(s.indoor_blend, have_view() && view_inside() ? 1.0f : 0.0f, std::fmin(4 * dt, 1.0f));
  s.effective_pitch = s.pitch + (std::fmin(s.pitch, 0.22f) - s.pitch) * s.indoor_blend;
  // The distance that lifts the eye about 1.15 above its target, roughly 5.3 at a pitch of 0.22.
  // The sine's floor prevents a division by zero, and indoors the camera never ends up farther
  // than the player's own distance.
  float close = std::fmin(1.15f / std::fmax(std::sin(s.effective_pitch), 0.05f), std::fmin(s.distance, 6.5f));
  s.effective_distance = s.distance + (close - s.distance) * s.indoor_blend;
  place_view_camera(s.target_x + 0.5f, s.target_height, -0.5f - s.target_y, s.yaw, s.effective_pitch,
                    s.effective_distance, 55);
}

// Reads whole words and one or two letter forms: "northeast" gives 1, "se" gives 7. Single letters
// count only in short words, since "west" also holds an e.
int person_facing_index(const std::string& word) {
  int ns = word.empty() ? 0 : word[0] == 'n' ? 1 : word[0] == 's' ? -1 : 0;
  bool short_word = word.size() <= 2;
  int ew = 0;
  if (word.find("east") != std::string::npos || (short_word && word.find('e') != std::string::npos))
    ew = 1;
  else if (word.find("west") != std::string::npos || (short_word && word.find('w') != std::string::npos))
    ew = -1;
  // Without this, facing_of(0, 0) would answer 0, the facing of "east"; an empty or unknown word
  // faces as "south" does.
  if (ns == 0 && ew == 0) return 6;
  return facing_of((float)ew, (float)ns);
}

void place_own_and_fighters(double now) {
  SESSION& s = session();
  std::string people, gender;
  const APPEARANCE* look = nullptr;
  if (!me_on_square()) {
    person_looks(nullptr, people, gender, look);
    bool moving = movement_ready() ? own_moved_recently(nullptr) : now - s.last_walk_command < 0.3;
    float ex = 0, ey = 0, ez = 0;
    // Measured to a point 0.84 above the feet. The figure is solid from 2.2 away, half faded at
    // 1.45, and never fainter than 0.12.
    camera_eye(&ex, &ey, &ez);
    float dx = ex - (s.focus_x + 0.5f), dy = ey - (s.focus_height + 0.84f), dz = ez - (-0.5f - s.focus_y);
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The camera close behind the player would look through the figure: it fades.
    float alpha = std::fmin(std::fmax((d - 0.7f) / 1.5f, 0.12f), 1.0f);
    draw_figure(people, gender, s.facing, moving, look, s.focus_x, s.focus_y, s.focus_height, now, alpha);
  }
  for (const FIGHTER& f : fight_fighters()) {
    if (!fighter_stands(f)) continue;
    float ground = fighter_ground_z(f);
    if (f.mob) {
      MOB m;
      m.id = f.look_key;
      m.x = f.x, m.y = f.y;
      m.size = f.size > 0 ? f.size : 1.8f;
      draw_creature(m, ground, now);
      continue;
    }
    // A fighter whose name is not among the other persons is drawn with the player's own looks.
    person_looks(&f.name, people, gender, look);
    draw_figure(people, gender, f.facing, false, look, (float)f.x, (float)f.y, ground, now, 1);
  }
}

void place_persons_and_creatures(double now) {
  SESSION& s = session();
  // Under the fight camera only the fight's own figures stand.
  if (s.fight_camera) return;
  int32_t cx = 0, cy = 0, cz = 0;
  view_centre(cx, cy, cz);
  bool inside = view_inside();
  for (const PERSON& p : other_persons()) {
    // Fighters are left out here because place_own_and_fighters draws them.
    if (in_fight_by_name(p.name)) continue;
    if (inside && std::fabs((double)p.z - (double)cz) > 2) continue;
    place_person(p, now);
  }
  const std::vector<FIGHTER>& fighters = fight_fighters();
  for (const MOB& m : s.mobs) {
    // Creature heights count from mobs_z, so they are compared with 0 where persons are compared
    // with the view's own height.
    if (inside && (m.z > 2 || m.z < -2)) continue;
    bool covered = false;
    for (const FIGHTER& f : fighters)
      if (fighter_stands(f) && f.x == m.x && f.y == m.y) covered = true;
    // A creature sharing a square with a standing fighter is left out whole, without figure, plate
    // or target candidate, so the two do not overlap.
    if (!covered) place_creature(m, now);
  }
}

}  // namespace y3d
