// The launcher window: the whole interface of launcher mode, declared every
// frame. It does no work of its own: it shows what the driver posts as page
// messages and queues the user's choices as action words for the driver.
// Main thread only. (launcher_is_open, draw_launcher_window and
// draw_gold_vine are declared in launcher_mode.h, for the frame.)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace y3d {

struct PATCH_NOTE {
  std::string title;
  std::vector<std::string> items;
};

// One drifting light of the background; lengths in UI units, angles in
// radians, movement per 1/60 s step.
struct LAUNCHER_MOTE {
  float x, y, drift_x, rise, size;
  uint32_t colour;
  float phase, twinkle;
};

struct LAUNCHER_VIEW {
  bool open = false;
  int32_t logo = -1;
  float logo_w = 0, logo_h = 0;
  std::string state = "checking";
  std::string doing = "Looking for updates\xE2\x80\xA6";
  double done = 0, total = 0;
  std::string build;
  std::vector<PATCH_NOTE> notes;
  bool notes_loaded = false;
  bool status_known = false;
  bool world_ok = false;
  int32_t online = 0;
  double uptime_s = 0;
  bool keeps_passwords = false;
  bool options_shown = false;
  std::vector<LAUNCHER_MOTE> motes;
  float last_w = 0, last_h = 0;
  float last_t = -1;
  float next_status_t = 60;
};

void set_launcher_open(bool open);
void set_launcher_logo(int32_t picture, float width, float height);
// One page message; null, unparsable or unknown ones change nothing.
void on_launcher_event(const char* json_text);
// False when no action word waits; otherwise the oldest goes to out.
bool pop_launcher_action(std::string& out);

// "%.1f GB", "%.1f MB" or "%d KB" (rounded half up).
std::string format_download_size(double bytes);
// How long the world has run: minutes (at least 1), hours below 48, days.
std::string uptime_text(double seconds);

// The model as it stands, and a fresh one (for tests).
const LAUNCHER_VIEW& launcher_view();
void reset_launcher_view();

}  // namespace y3d
