// What the session and its tick hand to the areas above them: tables of
// entries run in their order, and a few questions. The program fills them
// once at start; an empty table runs nothing, and an unset question answers
// as though no screen were up.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace y3d {

using SESSION_STEP = void (*)();
// A step of the tick, given the time in seconds since the loop began; the
// world's steps find the frame's clamped time step in the session.
using TICK_STEP = void (*)(double now);
using MESSAGE_READER = void (*)(const json::VALUE& message);
// True when it took the message: nothing after it in the chain sees it.
using MESSAGE_CLAIMER = bool (*)(const json::VALUE& message, double now);
// True when it took the camera's orbit steps for a view of its own.
using ORBIT_TAKER = bool (*)(float yaw_step, float pitch_step, float distance_step);

// A message the claim chain left, by its "t".
struct MESSAGE_HANDLER {
  const char* type;
  MESSAGE_READER handle;
};

// A creature fighting in view, as the text log's speaker search sees it:
// views into the fight's own record, valid until the next message.
struct FIGHT_CREATURE {
  std::string_view name, kind;
};

struct SESSION_HOOKS {
  // start_connecting hands each the world's address.
  std::vector<void (*)(const char* address)> world_chosen;
  // The world let the player in; it asks for the terms first.
  std::vector<SESSION_STEP> entered, terms_asked;
  // What end_session resets after the line is closed and the state is 1.
  std::vector<SESSION_STEP> end_of_session;
  // What reset_for_new_land forgets before the land file is loaded.
  std::vector<SESSION_STEP> new_land;

  // Every dispatched message, whatever each does with it.
  std::vector<MESSAGE_READER> readers;
  // Then the chain: the first that claims the message takes it.
  std::vector<MESSAGE_CLAIMER> claimers;
  // Then every handler of its "t".
  std::vector<MESSAGE_HANDLER> handlers;

  // The tick after the received messages, while a line is kept (states 2, 3).
  std::vector<TICK_STEP> line_steps;
  // Every tick from the login form on (states 1 to 3).
  std::vector<TICK_STEP> frame_steps;
  // In the world with a view held.
  std::vector<TICK_STEP> world_steps;

  // orbit_camera offers its steps to each; none taking them, the session's
  // own orbit turns.
  std::vector<ORBIT_TAKER> orbit_takers;
  // any_window_open asks each.
  std::vector<bool (*)()> windows;
  // add_log_line tells each of a line added.
  std::vector<void (*)(const std::string& kind, const std::string& text)> line_added;

  // An open entry door waits for the creator information.
  bool (*creator_info_wanted)() = [] { return false; };
  // A fight is shown in the picture: the player's walking waits.
  bool (*fight_view_active)() = [] { return false; };
  // The on-screen joystick's vector, x right and y up; false unless pushed.
  bool (*joystick_vector)(float& x, float& y) = [](float&, float&) { return false; };
  // How far beyond the camera the fog begins to count.
  float (*fog_margin)(float distance) = [](float distance) { return distance; };
  // The creatures of the fight in view, for the speaker search.
  const std::vector<FIGHT_CREATURE>& (*fight_creatures)() = []() -> const std::vector<FIGHT_CREATURE>& {
    static const std::vector<FIGHT_CREATURE> none;
    return none;
  };
};

// Main thread only.
SESSION_HOOKS& session_hooks();

}  // namespace y3d
