// Line mode: a bare line to a given address, its traffic logged to
// line_log.txt in the configuration folder.
#pragma once
#include <string>

namespace y3d {

// One pass of line mode's duties; called by the main loop while the
// "--line=" address is not empty.
void line_mode_step(const std::string& say_text);

}  // namespace y3d
