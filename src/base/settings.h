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
// Every setting back to its default, then what the lines of text set;
// answers how many lines, not empty, it could not take (a line holding a
// NUL byte among them: the program never writes one).
size_t read_settings(const std::string& text);

// settings.txt of the configuration folder, read at start-up: what can be
// read of it is taken. One that could not be read whole (larger than
// SETTINGS_FILE_MOST, unreadable, or holding lines that are not settings)
// is said on standard error, and the first save keeps it beside as
// "settings.txt.unread", or is refused while that cannot be done, so that
// nothing of the player's is lost to a save.
void load_settings_file();
// Writes the settings to settings.txt whole, or leaves it and says why.
void save_settings_file();
uint32_t settings_generation();
void set_system_reduced_motion(bool wish);
bool reduce_motion();
bool reduce_motion_chosen();

}  // namespace y3d
