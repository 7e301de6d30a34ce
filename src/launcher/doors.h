// The entry doors (terms, rebirth, password reset, character creator): which
// one is open, what they read from the world and what they ask the session
// to do. Main thread only.
#pragma once
#include "base/json.h"
#include "launcher/look.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace y3d {

enum : int32_t { DOOR_NONE = 0, DOOR_CREATOR = 1, DOOR_TERMS = 2, DOOR_REBIRTH = 3, DOOR_RESET = 4 };
enum : int32_t { DOOR_SEND = 0, DOOR_SEND_AS = 1, DOOR_LOGIN_TERMS = 2, DOOR_END_SESSION = 3 };

struct DOOR_REQUEST {
  int32_t kind = 0;
  std::string text;
  std::string second_text;
  int32_t number = 0;
};

struct PEOPLE_ABILITY {
  std::string name, kind, text;
};

struct PEOPLE_ENTRY {
  std::string id, name, tagline;
  bool has_attrs = false;
  int32_t strength = 0, dexterity = 0, vitality = 0, intellect = 0, spirit = 0;
  std::vector<PEOPLE_ABILITY> abilities;
  float height_min = 155, height_max = 195;  // cm
  float weight_min = 50, weight_max = 110;   // kg
};

struct LOOK_COLOUR {
  std::string colour;  // "#rrggbb" as the world sends it
  std::string name;
};

struct HAIR_STYLE {
  std::string id, name;
};

struct TERMS {
  int32_t version = 0;
  std::string title = "Before you enter";
  std::vector<std::string> lines;
};

struct REBIRTH_OFFER {
  bool in_world = false;
  int32_t cost = 0;  // gold
  std::string people;
};

struct DOORS {
  int32_t door_state = DOOR_NONE;
  bool creator_info_received = false;  // never false again within a run
  std::vector<PEOPLE_ENTRY> peoples;
  std::vector<LOOK_COLOUR> skin_colours, hair_colours, eye_colours;
  std::vector<HAIR_STYLE> hair_styles;
  TERMS terms;
  bool terms_accepted = false;
  bool terms_agreed = false;
  bool terms_from_login = false;
  uint8_t terms_return_state = 0;
  int32_t creator_people = -1;  // index in peoples
  std::string creator_name, creator_password, creator_email;
  bool creator_agreed = false;
  std::string creator_error;
  REBIRTH_OFFER rebirth;
  std::string rebirth_error;
  std::string reset_name, reset_code, reset_password;
  bool reset_code_sent = false;
  std::string reset_info = "Enter your name. If your character has an email address, we will send a code to it.";
  std::string reset_error;
  std::deque<DOOR_REQUEST> door_requests;
};

// The doors' state, for the door screens.
DOORS& doors();

// True when a door took the message.
bool on_door_message(const json::VALUE& message);
void on_rebirth_offer(const json::VALUE& message);
void open_reset_door(const char* name);
void open_creator_door();
void open_terms_door();
void close_doors();
bool door_is_open();
bool rebirth_in_world();
bool needs_creator_info();

void push_door_request(int32_t kind, const std::string& text);
void push_door_request(DOOR_REQUEST request);
// False, with out untouched, when nothing waits.
bool pop_door_request(DOOR_REQUEST& out);
void clear_door_requests();

LOOK default_look();
void set_default_looks();
// The [colour, name] pairs of array, or the count defaults when none is usable.
std::vector<LOOK_COLOUR> read_colour_list(const json::VALUE& array, const char* const* defaults, int count);

}  // namespace y3d
