// The bug and suggestion report.
#pragma once
#include <string>

#include "base/json.h"

namespace y3d {

// True when it took a "bug_ack" message.
bool on_bug_ack(const json::VALUE& message);
bool bug_window_open();
// Opens the report with empty fields, keeping log to attach.
void open_bug_window(const std::string& log);
// now: the frame time in seconds.
void draw_bug_window(double now);

}  // namespace y3d
