// The bug and suggestion report as the session sees it.
#pragma once

#include "base/json.h"

namespace y3d {

// True when it took a "bug_ack" message.
bool on_bug_ack(const json::VALUE& message);
bool bug_window_open();

}  // namespace y3d
