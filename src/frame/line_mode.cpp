/*
 * Polls the line once per call, logging its state changes and whatever has arrived to a text file,
 * and sends one given text when the line is open. Until the log file can be opened, each call
 * retries that and returns before polling or sending.
 */
#include "frame/line_mode.h"

#include "frame/api.h"
#include "base/files.h"

#include <cstdio>

namespace y3d {

namespace {

struct LINE_MODE {
  FILE* log = nullptr;  // open until the process ends
  int logged_state = -1;  // none logged yet
  bool said = false;
};

LINE_MODE& line_mode() {
  static LINE_MODE* mode = new LINE_MODE();
  return *mode;
}

const char* state_name(int state) {
  static const char* const names[] = {"closed", "opening", "open", "failed"};
  return state >= 0 && state <= 3 ? names[state] : "unknown";
}

}  // namespace

void line_mode_step(const std::string& say_text) {
  LINE_MODE& mode = line_mode();
  if (!mode.log) {
    std::string path = config_path("line_log.txt");
    if (path.empty()) return;
    mode.log = std::fopen(path.c_str(), "w");
    if (!mode.log) {
      report_config_unwritable(path);
      return;
    }
  }
  int state = api_line_state();
  if (state != mode.logged_state) {
    std::fprintf(mode.log, "line %s %s\n", state_name(state), api_line_error());
    mode.logged_state = state;
  }
  // State 2 is "open". The flag is never cleared, so a line that closes and reopens does not send
  // the text twice.
  if (state == 2 && !say_text.empty() && !mode.said) {
    std::fprintf(mode.log, "sent %s\n", say_text.c_str());
    api_send_line_text(say_text.c_str());
    mode.said = true;
  }
  // Empties the queue until kind 0; logged words are cut at 160 bytes.
  for (;;) {
    int kind = api_receive_line();
    if (kind == 0) break;
    if (kind == 1)
      std::fprintf(mode.log, "words %d: %.160s\n", api_received_length(), api_received_text());
    else
      std::fprintf(mode.log, "bytes %d\n", api_received_length());
  }
  // Keeps the log readable while the process still runs.
  std::fflush(mode.log);
}

}  // namespace y3d
