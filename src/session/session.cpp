#include "session/session.h"

// Until the session can log in it only remembers what it was handed.
namespace y3d {
namespace {
std::string address, name, password;
int state = 0;
}  // namespace

void set_world(const char* world, const char* character) {
  address = world ? world : "";
  name = character ? character : "";
  password.clear();
  state = 1;
}

void enter_world(const char* character, const char* typed) {
  if (state == 0) set_world(nullptr, nullptr);
  name = character ? character : "";
  password = typed ? typed : "";
}

void set_save_password_mode(int) {}
void set_password(const char* text) { password = text ? text : ""; }
std::string take_password_to_save() { return {}; }
int session_state() { return state; }
const std::string& world_address() { return address; }
const std::string& character_name() { return name; }

}  // namespace y3d
