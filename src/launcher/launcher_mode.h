// Launcher mode: installing, the driver between the main loop, the
// launcher's worker threads and its window, and the hand-over to the
// installed program.
#pragma once
#include "base/sdl_layer.h"

namespace y3d {

// The exit code (0 or more) to end with at once, or -1 to go on in
// launcher mode.
int install_or_uninstall(const char* joined, char** argv);
// Main thread, once: opens the window's page and starts the status request
// and an update run.
void start_launcher_page(sdl3::SDL_Window* window);
// The page moves to a new window of a new renderer: its logo is made again.
void move_launcher_page(sdl3::SDL_Window* window);
// The title strip drags the borderless window, except over its buttons.
sdl3::SDL_HitTestResult launcher_hit_test(sdl3::SDL_Window* window, const sdl3::SDL_Point* point, void* data);
// Asks the site for the world's status, unless an answer is on its way.
void fetch_status();
// Starts an update run, unless one is under way.
void start_updating();
// Every pass of the main loop: false when the loop is to end.
bool launcher_frame();
bool launcher_is_open();
void draw_launcher_window(float t);
void draw_gold_vine();
// After shutdown: replaces the process with the chosen program, if any.
void exec_chosen_program();

}  // namespace y3d
