#include "play/story_words.h"

// No words are clickable yet: nothing is ever queued.
namespace y3d {

bool take_text_command(std::string&) { return false; }

}  // namespace y3d
