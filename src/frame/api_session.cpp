#include "frame/api.h"
#include "session/session.h"

#include <string>

extern "C" {

void api_set_world(const char* address, const char* name) { y3d::set_world(address, name); }
void api_connect(const char* name, const char* password) { y3d::enter_world(name, password); }
void api_set_save_password_mode(int mode) { y3d::set_save_password_mode(mode); }
void api_set_password(const char* text) { y3d::set_password(text); }

const char* api_take_password_to_save() {
  static std::string kept;
  // Whatever the last caller read is a secret: wipe it before reuse.
  for (char& c : kept) c = 0;
  kept = y3d::take_password_to_save();
  return kept.c_str();
}

int api_session_state() { return y3d::session_state(); }
// Copies of their own: the session's strings change under a caller's feet.
const char* api_world_address() {
  static std::string kept;
  kept = y3d::world_address();
  return kept.c_str();
}

const char* api_character_name() {
  static std::string kept;
  kept = y3d::character_name();
  return kept.c_str();
}

}  // extern "C"
