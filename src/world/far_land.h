// Far land: the coarse ground beyond the view, as the session hands it in.
#pragma once

#include "frame/json.h"

namespace y3d {

// True when the message was far land.
bool on_far_land_message(const json::VALUE& message);

}  // namespace y3d
