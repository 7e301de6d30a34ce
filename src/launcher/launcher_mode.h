// Launcher mode: installing, the launcher window and the hand-over to the
// installed program.
#pragma once

namespace sdl3 {
struct SDL_Window;
}

namespace y3d {

// The exit code (0 or more) to end with at once, or -1 to go on in
// launcher mode.
int install_or_uninstall(const char* joined, char** argv);
void start_launcher_page(sdl3::SDL_Window* window);
// False when the launcher window asked the program to quit.
bool launcher_frame();
bool launcher_is_open();
void draw_launcher_window(float t);
void draw_gold_vine();
// After shutdown: replaces the process with the chosen program, if any.
void exec_chosen_program();

}  // namespace y3d
