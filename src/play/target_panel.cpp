#include "play/target_panel.h"

// No target is picked yet.
namespace y3d {

void draw_target_panel(bool) {}

}  // namespace y3d
