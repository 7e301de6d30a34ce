#include "frame/line_mode.h"

// No line can be opened yet, so there is nothing to log.
namespace y3d {

void line_mode_step(const std::string&) {}

}  // namespace y3d
