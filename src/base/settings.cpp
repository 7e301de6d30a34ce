/*
 * Holds the preference table and one process-wide store of current values, in two arrays that
 * share the table's row index. Getters and setters turn a name into that index; setters check or
 * snap the value and raise a change counter when it differs. Loading applies the file's lines
 * through the same checks and notes whether the old file must be kept, and saving acts on that
 * note, so the load has to come before the first save. The store has no lock: it must not be
 * changed on one thread while another reads it.
 */
#include "base/settings.h"

#include "base/files.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace y3d {
namespace {

constexpr int TOGGLE = 0, NUMBER = 1, TEXT = 2;

// A row's place here is its index in numbers and texts and its place in the written file. Toggles
// keep the range 0 to 1, and text rows leave the number columns at 0.
const SETTING rows[] = {
    {"sound_on", TOGGLE, 1, 0, 1, 1, ""},
    {"sound_loudness", NUMBER, 60, 0, 100, 5, ""},
    {"music_on", TOGGLE, 1, 0, 1, 1, ""},
    {"music_loudness", NUMBER, 35, 0, 100, 5, ""},
    {"steps_on", TOGGLE, 1, 0, 1, 1, ""},
    {"steps_loudness", NUMBER, 20, 0, 100, 5, ""},
    {"villager_chat", TOGGLE, 1, 0, 1, 1, ""},
    {"voice_narrator", TEXT, 0, 0, 0, 0, ""},
    {"voice_speed", NUMBER, 0.9, 0.5, 1.5, 0.05, ""},
    {"voice_pause", NUMBER, 0.25, 0, 1, 0.05, ""},
    {"voice_dwell", NUMBER, 2, 2, 5, 1, ""},
    {"colour_filter", TEXT, 0, 0, 0, 0, "none"},
    {"filter_mode", TEXT, 0, 0, 0, 0, "correct"},
    {"filter_strength", NUMBER, 100, 0, 100, 5, ""},
    {"brightness", NUMBER, 100, 50, 150, 5, ""},
    {"gamma", NUMBER, 100, 50, 200, 5, ""},
    {"sharpen", NUMBER, 0, 0, 100, 5, ""},
    {"high_contrast", TOGGLE, 0, 0, 1, 1, ""},
    {"label_size", NUMBER, 100, 80, 200, 10, ""},
    {"interface_size", NUMBER, 100, 80, 140, 5, ""},
    {"text_style", TEXT, 0, 0, 0, 0, "plex"},
    {"motion", TEXT, 0, 0, 0, 0, "auto"},
    {"shapes", TOGGLE, 0, 0, 1, 1, ""},
    {"plate_style", TEXT, 0, 0, 0, 0, "slim_vine"},
    {"plate_spirit", TOGGLE, 1, 0, 1, 1, ""},
    {"plate_stamina", TOGGLE, 1, 0, 1, 1, ""},
    {"view_distance", NUMBER, 0, 0, 16, 1, ""},
    {"view_picture", TEXT, 0, 0, 0, 0, "3d"},
    {"view_text", TOGGLE, 0, 0, 1, 1, ""},
    {"voice_mode", TOGGLE, 0, 0, 1, 1, ""},
    {"voice_full", TOGGLE, 0, 0, 1, 1, ""},
    {"voice_battle", TEXT, 0, 0, 0, 0, "brief"},
    {"voice_fight", TOGGLE, 1, 0, 1, 1, ""},
    {"voice_hand", TEXT, 0, 0, 0, 0, "right"},
    {"voice_wake", TOGGLE, 0, 0, 1, 1, ""},
    {"view_zoom", NUMBER, 100, 50, 250, 10, ""},
    {"skill_bar", TEXT, 0, 0, 0, 0, ""},
    {"view_text_share", NUMBER, 34, 20, 70, 2, ""},
    {"side_shown", TOGGLE, 1, 0, 1, 1, ""},
    {"card_float", TEXT, 0, 0, 0, 0, ""},
    {"minimap_shown", TOGGLE, 1, 0, 1, 1, ""},
    {"picture_map_shown", TOGGLE, 1, 0, 1, 1, ""},
    {"fight_bar_folded", TOGGLE, 0, 0, 1, 1, ""},
    {"emoji_recent", TEXT, 0, 0, 0, 0, ""},
    {"joystick", TOGGLE, 1, 0, 1, 1, ""},
    {"chat_tab", TEXT, 0, 0, 0, 0, "all"},
    {"chat_channel", TEXT, 0, 0, 0, 0, "cmd"},
    {"window_mode", TEXT, 0, 0, 0, 0, "windowed"},
    {"resolution", TEXT, 0, 0, 0, 0, "auto"},
    {"renderer", TEXT, 0, 0, 0, 0, "auto"},
    {"save_password", TOGGLE, 0, 0, 1, 1, ""},
};
constexpr int row_count = (int)(sizeof rows / sizeof rows[0]);
// Adding or removing a row stops the build here, which is the moment to look again at the line
// count that SETTINGS_FILE_MOST rests on.
static_assert(row_count == 51);

// Both arrays have a slot for each row; the slot of the kind a row does not use stays 0 or empty.
// They are empty until the first use or load.
std::vector<double> numbers;
std::vector<std::string> texts;
// Compare it for inequality only, since it wraps round to 0.
uint32_t generation = 0;
bool system_reduced_motion = false;
// Gives setting_text something lasting to refer to when a name is unknown or not a text.
const std::string empty_text;

void fill_defaults() {
  numbers.resize(row_count);
  texts.resize(row_count);
  for (int i = 0; i < row_count; i++) {
    numbers[i] = rows[i].type == TEXT ? 0 : rows[i].default_number;
    texts[i] = rows[i].default_text;
  }
}

void ensure_store() {
  if (numbers.empty()) fill_defaults();
}

// Readers ask by the same literal names every frame: the row found for a
// name's address is remembered and a hit confirmed by one comparison, so a
// buffer reused for another name still finds its own row.
int find_row(const char* name) {
  if (!name) return -1;
  struct MEMO {
    const char* name;
    int row;
  };
  // One memo for each thread, so lookups need no lock. It starts zeroed, and a null name has
  // already been turned away, so an unused slot cannot match.
  thread_local MEMO memo[64];
  // The multiplication spreads nearby addresses, and the top 6 bits (64 - 58) give a slot from 0
  // to 63; the shift and the array size must change together.
  MEMO& m = memo[((uintptr_t)name * 0x9E3779B97F4A7C15ull) >> 58];
  if (m.name == name && std::strcmp(rows[m.row].name, name) == 0) return m.row;
  for (int i = 0; i < row_count; i++)
    if (std::strcmp(rows[i].name, name) == 0) {
      m = MEMO{name, i};
      return i;
    }
  // A miss is not remembered, so an unknown name walks the whole table at each call.
  return -1;
}

// Steps count from the minimum, halves going up: 33 for view_text_share (20 to 70 by 2) gives
// floor(6.5 + 0.5) = 7 steps, so 34. Keep a new row's range a whole number of steps, or snapping
// can pass the maximum: 0 to 10 by 4 would turn 10 into 12.
double clamp_and_snap(const SETTING& row, double x) {
  if (row.type == TOGGLE) return x != 0 ? 1 : 0;
  if (x < row.minimum) x = row.minimum;
  if (x > row.maximum) x = row.maximum;
  if (row.step > 0) x = row.minimum + row.step * std::floor((x - row.minimum) / row.step + 0.5);
  return x;
}

// A control byte such as a newline would break the one-line-per-setting form on reading back.
// Bytes from 0x80 up pass, so UTF-8 text is allowed; the limit counts bytes, not characters.
bool text_allowed(const char* text, size_t length) {
  if (length > 400) return false;
  for (size_t i = 0; i < length; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c < 0x20 || c == '=' || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

int setting_count() { return row_count; }

// An index outside the table answers the first row, so the reference is valid in either case.
const SETTING& setting_row(int index) { return rows[index >= 0 && index < row_count ? index : 0]; }

double setting_number(const char* name) {
  ensure_store();
  int i = find_row(name);
  return i < 0 || rows[i].type == TEXT ? 0 : numbers[i];
}

bool setting_on(const char* name) { return setting_number(name) != 0; }

const std::string& setting_text(const char* name) {
  ensure_store();
  int i = find_row(name);
  return i < 0 || rows[i].type != TEXT ? empty_text : texts[i];
}

// True means the name took the value, not that anything changed. The comparison comes after
// snapping: 61 for a loudness of 60 snaps back to 60 and leaves the counter alone.
bool set_setting_number(const char* name, double x) {
  ensure_store();
  int i = find_row(name);
  if (i < 0 || rows[i].type == TEXT) return false;
  double v = clamp_and_snap(rows[i], x);
  if (v != numbers[i]) {
    numbers[i] = v;
    generation++;
  }
  return true;
}

bool set_setting_text(const char* name, const char* text) {
  ensure_store();
  int i = find_row(name);
  if (i < 0 || rows[i].type != TEXT || !text) return false;
  size_t length = std::strlen(text);
  if (!text_allowed(text, length)) return false;
  if (texts[i] != text) {
    texts[i].assign(text, length);
    generation++;
  }
  return true;
}

// The counter rises even when all values were at their defaults already.
void reset_settings() {
  fill_defaults();
  generation++;
}

// A value left at its default is not written, so it follows the table if that default is later
// changed.
std::string write_settings() {
  ensure_store();
  std::string out;
  for (int i = 0; i < row_count; i++) {
    const SETTING& row = rows[i];
    if (row.type == TEXT) {
      if (texts[i] != row.default_text) out += std::string(row.name) + "=" + texts[i] + "\n";
    } else if (numbers[i] != row.default_number) {
      char number[64];
      std::snprintf(number, sizeof number, "%g", numbers[i]);
      out += std::string(row.name) + "=" + number + "\n";
    }
  }
  return out;
}

namespace {

// Takes one line of settings.txt; false when it sets nothing.
bool read_line(const std::string& line) {
  size_t eq = line.find('=');
  if (eq == std::string::npos || line.find('\0') != std::string::npos) return false;
  // The memo may keep this temporary's address after it is gone; find_row only compares that
  // address and reads the characters through the name it was just given.
  int i = find_row(line.substr(0, eq).c_str());
  if (i < 0) return false;
  std::string value = line.substr(eq + 1);
  if (rows[i].type == TEXT) {
    if (!text_allowed(value.data(), value.size())) return false;
    texts[i] = value;
    return true;
  }
  // Trailing characters are ignored, so "60abc" reads as 60, while "abc" sets nothing. An
  // overflowing number becomes infinite and is refused before it reaches the clamp.
  const char* begin = value.c_str();
  char* stop = nullptr;
  double x = std::strtod(begin, &stop);
  if (stop == begin || !std::isfinite(x)) return false;
  numbers[i] = clamp_and_snap(rows[i], x);
  return true;
}

}  // namespace

size_t read_settings(const std::string& text) {
  // Settings the text does not mention must not keep their earlier values. When a name comes
  // twice, the later line wins.
  fill_defaults();
  size_t unread = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Accepts Windows line ends; a line of nothing but the carriage return then counts as empty,
    // not as unread.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && !read_line(line)) unread++;
  }
  generation++;
  return unread;
}

// ---- settings.txt ----

namespace {

constexpr const char SETTINGS_FILE[] = "settings.txt";

// The file as start-up found it, when it could not be read whole: kept
// beside under this name by the first save.
struct SETTINGS_FILE_STATE {
  bool keep_found = false;
  // Holds the refusal message to one for each load, however many saves are tried.
  bool refusal_said = false;
};
SETTINGS_FILE_STATE file_state;

std::string kept_path(const std::string& path) { return path + ".unread"; }

std::string lines_text(size_t n) {
  return std::to_string(n) + (n == 1 ? " line that is not a setting" : " lines that are not settings");
}

}  // namespace

void load_settings_file() {
  file_state = SETTINGS_FILE_STATE();
  const std::string path = config_path(SETTINGS_FILE);
  std::string text;
  // One byte past the limit tells a larger file, whose start is still read.
  FILE_FAULT fault = read_text_file(path, SETTINGS_FILE_MOST + 1, text, READ_START);
  // Taken at once, because building the strings below may change errno before the report uses it.
  const int error = errno;
  if (fault == FILE_MISSING) return;  // the usual first start
  const std::string keeping = "the next save keeps it as " + kept_path(path);
  if (fault == FILE_UNREADABLE) {
    file_state.keep_found = true;
    errno = error;
    report_file_fault(path, fault, SETTINGS_FILE_MOST, ("the default settings are used, and " + keeping).c_str());
    return;
  }
  if (fault != FILE_READ) {
    report_file_fault(path, fault, SETTINGS_FILE_MOST, "the default settings are used");
    return;
  }
  const bool larger = text.size() > SETTINGS_FILE_MOST;
  if (larger) {
    // The line the limit cut through is not read either.
    text.resize(SETTINGS_FILE_MOST);
    // A cut line could still look whole: "view_distance=16" may end as "view_distance=1". With no
    // newline at all, nothing is read.
    size_t last = text.rfind('\n');
    text.resize(last == std::string::npos ? 0 : last + 1);
  }
  const size_t unread = read_settings(text);
  file_state.keep_found = larger || unread > 0;
  if (larger)
    report_file_fault(path, FILE_TOO_LARGE, SETTINGS_FILE_MOST,
                      ("the settings in its first " + std::to_string(SETTINGS_FILE_MOST / 1024) + " KiB are used, and " +
                       keeping)
                          .c_str());
  else if (unread > 0)
    std::fprintf(stderr, "yorvane3d: %s holds %s; the others are used, and %s\n", path.c_str(),
                 lines_text(unread).c_str(), keeping.c_str());
}

void save_settings_file() {
  const std::string path = config_path(SETTINGS_FILE);
  if (path.empty()) return;
  const std::string text = write_settings();
  if (!file_state.keep_found) {
    if (!write_file_replacing(path, text)) report_config_unwritable(path);
    return;
  }
  const std::string kept = kept_path(path);
  // Once the old file is kept, the flag drops so that a later save does not put the program's own
  // file over it. After either failure the flag stays, and the next save tries to keep it again.
  switch (write_file_keeping_old(path, text, kept)) {
    case WRITTEN:
      file_state.keep_found = false;
      break;
    case NOT_WRITTEN:
      report_config_unwritable(path);
      break;
    case NOT_KEPT:
      if (!file_state.refusal_said)
        std::fprintf(stderr, "yorvane3d: %s could not be kept as %s (%s); the settings are not saved\n", path.c_str(),
                     kept.c_str(), std::strerror(errno));
      file_state.refusal_said = true;
      break;
  }
}

uint32_t settings_generation() { return generation; }

void set_system_reduced_motion(bool wish) {
  if (wish != system_reduced_motion) {
    system_reduced_motion = wish;
    generation++;
  }
}

// The desktop's wish counts only under "auto"; a word other than "auto" and "reduce" means full
// motion.
bool reduce_motion() {
  const std::string& motion = setting_text("motion");
  return motion == "reduce" || (motion == "auto" && system_reduced_motion);
}

bool reduce_motion_chosen() { return setting_text("motion") == "reduce"; }

}  // namespace y3d
