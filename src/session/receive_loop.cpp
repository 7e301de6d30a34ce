#include "session/receive_loop.h"

#include "fight/battle.h"
#include "fight/fight_camera.h"
#include "fight/fight_squares.h"
#include "base/bindings.h"
#include "base/json.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "launcher/doors.h"
#include "menus/bug_report.h"
#include "menus/menu_windows.h"
#include "net/connection.h"
#include "play/hud_model.h"
#include "play/joystick.h"
#include "play/picture_modes.h"
#include "play/views_window.h"
#include "session/creatures.h"
#include "session/movement.h"
#include "session/session.h"
#include "session/sheet.h"
#include "session/text_log.h"
#include "session/world_store.h"
#include "ui/ui_edit.h"
#include "voice/music_cues.h"
#include "voice/narrator.h"
#include "voice/speech_messages.h"
#include "world/camera.h"
#include "world/far_land.h"
#include "world/frame_sprites.h"
#include "world/prop_shapes.h"
#include "world/terrain_sync.h"
#include "world/zone_props.h"

#include <cmath>
#include <cstring>
#include <string>

namespace y3d {
namespace {

constexpr int messages_per_tick = 200;
const char* const walk_words[8] = {"e", "ne", "n", "nw", "w", "sw", "s", "se"};

void send_text_line(const std::string& text) { net::send_line(text.data(), text.size(), true); }

void wipe(std::string& secret) {
  for (char& c : secret) c = 0;
  secret.clear();
}

void send_login(SESSION& s) {
  std::string password = json_escape(s.login_password);
  std::string text = "{\"t\":\"login\",\"name\":\"" + json_escape(s.login_name) + "\",\"password\":\"";
  text += password;
  text += "\"}";
  send_text_line(text);
  wipe(password);
  wipe(text);
  s.login_sent = true;
  wipe(s.typed_password);
  s.status = "Entering the world...";
}

bool type_is(const json::VALUE& message, const char* type) {
  const json::VALUE& t = message.get("t");
  return t.kind == 3 && t.text_value == type;
}

// One parsed text message through the handlers, in their fixed order.
void dispatch(SESSION& s, const json::VALUE& message, double now) {
  on_tts_message(message);
  voice_hear_message(message);
  on_sheet_message(message);
  hud_read_message(message);
  on_music_message(message);
  read_bindings_message(message);

  if (type_is(message, "villager_chat")) {
    s.villager_chat = message.get("on").truthy() ? 1 : 0;
    set_setting_number("villager_chat", s.villager_chat);
  }

  if (on_far_land_message(message) || on_door_message(message) || on_bug_ack(message) ||
      on_battle_message(message, now) || handle_position_message(message))
    return;

  const json::VALUE& t = message.get("t");
  if (t.kind != 3) return;
  const std::string& type = t.text_value;
  if (type == "auth") {
    on_auth(message);
  } else if (type == "reincarnate") {
    on_rebirth_offer(message);
    s.creator_info_asked = false;
  } else if (type == "text") {
    add_text_message(message);
  } else if (type == "folk") {
    apply_folk(message);
  } else if (type == "mobs") {
    on_mobs(message);
  } else if (type == "stats") {
    const json::VALUE& people = message.get("people");
    if (people.kind == 3) s.people_name = people.text_value;
  }
}

void receive_messages(SESSION& s, double now) {
  net::LINE_MESSAGE message;
  for (int taken = 0; taken < messages_per_tick && s.state != 1; taken++) {
    if (!net::receive_line(message)) break;
    if (message.kind == 0) {
      if (read_view_frame(message.bytes.data(), message.bytes.size()) == 3) request_view(true);
      continue;
    }
    // Parsed once: the view test and the handlers share the value.
    json::VALUE value;
    if (!json::parse((const char*)message.bytes.data(), message.bytes.size(), value)) continue;
    int view = on_view_message(value);
    if (view != 0) {
      if (view == 3) request_view(true);
      continue;
    }
    dispatch(s, value, now);
  }
}

float ease(float from, float to, float k) { return from + (to - from) * k; }

int sign_share(float v, float length) { return length > 0 && std::fabs(v) / length > 0.38f ? (v > 0 ? 1 : -1) : 0; }

void walk(SESSION& s, double now) {
  bool allowed = !ui_editing_any() && !any_window_open();
  if (fight_view_active()) {
    reset_move_clock(now);
    return;
  }
  float jx = 0, jy = 0;
  bool joystick = joystick_vector(jx, jy);
  float x = 0, y = 0;
  if (joystick) {
    x = jx, y = jy;
  } else if (s.stick_x != 0 || s.stick_y != 0) {
    x = s.stick_x, y = s.stick_y;
  } else {
    x = (float)s.key_x, y = (float)s.key_y;
  }
  if (!allowed) x = y = 0;
  float c = std::cos(s.yaw), sn = std::sin(s.yaw);
  set_move_input(allowed && s.run, allowed && s.jump, c * x + sn * y, c * y - sn * x);
  step_movement(now);
  if (movement_ready()) {
    s.facing = own_facing();
    return;
  }
  // Without a walk grid the world walks the player one command at a time.
  int cx = s.key_x, cy = s.key_y;
  if (joystick) {
    float length = std::sqrt(jx * jx + jy * jy);
    cx = sign_share(jx, length);
    cy = sign_share(jy, length);
  }
  if ((cx || cy) && allowed && now - s.last_walk_command >= 0.22) {
    s.facing = walk_direction();
    s.last_walk_command = now;
    send_command(walk_words[s.facing & 7]);
  }
}

float ground_at(float x, float y, float probe) { return ground_height(x + 0.5f, -0.5f - y, probe); }

void follow(SESSION& s, float dt) {
  float x = 0, y = 0, h = 0;
  if (movement_ready() && own_position(x, y, h)) {
    bool jump = std::fabs(x - s.focus_x) > 3 || std::fabs(y - s.focus_y) > 3;
    int32_t vx = 0, vy = 0, vz = 0;
    view_centre(vx, vy, vz);
    if (!s.base_offset_known) {
      s.base_offset = (float)vz - h;
      s.base_offset_known = true;
    }
    float g = ground_at(x, y, s.base_offset + h + 0.6f);
    if (own_on_ground()) {
      s.base_offset = g - h;
    } else if (!own_in_air()) {
      s.base_offset = 0;
    }
    s.focus_x = x, s.focus_y = y, s.focus_height = s.base_offset + h;
    if (jump || !s.follow_initialised) {
      s.target_x = s.focus_x, s.target_y = s.focus_y, s.target_height = s.focus_height + 1.45f;
      s.follow_initialised = true;
    } else {
      float k = std::fmin(10 * dt, 1.0f);
      s.target_x = ease(s.target_x, s.focus_x, k);
      s.target_y = ease(s.target_y, s.focus_y, k);
      s.target_height = ease(s.target_height, s.focus_height + 1.45f, k);
    }
    return;
  }
  int32_t cx = 0, cy = 0, cz = 0;
  view_centre(cx, cy, cz);
  x = (float)cx, y = (float)cy;
  float probe = (float)cz + 0.6f;
  bool jump = std::fabs(x - s.focus_x) > 3 || std::fabs(y - s.focus_y) > 3;
  if (jump || !s.follow_initialised) {
    h = ground_at(x, y, probe);
    s.focus_x = x, s.focus_y = y, s.focus_height = h;
    s.target_x = x, s.target_y = y, s.target_height = h + 1.45f;
    s.follow_initialised = true;
    return;
  }
  float k1 = std::fmin(12 * dt, 1.0f), k2 = std::fmin(10 * dt, 1.0f);
  s.focus_x = ease(s.focus_x, x, k1);
  s.focus_y = ease(s.focus_y, y, k1);
  s.focus_height = ease(s.focus_height, ground_at(s.focus_x, s.focus_y, probe), k1);
  s.target_x = ease(s.target_x, s.focus_x, k2);
  s.target_y = ease(s.target_y, s.focus_y, k2);
  s.target_height = ease(s.target_height, s.focus_height + 1.45f, k2);
}

void place_camera(SESSION& s, double now, float dt) {
  FIGHT_POSE fight;
  s.fight_camera = fight_camera(fight, now, dt) && picture_mode() != 0;
  if (s.fight_camera) {
    s.fight_yaw = fight.yaw;
    s.fight_distance = fight.distance;
    day_light();
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float top = 0;
    fight_area_bounds(x0, y0, x1, y1, top);
    set_battle_board((float)x0, -((float)y1 + 1), (float)x1 + 1, -(float)y0, top);
    set_camera_ortho(0);
    set_camera(fight.x, fight.height, -fight.y, fight.yaw, fight.pitch, fight.distance, fight.fov);
    return;
  }
  set_battle_board(1, 1, 0, 0, 0);
  s.indoor_blend = ease(s.indoor_blend, have_view() && view_inside() ? 1.0f : 0.0f, std::fmin(4 * dt, 1.0f));
  s.effective_pitch = s.pitch + (std::fmin(s.pitch, 0.22f) - s.pitch) * s.indoor_blend;
  float close = std::fmin(1.15f / std::fmax(std::sin(s.effective_pitch), 0.05f), std::fmin(s.distance, 6.5f));
  s.effective_distance = s.distance + (close - s.distance) * s.indoor_blend;
  place_view_camera(s.target_x + 0.5f, s.target_height, -0.5f - s.target_y, s.yaw, s.effective_pitch,
                    s.effective_distance, 55);
}

}  // namespace

void session_tick(float t) {
  SESSION& s = session();
  if (s.state == 0) return;
  double now = t;
  s.time_step = now - s.last_tick;
  s.last_tick = now;

  if (s.state != 1) {
    net::LINE_STATE line = net::line_state();
    if (s.state == 2 && line == 2 && !s.login_sent) send_login(s);
    if (line == 2 && door_is_open() && needs_creator_info() && !s.creator_info_asked) {
      send_text_line("{\"t\":\"creator_info\"}");
      s.creator_info_asked = true;
    }

    receive_messages(s, now);

    if (s.state != 1) {
      if (line == 0) {
        end_session(s.state == 3 ? "The line to the world was lost." : "The world closed the line.");
      } else if (line == 3) {
        const char* error = net::line_error();
        end_session(error && *error ? error : "The world could not be reached.");
      }
    }

    sound_tick(now);
    if (s.state == 3) {
      if (take_bindings_dirty()) send_text_line(write_bindings());
      if (s.villager_chat >= 0 && s.villager_chat != (setting_on("villager_chat") ? 1 : 0)) {
        s.villager_chat = setting_on("villager_chat") ? 1 : 0;
        send_text_line(s.villager_chat ? "{\"t\":\"villager_chat\",\"on\":true}"
                                       : "{\"t\":\"villager_chat\",\"on\":false}");
      }
    }
  }

  // The Views window is asked only when no request is raised: asking clears it.
  bool open_menu = s.menu_request || take_views_closed();
  if (open_menu && s.state == 3) set_menu_open(1);
  s.menu_request = false;

  begin_world_sprites();
  day_light();

  if (s.state != 3 || !have_view()) return;
  float dt = (float)std::fmin(std::fmax(s.time_step, 0.0), 0.1);
  sync_terrain_from_store();
  voice_tick(now);
  s.yaw = ease_view_turn(s.yaw, dt);
  walk(s, now);
  follow(s, dt);
  place_camera(s, now, dt);
  place_own_and_fighters(now);
  s.plates.clear();
  if (s.fight_camera) {
    clear_shape_instances();
  } else {
    int32_t cx = 0, cy = 0, cz = 0;
    view_centre(cx, cy, cz);
    place_zone_props(cz, view_inside(), s.focus_x, s.focus_y, s.yaw, now);
    place_persons_and_creatures(now);
  }
  mark_fight_squares(now);
}

}  // namespace y3d
