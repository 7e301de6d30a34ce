// The session's one step per frame: login, the received messages and their
// handlers, the end of a lost line, then the world's per-frame work.
#pragma once

namespace y3d {

// now: seconds since the main loop began.
void session_tick(float now);

}  // namespace y3d
