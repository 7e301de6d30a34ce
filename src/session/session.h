// The session: which world, which character, and how far the login got;
// the status sentence the login form shows; the player's input for walking
// and the camera orbit that the main loop hands in every frame.
#pragma once
#include <cstdint>
#include <string>

#include <deque>
#include <vector>

#include "base/json.h"
#include "session/creatures.h"
#include "session/text_log.h"

namespace y3d {

// SESSION_STATE: 0 nothing yet, 1 login form or ended, 2 connecting and
// logging in, 3 in the world.
using SESSION_STATE = int32_t;

struct SESSION {
  std::string world_address;
  std::string character_name;
  std::string typed_password;
  std::string status;
  std::string login_name, login_password;
  std::string password_to_save;
  int32_t save_password_mode = 0;
  SESSION_STATE state = 0;
  std::string people_name = "Humans";
  bool login_sent = false;
  bool creator_info_asked = false;
  // The one chat and command line, kept for the whole program.
  std::string chat_line_text;
  int32_t key_x = 0, key_y = 0;
  float stick_x = 0, stick_y = 0;
  bool run = false, jump = false;
  std::deque<LOG_LINE> log;
  std::vector<MOB> mobs;
  int32_t mobs_z = 0;
  std::vector<PLATE_LABEL> plates;

  // The tick's own fields.
  double last_tick = 0;
  double time_step = 0;
  int32_t villager_chat = -1;  // last agreed with the world; -1 unknown
  bool menu_request = false;  // raised by the play screen, taken by the tick
  double last_walk_command = -10;
  int32_t facing = 6;
  bool follow_initialised = false;
  float focus_x = 0, focus_y = 0, focus_height = 0;
  float base_offset = 0;
  float target_x = 0, target_y = 0, target_height = 0;
  float indoor_blend = 0;
  bool fight_camera = false;
  float fight_yaw = 0, fight_distance = 14;
  bool base_offset_known = false;

  // The camera orbit and what the tick derives from it.
  float yaw = 0.785398f, pitch = 0.62f, distance = 13;
  float effective_pitch = 0.62f, effective_distance = 13;
};

// The one session of the program; main thread only.
SESSION& session();

void set_world(const char* address, const char* name);
void enter_world(const char* name, const char* password);
void start_connecting(const char* password);
void set_save_password_mode(int mode);
void set_password(const char* text);
std::string take_password_to_save();
int session_state();
const std::string& world_address();
const std::string& character_name();
const std::string& status_sentence();
const std::string& people_name();
const char* default_world_address();

void request_view(bool full);
void on_auth(const json::VALUE& message);
void end_session(const char* sentence);
void reset_for_new_land();

// The session's own parts of ending it, as the program orders them among
// the other areas' (the camera follow also with new land).
void forget_camera_follow();
// Empties the creature list and its base height.
void clear_creature_list();
void stop_key_walk();
void clear_plate_list();
// The follow's base offset unknown, the stick at rest, run and jump off.
void forget_walk_state();

void set_key_direction(int x, int y);
void set_stick_axes(double x, double y);
void set_move_flags(bool run, bool jump);
void orbit_camera(float yaw_step, float pitch_step, float distance_step);
int walk_direction();
// Some window is open that keeps the player from walking (the program
// names them: the game menu, the Near, settings, Views, report, live map
// and interface windows).
bool any_window_open();
// The sky, daylight and fog of the game clock's phase.
void day_light();

}  // namespace y3d
