#include "menus/interface_window.h"

// The interface window does not exist yet, so it is never open.
namespace y3d {

bool interface_window_open() { return false; }

}  // namespace y3d
