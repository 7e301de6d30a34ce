#include "play/hud_model.h"

// The HUD keeps nothing from the world yet.
namespace y3d {

int hud_read_message(const json::VALUE&) { return 0; }

}  // namespace y3d
