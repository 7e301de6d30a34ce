#include "launcher/launcher_mode.h"

// Launcher mode is not built yet: nothing is installed, no window is shown
// and nothing is chosen to run.
namespace y3d {

int install_or_uninstall(const char*, char**) { return -1; }
void start_launcher_page(sdl3::SDL_Window*) {}
bool launcher_frame() { return true; }
bool launcher_is_open() { return false; }
void draw_launcher_window(float) {}
void draw_gold_vine() {}
void exec_chosen_program() {}

}  // namespace y3d
