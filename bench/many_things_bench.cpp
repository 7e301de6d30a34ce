// One message that names very many things, and the frames after it, against
// the number it names: 1,000, 10,000 and 100,000 people in view (a "mini"
// view, a "folk"), creatures ("mobs") or fighters ("battle"), laid out as
// the scripted world's "many" messages lay them out (41 by 41 cells around
// the player). Message: the message taken as the receive loop takes it
// (parsed and handed to the program's tables), goal linear in its size.
// Frame: the tick's steps in the world and the game's screens at 1920x1080
// (figures, plates, targets, minimap, fight screen and stage) with the
// world's sprites handed on, over the demo pack on the recording back end;
// goal: no more at 100,000 than at 1,000 (what is kept stops at its limit).
#include <benchmark/benchmark.h>

#include <string>

#include "base/json.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "frame/hooks.h"
#include "play/picture_modes.h"
#include "session/creatures.h"
#include "session/session.h"
#include "session/session_hooks.h"
#include "session/world_store.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"
#include "world/camera.h"
#include "world/frame_sprites.h"
#include "world/scene_state.h"
#include "../tests/session/many_messages.h"
#include "brief.h"
#include "demo_pack.h"
#include "font_pack.h"
#include "recording_interface.h"

namespace {

using namespace y3d;

constexpr int W = 1920, H = 1080;
using many::AT_H;
using many::AT_X;
using many::AT_Y;
enum KIND { MINI, FOLK, MOBS, BATTLE };

// A grass meadow of radius 12 around the player.
std::string area() {
  std::string rows, heights;
  for (int i = 0; i < 25; i++) {
    rows += std::string(i ? "," : "") + "\"" + std::string(25, 'g') + "\"";
    heights += std::string(i ? "," : "") + "\"" + std::string(25, 'h') + "\"";
  }
  return "\"radius\":12,\"rows\":[" + rows + "],\"heights\":[" + heights + "]";
}

std::string view(int n) { return many::view((size_t)n, 1, area()); }

std::string message(KIND kind, int n) {
  return kind == MINI ? view(n) : kind == FOLK ? many::folk((size_t)n) : kind == MOBS ? many::mobs((size_t)n)
                                                                                      : many::battle((size_t)n);
}

// As the receive loop takes a text message: a view goes to the world store,
// any other through the program's readers, claimers and handlers.
void take(const std::string& text, double now) {
  if (on_view_message(text.data(), text.size()) != 0) return;
  json::VALUE v;
  if (!json::parse(text.data(), text.size(), v)) return;
  const SESSION_HOOKS& h = session_hooks();
  for (MESSAGE_READER read : h.readers) read(v);
  for (MESSAGE_CLAIMER claim : h.claimers)
    if (claim(v, now)) return;
  const char* type = v.text("t", "");
  for (const MESSAGE_HANDLER& m : h.handlers)
    if (std::string_view(m.type) == type) m.handle(v);
}

bool start(KIND kind, int n) {
  if (!open_demo_pack() || !load_pack()) return false;
  start_recording_interface();
  reset_settings();
  set_picture_mode(1);
  set_view_size(W, H);
  reset_world_store();
  reset_battle();
  session().mobs.clear();
  session().state = 3;
  session().focus_x = AT_X, session().focus_y = AT_Y, session().focus_height = AT_H;
  session().target_x = AT_X, session().target_y = AT_Y, session().target_height = AT_H;
  set_camera(AT_X + 0.5f, AT_H, -0.5f - AT_Y, 0, 0.5f, 12, 55);
  for (int i = 0; i < 60; i++) update_camera_at(camera().last_update + 250.0);
  take(view(kind == MINI ? n : 0), 1);
  if (kind != MINI) take(message(kind, n), 1);
  return have_view();
}

void stop() {
  reset_battle();
  reset_world_store();
  session().mobs.clear();
  session().plates.clear();
  session().state = 1;
  reset_settings();
  stop_recording_interface();
}

// The tick's steps in the world, then the screens, then the sprites.
void frame(double now) {
  SESSION& s = session();
  s.last_tick = now;
  s.time_step = 0.016;
  const SESSION_HOOKS& h = session_hooks();
  for (TICK_STEP step : h.frame_steps) step(now);
  for (TICK_STEP step : h.world_steps) step(now);
  draw_begin(W, H);
  ui_begin_frame(W, H);
  declare_game_screens();
  ui_end_frame();
  draw_flush();
  float eye[3];
  camera_eye(&eye[0], &eye[1], &eye[2]);
  draw_opaque_sprites();
  draw_blended_sprites(eye);
}

const char* const NAMES[] = {"people in view", "folk", "creatures", "fighters"};

void BM_Message(benchmark::State& state) {
  const KIND kind = (KIND)state.range(0);
  const int n = (int)state.range(1);
  if (!start(kind, 0)) {
    state.SkipWithError("the demo pack, the font pack or the view is missing");
    return;
  }
  const std::string text = message(kind, n);
  double now = 2;
  for (auto _ : state) take(text, now += 0.016);
  state.SetLabel(NAMES[kind]);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
  state.counters["per_thing"] = benchmark::Counter((double)n, benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
  stop();
}

void BM_Frame(benchmark::State& state) {
  const KIND kind = (KIND)state.range(0);
  const int n = (int)state.range(1);
  if (!start(kind, n)) {
    state.SkipWithError("the demo pack, the font pack or the view is missing");
    return;
  }
  double now = 2;
  for (int i = 0; i < 5; i++) frame(now += 0.016);
  for (auto _ : state) frame(now += 0.016);
  state.SetLabel(NAMES[kind]);
  state.counters["kept"] = (double)(kind == MOBS     ? session().mobs.size()
                                    : kind == BATTLE ? battle().fighters.size()
                                                     : other_persons().size());
  state.counters["plates"] = (double)session().plates.size();
  stop();
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int kind = MINI; kind <= BATTLE; kind++)
    for (int n : {1000, 10000, 100000})
      if (!bench_brief() || n < 100000) b->Args({kind, n});
}

BENCHMARK(BM_Message)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)->Apply(sizes)->Unit(benchmark::kMillisecond);

}  // namespace
