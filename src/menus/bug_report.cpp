#include "menus/bug_report.h"

// No report window exists yet: no acknowledgement is awaited.
namespace y3d {

bool on_bug_ack(const json::VALUE&) { return false; }
bool bug_window_open() { return false; }

}  // namespace y3d
