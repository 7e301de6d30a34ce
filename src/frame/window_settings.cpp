/*
 * Opens the game window together with its renderer, replaces it after a lost device, and brings it
 * in line with the display settings. Opening tries Vulkan if asked, then OpenGL ES with and
 * without multisampling. The settings last applied are remembered as one string, so a repeated
 * call changes nothing; reopening forgets them, and the next call sets up the new window. That
 * call works on the window in the shared frame state, which the caller must have stored there
 * first.
 */
#include "frame/window_settings.h"

#include <cstdio>
#include <string>

#include "frame/api.h"
#include "frame/events.h"
#include "render/renderer.h"
#include "world/scene_state.h"

namespace y3d {
namespace {
std::string last_applied;
bool last_applied_set = false;

// The attributes are set before the window is made because SDL chooses its pixel format from them
// then. The reset keeps values of an earlier try out of this one.
sdl3::SDL_Window* gles_window(int width, int height, sdl3::SDL_WindowFlags flags, bool multisampled) {
  sdl3::SDL_GL_ResetAttributes();
  sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_CONTEXT_PROFILE_MASK, sdl3::SDL_GL_CONTEXT_PROFILE_ES);
  sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_CONTEXT_MINOR_VERSION, 0);
  sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_DEPTH_SIZE, 24);
  sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_MULTISAMPLEBUFFERS, multisampled ? 1 : 0);
  sdl3::SDL_GL_SetAttribute(sdl3::SDL_GL_MULTISAMPLESAMPLES, multisampled ? 4 : 0);
  return sdl3::SDL_CreateWindow("Yorvane", width, height, flags | sdl3::SDL_WINDOW_OPENGL);
}
}  // namespace

// Range checks are left to the callers. On false the width may already be written: "1280x" stores
// 1280 and still fails.
bool read_size(const char* text, int* width, int* height) {
  return text && std::sscanf(text, "%dx%d", width, height) == 2;
}

// On success the caller owns the window, which is still hidden. On null, *failed holds a window
// whose renderer did not start, for the caller to destroy, or null if no window could be made.
sdl3::SDL_Window* open_game_window(int width, int height, bool launcher, bool try_vulkan,
                                   sdl3::SDL_Window** failed) {
  if (failed) *failed = nullptr;
  sdl3::SDL_WindowFlags flags = sdl3::SDL_WINDOW_HIGH_PIXEL_DENSITY | sdl3::SDL_WINDOW_HIDDEN |
                                (launcher ? sdl3::SDL_WINDOW_BORDERLESS : sdl3::SDL_WINDOW_RESIZABLE);
  if (try_vulkan) {
    sdl3::SDL_Window* window = sdl3::SDL_CreateWindow("Yorvane", width, height, flags | sdl3::SDL_WINDOW_VULKAN);
    if (window) {
      set_gles_only(false);
      if (open_renderer(window)) return window;
      std::printf("yorvane3d: Vulkan could not start; OpenGL ES 3 is tried instead\n");
      std::fflush(stdout);
      sdl3::SDL_DestroyWindow(window);
    }
  }
  sdl3::SDL_Window* window = gles_window(width, height, flags, true);
  // Multisampling is dropped when the window cannot be made with it, not when the renderer fails
  // on it.
  if (!window) window = gles_window(width, height, flags, false);
  if (!window) return nullptr;
  set_gles_only(true);
  if (open_renderer(window)) return window;
  if (failed) *failed = window;
  return nullptr;
}

sdl3::SDL_Window* reopen_with_gles(sdl3::SDL_Window* lost, bool launcher, sdl3::SDL_Window** failed) {
  int width = 0, height = 0, x = 0, y = 0;
  sdl3::SDL_GetWindowSize(lost, &width, &height);
  sdl3::SDL_GetWindowPosition(lost, &x, &y);
  // The renderer on the lost device is stopped before its window goes.
  sdl3::SDL_Window* window =
      open_game_window(width > 0 ? width : 1280, height > 0 ? height : 720, launcher, false, failed);
  // Destroyed even when no new window came, so the caller must not use it again either way.
  sdl3::SDL_DestroyWindow(lost);
  if (window) sdl3::SDL_SetWindowPosition(window, x, y);
  last_applied_set = false;  // the new window has none of the settings yet
  return window;
}

void apply_window_settings() {
  FRAME_STATE& frame = frame_state();
  if (!frame.window) return;
  std::string mode = api_setting_text("window_mode") ? api_setting_text("window_mode") : "";
  std::string resolution = api_setting_text("resolution") ? api_setting_text("resolution") : "";
  std::string key = mode + " " + resolution;
  // Main calls this after a change to any setting; without this check an unrelated one would
  // resize and centre the window again.
  if (last_applied_set && key == last_applied) return;
  last_applied = key;
  last_applied_set = true;

  int w = 0, h = 0;
  bool valid = read_size(resolution.c_str(), &w, &h) && w >= 640 && h >= 480;
  sdl3::SDL_DisplayID display = sdl3::SDL_GetDisplayForWindow(frame.window);
  if (mode == "exclusive" && valid) {
    sdl3::SDL_DisplayMode closest;
    if (sdl3::SDL_GetClosestFullscreenDisplayMode(display, w, h, 0, false, &closest))
      sdl3::SDL_SetWindowFullscreenMode(frame.window, &closest);
    else
      sdl3::SDL_SetWindowFullscreenMode(frame.window, nullptr);
    sdl3::SDL_SetWindowFullscreen(frame.window, true);
  } else if (mode == "borderless" || mode == "exclusive") {
    // "exclusive" with an unreadable size or one below 640 by 480 also ends here.
    sdl3::SDL_SetWindowFullscreenMode(frame.window, nullptr);
    sdl3::SDL_SetWindowFullscreen(frame.window, true);
  } else {
    sdl3::SDL_SetWindowFullscreen(frame.window, false);
    // A size given at start-up outranks the saved resolution.
    if (!valid || frame.size_given) {
      w = frame.window_width > 0 ? frame.window_width : 1280;
      h = frame.window_height > 0 ? frame.window_height : 720;
    }
    sdl3::SDL_Rect usable;
    // Shrinks to the area left free by panels: 1920x1080 on a usable 1920x1040 becomes 1920x1040.
    if (sdl3::SDL_GetDisplayUsableBounds(display, &usable)) {
      if (w > usable.w) w = usable.w;
      if (h > usable.h) h = usable.h;
    }
    sdl3::SDL_SetWindowSize(frame.window, w, h);
    sdl3::SDL_SetWindowPosition(frame.window, sdl3::SDL_WINDOWPOS_CENTERED, sdl3::SDL_WINDOWPOS_CENTERED);
  }
}

}  // namespace y3d
