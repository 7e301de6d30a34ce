// Profiles: the request "profile_get", the world's "profile" answer kept in
// one record, the editable copy of one's own profile and the address the
// profile's pictures and pages are fetched from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "session/world_store.h"

namespace y3d {

struct BOARD_ENTRY {
  std::string id, from, text;
  double at = 0;  // milliseconds since 1970 UTC
};

struct PROFILE {
  std::string name, god, worn, title, pronouns, people, status, about, interests, contact, last_seen;
  bool online = false;
  int32_t achievements = 0;
  double ach_points = 0;
  bool board_on = false, board_hidden = false;
  std::vector<BOARD_ENTRY> board;  // oldest first
  bool own = false;
  double av = 0;  // the uploaded picture's version; 0 or less: none
  APPEARANCE look;
};

// The six editable lines in the profile window's order: about, title,
// pronouns, status, interests, contact.
constexpr int PROFILE_FIELDS = 6;
extern const char* const profile_field_keys[PROFILE_FIELDS];

struct PROFILE_EDIT {
  std::string fields[PROFILE_FIELDS];
  std::vector<std::string> hide;  // "avatar", "board" and field keys
  bool board_on = false;
};

// The world address the profile's web addresses are built from; null empties it.
void set_profile_world(const char* address);
const std::string& profile_world();
// Asks the world for the profile of name; an empty name is one's own.
void request_profile(const std::string& name);
// Closes any card first: the UI action "profile:" + name.
void open_profile(const std::string& name);
// A "profile" message: the profile window opens on it when it is accepted.
void read_profile(const json::VALUE& message);
bool profile_is_open();
void close_profile();
const PROFILE& current_profile();
PROFILE_EDIT& profile_edit();
// Lists key at the end of the hide list, or takes it out; never twice.
void set_hidden(const std::string& key, bool hidden);
bool is_hidden(const std::string& key);
// The next own profile refreshes the edits ("Save profile" sets it).
void set_reload_edits();
// The board message being written.
std::string& board_draft();
// The text as a JSON string, quotes included.
std::string json_string(const std::string& text);
// The profile request for name: cut to its last whole character within
// 20 bytes.
std::string profile_request_text(const std::string& name);

}  // namespace y3d
