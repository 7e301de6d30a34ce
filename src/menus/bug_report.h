// The bug and suggestion report: a window where the player picks a kind,
// says what happened and sends it to the world as one "bug" message; the
// world's "bug_ack" turns into thanks and the window closes by itself.
#pragma once
#include <string>

#include "base/json.h"

namespace y3d {

// True when it took a "bug_ack" message; one that answers no report sent
// is taken and changes nothing.
bool on_bug_ack(const json::VALUE& message);
bool bug_window_open();
// Opens the report for typing, keeping the kind and the texts of the last
// one; log (lines ending in newlines) goes with the report.
void open_bug_window(const std::string& log);
void close_bug_window();
// now: the frame time in seconds; also the clock of the closing after thanks.
void draw_bug_window(double now);

}  // namespace y3d
