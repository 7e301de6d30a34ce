// The desktop's wish for less motion, read from the settings portal at
// start and followed while it changes; it feeds the "auto" motion setting.
// Without a session bus or a portal nothing is wished: full motion.
#pragma once

namespace y3d {

// Connects to the session bus and asks the portal; waits for nothing.
void start_motion_portal();
// Takes the portal's answer and its changes, without waiting; once a frame.
void pump_motion_portal();
void stop_motion_portal();

}  // namespace y3d
