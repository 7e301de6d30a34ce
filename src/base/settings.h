// The one table of user preferences and the store of their current values.
// Readers ask by name every time; a change counter replaces callbacks.
#pragma once
#include <cstdint>
#include <string>

namespace y3d {

struct SETTING {
  const char* name;
  int type;  // 0 toggle, 1 number, 2 text
  double default_number;
  double minimum, maximum, step;
  const char* default_text;
};

int setting_count();
const SETTING& setting_row(int index);
double setting_number(const char* name);
bool setting_on(const char* name);
const std::string& setting_text(const char* name);
bool set_setting_number(const char* name, double x);
bool set_setting_text(const char* name, const char* text);
void reset_settings();
// The most settings.txt may hold: the program writes at most 51 lines of at
// most 400 bytes of value.
constexpr uint64_t SETTINGS_FILE_MOST = 256 * 1024;
std::string write_settings();
void read_settings(const std::string& text);
uint32_t settings_generation();
void set_system_reduced_motion(bool wish);
bool reduce_motion();
bool reduce_motion_chosen();

}  // namespace y3d
