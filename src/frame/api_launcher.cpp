// The flat interface's entries for the launcher window.
#include <string>

#include "frame/api.h"
#include "launcher/launcher_window.h"

extern "C" {

void api_set_launcher_open(int flag) { y3d::set_launcher_open(flag != 0); }

void api_set_launcher_logo(int picture, int width, int height) {
  y3d::set_launcher_logo(picture, (float)width, (float)height);
}

void api_launcher_event(const char* json_text) { y3d::on_launcher_event(json_text); }

const char* api_pop_launcher_action() {
  // Valid until the next call; never freed, as the entries' texts are.
  static std::string* word = new std::string;
  return y3d::pop_launcher_action(*word) ? word->c_str() : nullptr;
}

}  // extern "C"
