// The interface window's open flag.
#pragma once

namespace y3d {

bool interface_window_open();

}  // namespace y3d
