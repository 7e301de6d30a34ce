#include "play/skill_bar.h"

// The skill bar and the ability bar are not built yet.
namespace y3d {

void draw_skill_bar(bool) {}
void draw_ability_bar() {}

}  // namespace y3d
