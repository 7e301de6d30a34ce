#include "menus/picker.h"

#include <string>

// The picker does not search yet; it only keeps the world it would ask.
namespace y3d {
namespace {
std::string& picker_world() {
  static std::string* world = new std::string();
  return *world;
}
}  // namespace

void set_picker_world(const char* address) { picker_world() = address ? address : ""; }
bool picker_is_open() { return false; }

}  // namespace y3d
