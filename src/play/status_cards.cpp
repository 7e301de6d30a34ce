#include "play/status_cards.h"

// No status cards or compass are drawn yet.
namespace y3d {

void draw_status_cards() {}
void draw_hud_compass(float) {}

}  // namespace y3d
