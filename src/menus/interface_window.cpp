#include "menus/interface_window.h"

// The interface window does not exist yet, so it never opens.
namespace y3d {

bool interface_window_open() { return false; }
void open_interface_window(int) {}
void draw_interface_window() {}

}  // namespace y3d
