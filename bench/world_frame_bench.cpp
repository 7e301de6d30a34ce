// The program's own frame, as a player standing in the scripted meadow
// sees it (the view, creatures, props, lamps, far land and the HUD): the
// world runs on this machine, the session logs in, and the main loop's
// steps run until the land, far land and pictures have settled. Then it
// counts frames a second at 1280x720 and 640x360 on Vulkan and on OpenGL
// ES, the main thread's share of the process's CPU time, and the time of
// each pass (Vulkan timestamps, else the CPU waiting for each pass), and
// the process's CPU time a frame, the figure that a busy machine disturbs
// least.
// Goals: at least 20 frames a second at 1280x720, 640x360 at least 2.5
// times the frames of 1280x720, the main thread under a quarter of the
// CPU time. Each case runs in a child process of its own, so that every
// renderer starts fresh. Needs a display (run it under Xvfb); with no GPU
// lavapipe and llvmpipe draw, with LP_NUM_THREADS threads.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/sdl_layer.h"
#include "brief.h"
#include "frame/api.h"
#include "frame/events.h"
#include "frame/window_settings.h"
#include "render/renderer.h"
#include "ui/font_pack.h"
#include "world/land_file.h"
#include "world/scene_state.h"

namespace {

using namespace y3d;

const char* const PASS_NAMES[PASS_COUNT] = {"sky", "land", "figures", "clear", "finish", "interface"};

struct CASE_RESULT {
  int ok = 0;
  double frames_a_second = 0;
  double main_thread_share = 0;
  double cpu_ms_a_frame = 0;
  double pass_ms[PASS_COUNT] = {};
  int passes_known = 0;
  char why[160] = {};
};

double seconds_of(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// A data file the build laid in its folder, whole, when it holds at most most bytes.
bool load_file(const std::string& name, uint64_t most, std::vector<uint8_t>& bytes) {
  std::ifstream f(std::string(Y3D_BINARY_DIR "/") + name, std::ios::binary | std::ios::ate);
  if (!f) return false;
  std::streamoff size = f.tellg();
  if (size <= 0 || (uint64_t)size > most) return false;
  bytes.resize((size_t)size);
  f.seekg(0);
  return (bool)f.read(reinterpret_cast<char*>(bytes.data()), size);
}

bool read_pack(void* file, uint64_t offset, uint8_t* destination, uint32_t length) {
  return read_pack_bytes(static_cast<FILE*>(file), offset, destination, length);
}

// The scripted world, started as scripts/run starts it; its port, or 0.
int start_world(FILE** out) {
  *out = popen("Y3D_WORLD_QUERY= exec /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' "
               "2>/dev/null",
               "r");
  if (!*out) return 0;
  char line[128];
  while (std::fgets(line, sizeof line, *out)) {
    int port = 0;
    if (std::sscanf(line, "PORT %d", &port) == 1) return port;
  }
  return 0;
}

// One step of the main loop in game mode; answers what still waits to be meshed.
int loop_step(double t) {
  event_step();
  movement_step(t);
  return api_tick((float)t, 8);
}

// The whole case, in the child: the answer goes into r.
void run_case(int width, int height, bool vulkan, CASE_RESULT& r) {
  auto fail = [&](const char* why) { std::snprintf(r.why, sizeof r.why, "%s", why); };
  char config[] = "/tmp/y3d-frame-bench.XXXXXX";
  if (!mkdtemp(config)) return fail("no folder for the settings");
  setenv("XDG_CONFIG_HOME", config, 1);
  setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  FILE* world_out = nullptr;
  int port = start_world(&world_out);
  if (port <= 0) return fail("the scripted world did not start");
  if (!sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO)) return fail("SDL could not start (no display?)");
  sdl3::SDL_Window* failed = nullptr;
  sdl3::SDL_Window* window = open_game_window(width, height, false, vulkan, &failed);
  if (!window || (vulkan && std::strcmp(renderer_name(), "Vulkan 1.2") != 0))
    return fail("the back end did not start");
  sdl3::SDL_ShowWindow(window);
  int pw = width, ph = height;
  sdl3::SDL_GetWindowSizeInPixels(window, &pw, &ph);
  set_view_size(pw, ph);
  api_set_ui_metrics(1, 1, 0, 0, 0, 0);
  std::vector<uint8_t> bytes;
  if (!load_file("ui_font.bin", UI_FONT_FILE_MOST, bytes) || !api_load_ui_fonts(bytes.data(), (int)bytes.size()))
    return fail("ui_font.bin was not found in the build folder");
  if (!load_file("land.bin", LAND_FILE_MOST, bytes) || !api_load_land_file(bytes.data(), (int)bytes.size()))
    return fail("land.bin was not found in the build folder");
  FILE* pack = std::fopen(Y3D_BINARY_DIR "/pictures.ypak", "rb");
  if (!pack || !open_pictures(read_pack, pack)) return fail("pictures.ypak was not found in the build folder");
  std::string address = "ws://127.0.0.1:" + std::to_string(port) + "/play/ws?mobs=on&rooms=on";
  api_set_world(address.c_str(), "Wren");
  api_connect("Wren", "wren");

  // In the world, then settled: nothing waits to be meshed for two seconds
  // running, and far land has had its rounds (at least twelve seconds).
  const double start = seconds_of(CLOCK_MONOTONIC);
  double entered = -1, quiet_since = -1;
  for (;;) {
    double t = seconds_of(CLOCK_MONOTONIC) - start;
    if (t > 240) return fail("the meadow did not settle within four minutes");
    int waiting = loop_step(t);
    if (api_session_state() != 3) continue;
    if (entered < 0) entered = t;
    if (waiting > 0) quiet_since = -1;
    else if (quiet_since < 0) quiet_since = t;
    if (quiet_since >= 0 && (bench_brief() || (t - quiet_since > 2 && t - entered > 12))) break;
  }

  // Frames a second and the main thread's share, untimed passes.
  double wall0 = seconds_of(CLOCK_MONOTONIC), own0 = seconds_of(CLOCK_THREAD_CPUTIME_ID),
         all0 = seconds_of(CLOCK_PROCESS_CPUTIME_ID);
  int frames = 0;
  const int most = bench_brief() ? 3 : 400;
  while (frames < most && seconds_of(CLOCK_MONOTONIC) - wall0 < 6) {
    loop_step(seconds_of(CLOCK_MONOTONIC) - start);
    frames++;
  }
  double wall = seconds_of(CLOCK_MONOTONIC) - wall0, own = seconds_of(CLOCK_THREAD_CPUTIME_ID) - own0,
         all = seconds_of(CLOCK_PROCESS_CPUTIME_ID) - all0;
  r.frames_a_second = frames / wall;
  r.main_thread_share = all > 0 ? own / all : 0;
  r.cpu_ms_a_frame = frames ? all * 1000 / frames : 0;

  // The passes, timed: the mean over the frames whose times came back.
  set_pass_timing(true);
  for (int i = 0; i < (bench_brief() ? 6 : 40); i++) {
    loop_step(seconds_of(CLOCK_MONOTONIC) - start);
    double ms[PASS_COUNT];
    if (i >= 4 && last_pass_times(ms)) {
      for (int p = 0; p < PASS_COUNT; p++) r.pass_ms[p] += ms[p];
      r.passes_known++;
    }
  }
  set_pass_timing(false);
  for (int p = 0; p < PASS_COUNT && r.passes_known; p++) r.pass_ms[p] /= r.passes_known;
  r.ok = 1;
}

// Frames a second by case name, for the ratios.
std::map<std::string, double> rates;

void frame_case(benchmark::State& state, int width, int height, bool vulkan) {
  int fds[2];
  if (pipe(fds) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    close(fds[0]);
    CASE_RESULT r;
    run_case(width, height, vulkan, r);
    ssize_t written = write(fds[1], &r, sizeof r);
    // The world, the line and the pools end with the process, unwound by no one.
    _exit(written == (ssize_t)sizeof r ? 0 : 1);
  }
  close(fds[1]);
  CASE_RESULT r;
  size_t got = 0;
  while (child > 0 && got < sizeof r) {
    ssize_t n = read(fds[0], reinterpret_cast<char*>(&r) + got, sizeof r - got);
    if (n <= 0) break;
    got += (size_t)n;
  }
  close(fds[0]);
  if (child > 0) {
    waitpid(child, nullptr, 0);
    // The world the child started lives in the child's group and ends with it.
    kill(-child, SIGTERM);
  }
  if (got != sizeof r || !r.ok) {
    state.SkipWithError(got == sizeof r && r.why[0] ? r.why : "the case ended without an answer");
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) state.SetIterationTime(1.0 / r.frames_a_second);
  state.counters["frames_a_second"] = r.frames_a_second;
  state.counters["main_thread_share"] = r.main_thread_share;
  state.counters["cpu_ms_a_frame"] = r.cpu_ms_a_frame;
  for (int p = 0; p < PASS_COUNT && r.passes_known; p++) state.counters[std::string(PASS_NAMES[p]) + "_ms"] = r.pass_ms[p];
  std::string name = (vulkan ? "vulkan_" : "gles_") + std::to_string(width);
  rates[name] = r.frames_a_second;
  std::string large = (vulkan ? "vulkan_" : "gles_") + std::string("1280");
  if (width == 640 && rates.count(large) && rates[large] > 0)
    state.counters["over_1280x720"] = r.frames_a_second / rates[large];
}

void vulkan_1280x720(benchmark::State& s) { frame_case(s, 1280, 720, true); }
void vulkan_640x360(benchmark::State& s) { frame_case(s, 640, 360, true); }
void gles_1280x720(benchmark::State& s) { frame_case(s, 1280, 720, false); }
void gles_640x360(benchmark::State& s) { frame_case(s, 640, 360, false); }

// The large size first, so the small one can print its ratio.
BENCHMARK(vulkan_1280x720)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(vulkan_640x360)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(gles_1280x720)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(gles_640x360)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
