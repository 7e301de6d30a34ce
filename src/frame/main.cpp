// The entry point: start-up, the main loop and shutdown, in the three modes
// (launcher, game, sample) chosen once at start-up.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "a11y/a11y_bridge.h"
#include "frame/api.h"
#include "frame/events.h"
#include "base/files.h"
#include "frame/line_mode.h"
#include "frame/login_file.h"
#include "base/options.h"
#include "frame/sample_scene.h"
#include "base/sdl_layer.h"
#include "frame/window_settings.h"
#include "launcher/launcher_mode.h"
#include "net/password_store.h"
#include "render/renderer.h"
#include "world/frame_driver.h"
#include "world/scene_state.h"

namespace {

using namespace y3d;

// Where the process ends. Worker threads are detached (the world line,
// fetches, sound loading, the mesh pool) and may still run here; the state
// they share lives in statics. So after the orderly shutdown the process
// ends without running static destructors or atexit handlers: nothing a
// thread still touches is torn down under it.
[[noreturn]] void end_process(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

float display_scale_of(sdl3::SDL_Window* window) {
  float s = sdl3::SDL_GetWindowDisplayScale(window);
  return s > 0 ? s : 1.0f;
}

void write_settings_file() {
  std::string path = config_path("settings.txt");
  if (path.empty()) return;
  const char* text = api_write_settings();
  write_file_replacing(path, text ? text : "");
}

}  // namespace

// The picture pack's reader over the open pack file.
static bool read_pack_file(void* file, uint64_t offset, uint8_t* destination, uint32_t length) {
  return y3d::read_pack_bytes(static_cast<FILE*>(file), offset, destination, length);
}

int main(int argc, char** argv) {
  // A broken socket must show as a failed write, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::string joined = join_arguments(argc, argv);
  FRAME_STATE& frame = frame_state();

  // ---- Start-up ----

  sdl3::SDL_SetAppMetadata("Yorvane", PROGRAM_VERSION, "com.yorvane.Yorvane");
  if (!sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO | sdl3::SDL_INIT_GAMEPAD)) {
    std::fprintf(stderr, "yorvane3d: SDL could not start: %s\n", sdl3::SDL_GetError());
    return 1;
  }

  if (option_given(joined, "--launcher") || option_given(joined, "--uninstall")) {
    frame.launcher_mode = true;
    int code = install_or_uninstall(joined.c_str(), argv);
    if (code >= 0) {
      sdl3::SDL_Quit();
      end_process(code);
    }
  }

  size_t size_at = joined.find("--size=");
  if (size_at != std::string::npos) {
    int w = 0, h = 0;
    if (std::sscanf(joined.c_str() + size_at, "--size=%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
      frame.window_width = w;
      frame.window_height = h;
      frame.size_given = true;
    }
  }

  std::string settings_text;
  if (read_text_file(config_path("settings.txt"), settings_text)) api_read_settings(settings_text.c_str());
  int settings_seen = api_settings_generation();

  if (frame.launcher_mode) {
    frame.window_width = 1100;
    frame.window_height = 680;
  } else if (!frame.size_given) {
    int w = 0, h = 0;
    if (read_size(api_setting_text("resolution"), &w, &h) && w >= 640 && h >= 480) {
      frame.window_width = w;
      frame.window_height = h;
    }
  }
  float user_scale = (float)option_number(joined, "--scale=", 1.0);
  float safe_inset = (float)option_number(joined, "--safe=", 0.0);

  const char* renderer_setting = api_setting_text("renderer");
  bool try_vulkan =
      !option_given(joined, "--gles") && !(renderer_setting && std::strcmp(renderer_setting, "gles3") == 0);
  sdl3::SDL_Window* failed = nullptr;
  sdl3::SDL_Window* window =
      open_game_window(frame.window_width, frame.window_height, frame.launcher_mode, try_vulkan, &failed);
  if (!window) {
    sdl3::SDL_ShowSimpleMessageBox(sdl3::SDL_MESSAGEBOX_ERROR, "Yorvane",
                                   "The graphics card could not be started with Vulkan or OpenGL ES 3. Bringing the "
                                   "graphics card's drivers up to date may help.",
                                   failed);
    if (failed) sdl3::SDL_DestroyWindow(failed);
    sdl3::SDL_Quit();
    end_process(1);
  }
  frame.window = window;

  if (sdl3::SDL_Surface* icon = sdl3::SDL_LoadBMP(data_path("yorvane.bmp").c_str())) {
    sdl3::SDL_SetWindowIcon(window, icon);
    sdl3::SDL_DestroySurface(icon);
  }
  sdl3::SDL_ShowWindow(window);
  if (!frame.launcher_mode) apply_window_settings();
  sdl3::SDL_StartTextInput(window);
  sdl3::SDL_GetWindowSizeInPixels(window, &frame.pixel_width, &frame.pixel_height);

  std::vector<uint8_t> bytes;
  if (read_binary_file("ui_font.bin", bytes)) api_load_ui_fonts(bytes.data(), (int)bytes.size());
  if (read_binary_file("third-party-notices.txt", bytes)) api_load_notices(bytes.data(), (int)bytes.size());
  api_set_audio_ready(1);
  // The pack stays open for the life of the process; pictures are read on demand.
  if (FILE* pack = std::fopen(data_path("pictures.ypak").c_str(), "rb")) {
    if (open_pictures(read_pack_file, pack) == 0) std::fclose(pack);
  }
  start_a11y(window);
  api_set_ui_metrics(display_scale_of(window), user_scale, safe_inset, safe_inset, safe_inset, safe_inset);

  int ui_page = (int)option_number(joined, "--ui=", -1);
  std::string line_address = option_text(joined, "--line=");
  std::string say_text = option_text(joined, "--say=");
  bool sample_mode =
      !frame.launcher_mode && (option_given(joined, "--scene") || ui_page >= 0 || !line_address.empty());
  frame.game_mode = !frame.launcher_mode && !sample_mode;

  if (frame.launcher_mode) {
    start_launcher_page(window);
    frame.ui_screen = true;
  } else if (frame.game_mode) {
    if (read_binary_file("land.bin", bytes)) api_load_land_file(bytes.data(), (int)bytes.size());
    frame.login_given = start_game_login(joined);
  } else {
    build_sample_scene();
  }
  if (!line_address.empty()) api_open_line(line_address.c_str());
  if (ui_page >= 0) {
    api_set_ui_page(ui_page);
    frame.ui_screen = ui_page != 0;
  }

  uint64_t start_ns = sdl3::SDL_GetTicksNS();
  double last_title_t = 0;
  int frame_count = 0;
  int previous_session_state = 0;
  bool save_password_was_on = api_setting_number("save_password") != 0;
  frame.previous_frame_t = 0;

  // ---- The main loop ----

  // Frames are paced by the renderer's present; the loop itself sleeps only
  // while the window is minimised.
  for (;;) {
    event_step();
    input_state().swallow_text = false;
    if (frame.quit) break;

    if (!frame.view_size_current && frame.pixel_width > 0 && frame.pixel_height > 0) {
      set_view_size(frame.pixel_width, frame.pixel_height);
      api_set_ui_metrics(display_scale_of(window), user_scale, safe_inset, safe_inset, safe_inset, safe_inset);
      frame.view_size_current = true;
    }
    if (frame.pixel_width <= 0 || frame.pixel_height <= 0 ||
        (sdl3::SDL_GetWindowFlags(window) & sdl3::SDL_WINDOW_MINIMIZED)) {
      sdl3::SDL_Delay(50);
      continue;
    }

    double t = (double)(sdl3::SDL_GetTicksNS() - start_ns) / 1e9;
    if (input_state().gamepad && (frame.ui_screen || frame.game_mode)) gamepad_step();

    if (frame.game_mode) {
      movement_step(t);
      api_tick((float)t, 8);
      int s = api_session_state();
      if (s == 3 && previous_session_state != 3 && !frame.login_given) save_login_on_entry();
      previous_session_state = s;
    } else if (frame.launcher_mode) {
      if (!launcher_frame()) frame.quit = true;
      run_frame((float)t, 8);
    } else {
      step_sample_scene((float)t);
    }

    pump_a11y();

    int generation = api_settings_generation();
    if (generation != settings_seen) {
      write_settings_file();
      if (!frame.launcher_mode) apply_window_settings();
      bool save_password_on = api_setting_number("save_password") != 0;
      if (save_password_was_on && !save_password_on) clear_password();
      settings_seen = generation;
      save_password_was_on = save_password_on;
    }

    if (!line_address.empty()) line_mode_step(say_text);

    frame_count++;
    if (t - last_title_t >= 1.0 && !frame.launcher_mode) {
      char title[128];
      std::snprintf(title, sizeof title, "Yorvane - %s - %d frames a second", renderer_name(), frame_count);
      sdl3::SDL_SetWindowTitle(window, title);
      last_title_t = t;
      frame_count = 0;
    }
    frame.previous_frame_t = t;
  }

  // ---- Shutdown ----

  close_gamepad();
  stop_a11y();
  api_close_line();
  stop_renderer();
  sdl3::SDL_DestroyWindow(window);
  frame.window = nullptr;
  sdl3::SDL_Quit();
  if (frame.launcher_mode) exec_chosen_program();
  end_process(0);
}
