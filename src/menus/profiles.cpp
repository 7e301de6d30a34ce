#include "menus/profiles.h"

// No profile is shown yet; only the world it would be fetched from is kept.
namespace y3d {
namespace {
std::string& profile_world() {
  static std::string* world = new std::string();
  return *world;
}
}  // namespace

void set_profile_world(const char* address) { profile_world() = address ? address : ""; }
void open_profile(const std::string&) {}
bool profile_is_open() { return false; }
void read_profile(const json::VALUE&) {}

}  // namespace y3d
