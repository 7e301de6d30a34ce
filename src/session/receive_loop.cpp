#include "session/receive_loop.h"

namespace y3d {

void session_tick(float) {}

}  // namespace y3d
