// The entry point: start-up, the main loop and shutdown, in the three modes
// (launcher, game, sample) chosen once at start-up.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "a11y/a11y_bridge.h"
#include "a11y/a11y_keys.h"
#include "a11y/motion_portal.h"
#include "frame/api.h"
#include "frame/events.h"
#include "frame/hooks.h"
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
#include "base/settings.h"
#include "menus/notices.h"
#include "ui/font_pack.h"
#include "world/frame_driver.h"
#include "world/land_file.h"
#include "world/scene_state.h"
#include "world/terrain_sync.h"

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

// The picture pack's reader over the open pack file.
bool read_pack_file(void* file, uint64_t offset, uint8_t* destination, uint32_t length) {
  return read_pack_bytes(static_cast<FILE*>(file), offset, destination, length);
}

// A data file beside the program: the most it may hold, and what the
// program does without it.
struct DATA_FILE {
  const char* name;
  uint64_t most;
  OVER_LIMIT over;
  const char* instead;
};

constexpr DATA_FILE UI_FONT_FILE = {"ui_font.bin", UI_FONT_FILE_MOST, REFUSE_LARGER, "the interface shows no text"};
constexpr DATA_FILE NOTICES_FILE = {"third-party-notices.txt", NOTICES_READ_MOST, READ_START,
                                    "the notices page says the program came without them"};
constexpr DATA_FILE LAND_FILE = {"land.bin", LAND_FILE_MOST, REFUSE_LARGER, "the ground is drawn without its textures"};
// An icon needs 256 by 256; 16 MiB holds a 2048 by 2048 bitmap.
constexpr DATA_FILE ICON_FILE = {"yorvane.bmp", 16ull << 20, REFUSE_LARGER, "the window has no icon"};

// Reads the file and hands it to load; a file that is missing, refused, or
// refused by load is named once on standard error.
void load_data_file(const DATA_FILE& file, bool (*load)(const uint8_t* bytes, size_t length)) {
  std::string path = data_path(file.name);  // first, so that errno still tells why at the report
  std::vector<uint8_t> bytes;
  FILE_FAULT fault = read_binary_file(file.name, file.most, file.over, bytes);
  if (fault == FILE_READ && !load(bytes.data(), bytes.size())) fault = FILE_UNUSABLE;
  report_file_fault(path, fault, file.most, file.instead);
}

bool load_fonts(const uint8_t* bytes, size_t length) { return api_load_ui_fonts(bytes, (int)length) != 0; }
bool load_notices(const uint8_t* bytes, size_t length) {
  api_load_notices(bytes, (int)length);
  return true;
}
bool load_land(const uint8_t* bytes, size_t length) { return api_load_land_file(bytes, (int)length) != 0; }

// The project lays no icon beside the program, so a missing one is no news.
void load_icon(sdl3::SDL_Window* window) {
  std::string path = data_path(ICON_FILE.name);
  std::vector<uint8_t> bytes;
  FILE_FAULT fault = read_binary_file(ICON_FILE.name, ICON_FILE.most, ICON_FILE.over, bytes);
  if (fault == FILE_MISSING) return;
  if (fault == FILE_READ) {
    if (sdl3::SDL_Surface* icon = sdl3::SDL_LoadBMP_IO(sdl3::SDL_IOFromConstMem(bytes.data(), bytes.size()), true)) {
      sdl3::SDL_SetWindowIcon(window, icon);
      sdl3::SDL_DestroySurface(icon);
    } else {
      fault = FILE_UNUSABLE;
    }
  }
  report_file_fault(path, fault, ICON_FILE.most, ICON_FILE.instead);
}

// The pack stays open for the life of the process; pictures are read on
// demand.
void open_picture_file() {
  std::string path = data_path("pictures.ypak");
  FILE_FAULT fault = FILE_READ;
  if (FILE* pack = open_regular_file(path, fault)) {
    if (open_pictures(read_pack_file, pack) == 0) {
      std::fclose(pack);
      fault = FILE_UNUSABLE;
    }
  }
  report_file_fault(path, fault, 0, "the world and the interface are drawn without pictures");
}

// The sentence of a start on which no renderer works; the program ends.
[[noreturn]] void no_graphics(sdl3::SDL_Window* failed) {
  sdl3::SDL_ShowSimpleMessageBox(sdl3::SDL_MESSAGEBOX_ERROR, "Yorvane",
                                 "The graphics card could not be started with Vulkan or OpenGL ES 3. Bringing the "
                                 "graphics card's drivers up to date may help.",
                                 failed);
  if (failed) sdl3::SDL_DestroyWindow(failed);
  sdl3::SDL_Quit();
  end_process(1);
}

// What a new window takes before its first frame.
void show_window(sdl3::SDL_Window* window) {
  FRAME_STATE& frame = frame_state();
  frame.window = window;
  load_icon(window);
  sdl3::SDL_ShowWindow(window);
  if (!frame.launcher_mode) apply_window_settings();
  sdl3::SDL_StartTextInput(window);
  sdl3::SDL_GetWindowSizeInPixels(window, &frame.pixel_width, &frame.pixel_height);
  frame.view_size_current = false;
}

// The Vulkan device is gone, and with it everything made on it: said once,
// then the frames go on through OpenGL ES in a new window, as after a
// failed start, with the ground, pictures and figures made again.
sdl3::SDL_Window* replace_lost_device(sdl3::SDL_Window* lost) {
  FRAME_STATE& frame = frame_state();
  std::printf("yorvane3d: the graphics card lost its Vulkan device; OpenGL ES 3 goes on instead\n");
  std::fflush(stdout);
  stop_a11y();
  // Freed on the old renderer, and pushed whole to the new one.
  clear_terrain();
  reset_terrain_sync();
  sdl3::SDL_Window* failed = nullptr;
  sdl3::SDL_Window* window = reopen_with_gles(lost, frame.launcher_mode, &failed);
  if (!window) no_graphics(failed);
  show_window(window);
  start_a11y(window);
  if (frame.launcher_mode)
    move_launcher_page(window);
  else if (frame.game_mode)
    load_data_file(LAND_FILE, load_land);
  else
    remake_sample_scene();
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  // A broken socket must show as a failed write, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  install_hooks();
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

  load_settings_file();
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
  if (!window) no_graphics(failed);
  show_window(window);

  load_data_file(UI_FONT_FILE, load_fonts);
  load_data_file(NOTICES_FILE, load_notices);
  api_set_audio_ready(1);
  open_picture_file();
  start_a11y(window);
  start_motion_portal();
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
    load_data_file(LAND_FILE, load_land);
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
    if (vulkan_device_lost()) window = replace_lost_device(window);

    pump_a11y();
    pump_motion_portal();

    int generation = api_settings_generation();
    if (generation != settings_seen) {
      save_settings_file();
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
  stop_a11y_keys();
  stop_motion_portal();
  api_close_line();
  stop_renderer();
  sdl3::SDL_DestroyWindow(window);
  frame.window = nullptr;
  sdl3::SDL_Quit();
  if (frame.launcher_mode) exec_chosen_program();
  end_process(0);
}
