#include "launcher/launcher_mode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "base/options.h"
#include "base/sdl_open_url.h"
#include "launcher/installer.h"
#include "launcher/launcher_window.h"
#include "launcher/page_messages.h"
#include "launcher/updater.h"
#include "net/password_store.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

using namespace launcher;

const char* const FILES_FAILED = "Some files could not be fetched. Try again.";
const char* const NOT_PUBLISHED = "No version of the game has been published yet. Try again in a while.";
const char* const NO_DATA_FOLDER = "Yorvane could not be installed in your user folder.";
const char* const DISCORD_PAGE = "https://discord.gg/yorvane";

// Changed by the workers and read by the main thread, always by exchange
// or load. Trivially destructible, so a detached worker may touch them to
// the end of the process.
std::atomic<uint8_t> update_running{0};
std::atomic<uint8_t> play_ready{0};
std::atomic<uint8_t> new_launcher_ready{0};
std::atomic<uint8_t> status_in_flight{0};

// Main thread only.
sdl3::SDL_Window* launcher_window = nullptr;
std::string program_path;
std::vector<std::string> program_arguments;
int handover_failures = 0;
// The fresh run after a failed hand-over, started as soon as the run that
// fetched the launcher has let go.
bool handover_retry = false;

bool game_runnable(const std::string& game_folder) {
  return !game_folder.empty() && access((game_folder + "yorvane3d").c_str(), X_OK) == 0;
}

void report_update_progress(void*, const char* text, uint64_t done, uint64_t total) {
  post_state("updating", text ? text : "", done, total);
}

void finish_run() { update_running.exchange(0); }

void update_run() {
  post_state("checking", "Looking for updates", 0, 0);
  std::string base = site_base();
  std::string notes = notes_message(fetch_text(base + "api/patch_notes"));
  bool notes_fetched = !notes.empty();
  if (notes_fetched) post_to_page(notes);

  // Without a data folder the game folder would be a path of the current
  // folder: nothing is fetched there and nothing run from it.
  std::string game = game_dir();
  if (game.empty()) {
    post_state("failed", NO_DATA_FOLDER, 0, 0);
    finish_run();
    return;
  }

  json::VALUE manifest;
  if (!fetch_manifest(base, manifest)) {
    bool runnable = game_runnable(game);
    play_ready.exchange(runnable ? 1 : 0);
    const char* doing = notes_fetched ? NOT_PUBLISHED
                        : runnable    ? "The world could not be reached to look for updates."
                                      : "The world could not be reached.";
    post_state(runnable ? "offline" : "failed", doing, 0, 0);
    finish_run();
    return;
  }

  const char* running = std::getenv("APPIMAGE");
  std::string installed = installed_appimage_path();
  if (running && *running && !installed.empty() && installed == running &&
      update_launcher(base, manifest, installed)) {
    post_state("checking", "Starting the new launcher", 0, 0);
    new_launcher_ready.exchange(1);
    finish_run();
    return;
  }

  make_dirs(game);
  bool complete = update_game_files(base, manifest, game, report_update_progress, nullptr);
  const json::VALUE& version = manifest.get("version");
  const json::VALUE& build = manifest.get("build");
  std::string shown = version.kind == 3 ? std::string(version.text_value)
                      : build.kind == 3 ? std::string(build.text_value)
                                        : std::string();
  post_to_page(build_message(shown));
  play_ready.exchange(complete ? 1 : 0);
  if (complete)
    post_state("ready", "Ready to play", 1, 1);
  else
    post_state("failed", FILES_FAILED, 1, 1);
  finish_run();
}

void status_run() {
  post_to_page(status_message(fetch_text(site_base() + "api/status")));
  status_in_flight.exchange(0);
}

// False when no thread could be started.
bool start_detached(void (*body)()) {
  try {
    std::thread(body).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// The logo beside the program: width and height as 32-bit numbers in the
// machine's order, then RGBA rows; what follows them is not read. Anything
// short leaves the text title.
void load_logo() {
  constexpr uint32_t SIDE_MOST = 4096;
  constexpr uint64_t MOST = 8 + (uint64_t)SIDE_MOST * SIDE_MOST * 4;
  const char* const INSTEAD = "the launcher shows its name instead of its logo";
  std::string path = data_path("launcher_logo.bin");  // first, so that errno still tells why at the report
  std::vector<uint8_t> bytes;
  FILE_FAULT fault = read_binary_file("launcher_logo.bin", MOST, READ_START, bytes);
  if (fault == FILE_READ) {
    uint32_t size[2] = {0, 0};
    if (bytes.size() >= sizeof size) std::memcpy(size, bytes.data(), sizeof size);
    uint64_t pixels = (uint64_t)size[0] * size[1] * 4;
    if (size[0] < 1 || size[0] > SIDE_MOST || size[1] < 1 || size[1] > SIDE_MOST || bytes.size() < 8 + pixels) {
      fault = FILE_UNUSABLE;
    } else {
      int picture = api_create_picture((int)size[0], (int)size[1], bytes.data() + 8);
      if (picture >= 0) set_launcher_logo(picture, (float)size[0], (float)size[1]);
    }
  }
  report_file_fault(path, fault, MOST, INSTEAD);
}

// False when a run is under way already.
bool begin_run() {
  if (update_running.exchange(1)) return false;
  play_ready.exchange(0);
  if (!start_detached(update_run)) {
    post_state("failed", FILES_FAILED, 0, 0);
    update_running.exchange(0);
  }
  return true;
}

void choose_program(const std::string& path) {
  program_path = path;
  program_arguments = {path};
}

}  // namespace

// "--uninstall" wins over "--launcher".
int install_or_uninstall(const char* joined, char**) {
  if (joined && std::strstr(joined, "--uninstall")) return launcher::uninstall_program();
  return launcher::install_program();
}

sdl3::SDL_HitTestResult launcher_hit_test(sdl3::SDL_Window* window, const sdl3::SDL_Point* point, void*) {
  if (!point) return sdl3::SDL_HITTEST_NORMAL;
  float scale = sdl3::SDL_GetWindowDisplayScale(window), density = sdl3::SDL_GetWindowPixelDensity(window);
  float s = scale > 0 && density > 0 ? scale / density : 1;
  int w = 0, h = 0;
  sdl3::SDL_GetWindowSize(window, &w, &h);
  return point->y < 46 * s && point->x < w - 112 * s ? sdl3::SDL_HITTEST_DRAGGABLE : sdl3::SDL_HITTEST_NORMAL;
}

void start_launcher_page(sdl3::SDL_Window* window) {
  launcher_window = window;
  sdl3::SDL_SetWindowHitTest(window, launcher_hit_test, nullptr);
  set_launcher_open(true);
  load_logo();
  post_to_page(hello_message(PROGRAM_VERSION, password_store_ready()));
  fetch_status();
  start_updating();
}

void move_launcher_page(sdl3::SDL_Window* window) {
  launcher_window = window;
  sdl3::SDL_SetWindowHitTest(window, launcher_hit_test, nullptr);
  load_logo();
}

void fetch_status() {
  // One request at a time: a click meanwhile waits for the answer already
  // on its way instead of opening another connection.
  if (status_in_flight.exchange(1)) return;
  if (!start_detached(status_run)) status_in_flight.exchange(0);
}

void start_updating() { begin_run(); }

bool launcher_frame() {
  for (const std::string& text : take_page_messages()) on_launcher_event(text.c_str());

  if (new_launcher_ready.exchange(0)) {
    std::string installed = installed_appimage_path();
    if (!installed.empty() && std::rename((installed + ".new").c_str(), installed.c_str()) == 0) {
      chmod(installed.c_str(), 0755);
      choose_program(installed);
      return false;
    }
    // A fresh run fetches the launcher again; when that cannot be put in
    // place either, fetching it over and over would not help.
    if (++handover_failures <= 1)
      handover_retry = true;
    else
      post_state("failed", FILES_FAILED, 1, 1);
  }
  // The thread that set the flag may not have let go of its run yet.
  if (handover_retry && begin_run()) handover_retry = false;

  std::string word;
  while (pop_launcher_action(word)) {
    if (word == "play") {
      if (play_ready.load() != 1) continue;
      std::string game = game_dir();
      if (game_runnable(game)) {
        choose_program(game + "yorvane3d");
        return false;
      }
      post_state("failed", "The game could not be started.", 0, 0);
    } else if (word == "discord") {
      sdl3::SDL_OpenURL(DISCORD_PAGE);
    } else if (word == "support") {
      sdl3::SDL_OpenURL((site_base() + "support").c_str());
    } else if (word == "status") {
      fetch_status();
    } else if (word == "retry") {
      start_updating();
    } else if (word == "minimise") {
      sdl3::SDL_MinimizeWindow(launcher_window);
    } else if (word == "close") {
      return false;
    }
  }
  return true;
}

void exec_chosen_program() {
  if (program_path.empty()) return;
  for (const char* name : {"APPIMAGE", "APPDIR", "ARGV0", "OWD"}) unsetenv(name);
  std::vector<char*> argv;
  for (std::string& a : program_arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  size_t slash = program_path.rfind('/');
  std::string folder = slash == std::string::npos ? program_path : program_path.substr(0, slash);
  if (chdir(folder.c_str()) != 0) std::fprintf(stderr, "yorvane3d: could not go into %s\n", folder.c_str());
  execv(program_path.c_str(), argv.data());
  std::fprintf(stderr, "yorvane3d: %s could not be started: %s\n", program_path.c_str(), std::strerror(errno));
}

}  // namespace y3d
