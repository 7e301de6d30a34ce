#include "frame/sdl_layer.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace sdl3 {
namespace {
std::string app_name = "SDL Application";
std::string base_path;
bool base_path_read = false;
}  // namespace

bool SDL_SetAppMetadata(const char* name, const char* version, const char* identifier) {
  (void)version;
  if (name && *name) app_name = name;
  // SDL2 has no metadata; the hints below are where it reads the same facts.
  if (identifier && *identifier) ::SDL_SetHint("SDL_VIDEO_X11_WMCLASS", identifier);
  ::SDL_SetHint(SDL_HINT_APP_NAME, app_name.c_str());
  ::SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, app_name.c_str());
  return true;
}

bool SDL_Init(SDL_InitFlags flags) {
  // The SDL3 bits equal SDL2's (gamepad is SDL2's game controller bit).
  if (::SDL_Init(flags) != 0) return false;
  if (flags & 0x20u) {
    // SDL2 quietly falls back to a windowless driver when no display opens;
    // the program must fail instead, as SDL3 does.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* driver = ::SDL_GetCurrentVideoDriver();
    bool fake = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                           std::strcmp(driver, "evdev") == 0);
    if (fake && !(asked && std::strstr(asked, driver))) {
      ::SDL_Quit();
      ::SDL_SetError("No available video device");
      return false;
    }
  }
  return true;
}

void SDL_Quit() { ::SDL_Quit(); }

const char* SDL_GetError() { return ::SDL_GetError(); }

uint64_t SDL_GetTicksNS() {
  static const Uint64 freq = ::SDL_GetPerformanceFrequency();
  static const Uint64 start = ::SDL_GetPerformanceCounter();
  Uint64 ticks = ::SDL_GetPerformanceCounter() - start;
  return (uint64_t)((ticks / freq) * 1000000000ull + (ticks % freq) * 1000000000ull / freq);
}

const char* SDL_GetBasePath() {
  if (!base_path_read) {
    base_path_read = true;
    if (char* p = ::SDL_GetBasePath()) {
      base_path = p;
      ::SDL_free(p);
    }
  }
  return base_path.empty() ? nullptr : base_path.c_str();
}

void SDL_Delay(uint32_t ms) { ::SDL_Delay(ms); }

}  // namespace sdl3
