#include "play/skill_bar.h"

// The skill bar is not built yet.
namespace y3d {

void draw_skill_bar(bool) {}

}  // namespace y3d
