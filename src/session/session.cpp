/*
 * Holds the one SESSION and moves it through its states: set_world leads to the login form,
 * start_connecting opens the line, on_auth enters the world or refuses, and end_session leads back
 * to the form. Work of other areas at these turns hangs on the lists in session_hooks and runs in
 * their order. The remaining functions store the player's input for the tick to read, work out the
 * walking direction and set sky and fog.
 */
#include "session/session.h"

#include "base/settings.h"
#include "base/text_start.h"
#include "net/connection.h"
#include "session/message_reader.h"
#include "session/session_hooks.h"
#include "session/sheet.h"
#include "session/world_store.h"
#include "world/scene_state.h"
#include "world/terrain_sync.h"
#include "world/view_distance.h"

#include <cmath>
#include <cstdio>

namespace y3d {
namespace {

// A secret leaves no copy behind in the freed buffer.
void wipe(std::string& secret) {
  for (char& c : secret) c = 0;
  secret.clear();
}

// The old text is zeroed before the new one is copied, so text must not point into the same
// string. A null text just empties it.
void take_text(std::string& into, const char* text) {
  wipe(into);
  if (text) into = text;
}

void run_steps(const std::vector<SESSION_STEP>& steps) {
  for (SESSION_STEP step : steps) step();
}

}  // namespace

SESSION_HOOKS& session_hooks() {
  // Never destroyed, as the session itself.
  static SESSION_HOOKS* hooks = new SESSION_HOOKS;
  return *hooks;
}

SESSION& session() {
  // Never destroyed: the frame may still read it while the program ends.
  static SESSION* s = new SESSION();
  return *s;
}

const char* default_world_address() { return "wss://world.yorvane.com/play/ws"; }

void set_world(const char* address, const char* name) {
  SESSION& s = session();
  s.world_address = (address && *address) ? address : default_world_address();
  s.character_name = name ? name : "";
  wipe(s.typed_password);
  s.status.clear();
  s.state = 1;
}

void enter_world(const char* name, const char* password) {
  SESSION& s = session();
  // In state 0 no world is chosen yet, so the default address is filled in. That call also empties
  // the character's name, which is why the name is set after it.
  if (s.state == 0) set_world(nullptr, nullptr);
  s.character_name = name ? name : "";
  start_connecting(password);
}

void start_connecting(const char* password) {
  SESSION& s = session();
  if (s.world_address.empty() || s.character_name.empty() || !password || !*password) {
    s.status = "Write the world's address, your character's name and your password.";
    return;
  }
  // Keeps the name this login is sent with; on_auth falls back to it when the reply brings no
  // usable one.
  s.login_name = s.character_name;
  take_text(s.login_password, password);
  s.login_sent = false;
  s.status = "Reaching the world...";
  // State 2 with login_sent false is what makes session_tick send the login as soon as the line is
  // open.
  s.state = 2;
  // What the last line's reader was parsing is not this line's.
  forget_read_message();
  clear_log();
  reset_world_store();
  reset_sheet();
  reset_terrain_sync();
  for (void (*take)(const char*) : session_hooks().world_chosen) take(s.world_address.c_str());
  // Opened last, after the stores are emptied, so that nothing the new world sends mixes with or
  // is wiped along with the old world's data.
  net::open_line(s.world_address.c_str());
}

void set_password(const char* text) { take_text(session().typed_password, text); }

void set_save_password_mode(int mode) { session().save_password_mode = mode; }

// Gives the password out once: the stored copy is wiped, and another call returns empty text until
// a later login fills it again.
std::string take_password_to_save() {
  SESSION& s = session();
  std::string out = s.password_to_save;
  wipe(s.password_to_save);
  return out;
}

int session_state() { return session().state; }
const std::string& world_address() { return session().world_address; }
const std::string& character_name() { return session().character_name; }
const std::string& status_sentence() { return session().status; }
const std::string& people_name() { return session().people_name; }

void request_view(bool full) {
  char text[96];
  // snprintf returns the length it wanted even when it had to cut, so a longer message needs a
  // larger buffer. The full request now takes 44 of the 96 bytes.
  int n = std::snprintf(text, sizeof text, "{\"t\":\"view\",\"radius\":%d,\"deltas\":2%s}", 48,
                        full ? ",\"full\":1" : "");
  if (n > 0) net::send_line(text, (size_t)n, true);
}

void on_auth(const json::VALUE& message) {
  SESSION& s = session();
  if (message.get("ok").truthy()) {
    s.state = 3;
    s.status.clear();
    // The copy for saving has to be made before the next line wipes the password.
    if (s.save_password_mode != 0 && setting_on("save_password")) take_text(s.password_to_save, s.login_password.c_str());
    wipe(s.login_password);
    // These steps run before the name from the reply is taken over, so they still see the earlier
    // character_name.
    run_steps(session_hooks().entered);
    // The name goes into login.txt line by line: one that holds a line break
    // or another control byte would make the next start read another name.
    const json::VALUE& name = message.get("name");
    // A name longer than any name the program keeps is not taken either.
    bool usable = name.kind == 3 && name.text_value.size() <= WORLD_NAME_MOST;
    // Without the cast, bytes from 0x80 up are negative where char is signed, and names with UTF-8
    // letters would be refused as control bytes.
    for (char c : name.text_value) usable = usable && (unsigned char)c >= 0x20;
    s.character_name = usable ? name.text_value : s.login_name;
    request_view(false);
    return;
  }
  // Only a login waiting for its answer is asked to agree to the terms; in
  // the world the reply is the refusal it also is.
  if (s.state == 2 && message.get("need_terms").truthy()) {
    // The state, the line and login_password are all left as they are while the terms are shown.
    s.status.clear();
    run_steps(session_hooks().terms_asked);
    return;
  }
  const json::VALUE& error = message.get("error");
  end_session(error.kind == 3 ? error.text_value.c_str() : "The world would not let you in.");
}

void end_session(const char* sentence) {
  SESSION& s = session();
  net::close_line();
  // State 1 also stops the message loop of a tick that is under way. The flags and the half-read
  // text are cleared below so that the next line starts without them.
  s.state = 1;
  s.status = sentence ? sentence : "";
  s.login_sent = false;
  wipe(s.login_password);
  s.creator_info_asked = false;
  forget_read_message();
  run_steps(session_hooks().end_of_session);
}

void reset_for_new_land() { run_steps(session_hooks().new_land); }

void forget_camera_follow() { session().follow_initialised = false; }

void clear_creature_list() {
  session().mobs.clear();
  session().mobs_z = 0;
}

void stop_key_walk() { session().key_x = session().key_y = 0; }

void clear_plate_list() { session().plates.clear(); }

void forget_walk_state() {
  SESSION& s = session();
  s.base_offset_known = false;
  s.stick_x = s.stick_y = 0;
  s.run = s.jump = false;
}

void set_key_direction(int x, int y) {
  SESSION& s = session();
  s.key_x = x < 0 ? -1 : x > 0 ? 1 : 0;
  s.key_y = y < 0 ? -1 : y > 0 ? 1 : 0;
}

void set_stick_axes(double x, double y) {
  SESSION& s = session();
  // NaN is no push at all.
  auto clamp = [](double v) { return v != v ? 0.0f : v < -1 ? -1.0f : v > 1 ? 1.0f : (float)v; };
  s.stick_x = clamp(x);
  s.stick_y = clamp(y);
}

void set_move_flags(bool run, bool jump) {
  session().run = run;
  session().jump = jump;
}

void orbit_camera(float yaw_step, float pitch_step, float distance_step) {
  SESSION& s = session();
  // The first taker that returns true uses up the whole step, and the session's own orbit stays
  // still.
  for (ORBIT_TAKER take : session_hooks().orbit_takers)
    if (take(yaw_step, pitch_step, distance_step)) return;
  s.yaw += yaw_step;
  // The pitch stays between about 7 and 77 degrees; the yaw is unbounded, since it is used here
  // only through sine and cosine.
  s.pitch = std::fmin(std::fmax(s.pitch + pitch_step, 0.12f), 1.35f);
  s.distance = std::fmin(std::fmax(s.distance + distance_step, 4.0f), 32.0f);
}

// Gives 0 to 7 as an index into the walk words; a joystick replaces the keys. Without a push the
// result means nothing, so the caller tests for one first.
int walk_direction() {
  SESSION& s = session();
  float a = (float)s.key_x, b = (float)s.key_y;
  float jx = 0, jy = 0;
  if (session_hooks().joystick_vector(jx, jy)) {
    float length = std::sqrt(jx * jx + jy * jy);
    a = length > 0 && std::fabs(jx) / length > 0.38f ? (jx > 0 ? 1.0f : -1.0f) : 0.0f;
    b = length > 0 && std::fabs(jy) / length > 0.38f ? (jy > 0 ? 1.0f : -1.0f) : 0.0f;
  }
  double c = std::cos(s.yaw), sn = std::sin(s.yaw);
  double angle = std::atan2(c * b - sn * a, c * a + sn * b) / (M_PI / 4);
  long index = std::lround(angle);
  // Rounding gives -4 to 4, and the mask brings that into 0 to 7: with yaw 0 and key_y -1 the
  // angle is -2 eighths, which becomes 6, south.
  return (int)(index & 7);
}

bool any_window_open() {
  for (bool (*open)() : session_hooks().windows)
    if (open()) return true;
  return false;
}

void day_light() {
  SESSION& s = session();
  const std::string& phase = game_clock().phase;
  // n is the share of night, and an unknown phase counts as day. Colours and daylight fall in a
  // straight line with it: daylight is 1 by day, 0.571 at dusk and 0.22 at night.
  float n = phase == "night" ? 1.0f : (phase == "dusk" || phase == "dawn") ? 0.55f : 0.0f;
  float r = 0.62f - 0.58f * n, g = 0.77f - 0.71f * n, b = 0.94f - 0.82f * n;
  float daylight = 1 - 0.78f * n;
  bool inside = have_view() && view_inside();
  if (s.fight_camera) {
    if (inside) {
      r = 0.012f, g = 0.024f, b = 0.024f;
    } else {
      r = 0.043f, g = 0.051f, b = 0.063f;
    }
    // A fight at night keeps at least 0.6 of daylight. Its fog follows the fight camera's
    // distance, 23 to 34 at the default 14, so the margin below is not applied.
    daylight = std::fmax(daylight, 0.6f);
    set_sky_and_fog(r, g, b, daylight, 9 + s.fight_distance, 20 + s.fight_distance);
    return;
  }
  float far = std::fmax(far_view_cells(), 45.0f);
  // The fog ends at the view distance: 100 cells give 55 to 100. At the smallest value, 45, the
  // start is raised from 24.75 to 30 and still lies before the end.
  float fog_start = std::fmax(0.55f * far, 30.0f), fog_end = far;
  if (inside) {
    r = 0.03f, g = 0.04f, b = 0.04f;
    daylight = std::fmax(daylight, 0.5f);
    fog_start = 7;
    fog_end = 18;
  }
  // Both ends move by the same margin, so the band of fog keeps its width as the camera's distance
  // changes.
  float margin = session_hooks().fog_margin(s.effective_distance);
  set_sky_and_fog(r, g, b, daylight, fog_start + margin, fog_end + margin);
}

}  // namespace y3d
