// Clickable words of the story pane and the commands they queue.
#pragma once
#include <string>

namespace y3d {

// The oldest command a word click queued; false when none waits.
bool take_text_command(std::string& out);

}  // namespace y3d
