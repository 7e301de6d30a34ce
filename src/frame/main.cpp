#include "frame/api.h"
#include "frame/files.h"
#include "frame/login_file.h"
#include "frame/options.h"
#include "frame/sdl_layer.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  // A broken socket must show as a failed write, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::string joined = y3d::join_arguments(argc, argv);

  sdl3::SDL_SetAppMetadata("Yorvane", "1.0.0-alpha.1+1692", "com.yorvane.Yorvane");
  if (!sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO | sdl3::SDL_INIT_GAMEPAD)) {
    std::fprintf(stderr, "yorvane3d: SDL could not start: %s\n", sdl3::SDL_GetError());
    return 1;
  }

  std::string settings;
  if (y3d::read_text_file(y3d::config_path("settings.txt"), settings)) api_read_settings(settings.c_str());

  y3d::start_game_login(joined);

  sdl3::SDL_Quit();
  return 0;
}
