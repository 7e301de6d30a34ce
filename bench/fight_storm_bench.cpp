// A storm of fights through the whole program frame: the scripted world
// begins and ends 20 fights a second (tests/peers/world_fight_storm.py) over
// a real loopback line while the sounds it is asked for never answer, and
// the program's tick and frame (api_tick: the session, the world and every
// screen, drawn into the recording renderer, so a frame costs what the
// program does without a GPU) run as in the main loop. The CPU of each
// frame of the storm is set beside the frames before it: goal, no frame
// past three of the frames before.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "demo_pack.h"
#include "font_pack.h"
#include "fight/battle.h"
#include "frame/api.h"
#include "recording_interface.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "scripted_world.h"
#include "session/session.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"

namespace {

using namespace y3d;

// What the frame hands the GPU besides drawing: pictures made or changed
// and meshes made or changed, in bytes, counted on the recording back end.
long uploaded = 0, uploads = 0;
RENDERER_OPS counting_ops;

void count_upload(long bytes) {
  uploads++;
  uploaded += bytes;
}

void count_uploads() {
  counting_ops = recording_renderer_ops;
  counting_ops.create_picture = [](int w, int h, const uint8_t* rgba) {
    count_upload(4L * w * h);
    return recording_renderer_ops.create_picture(w, h, rgba);
  };
  counting_ops.update_picture = [](PICTURE_ID id, int w, int h, const uint8_t* rgba) {
    count_upload(4L * w * h);
    recording_renderer_ops.update_picture(id, w, h, rgba);
  };
  counting_ops.create_mesh = [](const WORLD_VERTEX* v, int n) {
    count_upload((long)sizeof(WORLD_VERTEX) * n);
    return recording_renderer_ops.create_mesh(v, n);
  };
  counting_ops.update_mesh = [](MESH_ID id, const WORLD_VERTEX* v, int n) {
    count_upload((long)sizeof(WORLD_VERTEX) * n);
    recording_renderer_ops.update_mesh(id, v, n);
  };
  use_renderer_tables(&counting_ops, nullptr);
  start_renderer();
  recording().keep_vertices = false;
}

double thread_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Storm: 20 fights a second from 3 s after entry for 10 s.
constexpr double STORM_IN = 3, STORM_FOR = 10;

void BM_frames_through_a_storm_of_fights(benchmark::State& state) {
  using namespace y3d;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!load_pack() || !open_demo_pack()) {
    state.SkipWithError("ui_font.bin or the demo pack was not found");
    return;
  }
  start_recording_interface();
  count_uploads();
  set_view_size(1280, 720);
  WORLD world = start_world();
  if (world.port <= 0) {
    stop_world(world);
    state.SkipWithError("the scripted world did not start");
    return;
  }
  const std::string address = "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?storm=20&storm_in=" +
                              std::to_string(STORM_IN) + "&storm_for=" + std::to_string(STORM_FOR);
  using CLOCK = std::chrono::steady_clock;
  const CLOCK::time_point start = CLOCK::now();
  auto now = [&] { return std::chrono::duration<double>(CLOCK::now() - start).count(); };
  set_world(address.c_str(), "Wren");
  start_connecting("wren");
  double entered = -1;
  std::vector<double> before, during;
  int fight_frames = 0;
  long uploads_before = 0, uploads_during = 0, bytes_during = 0;
  for (auto _ : state) {
    while (now() < 60) {
      const double cpu = thread_seconds();
      const long count = uploads, bytes = uploaded;
      api_tick((float)now(), 8);
      const double took = thread_seconds() - cpu;
      if (entered < 0 && session_state() == 3) entered = now();
      if (entered >= 0) {
        const double since = now() - entered;
        if (since > 1 && since < STORM_IN) {
          before.push_back(took);
          uploads_before += uploads - count;
        }
        if (since > STORM_IN && since < STORM_IN + STORM_FOR) {
          during.push_back(took);
          uploads_during += uploads - count;
          bytes_during += uploaded - bytes;
          fight_frames += fight_view_active(nullptr) ? 1 : 0;
        }
        if (since > STORM_IN + STORM_FOR + 1) break;
      }
      // Frames at about the rate of a software renderer's.
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  }
  if (during.empty()) state.SkipWithError("no entry into the world");
  const double idle = median(before);
  const double longest = during.empty() ? 0 : *std::max_element(during.begin(), during.end());
  state.counters["frames_before"] = (double)before.size();
  state.counters["frames_in_storm"] = (double)during.size();
  state.counters["frames_in_a_fight"] = fight_frames;
  state.counters["uploads_per_frame_before"] = before.empty() ? 0 : (double)uploads_before / (double)before.size();
  state.counters["uploads_per_frame_in_storm"] = during.empty() ? 0 : (double)uploads_during / (double)during.size();
  state.counters["upload_kib_in_storm"] = (double)bytes_during / 1024;
  state.counters["idle_frame_ms"] = idle * 1000;
  state.counters["storm_median_ms"] = median(during) * 1000;
  state.counters["storm_longest_ms"] = longest * 1000;
  state.counters["over_three_idle"] = (double)std::count_if(during.begin(), during.end(),
                                                            [&](double t) { return t > 3 * idle; });
  end_session("");
  stop_world(world);
  close_picture_pack();
  stop_recording_interface();
}
BENCHMARK(BM_frames_through_a_storm_of_fights)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
