#include "session/movement.h"

// Nothing is predicted yet: walking messages pass on unclaimed.
namespace y3d {

bool handle_position_message(const json::VALUE&) { return false; }
void reset_movement() {}

}  // namespace y3d
