#include "launcher/launcher_mode.h"

#include <cstring>

#include "launcher/installer.h"

// The launcher window is not built yet: no window is shown and nothing is
// chosen to run.
namespace y3d {

// "--uninstall" wins over "--launcher".
int install_or_uninstall(const char* joined, char**) {
  if (joined && std::strstr(joined, "--uninstall")) return launcher::uninstall_program();
  return launcher::install_program();
}
void start_launcher_page(sdl3::SDL_Window*) {}
bool launcher_frame() { return true; }
bool launcher_is_open() { return false; }
void draw_launcher_window(float) {}
void draw_gold_vine() {}
void exec_chosen_program() {}

}  // namespace y3d
