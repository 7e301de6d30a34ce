/*
 * Passes settings calls on to the settings module; each text result is kept per function, so the
 * returned pointer outlives the call.
 */
#include "frame/api.h"
#include "base/settings.h"

#include <string>

extern "C" {

double api_setting_number(const char* name) { return y3d::setting_number(name); }

const char* api_setting_text(const char* name) {
  static std::string kept;
  kept = y3d::setting_text(name);
  return kept.c_str();
}

const char* api_write_settings() {
  static std::string kept;
  kept = y3d::write_settings();
  return kept.c_str();
}

// A null text is read as empty.
void api_read_settings(const char* text) { y3d::read_settings(text ? text : ""); }

int api_settings_generation() { return (int)y3d::settings_generation(); }

}  // extern "C"
