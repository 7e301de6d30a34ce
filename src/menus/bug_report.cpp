#include "menus/bug_report.h"

// No report window exists yet: it never opens and no acknowledgement is awaited.
namespace y3d {

bool on_bug_ack(const json::VALUE&) { return false; }
bool bug_window_open() { return false; }
void open_bug_window(const std::string&) {}
void draw_bug_window(double) {}

}  // namespace y3d
