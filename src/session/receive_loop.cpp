/*
 * Runs the session frame by frame: a tick sends the login, takes received messages within a
 * budget, ends the session when the line is gone and then runs the hooks' steps. Binary messages
 * go to the view reader; parsed texts are tried as views first and then pass through the hook
 * tables. The state in SESSION decides how far a tick gets, and it is tested again after the
 * messages because one of them may have ended the session. The public functions are handlers and
 * steps for those tables and hand results on through SESSION, such as the focus that follow_player
 * sets and place_props reads.
 */
#include "session/receive_loop.h"

#include "base/bindings.h"
#include "base/json.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "net/connection.h"
#include "session/message_reader.h"
#include "session/movement.h"
#include "session/session.h"
#include "session/session_hooks.h"
#include "session/world_store.h"
#include "ui/ui_edit.h"
#include "world/camera.h"
#include "world/prop_shapes.h"
#include "world/zone_props.h"

#include <cmath>
#include <cstring>
#include <string>

namespace y3d {
namespace {

constexpr int messages_per_tick = 200;
// The bytes of the messages one tick takes from the line, beyond the message
// that passes it: a frame parses about this much at most itself.
constexpr size_t tick_bytes_most = size_t(1) << 20;
// Indexed by walk_direction(): eighths of a turn counted from east through north, so 2 is north
// and 6 south.
const char* const walk_words[8] = {"e", "ne", "n", "nw", "w", "sw", "s", "se"};

void send_text_line(const std::string& text) { net::send_line(text.data(), text.size(), true); }

// Clearing alone only sets the length and leaves the characters in the buffer, so they are zeroed
// first.
void wipe(std::string& secret) {
  for (char& c : secret) c = 0;
  secret.clear();
}

// The local copies are wiped after sending, but login_password stays: on_auth may still pass it on
// for saving. login_sent keeps the next tick from sending the login again.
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

// One parsed text message through the program's tables, in their order.
void dispatch(const json::VALUE& message, double now) {
  const SESSION_HOOKS& h = session_hooks();
  // Readers see the message whatever happens next. The first claimer that returns true ends the
  // round, and only an unclaimed message reaches the handlers of its type.
  for (MESSAGE_READER read : h.readers) read(message);
  for (MESSAGE_CLAIMER claim : h.claimers)
    if (claim(message, now)) return;
  const json::VALUE& t = message.get("t");
  if (t.kind != 3) return;
  for (const MESSAGE_HANDLER& handler : h.handlers)
    if (t.text_value == handler.type) handler.handle(message);
}

void run_steps(const std::vector<TICK_STEP>& steps, double now) {
  for (TICK_STEP step : steps) step(now);
}

// One parsed text message: a view, or the handlers'. Parsed once, so the
// view test and the handlers share the value.
void read_text_message(const json::VALUE& value, double now) {
  int view = on_view_message(value);
  if (view != 0) {
    if (view == 3) request_view(true);
    return;
  }
  dispatch(value, now);
}

// Stops when the count or byte budget is spent, the line has nothing more, a large text is still
// being parsed, or a message has put the session in state 1. The byte budget is tested before
// receive_line, so no message is taken off the line and then left unread.
void receive_messages(SESSION& s, double now) {
  net::LINE_MESSAGE message;
  size_t bytes = 0;
  for (int taken = 0; taken < messages_per_tick && s.state != 1; taken++) {
    if (reading_message()) {
      // A large text the reader's thread parses: the messages behind it
      // wait for it in the line's queue, in their order.
      json::VALUE value;
      bool parsed = false;
      if (!take_read_message(value, parsed)) break;
      if (parsed) read_text_message(value, now);
      let_go_of(std::move(value));
      continue;
    }
    // What one frame parses itself is bounded too; the rest waits for the
    // next frames, as a burst of many messages does.
    if (bytes >= tick_bytes_most || !net::receive_line(message)) break;
    bytes += message.bytes.size();
    if (message.kind == 0) {
      if (read_view_frame(message.bytes.data(), message.bytes.size()) == 3) request_view(true);
      continue;
    }
    // A text handed to the reader comes back through the reading_message() branch above; one that
    // is small or not accepted there is parsed right here.
    if (message.bytes.size() > PARSE_IN_FRAME_MOST && start_reading(std::move(message.bytes))) continue;
    json::VALUE value;
    if (json::parse((const char*)message.bytes.data(), message.bytes.size(), value)) read_text_message(value, now);
  }
}

// k is the share of the way to go: from 10 to 20 with 0.25 gives 12.5.
float ease(float from, float to, float k) { return from + (to - from) * k; }

// 0.38 is close to the sine of 22.5 degrees, so a stick falls into eight nearly equal sectors. A
// push of 0.9, 0.3 has a y share of 0.32 and gives 1, 0. Length 0 gives 0.
int sign_share(float v, float length) { return length > 0 && std::fabs(v) / length > 0.38f ? (v > 0 ? 1 : -1) : 0; }

// Moves by half a cell and turns y round for ground_height: cell 3, 4 is asked at 3.5, -4.5.
float ground_at(float x, float y, float probe) { return ground_height(x + 0.5f, -0.5f - y, probe); }

}  // namespace

void note_villager_chat(const json::VALUE& message) {
  if (!type_is(message, "villager_chat")) return;
  SESSION& s = session();
  // The session's value and the setting change together, so send_changed_settings finds no
  // difference and does not send the world's own choice back.
  s.villager_chat = message.get("on").truthy() ? 1 : 0;
  set_setting_number("villager_chat", s.villager_chat);
}

void ask_creator_info_again(const json::VALUE&) { session().creator_info_asked = false; }

void note_people_name(const json::VALUE& message) {
  const json::VALUE& people = message.get("people");
  if (people.kind == 3) session().people_name = people.text_value;
}

void send_changed_settings(double) {
  SESSION& s = session();
  if (s.state != 3) return;
  if (take_bindings_dirty()) send_text_line(write_bindings());
  // Below 0 the world has not told its value yet, and nothing is sent. With 1 agreed and the
  // setting now off, 0 is stored and sent once.
  if (s.villager_chat >= 0 && s.villager_chat != (setting_on("villager_chat") ? 1 : 0)) {
    s.villager_chat = setting_on("villager_chat") ? 1 : 0;
    send_text_line(s.villager_chat ? "{\"t\":\"villager_chat\",\"on\":true}"
                                   : "{\"t\":\"villager_chat\",\"on\":false}");
  }
}

void walk_player(double now) {
  SESSION& s = session();
  const SESSION_HOOKS& h = session_hooks();
  bool allowed = !ui_editing_any() && !any_window_open();
  if (h.fight_view_active()) {
    reset_move_clock(now);
    return;
  }
  float jx = 0, jy = 0;
  bool joystick = h.joystick_vector(jx, jy);
  float x = 0, y = 0;
  if (joystick) {
    x = jx, y = jy;
  } else if (s.stick_x != 0 || s.stick_y != 0) {
    x = s.stick_x, y = s.stick_y;
  } else {
    x = (float)s.key_x, y = (float)s.key_y;
  }
  // While the player types or has a window open, the input becomes zero but the movement step
  // still runs.
  if (!allowed) x = y = 0;
  float c = std::cos(s.yaw), sn = std::sin(s.yaw);
  // Turns the push by the camera's yaw into world directions: at a quarter turn (c 0, sn 1) the
  // push 0, 1 becomes 1, 0.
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
  // cx and cy only tell whether there is a push at all; walk_direction works out the direction and
  // the yaw itself. Commands are at least 0.22 seconds apart.
  if ((cx || cy) && allowed && now - s.last_walk_command >= 0.22) {
    s.facing = walk_direction();
    s.last_walk_command = now;
    send_command(walk_words[s.facing & 7]);
  }
}

// With predicted movement the focus sits right on the player's position and only the camera target
// eases. Otherwise the view's centre moves in whole cells, so the focus eases towards it and the
// target eases after the focus.
void follow_player(double) {
  SESSION& s = session();
  float dt = (float)s.time_step;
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
    // base_offset is what must be added to h to get the height in the scene. On the ground it is
    // corrected to the ground found: h 2 on ground 2.3 gives 0.3. In the air it keeps its value,
    // so a jump shows as a rise.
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
      // The cap at 1 makes a long frame land on the focus instead of overshooting it. A frame of
      // 0.02 seconds covers a fifth of the way.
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
  // Probes under the focus as just moved, so the height belongs to the place the focus has now.
  s.focus_height = ease(s.focus_height, ground_at(s.focus_x, s.focus_y, probe), k1);
  s.target_x = ease(s.target_x, s.focus_x, k2);
  s.target_y = ease(s.target_y, s.focus_y, k2);
  s.target_height = ease(s.target_height, s.focus_height + 1.45f, k2);
}

void place_props(double now) {
  SESSION& s = session();
  if (s.fight_camera) {
    clear_shape_instances();
    return;
  }
  int32_t cx = 0, cy = 0, cz = 0;
  view_centre(cx, cy, cz);
  // The focus is the one follow_player left in the session, so that step has to run earlier in the
  // tick for the props to match this frame.
  place_zone_props(cz, view_inside(), s.focus_x, s.focus_y, s.yaw, now);
}

void session_tick(float t) {
  SESSION& s = session();
  if (s.state == 0) return;
  double now = t;
  s.time_step = now - s.last_tick;
  s.last_tick = now;
  const SESSION_HOOKS& h = session_hooks();

  if (s.state != 1) {
    // Read once, before the messages: a line that drops while they are handled is noticed in the
    // next tick.
    net::LINE_STATE line = net::line_state();
    if (s.state == 2 && line == 2 && !s.login_sent) send_login(s);
    if (line == 2 && h.creator_info_wanted() && !s.creator_info_asked) {
      send_text_line("{\"t\":\"creator_info\"}");
      s.creator_info_asked = true;
    }

    receive_messages(s, now);

    // If a message already ended the session, a second end_session would replace its sentence with
    // the line's.
    if (s.state != 1) {
      if (line == 0) {
        end_session(s.state == 3 ? "The line to the world was lost." : "The world closed the line.");
      } else if (line == 3) {
        const char* error = net::line_error();
        end_session(error && *error ? error : "The world could not be reached.");
      }
    }
    // These steps run even when the session ended just above, so a step that needs the world has
    // to test the state itself, as send_changed_settings does.
    run_steps(h.line_steps, now);
  }

  run_steps(h.frame_steps, now);

  if (s.state != 3 || !have_view()) return;
  // Only the world steps get the bounded time; the line and frame steps before saw the raw
  // difference. After a stall of two seconds the easing advances by 0.1.
  s.time_step = std::fmin(std::fmax(s.time_step, 0.0), 0.1);
  run_steps(h.world_steps, now);
}

}  // namespace y3d
